// Unit8: the create-table dialog TForm8.
// Its controls are not built yet: the window says that it is not available.
#pragma once

#include <QDialog>

class TForm8 : public QDialog {
  Q_OBJECT
public:
  explicit TForm8(QWidget* parent = nullptr);
};
