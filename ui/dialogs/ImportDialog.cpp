// The dialog reads the source whenever a choice changes, so that what it shows is
// always what the import would do with the file as it is now.
#include "ui/dialogs/ImportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ButtonRow.h"
#include "ui/ErrorText.h"
#include "ui/TextCodec.h"

namespace {

// A tab would be invisible between the quotes, so it is shown as a word; any other sign stands in
// them as it is, ";" giving «;».
QString SignName(char sign) {
  if (sign == '\t') return QStringLiteral("табуляция");
  return QStringLiteral("«%1»").arg(QChar::fromLatin1(sign));
}

QString NameList(const std::vector<std::string>& names) {
  QStringList list;
  for (const std::string& name : names) list << FromCp1251(name);
  return list.join(QStringLiteral(", "));
}

}  // namespace

// The widgets are all made before the signals are connected, because ReadSource takes its input
// from the file field, the encoding list and the check box and writes its result to the label and
// the import button.
TImportDialog::TImportDialog(const std::string& basePath, QWidget* parent) : QDialog(parent), basePath_(basePath) {
  setWindowTitle(QStringLiteral("Импорт"));
  fileEdit_ = new QLineEdit(this);
  fileEdit_->setObjectName(QStringLiteral("FileEdit"));
  auto* browse = new QPushButton(QStringLiteral("Обзор…"), this);
  browse->setObjectName(QStringLiteral("BrowseButton"));
  // A push button in a QDialog is auto-default unless told otherwise, and Enter in the file field
  // could then press this one and open the file dialog.
  browse->setAutoDefault(false);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileEdit_, 1);
  fileRow->addWidget(browse);
  encodingList_ = new QComboBox(this);
  encodingList_->setObjectName(QStringLiteral("EncodingList"));
  // The order is relied on elsewhere: From() uses the index to pick from its encodings array, and
  // the Russian box's handler takes 0 for UTF-8 and 1 for 1251. A new entry has to be added in the
  // same place in that array.
  encodingList_->addItems({QStringLiteral("UTF-8"), QStringLiteral("1251 (Windows)"), QStringLiteral("866 (DOS)")});
  russianBox_ = new QCheckBox(QStringLiteral("Русская форма выгрузки («;», «12,50»)"), this);
  russianBox_->setObjectName(QStringLiteral("RussianBox"));
  surveyLabel_ = new QLabel(this);
  surveyLabel_->setObjectName(QStringLiteral("SurveyLabel"));
  surveyLabel_->setWordWrap(true);
  surveyLabel_->setMinimumWidth(420);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Файл csv или таблица:"), fileRow);
  form->addRow(QStringLiteral("Кодировка csv:"), encodingList_);
  form->addRow(QString(), russianBox_);
  TButtonRow buttons(this);
  buttons.AddStretch();
  importButton_ = buttons.Add("ImportButton", QStringLiteral("Импортировать"));
  QPushButton* cancel = buttons.Add("CancelButton", QStringLiteral("Отмена"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(surveyLabel_);
  layout->addLayout(buttons.Layout());

  connect(browse, &QPushButton::clicked, this, &TImportDialog::ChooseFile);
  // editingFinished comes with Enter or when the field loses focus, so the file is not read again
  // at each typed character.
  connect(fileEdit_, &QLineEdit::editingFinished, this, &TImportDialog::ReadSource);
  connect(encodingList_, &QComboBox::currentIndexChanged, this, &TImportDialog::ReadSource);
  // The Russian form is written in 1251 unless another encoding is chosen after it.
  connect(russianBox_, &QCheckBox::toggled, this, [this](bool russian) {
    // Changing the index emits currentIndexChanged, which already calls ReadSource; the other
    // branch calls it directly, so a toggle reads the source once either way. Unticking the box
    // leaves the encoding as it is.
    if (russian && encodingList_->currentIndex() == 0) encodingList_->setCurrentIndex(1);
    else ReadSource();
  });
  connect(importButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // With the field still empty this first call shows the prompt to choose a file and disables the
  // import button.
  ReadSource();
}

// For a table path the encoding and the Russian form are left at the defaults of TImportFrom,
// whatever the controls show, since both apply to csv text alone.
TImportFrom TImportDialog::From() const {
  TImportFrom from;
  from.Path = QFile::encodeName(fileEdit_->text().trimmed()).toStdString();
  static const TExportEncoding encodings[] = {TExportEncoding::Utf8, TExportEncoding::Cp1251, TExportEncoding::Cp866};
  if (!IsTablePath(from.Path)) {
    // currentIndex() is -1 when nothing is selected; max turns that into 0, UTF-8, and keeps the
    // array index in range.
    from.Encoding = encodings[std::max(0, encodingList_->currentIndex())];
    from.Russian = russianBox_->isChecked();
  }
  return from;
}

// Builds one line per finding and leaves out those with nothing to tell; the line with the number
// of rows is always there, even for 0.
QString TImportDialog::SurveyText(const TImportSurvey& survey) {
  QStringList lines;
  if (survey.Dialect)
    lines << QStringLiteral("Разделитель: %1, десятичный знак: %2.")
                 .arg(SignName(survey.Dialect->Separator), SignName(survey.Dialect->Decimal));
  if (!survey.Match.UnmatchedColumns.empty())
    lines << QStringLiteral("Столбцы без поля в таблице: %1.").arg(NameList(survey.Match.UnmatchedColumns));
  if (!survey.Match.BlankFields.empty())
    lines << QStringLiteral("Поля без столбца (останутся пустыми): %1.").arg(NameList(survey.Match.BlankFields));
  lines << QStringLiteral("Будет добавлено записей: %1.").arg(survey.Rows);
  if (survey.Losses.Count > 0)
    lines << QStringLiteral("Значений, которые будут обрезаны или потеряны: %1.").arg(survey.Losses.Count);
  return lines.join(QLatin1Char('\n'));
}

// The old survey is dropped first, so when PreviewImport throws, survey_ stays empty and the last
// line disables the import button.
void TImportDialog::ReadSource() {
  survey_.reset();
  if (fileEdit_->text().trimmed().isEmpty()) {
    surveyLabel_->setText(QStringLiteral("Выберите файл csv или таблицу."));
  } else {
    try {
      survey_ = PreviewImport(basePath_, From());
      surveyLabel_->setText(SurveyText(*survey_));
    } catch (const EInOutError&) {
      surveyLabel_->setText(ErrorText(std::current_exception()));
    } catch (const EDbfError& e) {
      // The import's refusals are texts for the user (1251): a row that cannot be
      // read, a table it does not write.
      surveyLabel_->setText(FromCp1251(e.what()));
    } catch (...) {
      // Takes whatever else was thrown, so that no exception leaves this slot for Qt's event loop.
      surveyLabel_->setText(ErrorText(std::current_exception()));
    }
  }
  importButton_->setEnabled(survey_.has_value());
}

void TImportDialog::ChooseFile() {
  const QString path = QFileDialog::getOpenFileName(
      this, QString(), fileEdit_->text(),
      QStringLiteral("Файлы csv и таблицы (*.csv *.tsv *.txt *.dbf *.DBF);;Все файлы (*)"));
  // An empty path means the user cancelled: the earlier file and its survey stay.
  if (path.isEmpty()) return;
  fileEdit_->setText(path);
  // setText does not emit editingFinished, so the new file has to be read here.
  ReadSource();
}
