// The common frame of a dialog whose controls are not built yet: a tool window with
// its caption and a line saying that the dialog is not available.
#pragma once

#include <QString>

class QDialog;

void BuildPendingDialog(QDialog* dialog, const char* objectName, const QString& caption);
