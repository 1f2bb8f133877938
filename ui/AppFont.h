// The program's font: Tahoma at 13 pixels where it is installed, else the system's
// sans serif at 13 pixels.
#pragma once

#include <QFont>

QFont ProgramFont();

// Makes ProgramFont the default font of every widget. Requires a QApplication.
void InstallProgramFont();
