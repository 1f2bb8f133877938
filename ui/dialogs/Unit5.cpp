// Unit5: the search dialog TForm5.
#include "ui/dialogs/Unit5.h"

#include "ui/dialogs/PendingDialog.h"

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
  BuildPendingDialog(this, "Form5", QStringLiteral("Поиск"));
}

void TForm5::Button2Click() {}
