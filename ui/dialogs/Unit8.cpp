// Unit8: the create-table dialog TForm8.
#include "ui/dialogs/Unit8.h"

#include "ui/dialogs/PendingDialog.h"

TForm8::TForm8(QWidget* parent) : QDialog(parent) {
  BuildPendingDialog(this, "Form8", QStringLiteral("Создание БД"));
}

