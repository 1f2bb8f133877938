// The program's application object.
//
// Qt is given only the program name of the command line: every argument is a table
// path, also one that Qt would take as its own option (-reverse, -style X, -session X),
// which names the table ./-reverse. Its windows carry the program's icon.
// Qt's own texts (the buttons of the message boxes, the file dialogs) are Russian, with
// "ОК" in Cyrillic letters, and an exception that escapes an event handler is shown in
// the general error box.
#pragma once

#include "ui/CyrillicOk.h"

#include <QApplication>
#include <QStringList>
#include <QTranslator>

// Loads Qt's Russian translation from the system's Qt translations into translator,
// installs it and makes Russian the default locale. False, with Qt's texts left as
// they are, when the translation is not installed.
bool InstallQtRussian(QTranslator& translator);

// The command line as Qt gets it: the program name alone. A base of TApplication, so
// that it outlives the QApplication that keeps a reference to it.
struct TQtCommandLine {
  explicit TQtCommandLine(char* programName) : Argv{programName, nullptr} {}
  int Argc = 1;
  char* Argv[2];
};

// No Q_OBJECT: it adds no signals or slots, and moc requires QApplication as the
// first base.
class TApplication : private TQtCommandLine, public QApplication {
public:
  // argc and argv as main gets them; argv[0] must be present.
  TApplication(int argc, char** argv);

  // The arguments after the program name, in order, each as the table path it names
  // (TablePathOf: "-name" is ./-name).
  const QStringList& TablePaths() const { return tablePaths_; }

  bool notify(QObject* receiver, QEvent* event) override;

private:
  QStringList tablePaths_;
  QTranslator qtRussian_;
  TCyrillicOkTranslator cyrillicOk_{qtRussian_};
};
