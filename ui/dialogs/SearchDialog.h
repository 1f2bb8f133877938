// The search dialog TSearchDialog. Searches the texts of a table window's data grid
// in the columns of the ticked fields and moves the grid's current cell to the
// first match after it; it never reads the table files.
//
// Created once, hidden, with the main window as parent; an ordinary resizable window.
// The table window's "Поиск" sets TableWindow and shows the dialog; its "Искать
// далее" (F3) calls FindNext directly, also while the dialog is hidden. At each
// showing the field list is refilled from TableWindow's fields (item k stands for data
// grid column k + 2), the field of the current column ticked and its text put into the
// search text.
// When the window the list came from is destroyed the dialog hides. Activated (or
// searching) while pointed at another window, the dialog lists that window's fields
// and keeps what the user typed and ticked: the fields of the same names stay ticked.
// A shown dialog moves off the cell it has found. The choices of "Часть значения:"
// are always enabled; clicking one also chooses that mode.
#pragma once

#include <QDialog>
#include <QPointer>

#include "ui/TableWindowWatch.h"
#include "operations/GridSearch.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TTableWindow;
class TStringGrid;

// FindNextCell over the cells of grid from (currentCol, currentRow), read a row at a
// time (TStringGrid::RowCells, ColumnBytes): the walk of FindNext. It ends before row
// rowCount when that is given (not negative), else at the grid's end.
std::optional<TGridCell> FindNextGridCell(const TGridSearch& search, const TStringGrid& grid,
                                          int currentCol, int currentRow, int rowCount = -1);

class TSearchDialog : public QDialog {
  Q_OBJECT
public:
  explicit TSearchDialog(QWidget* parent = nullptr);

  // The table window the dialog works on; set by its menu command before showing.
  QPointer<TTableWindow> TableWindow;

  // "Искать далее": follows TableWindow when the list is another window's, then
  // searches from the cell right of TableWindow's current cell, row by row to the end
  // of the grid. An empty search text does nothing; no ticked field
  // says "Не выбрано(ы) поле(я) для поиска"; no match after the cell "Больше
  // совпадений нет" when a cell up to it matches, else "Поиск не дал результатов".
  // Does nothing without a table window. Errors go to the general error display.
  void FindNext();
  // Whether a search text has been entered (F3 opens the dialog until then).
  bool HasSearchText() const;

  // The options the controls choose (trimBox_, ignoreCaseBox_,
  // contextButton_/equalButton_/partButton_ with partGroup_).
  TGridSearchOptions Options() const;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
  // "Искать": the current cell becomes (1, 1), then FindNext.
  void FindFirst();

private:
  void FormShow();
  // Lists TableWindow's fields in fieldList_; the ones named in ticked are ticked.
  void FillFields(const QStringList& ticked);
  // Follows TableWindow: its fields, with the ticks by name and the text kept.
  void FollowTableWindow();
  void SearchFurther();
  // Moves the shown dialog off the grid's cell (col, row), so the user sees the match.
  void MoveClearOfCell(const TStringGrid* grid, int col, int row);
  // The ticked state of every item of fieldList_, in order.
  std::vector<bool> TickedItems() const;
  QStringList TickedNames() const;

  QListWidget* fieldList_ = nullptr;
  QLineEdit* searchEdit_ = nullptr;
  QCheckBox* trimBox_ = nullptr;
  QCheckBox* ignoreCaseBox_ = nullptr;
  QRadioButton* contextButton_ = nullptr;
  QRadioButton* equalButton_ = nullptr;
  QRadioButton* partButton_ = nullptr;
  QGroupBox* partGroup_ = nullptr;
  QButtonGroup* partItems_ = nullptr;
  QPushButton* findButton_ = nullptr;
  QPushButton* findNextButton_ = nullptr;
  TTableWindowWatch watch_;  // the window whose fields fieldList_ lists
};
