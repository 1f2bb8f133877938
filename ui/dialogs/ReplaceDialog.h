// The replace dialog TReplaceDialog. Replaces, in every record of a table window's
// table, what matches a search text in one chosen field (the matched parts, or the
// whole value without "Контекстный поиск"), after a question with the counts, then
// reloads that window, hides and says how many values changed.
//
// Created once, hidden, with the main window as parent; a resizable tool window. The
// table window's "Замена" sets TableWindow and shows the dialog. At each showing the
// field list is refilled from TableWindow's fields with none chosen and the two texts
// are emptied; the options keep their state. When the window the list came from is
// destroyed the dialog hides. Activated (or pressed) while pointed at another window,
// the dialog lists that window's fields and keeps what the user typed and chose: the
// field stays chosen where the other table has a field of that name.
#pragma once

#include <QDialog>
#include <QPointer>

#include "operations/ReplaceMatches.h"
#include "ui/TableWindowWatch.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TTableWindow;

class TReplaceDialog : public QDialog {
  Q_OBJECT
public:
  explicit TReplaceDialog(QWidget* parent = nullptr);

  // The table window the dialog works on; set by its menu command before showing.
  QPointer<TTableWindow> TableWindow;

  // What the controls ask for: the field of fieldList_ (empty when none is chosen), searchEdit_,
  // replacementEdit_ and the options of trimBox_ (TrimValue), contextBox_ (Context), ignoreCaseBox_
  // (IgnoreCase) and inDeletedBox_ (unchecked: SkipDeleted).
  TReplaceRequest Request() const;

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  // "Найти и заменить": follows TableWindow when the list is another window's; then,
  // with a field chosen: PlanReplace names the new values the field would not take
  // (nothing is replaced) or asks whether to replace, with the counts of values and
  // records ("Нет" the default); after Yes, ReplaceMatches on TableWindow's table,
  // TableWindow reloads, the dialog hides and says how many values changed. A table
  // that cannot be opened says "БД не доступна для редактирования" and the window
  // is not reloaded. An error of the replace (shown by the general error display)
  // comes after the window has reloaded. After either, the dialog stays.
  void ReplaceAll();

private:
  void FormShow();
  // Lists TableWindow's fields in fieldList_, the field named keep chosen (none when absent).
  void FillFields(const QString& keep);
  // Follows TableWindow: its fields, the chosen field and the texts kept.
  void FollowTableWindow();

  QComboBox* fieldList_ = nullptr;
  QLineEdit* searchEdit_ = nullptr;
  QLineEdit* replacementEdit_ = nullptr;
  QCheckBox* trimBox_ = nullptr;
  QCheckBox* contextBox_ = nullptr;
  QCheckBox* ignoreCaseBox_ = nullptr;
  QCheckBox* inDeletedBox_ = nullptr;
  QPushButton* replaceButton_ = nullptr;
  TTableWindowWatch watch_;  // the window whose fields fieldList_ lists
};
