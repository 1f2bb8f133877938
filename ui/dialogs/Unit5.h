// Unit5: the search dialog TForm5.
// Its controls are not built yet: the window says that it is not available.
#pragma once

#include <QDialog>
#include <QPointer>

class TForm2;

class TForm5 : public QDialog {
  Q_OBJECT
public:
  explicit TForm5(QWidget* parent = nullptr);

  // The table window the dialog works on; set by its menu command before showing.
  QPointer<TForm2> TableWindow;

  // Searches further from the current cell of TableWindow (F3); not available yet, so
  // it does nothing.
  void Button2Click();
};
