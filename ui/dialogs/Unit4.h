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

#include "ui/dialogs/ReplaceMatches.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TForm2;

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
