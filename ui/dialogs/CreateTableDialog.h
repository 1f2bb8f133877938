// The create-table dialog TCreateTableDialog.
//
// The user defines the fields of a new table row by row in the fields grid (name,
// type item, size, decimals; names are checked as they are added or changed and again
// at Create: Latin letters, digits and "_", at most 10, none twice), then picks a file
// name; Create writes an empty text-format table through CreateTableFile and opens it
// through SetOpenTable (the main window opens it in a table window).
// Created once with the main window as parent and shown modeless; nothing clears the
// field rows, not even a successful creation. Every handler runs through GuardedCall:
// an engine error is shown in the general error box and the dialog stays shown.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/DBF_File.h"
#include "ui/dialogs/FieldInputs.h"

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
  // What Create does with the table it wrote (its base path): opens it and returns the
  // widget that takes the focus. None by default: the dialog only hides.
  using TOpenTable = std::function<QWidget*(const QString& basePath)>;
  void SetOpenTable(TOpenTable openTable);

  // The field list that Create writes: the fields designed, in the order the grid
  // shows them (grid rows 1 to FieldCount()); names with a-z upper-cased, the type
  // letter of the chosen type item, size and decimals as they were put in.
  TDBF_Fields FieldList() const;

  uint8_t FieldCount() const { return static_cast<uint8_t>(fields_.size()); }
  bool EditMode() const { return editMode_; }

  TStringGrid* FieldsGrid() const { return fieldsGrid_; }
  QLineEdit* NameEdit() const { return inputs_.Name; }
  QComboBox* TypeList() const { return inputs_.Type; }
  QSpinBox* SizeEdit() const { return inputs_.Size; }
  QSpinBox* DecimalsEdit() const { return inputs_.Decimals; }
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
  // Field row - 1 (grid row row) takes the name, type item, size and decimals shown in
  // the inputs.
  void FillRow(int row);
  // Grid row row shows field row - 1 (empty cells past the fields).
  void ShowRow(int row);
  // The grid shows every field, and one empty row when there is none.
  void ShowRows();
  // Enter in the name, type, size or decimals input: Change in EditMode, else Add.
  void AddOrChangeField();
  // The file name from the file chooser, empty when cancelled; the focus is back in
  // this dialog afterwards.
  QString ChooseFileName();
  // Why name cannot name a field beside the other rows (ownRow is the row it would
  // replace, 0 for a new one), for the user; empty when it can (FieldNameProblem).
  QString NameProblem(const QString& name, int ownRow) const;
  // The name input checked for a row: a refusal is shown, and false.
  bool NameAccepted(int ownRow);
  // True when base path's files may be written: nothing there would be replaced or
  // removed (the old memo file, when the new table has no memo field), or the user
  // agreed to it ("Нет" the default answer).
  bool MayReplace(const QString& basePath, const TDBF_Fields& list);

  TStringGrid* fieldsGrid_ = nullptr;
  TFieldInputs inputs_;  // name, type, size and decimals
  QPushButton* createButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* changeButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  // A field as the user designed it: the name as typed, the type item chosen, the
  // size and the decimals.
  struct TDesignedField {
    QString Name;
    int TypeItem = -1;
    int Size = 0;
    int Decimals = 0;
  };
  std::vector<TDesignedField> fields_;  // the grid's rows 1 .. size, in the order shown
  bool editMode_ = false;
  bool movingRows_ = false;
  TSaveDialog saveDialog_;
  TOpenTable openTable_;
};
