// Unit6: the macro manager TForm6.
#include "ui/dialogs/Unit6.h"

#include "ui/dialogs/PendingDialog.h"

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
  BuildPendingDialog(this, "Form6", QStringLiteral("Макросы"));
}

