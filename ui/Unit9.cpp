// Unit9: the row view TForm9.
#include "ui/Unit9.h"

#include "ui/dialogs/PendingDialog.h"

TForm9::TForm9(QWidget* parent) : QDialog(parent) {
  BuildPendingDialog(this, "Form9", QStringLiteral("Построчный просмотр"));
}

void TForm9::FormActivate() {}

void TForm9::SetCurrentLine(int) {}
