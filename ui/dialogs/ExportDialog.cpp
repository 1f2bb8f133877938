// The export dialog TExportDialog: its controls and the export command.
#include "ui/dialogs/ExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/MemoReadWindow.h"
#include "operations/export/TableExport.h"
#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TableWindow.h"
#include "ui/dialogs/PieGauge.h"

namespace {

// Fills the export dialog's controls and turns their state into the TExportOptions that
// ::ExportTable gets. Each showing runs FormShow, which refills the field list from the table
// window; choosing a format switches the encoding list and the Russian box on or off; ExportTable
// then reads everything back through Options. The combo boxes hold only texts, and the index of
// the chosen item picks the value from the arrays here. An array and the items added for it must
// therefore keep the same order.
constexpr TExportFormat Formats[] = {TExportFormat::Csv,  TExportFormat::Tsv,    TExportFormat::Json,
                                     TExportFormat::Jsonl, TExportFormat::Sql,   TExportFormat::Sqlite,
                                     TExportFormat::Xlsx, TExportFormat::Html};
// Indexed by the encoding list's current item: item 1, "1251 (Windows)", gives Cp1251.
constexpr TExportEncoding Encodings[] = {TExportEncoding::Utf8, TExportEncoding::Cp1251, TExportEncoding::Cp866};
// Indexed by the deleted records list in the same way: item 2 gives Only.
constexpr TDeletedRecords DeletedChoices[] = {TDeletedRecords::Skip, TDeletedRecords::Include,
                                              TDeletedRecords::Only};

// The save dialog's filters, one per format, in the order of Formats.
const char* const FormatFilters[] = {"CSV (*.csv)",    "TSV (*.tsv)",           "JSON (*.json)",
                                     "JSON Lines (*.jsonl)", "SQL (*.sql)",     "SQLite (*.sqlite *.db)",
                                     "Excel (*.xlsx)", "HTML (*.html *.htm)"};

// The position of format in Formats, which is also its item in the format list. A format missing
// from the array gives 0, the CSV item, so the result is a valid index either way.
int IndexOf(TExportFormat format) {
  for (int i = 0; i < int(std::size(Formats)); ++i)
    if (Formats[i] == format) return i;
  return 0;
}

}  // namespace

// TableWindow is declared before watch_ in the class, so it is already constructed when watch_ is
// built from it.
TExportDialog::TExportDialog(QWidget* parent)
    : QDialog(parent), watch_(this, TableWindow, [this] { GuardedCall(this, [this] { FormShow(); }); }) {
  setObjectName(QStringLiteral("ExportDialog"));
  setWindowFlags(Qt::Tool);
  setWindowTitle(QStringLiteral("Экспорт"));

  outputEdit_ = new QLineEdit(this);
  outputEdit_->setObjectName(QStringLiteral("OutputEdit"));
  outputEdit_->setMinimumWidth(260);
  auto* browseButton = new QPushButton(QStringLiteral("Выбрать…"), this);
  browseButton->setObjectName(QStringLiteral("BrowseButton"));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(outputEdit_, 1);
  fileRow->addWidget(browseButton);

  formatList_ = new QComboBox(this);
  formatList_->setObjectName(QStringLiteral("FormatList"));
  for (const TExportFormat format : Formats) formatList_->addItem(QString::fromLatin1(ExportFormatName(format)));
  encodingList_ = new QComboBox(this);
  encodingList_->setObjectName(QStringLiteral("EncodingList"));
  encodingList_->addItems({QStringLiteral("UTF-8"), QStringLiteral("1251 (Windows)"), QStringLiteral("866 (DOS)")});
  russianBox_ = new QCheckBox(QStringLiteral("Для русской электронной таблицы («;», запятая, дд.мм.гггг)"), this);
  russianBox_->setObjectName(QStringLiteral("RussianBox"));
  deletedList_ = new QComboBox(this);
  deletedList_->setObjectName(QStringLiteral("DeletedList"));
  deletedList_->addItems({QStringLiteral("Пропустить"), QStringLiteral("Включить (столбец _DELETED)"),
                          QStringLiteral("Только удалённые")});
  fieldList_ = new QListWidget(this);
  fieldList_->setObjectName(QStringLiteral("FieldList"));
  fieldList_->setMinimumHeight(120);
  shownColumnsBox_ = new QCheckBox(QStringLiteral("Как в окне: показанные столбцы в их порядке"), this);
  shownColumnsBox_->setObjectName(QStringLiteral("ShownColumnsBox"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Файл"), fileRow);
  form->addRow(QStringLiteral("Формат"), formatList_);
  form->addRow(QStringLiteral("Кодировка"), encodingList_);
  form->addRow(QString(), russianBox_);
  form->addRow(QStringLiteral("Удалённые записи"), deletedList_);
  form->addRow(QStringLiteral("Поля"), fieldList_);
  form->addRow(QString(), shownColumnsBox_);

  exportButton_ = new QPushButton(QStringLiteral("Экспортировать"), this);
  exportButton_->setObjectName(QStringLiteral("ExportButton"));
  exportButton_->setDefault(true);
  gauge_ = new TPieGauge(this);
  gauge_->setObjectName(QStringLiteral("Gauge"));
  gauge_->setFixedSize(40, 40);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(gauge_);
  buttons->addStretch(1);
  buttons->addWidget(exportButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(browseButton, &QPushButton::clicked, this, &TExportDialog::ChooseFile);
  connect(formatList_, &QComboBox::currentIndexChanged, this, &TExportDialog::FormatChosen);
  connect(exportButton_, &QPushButton::clicked, this, &TExportDialog::ExportTable);
  // Switching the box rebuilds the whole list, so check marks the user changed by hand give way to
  // the default ones.
  connect(shownColumnsBox_, &QCheckBox::toggled, this, [this] { GuardedCall(this, [this] { FillFieldList(); }); });
  // Adding the first item made it current before the signal was connected, so the enabled states
  // for that format have to be set by this direct call. Connecting earlier would run FormatChosen
  // while encodingList_ and russianBox_ are still null.
  FormatChosen();
}

void TExportDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  GuardedCall(this, [this] { FormShow(); });
}

void TExportDialog::FormShow() {
  watch_.Watch();
  gauge_->SetProgress(0);
  FillFieldList();
}

// Rebuilds the list from the window's fields grid, where row 0 is the header and column 1 holds
// the name. Without a table window the list stays empty.
void TExportDialog::FillFieldList() {
  fieldList_->clear();
  if (!TableWindow) return;
  const TStringGrid* fields = TableWindow->FieldsGrid();
  const auto add = [this, fields](int row, bool checked) {
    // Constructed with fieldList_ as its parent, the item appends itself to the list and is owned
    // by it, so the order of the add calls is the order of the list.
    auto* item = new QListWidgetItem(fields->Cell(1, row), fieldList_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  };
  if (!shownColumnsBox_->isChecked()) {
    for (int row = 1; row < fields->RowCount(); ++row) add(row, true);
    return;
  }
  // Grid column field + 2 shows field, the fields grid's row field + 1.
  std::vector<bool> listed(size_t(std::max(fields->RowCount(), 1)), false);
  for (const int col : TableWindow->DataGrid()->ShownCols()) {
    // Column 4, for example, shows field 2, which stands in row 3 of the fields grid.
    const int row = col - 1;
    // Columns 0 and 1 show no field and give rows below 1; a row past the grid's end would also
    // index outside listed.
    if (row < 1 || row >= fields->RowCount()) continue;
    add(row, true);
    listed[size_t(row)] = true;
  }
  // The fields not listed yet follow unchecked in table order, so the user can still add a hidden
  // one.
  for (int row = 1; row < fields->RowCount(); ++row)
    if (!listed[size_t(row)]) add(row, false);
}

void TExportDialog::ChooseFile() {
  GuardedCall(this, [this] {
    QStringList filters;
    for (const char* filter : FormatFilters) filters << QString::fromLatin1(filter);
    // Only preselects the filter of the current format. The filter the user leaves the save dialog
    // with is not read back: the format follows the extension of the path.
    QString chosenFilter = filters[formatList_->currentIndex()];
    const QString path = QFileDialog::getSaveFileName(this, QString(), outputEdit_->text(), filters.join(";;"),
                                                      &chosenFilter, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return;
    outputEdit_->setText(path);
    // A path whose extension names no format leaves the chosen format alone. A changed index runs
    // FormatChosen through the signal.
    if (const auto format = ExportFormatOfPath(QFile::encodeName(path).toStdString()))
      formatList_->setCurrentIndex(IndexOf(*format));
  });
}

// Disables the inputs the format has no use for. They keep their values, which count again once a
// format that allows them is chosen.
void TExportDialog::FormatChosen() {
  // The index is -1 when nothing is current; max turns that into item 0.
  const TExportFormat format = Formats[std::max(0, formatList_->currentIndex())];
  encodingList_->setEnabled(AllowsEncoding(format));
  russianBox_->setEnabled(AllowsRussianForm(format));
}

TExportOptions TExportDialog::Options() const {
  TExportOptions options;
  options.Format = Formats[std::max(0, formatList_->currentIndex())];
  // A box ticked for CSV and then disabled by a change of format must not count, hence both tests.
  // The encoding below falls back to UTF-8 for the same reason.
  options.Russian = russianBox_->isEnabled() && russianBox_->isChecked();
  options.Encoding = encodingList_->isEnabled() ? Encodings[std::max(0, encodingList_->currentIndex())]
                                                : TExportEncoding::Utf8;
  options.Deleted = DeletedChoices[std::max(0, deletedList_->currentIndex())];
  bool all = true;
  for (int i = 0; i < fieldList_->count(); ++i) {
    const QListWidgetItem* item = fieldList_->item(i);
    if (item->checkState() == Qt::Checked)
      options.Fields.push_back(item->text().toStdString());
    else
      all = false;
  }
  // With every field checked in the table's own order the list is left empty instead of naming
  // them all. With the box ticked the names stay, because they carry the order of the window's
  // columns.
  if (all && !shownColumnsBox_->isChecked()) options.Fields.clear();
  // A filtered or sorted window exports the records it shows, in its order.
  if (TableWindow && TableWindow->Session().View()) options.Records = TableWindow->Session().View()->ShownRecords();
  return options;
}

// The first line is always there, the two warnings only for counts above 0: 120 records, 0
// unreadable and 2 cut give two lines, the total and the one about cut texts.
QString TExportDialog::DoneText(uint64_t records, uint64_t unreadable, uint64_t cut) {
  QString text = QStringLiteral("Записано записей: %1").arg(records);
  if (unreadable > 0)
    text += QStringLiteral("\nЗначений, не читаемых как свой тип и записанных как хранятся: %1").arg(unreadable);
  if (cut > 0) text += QStringLiteral("\nТекстов, обрезанных до 32767 знаков (предел ячейки xlsx): %1").arg(cut);
  return text;
}

void TExportDialog::ExportTable() {
  GuardedCall(this, [this] {
    if (!watch_.ReadyForCommand([this] { FormShow(); })) return;
    const QString path = outputEdit_->text().trimmed();
    if (path.isEmpty()) return ShowMessage(this, QStringLiteral("Укажите файл для экспорта"));
    int checked = 0;
    for (int i = 0; i < fieldList_->count(); ++i) checked += fieldList_->item(i)->checkState() == Qt::Checked;
    // With nothing checked Options would return an empty Fields, the same value it gives for all
    // fields in table order, so that case must stop here. A list without items passes.
    if (fieldList_->count() > 0 && checked == 0) return ShowMessage(this, QStringLiteral("Отметьте хотя бы одно поле"));
    const TExportOptions options = Options();
    // Memo texts are read in record order through a window of the memo file.
    const std::unique_ptr<TDBF_Data> table = NewTableReadingMemosInWindow();
    // The export reads through a table object of its own, opened on the window's base path, and
    // not through the window's.
    if (!table->Open(TableWindow->EngineBasePath(), "r", 1, true, true))
      return ShowMessage(this, QStringLiteral("БД не доступна для редактирования"));
    // The leading :: is needed because the member function ExportTable hides the global one here.
    // If the call throws, the lines after it are skipped: the dialog stays shown for another try
    // and the unique_ptr destroys the table object.
    const TExportResult result = ::ExportTable(*table, TableWindow->TextCodePage(), options,
                                               QFile::encodeName(path).toStdString(), gauge_);
    table->Close();
    hide();
    // The dialog is hidden by now, so the message belongs to the parent window when there is one.
    ShowMessage(parentWidget() ? parentWidget() : this, DoneText(result.Records, result.Unreadable, result.Cut));
  });
}
