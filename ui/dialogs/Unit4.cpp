// Unit4: the replace dialog TForm4.
#include "ui/dialogs/Unit4.h"

#include "ui/dialogs/PendingDialog.h"

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
  BuildPendingDialog(this, "Form4", QStringLiteral("Замена"));
}

