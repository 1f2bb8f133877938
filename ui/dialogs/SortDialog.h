// The sort dialog TSortDialog. Sorts the table of a table window in place by up to
// four fields (the lists "CB1".."CB4", in that priority; an empty choice is skipped),
// ascending ("<") or descending (">"), after a question that says the file's records
// will be rearranged (No, the default, sorts nothing), with the pie gauge showing the progress of the
// whole command (load, sort, write-back, reload), then reloads the window and
// hides, also when the sort failed (the error is shown afterwards).
//
// Created once, hidden, with the main window as parent. The window's menu command
// sets TableWindow and shows the dialog; each showing offers that window's fields
// with none chosen, while the direction is kept. The dialog hides when its table
// window is destroyed and never touches a closed one: "Отсортировать" then only hides.
#pragma once

#include <QDialog>
#include <QPointer>

#include "ui/TableWindowWatch.h"
#include "operations/BufSort.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class TTableWindow;
class TPieGauge;

class TSortDialog : public QDialog {
  Q_OBJECT
public:
  explicit TSortDialog(QWidget* parent = nullptr);
  ~TSortDialog() override;

  // The table window the dialog works on; set by its menu command before showing.
  QPointer<TTableWindow> TableWindow;

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  // Asks, then sorts TableWindow's table by the chosen fields and direction, reloads
  // the window and hides the dialog; answered No, does nothing and stays shown.
  // Refuses (only hides) when the window is gone; when the lists show another
  // window's fields, refills them, asks nothing and sorts nothing.
  void SortTable();

private:
  void FormShow();

  CBufSort sort_;
  // The window whose fields the lists offer; activated for another one, the dialog
  // offers that one's fields.
  TTableWindowWatch watch_;
  QComboBox* fieldLists_[4] = {};
  QRadioButton* ascendingButton_ = nullptr;
  QRadioButton* descendingButton_ = nullptr;
  QPushButton* sortButton_ = nullptr;
  TPieGauge* gauge_ = nullptr;
};
