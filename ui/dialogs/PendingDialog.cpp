// The common frame of a dialog whose controls are not built yet.
#include "ui/dialogs/PendingDialog.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

void BuildPendingDialog(QDialog* dialog, const char* objectName, const QString& caption) {
  dialog->setObjectName(QString::fromLatin1(objectName));
  dialog->setWindowFlags(Qt::Tool);
  dialog->setWindowTitle(caption);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(new QLabel(QStringLiteral("Этот диалог пока недоступен."), dialog));
}
