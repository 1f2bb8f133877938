// The import dialog TImportDialog of the table window's "Импорт…": the file to
// append records from ("FileEdit", or "BrowseButton" for an open dialog; a CSV file
// or a table), the CSV file's encoding ("EncodingList") and the Russian form of the
// export ("RussianBox"). Each choice reads the file through the import's preview
// (operations/import/ImportTable.h) and shows in "SurveyLabel" what was found: the
// separator and decimal sign, the columns no field takes, the fields no column
// fills, the rows and the values that would be cut or lost; an unreadable file shows
// its error there. "ImportButton" (enabled once the file reads) accepts.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

#include "operations/import/ImportTable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TImportDialog : public QDialog {
  Q_OBJECT
public:
  // basePath: the table the records go into.
  TImportDialog(const std::string& basePath, QWidget* parent = nullptr);

  // The source as chosen.
  TImportFrom From() const;
  // What the last reading of the source found; nothing when it could not be read.
  const std::optional<TImportSurvey>& Survey() const { return survey_; }
  // The survey as the dialog shows it.
  static QString SurveyText(const TImportSurvey& survey);

  QLineEdit* FileEdit() const { return fileEdit_; }
  QComboBox* EncodingList() const { return encodingList_; }
  QCheckBox* RussianBox() const { return russianBox_; }
  QLabel* SurveyLabel() const { return surveyLabel_; }
  QPushButton* ImportButton() const { return importButton_; }

public slots:
  // Reads the chosen source again and shows what it found.
  void ReadSource();

private slots:
  void ChooseFile();

private:
  std::string basePath_;
  QLineEdit* fileEdit_ = nullptr;
  QComboBox* encodingList_ = nullptr;
  QCheckBox* russianBox_ = nullptr;
  QLabel* surveyLabel_ = nullptr;
  QPushButton* importButton_ = nullptr;
  std::optional<TImportSurvey> survey_;
};
