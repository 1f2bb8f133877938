// Unit4: the replace dialog TForm4. Replaces, in every record of a table window's
// table, the whole value of one chosen field wherever it matches a search text, then
// reloads that window and hides.
//
// Created once, hidden, with the main window as parent; a resizable tool window. The
// table window's "Замена" sets TableWindow and shows the dialog. At each showing the
// field list CB is refilled from TableWindow's SG2 with none chosen and E1, E2 are
// emptied; the options keep their state. When the window the lists came from is
// destroyed the dialog hides; a dialog pointed at another window while shown refills
// its lists at the next "Найти и заменить" instead of replacing.
#pragma once

#include <QDialog>
#include <QPointer>

#include <string>

#include "engine/DBF_File.h"
#include "engine/TableCodePage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TForm2;

// One replace: the field, the text its values are matched against (TDBF_Data::
// FindValue with the options) and the new text; code page 1251.
struct TReplaceRequest {
  std::string FieldName;
  std::string SearchText;
  std::string NewText;
  MatchOptions Options = 0;
  // The table's code page (TDBF_Data::CodePage), whose text SearchText and NewText are.
  TTableCodePage CodePage = TableCodePage866;
};

// Opens the table at basePath for writing (retry kind 1) and, from record 1 on, gives
// every record that FindValue finds the new text in the field (stored by SetField with
// the field type's conversion) and writes it at once; each record is visited once.
// False, with nothing changed, when the table cannot be opened for writing. An error
// of a store or a write (EConvertError, EInOutError) ends the replace: the records
// written before keep their new value, the table is closed with its header written,
// and the error passes on. The table is never left open.
bool ReplaceMatches(const std::string& basePath, const TReplaceRequest& request);

class TForm4 : public QDialog {
  Q_OBJECT
public:
  explicit TForm4(QWidget* parent = nullptr);

  // The table window the dialog works on; set by its menu command before showing.
  QPointer<TForm2> TableWindow;

  // What the controls ask for: the field of CB (empty when none is chosen), E1, E2 and
  // the options of CB1 (TrimValue), CB2 (Context), CB3 (IgnoreCase) and CB4 (unchecked:
  // SkipDeleted).
  TReplaceRequest Request() const;

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  // "Найти и заменить": with a field chosen, ReplaceMatches on TableWindow's table,
  // then TableWindow reloads and the dialog hides. A table that cannot be opened says
  // "БД не доступна для редактирования"; after it, and after an error (shown by the
  // general error display), the window is not reloaded and the dialog stays.
  void Button1Click();

private:
  void FormShow();

  QComboBox* CB = nullptr;
  QLineEdit* E1 = nullptr;
  QLineEdit* E2 = nullptr;
  QCheckBox* CB1 = nullptr;
  QCheckBox* CB2 = nullptr;
  QCheckBox* CB3 = nullptr;
  QCheckBox* CB4 = nullptr;
  QPushButton* Button1 = nullptr;
  // The window whose fields CB lists, and the connection that hides the dialog when
  // that window is destroyed.
  QPointer<TForm2> listsWindow_;
  QMetaObject::Connection listsWindowGone_;
};
