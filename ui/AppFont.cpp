// The program's font, chosen once at start-up.
#include "ui/AppFont.h"

#include <QApplication>
#include <QFontDatabase>

// Looks for Tahoma by name first, because QFont would silently substitute another family for a
// missing one; the pixel size then overrides either choice's own.
QFont ProgramFont() {
  QFont font = QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                   ? QFont(QStringLiteral("Tahoma"))
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(13);
  return font;
}

void InstallProgramFont() { QApplication::setFont(ProgramFont()); }
