// Unit9: the row view TForm9.
// Its controls are not built yet: the window says that it is not available.
#pragma once

#include <QDialog>
#include <QPointer>

class TForm2;

class TForm9 : public QDialog {
  Q_OBJECT
public:
  explicit TForm9(QWidget* parent = nullptr);

  // The table window the dialog works on; set by its menu command before showing.
  QPointer<TForm2> TableWindow;

  // Refreshes the view from TableWindow as on activation; not available yet.
  void FormActivate();
  // Makes line (a field's line, from 1) the current one; not available yet.
  void SetCurrentLine(int line);
};
