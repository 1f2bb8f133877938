// The create-table dialog TCreateTableDialog.
//
// The user defines the fields of a new table row by row in the fields grid (name,
// type item, size, decimals), then picks a file name; Create writes an empty text-format
// table through CreateTableFile and opens it in a table window of the main window.
// Created once with the main window as parent and shown modeless; nothing clears the
// field rows, not even a successful creation. Every handler runs through GuardedCall:
// an engine error is shown in the general error box and the dialog stays shown.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

#include "engine/DBF_File.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TStringGrid;

class TCreateTableDialog : public QDialog {
  Q_OBJECT
public:
  explicit TCreateTableDialog(QWidget* parent = nullptr);

  // The file chooser of Create: returns the chosen file name, empty when cancelled.
  // By default the save dialog (filter "DBF (*.dbf)", no overwrite question; this
  // dialog asks its own question about the data file that would be replaced).
  using TSaveDialog = std::function<QString(QWidget* parent)>;
  void SetSaveDialog(TSaveDialog saveDialog);

  // The field list that Create writes: grid rows 1 to FieldCount() in the order they
  // are shown; names with a-z upper-cased, the type letter from the item text, size
  // and decimals from their cells (0 when not a number, so AddField takes its default).
  TDBF_Fields FieldList() const;

  uint8_t FieldCount() const { return fieldCount_; }
  bool EditMode() const { return editMode_; }

  TStringGrid* FieldsGrid() const { return fieldsGrid_; }
  QLineEdit* NameEdit() const { return nameEdit_; }
  QComboBox* TypeList() const { return typeList_; }
  QSpinBox* SizeEdit() const { return sizeEdit_; }
  QSpinBox* DecimalsEdit() const { return decimalsEdit_; }
  QPushButton* CreateButton() const { return createButton_; }  // "Создать"
  QPushButton* CloseButton() const { return closeButton_; }    // "Закрыть"
  QPushButton* AddButton() const { return addButton_; }        // "Добавить"
  QPushButton* ChangeButton() const { return changeButton_; }  // "Изменить"
  QPushButton* DeleteButton() const { return deleteButton_; }  // "Удалить"

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
  void UpdateAddButton();
  void ApplyTypePresets();
  void CreateTable();
  void CloseDialog();
  void AddFieldRow();
  void ChangeFieldRow();
  void DeleteFieldRows();
  void ShowFieldRow(int col, int row);
  void KeepRowsInShownOrder(int logicalIndex, int oldVisualIndex, int newVisualIndex);

private:
  void FormCreate();
  void BuildControls();
  void ConnectHandlers();
  void UpdateButtons();
  // Grid row row gets the name, type item, size and decimals shown in the inputs.
  void FillRow(int row);
  // Enter in the name, type, size or decimals input: Change in EditMode, else Add.
  void AddOrChangeField();
  // The file name from the file chooser, empty when cancelled; the focus is back in
  // this dialog afterwards.
  QString ChooseFileName();
  // True when base path's files may be written: nothing there would be replaced, or
  // the user agreed to replace it.
  bool MayReplace(const QString& basePath, const TDBF_Fields& list);

  TStringGrid* fieldsGrid_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QComboBox* typeList_ = nullptr;
  QSpinBox* sizeEdit_ = nullptr;
  QSpinBox* decimalsEdit_ = nullptr;
  QPushButton* createButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* changeButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QLabel* sizeLabel_ = nullptr;  // shown with sizeEdit_
  uint8_t fieldCount_ = 0;
  bool editMode_ = false;
  bool movingRows_ = false;
  TSaveDialog saveDialog_;
};
