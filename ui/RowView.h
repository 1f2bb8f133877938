// The row view TRowView. Shows the current record of a table window as field
// name / value lines and moves that window's current row and column.
//
// It never opens table files: names, types and values come from TableWindow's
// session (line r is field r - 1, shown column r + 1), the record from the window's
// current row. Created once, hidden, with the main window as parent. The table window's F4
// command, or a click in a table window's grid while the view is visible, sets TableWindow; the
// view is refreshed on activation, on its own moves and on those clicks. When its table window is
// destroyed the view hides and touches it no more.
//
// Its title names the record shown, "Запись N из M". Names and values stand on one
// baseline; a line is as tall as its wrapped value, so a long memo scrolls with the
// lines. At its first showing it is centred over the main window, within the screen.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <vector>

#include "ui/TableWindowWatch.h"

class QPainter;
class QPushButton;
class QRect;
class QScrollBar;
class TTableWindow;
class TStringGrid;

class TRowView : public QDialog {
  Q_OBJECT
public:
  explicit TRowView(QWidget* parent = nullptr);
  ~TRowView() override;

  // The table window being viewed; set before the view is shown or refreshed.
  QPointer<TTableWindow> TableWindow;

  // Rebuilds the field lines when TableWindow shows another table than they were
  // built for, then shows its current record. Nothing without a table window.
  void FormActivate();
  // Makes line (a field's line, from 1) the current one; lines outside are ignored.
  void SetCurrentLine(int line);

protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
  void ShowPreviousRecord();
  void ShowNextRecord();
  void ShowRecordAt(int position);
  void GoToFieldOfLine(int col, int row);
  void FocusLines();
  void FocusRecordBar();

private:
  // Builds the field lines for TableWindow and remembers its caption in shownPath_.
  void FormShow();
  // Copies TableWindow's current row into the values; caption, buttons, scroll bar.
  void ShowRecord();
  // Moves TableWindow's current row and shows that record.
  void MoveToRow(int row);
  // A wheel turn over the view: one record back (towards the user) or on.
  void FormMouseWheel(int delta);
  void DrawLineCell(QPainter& painter, const QRect& rect, int col, int row, const QString& text);
  // Sets each line's height for the value it shows (FormShow's least lines, or more).
  void FitLineHeights();
  // The margin above names and values: the one the header gives its labels.
  int TextMargin() const;

  QString shownPath_;
  std::vector<int> lineCounts_;  // per line: the text lines it holds at least
  TTableWindowWatch watch_;  // the window whose record is shown
  bool placed_ = false;
  TStringGrid* linesGrid_ = nullptr;
  QPushButton* previousButton_ = nullptr;
  QPushButton* nextButton_ = nullptr;
  QScrollBar* recordBar_ = nullptr;
};
