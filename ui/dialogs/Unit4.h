// Unit4: the replace dialog TForm4.
// Its controls are not built yet: the window says that it is not available.
#pragma once

#include <QDialog>
#include <QPointer>

class TForm2;

class TForm4 : public QDialog {
  Q_OBJECT
public:
  explicit TForm4(QWidget* parent = nullptr);

  // The table window the dialog works on; set by its menu command before showing.
  QPointer<TForm2> TableWindow;
};
