// The code page of the table window's text, found at each load or chosen by the user,
// and shown on the information page and in the menu.
#include "ui/TableWindow.h"

#include <QAction>
#include <QLabel>

#include "ui/StringGrid.h"

namespace {

// "866 (DOS)", "1252 (Windows)", "KOI8-R": the name and, for the numbered ones, the
// system they come from.
QString CodePageTitle(TTableCodePage codePage) {
  const QString name = QString::fromUtf8(CodePageName(codePage));
  switch (codePage) {
    case TableCodePage866:
    case TableCodePage437:
    case TableCodePage850:
    case TableCodePage852:
    case TableCodePage865: return name + QStringLiteral(" (DOS)");
    case TableCodePageKoi8R:
    case TableCodePageUtf8: return name;
    default: return name + QStringLiteral(" (Windows)");
  }
}

QString CodePageText(const TDetectedCodePage& detected, bool chosen) {
  const QString name = CodePageTitle(detected.CodePage);
  const char* source = chosen ? "выбрана вручную"
                       : detected.Source == TCodePageSource::LanguageDriver ? "по заголовку таблицы"
                       : detected.Source == TCodePageSource::CpgFile ? "по файлу .cpg"
                                                                     : "по умолчанию";
  return name + QStringLiteral(", ") + QString::fromUtf8(source);
}

}  // namespace

void TTableWindow::ShowCodePage() {
  // The other code page a table names stays on offer once the user chose another.
  if (!session_.CodePageChosen() && IsOtherCodePage(session_.CodePage())) {
    tableCodePage_ = session_.CodePage();
    tableCodePageItem_->setText(CodePageTitle(tableCodePage_));
    tableCodePageItem_->setVisible(true);
  }
  infoValues_[8]->setText(CodePageText(session_.FoundCodePage(), session_.CodePageChosen()));
  (session_.CodePage() == TableCodePage1251  ? codePage1251Item_
   : session_.CodePage() == TableCodePage866 ? codePage866Item_
                                             : tableCodePageItem_)
      ->setChecked(true);
  dataGrid_->SetTextCodePage(session_.CodePage());
}

void TTableWindow::ChooseCodePage(TTableCodePage codePage) {
  session_.ChooseCodePage(codePage);
  LoadTable(1);
  SaveView();
}

void TTableWindow::UseCodePage866() { ChooseCodePage(TableCodePage866); }

void TTableWindow::UseCodePage1251() { ChooseCodePage(TableCodePage1251); }

void TTableWindow::UseTableCodePage() { ChooseCodePage(tableCodePage_); }
