// Program start: --help and --version answered before the toolkit starts; then the
// application object with its general error display, the program's font and the main
// window, which opens the tables of the command line. Tables that do not exist are
// named on standard error and in a message, and get no window. The main window's size
// and place are kept from one run to the next.
#include <cstdio>

#include "ui/AppFont.h"
#include "ui/Application.h"
#include "ui/ErrorGuard.h"
#include "ui/MainWindow.h"
#include "ui/ProgramArguments.h"

int main(int argc, char** argv) {
  switch (ProgramActionOf(argc, argv)) {
    case TProgramAction::PrintUsage: std::fputs(UsageText().c_str(), stdout); return 0;
    case TProgramAction::PrintVersion: std::fputs(VersionText().c_str(), stdout); return 0;
    case TProgramAction::OpenTables: break;
  }
  TApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("DBF-Дербалон"));
  InstallProgramFont();
  const QStringList missing = MissingTables(app.TablePaths());
  QStringList tables = app.TablePaths();
  for (const QString& path : missing) {
    tables.removeAll(path);
    std::fprintf(stderr, "dbf-derbalon: %s\n", MissingTablesText({path}).toLocal8Bit().constData());
  }
  TMainWindow mainForm(tables);
  mainForm.RestoreGeometry();
  mainForm.show();
  if (!missing.isEmpty()) ShowMessage(&mainForm, MissingTablesText(missing));
  const int result = app.exec();
  mainForm.SaveGeometry();
  return result;
}
