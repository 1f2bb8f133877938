// Unit6: the macro manager TForm6.
// Its controls are not built yet: the window says that it is not available.
#pragma once

#include <QDialog>

class TForm6 : public QDialog {
  Q_OBJECT
public:
  explicit TForm6(QWidget* parent = nullptr);
};
