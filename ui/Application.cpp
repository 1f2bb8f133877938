// The program's application object.
#include "ui/Application.h"

#include "ui/ErrorGuard.h"
#include "ui/ProgramArguments.h"
#include "ui/ProgramIcon.h"

#include <QLibraryInfo>
#include <QLocale>

// Builds the Qt application, turns the arguments after the program name into table paths and sets
// up the Russian texts. Once events run, each passes through notify, which catches what a handler
// throws so that it does not unwind into Qt's event loop.
bool InstallQtRussian(QTranslator& translator) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  QLocale::setDefault(russian);
  if (!translator.load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  return QCoreApplication::installTranslator(&translator);
}

TApplication::TApplication(int argc, char** argv)
    : TQtCommandLine(argv[0]), QApplication(TQtCommandLine::Argc, TQtCommandLine::Argv) {
  // Decoded as Qt decodes its own arguments.
  for (int i = 1; i < argc; ++i) tablePaths_ << QString::fromLocal8Bit(TablePathOf(argv[i]));
  // Qt asks the translator installed last first, so cyrillicOk_ must follow qtRussian_ to get its
  // say.
  if (InstallQtRussian(qtRussian_)) QCoreApplication::installTranslator(&cyrillicOk_);
  setWindowIcon(ProgramIcon());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentException(activeWindow());
    return false;
  }
}
