// Unit3: the sort dialog TForm3.
#include "ui/dialogs/Unit3.h"

#include "ui/dialogs/PendingDialog.h"

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
  BuildPendingDialog(this, "Form3", QStringLiteral("Сортировка"));
}

