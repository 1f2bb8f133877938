// dbf-derbalon-cli: the table commands of the window for scripts, without a display.
// Each subcommand adds itself; main only makes the program and runs it.
#include "cli/CheckCommand.h"
#include "cli/AlterCommand.h"
#include "cli/CodePageCommand.h"
#include "cli/CliApp.h"
#include "cli/ExportCommand.h"
#include "cli/ImportCommand.h"
#include "cli/InfoCommand.h"
#include "cli/PackCommand.h"
#include "cli/RepairCommand.h"
#include "cli/SortCommand.h"

int main(int argc, char** argv) {
  CLI::App app("Команды над таблицами dBase (.dbf, .dbt) без окна", "dbf-derbalon-cli");
  MakeRussianApp(app);
  AddInfoCommand(app);
  AddExportCommand(app);
  AddPackCommand(app);
  AddSortCommand(app);
  AddCheckCommand(app);
  AddRepairCommand(app);
  AddAlterCommand(app);
  AddCodePageCommand(app);
  AddImportCommand(app);
  return RunApp(app, argc, argv);
}
