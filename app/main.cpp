// Program start: the application object with its general error display, the
// program's font and the main window; the command-line arguments are table paths.
#include "ui/AppFont.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("DBF-Дербалон"));
  InstallProgramFont();
  TMainWindow mainForm(app.TablePaths());
  mainForm.show();
  return app.exec();
}
