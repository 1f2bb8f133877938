// Program start: the application object with its general error display, the
// program's font and the main window; the command-line arguments are table paths.
#include "ui/AppFont.h"
#include "ui/Application.h"
#include "ui/Unit1.h"

int main(int argc, char** argv) {
  // The tables' buffers are made ready while Qt starts; the parameters are decoded
  // as the application object decodes them.
  QStringList tablePaths;
  for (int i = 1; i < argc; ++i) tablePaths << QString::fromLocal8Bit(argv[i]);
  PrepareStartTables(tablePaths);
  TApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("DBF-Дербалон"));
  InstallProgramFont();
  TForm1 mainForm(app.TablePaths());
  mainForm.show();
  return app.exec();
}
