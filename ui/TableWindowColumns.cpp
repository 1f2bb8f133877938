// The table window's columns: hidden and shown, moved by dragging the header, fitted
// to their contents (a double click on a header edge), the first ones frozen while
// scrolling sideways, and remembered per table
// with the window's size and the code page chosen (QSettings, keyed by the table's
// absolute path) until "Сбросить вид".
#include "ui/TableWindow.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"

namespace {

const QString SettingsName = QStringLiteral("dbf-derbalon");

// The path becomes a single group name: QSettings splits keys at "/", so percent-encoding turns
// "/data/a" into "%2Fdata%2Fa" and keeps each table's keys in one group. The encoded text is plain
// ASCII, so Latin-1 loses nothing.
QString ViewGroup(const QString& basePath) {
  return QStringLiteral("TableViews/") +
         QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(basePath).absoluteFilePath()));
}

}  // namespace

void TTableWindow::BuildColumnCommands() {
  QHeaderView* header = dataGrid_->horizontalHeader();
  header->setSectionsMovable(true);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(dataGrid_, &TStringGrid::HeaderMenuRequested, this, [this](int col, const QPoint& at) {
    GuardedCall(this, [this, col, at] { ShowHeaderMenu(col, at); });
  });
  // Moves made while a saved view is being applied arrive here too; SaveView itself drops them by
  // applyingView_.
  connect(header, &QHeaderView::sectionMoved, this, [this] { GuardedCall(this, [this] { SaveView(); }); });
  connect(header, &QHeaderView::sectionResized, this, [this] {
    if (!applyingView_) GuardedCall(this, [this] { SaveView(); });
  });
}

// The grid counts columns from 1 and the header's logical sections from 0, hence col - 1 here and
// logical + 1 below. With col 0 the two commands for a clicked column are left out.
void TTableWindow::ShowHeaderMenu(int col, const QPoint& at) {
  QHeaderView* header = dataGrid_->horizontalHeader();
  QMenu menu(this);
  const int clicked = col - 1;
  if (clicked >= 0) {
    QAction* fit = menu.addAction(QStringLiteral("Подогнать ширину"));
    connect(fit, &QAction::triggered, this, [this, clicked] { dataGrid_->resizeColumnToContents(clicked); });
    QAction* freeze = menu.addAction(QStringLiteral("Закрепить столбцы до этого"));
    freeze->setObjectName(QStringLiteral("FreezeColumns"));
    connect(freeze, &QAction::triggered, this, [this, header, clicked] {
      // The frozen count goes by place on screen, not by field: a column dragged to visual index 2
      // freezes three, and hidden sections before it count too.
      GuardedCall(this, [=, this] { FreezeColumns(header->visualIndex(clicked) + 1); });
    });
  }
  if (dataGrid_->FrozenCols() > 0) {
    QAction* unfreeze = menu.addAction(QStringLiteral("Снять закрепление"));
    unfreeze->setObjectName(QStringLiteral("UnfreezeColumns"));
    connect(unfreeze, &QAction::triggered, this, [this] { GuardedCall(this, [this] { FreezeColumns(0); }); });
  }
  if (!menu.isEmpty()) menu.addSeparator();
  for (int logical = 0; logical < header->count(); ++logical) {
    QAction* shown = menu.addAction(dataGrid_->Cell(logical + 1, 0));
    shown->setObjectName(QStringLiteral("ShowColumn%1").arg(logical + 1));
    shown->setCheckable(true);
    // Set before toggled is connected, so that building the menu doesn't itself call ShowColumn.
    shown->setChecked(!header->isSectionHidden(logical));
    connect(shown, &QAction::toggled, this,
            [this, logical](bool on) { GuardedCall(this, [=, this] { ShowColumn(logical + 1, on); }); });
  }
  menu.addSeparator();
  QAction* reset = menu.addAction(QStringLiteral("Сбросить вид"));
  connect(reset, &QAction::triggered, this, [this] { GuardedCall(this, [this] { ResetView(); }); });
  menu.exec(at);
}

void TTableWindow::FreezeColumns(int count) {
  dataGrid_->SetFrozenCols(count);
  SaveView();
}

void TTableWindow::ShowColumn(int col, bool shown) {
  QHeaderView* header = dataGrid_->horizontalHeader();
  // One column stays: a grid without any would show nothing to click.
  if (!shown && header->count() - header->hiddenSectionCount() <= 1) return;
  header->setSectionHidden(col - 1, !shown);
  // The current cell leaves a column it hides (a typed key would edit a field not
  // shown): for the next one shown, else the one before.
  if (!shown && dataGrid_->Col() == col) {
    const std::vector<int> cols = dataGrid_->ShownCols();
    // A hidden section keeps its visual index, so it can still be compared after the hiding.
    // Places on screen are compared because dragging may have put a higher column number to the
    // left.
    const auto next = std::find_if(cols.begin(), cols.end(), [header, col](int c) {
      return header->visualIndex(c - 1) > header->visualIndex(col - 1);
    });
    // The list has a last element because the check at the top leaves at least one column shown.
    dataGrid_->SetCol(next != cols.end() ? *next : cols.back());
  }
  SaveView();
}

// Writes the whole view at once, whichever part of it changed.
void TTableWindow::SaveView() const {
  if (applyingView_) return;
  QSettings settings(SettingsName, SettingsName);
  settings.beginGroup(ViewGroup(BasePath()));
  const QHeaderView* header = dataGrid_->horizontalHeader();
  QStringList widths, order, hidden;
  for (int logical = 0; logical < header->count(); ++logical) {
    widths << QString::number(header->sectionSize(logical));
    // Here the loop counter serves as a screen position: entry n names the section shown at place
    // n. Three columns with the last dragged to the front give 2, 0, 1, while Widths and Hidden go
    // by logical index.
    order << QString::number(header->logicalIndex(logical));
    if (header->isSectionHidden(logical)) hidden << QString::number(logical);
  }
  settings.setValue(QStringLiteral("Widths"), widths);
  settings.setValue(QStringLiteral("Order"), order);
  settings.setValue(QStringLiteral("Hidden"), hidden);
  settings.setValue(QStringLiteral("Frozen"), dataGrid_->FrozenCols());
  settings.setValue(QStringLiteral("Size"), size());
  if (session_.CodePageChosen()) settings.setValue(QStringLiteral("CodePage"), int(session_.CodePage()));
}

// Returns false when a saved code page was just set in the session, before any column setting is
// applied: the rows must be loaded again first. The next call finds viewRestored_ set, skips size
// and code page, and goes on to the columns.
bool TTableWindow::ApplySavedView() {
  QSettings settings(SettingsName, SettingsName);
  settings.beginGroup(ViewGroup(BasePath()));
  if (!viewRestored_) {
    viewRestored_ = true;
    if (settings.contains(QStringLiteral("Size"))) resize(settings.value(QStringLiteral("Size")).toSize());
    // The code page chosen for the table: the window is read again in it.
    if (settings.contains(QStringLiteral("CodePage")) && !session_.CodePageChosen()) {
      const auto codePage = TTableCodePage(settings.value(QStringLiteral("CodePage")).toInt());
      // Other numbers, and text that toInt turns into 0, are ignored.
      if (codePage == TableCodePage866 || codePage == TableCodePage1251) {
        session_.ChooseCodePage(codePage);
        return false;
      }
    }
  }
  QHeaderView* header = dataGrid_->horizontalHeader();
  const QStringList widths = settings.value(QStringLiteral("Widths")).toStringList();
  const QStringList order = settings.value(QStringLiteral("Order")).toStringList();
  const QStringList hidden = settings.value(QStringLiteral("Hidden")).toStringList();
  // A table whose fields changed since takes none of it.
  if (widths.size() != header->count()) return true;
  // The calls below emit the header's resize and move signals, and without the flag each would
  // save a half-applied view over the one being read.
  applyingView_ = true;
  for (int logical = 0; logical < header->count(); ++logical) {
    dataGrid_->SetColWidth(logical + 1, widths[logical].toInt());
    header->setSectionHidden(logical, hidden.contains(QString::number(logical)));
  }
  // Places are filled from the left, so a later move doesn't disturb those already filled. For 2,
  // 0, 1 the first step brings section 2 to the front, and the other two then already stand right.
  for (int visual = 0; visual < order.size(); ++visual) {
    const int logical = order[visual].toInt();
    if (logical >= 0 && logical < header->count()) header->moveSection(header->visualIndex(logical), visual);
  }
  // Comes after the moves, as the count refers to places on screen.
  dataGrid_->SetFrozenCols(settings.value(QStringLiteral("Frozen"), 0).toInt());
  applyingView_ = false;
  return true;
}

// Shows every column in field order with none frozen; widths stay as they are. The flag keeps this
// from being saved as a new view.
void TTableWindow::ShowColumnsAsStored() {
  QHeaderView* header = dataGrid_->horizontalHeader();
  applyingView_ = true;
  for (int logical = 0; logical < header->count(); ++logical) {
    header->setSectionHidden(logical, false);
    header->moveSection(header->visualIndex(logical), logical);
  }
  dataGrid_->SetFrozenCols(0);
  applyingView_ = false;
}

// Removes the table's whole group, window size and code page included, unlike ForgetColumnView.
void TTableWindow::ResetView() {
  {
    QSettings settings(SettingsName, SettingsName);
    settings.remove(ViewGroup(BasePath()));
  }
  ShowColumnsAsStored();
  LoadTable(1);
}

// Drops only the column keys; Size and CodePage stay. With Widths gone, ApplySavedView finds a
// count that doesn't match the header and leaves the columns alone.
void TTableWindow::ForgetColumnView() {
  {
    QSettings settings(SettingsName, SettingsName);
    settings.beginGroup(ViewGroup(BasePath()));
    for (const char* key : {"Widths", "Order", "Hidden", "Frozen"}) settings.remove(QString::fromLatin1(key));
  }
  ShowColumnsAsStored();
}

void TTableWindow::ForgetCodePageChoice() {
  // The session forgets the choice as well as the settings: SaveView writes CodePage whenever the
  // session counts it as chosen, and would bring the removed key back.
  session_.ForgetCodePageChoice();
  QSettings settings(SettingsName, SettingsName);
  settings.beginGroup(ViewGroup(BasePath()));
  settings.remove(QStringLiteral("CodePage"));
}
