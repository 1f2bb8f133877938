// repair TABLE [--dry-run] [--no-backup]: each fix a line on standard output, then
// what is left; exit status 0 when the table is clean afterwards (or would be, with
// --dry-run), 1 when problems are left, 2 when it cannot be read or written.
#include "cli/RepairCommand.h"

#include <cstdio>
#include <memory>

#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "operations/TableRepair.h"

namespace {

struct TRepairRequest {
  std::string Table;
  bool DryRun = false;
  bool NoBackup = false;
};

void PrintLine(const std::string& utf8) { std::fputs((utf8 + "\n").c_str(), stdout); }

int RunRepair(const TRepairRequest& request) {
  const std::string basePath = TableBasePath(request.Table);
  TRepairOptions options;
  options.DryRun = request.DryRun;
  options.Backup = !request.NoBackup;
  const TRepairResult result = RepairTable(basePath, options);
  if (!result.Readable) throw TCliFailure{Utf8Of1251(result.Reason) + ": " + basePath + ".dbf"};
  for (const std::string& backup : result.Backups) PrintLine("Копия: " + backup);
  for (const std::string& fix : result.Fixes)
    PrintLine((request.DryRun ? "Будет исправлено: " : "Исправлено: ") + Utf8Of1251(fix));
  for (const TCheckProblem& left : result.Left) PrintLine("Не исправлено: " + Utf8Of1251(left.Text));
  std::fflush(stdout);
  if (!QuietOutput()) {
    if (result.Fixes.empty() && result.Left.empty())
      PrintMessage("Ошибок не найдено");
    else if (result.Fixes.empty())
      PrintMessage("Исправить без догадок нечего");
    else if (request.DryRun)
      PrintMessage("Ничего не записано (--dry-run)");
  }
  return result.Left.empty() ? ExitDone : ExitProblems;
}

}  // namespace

void AddRepairCommand(CLI::App& app) {
  auto request = std::make_shared<TRepairRequest>();
  CLI::App* command =
      AddSubcommand(app, "repair", "Исправить то, что находит check и что исправимо без догадок");
  AddTableArgument(*command, request->Table);
  command->add_flag("--dry-run", request->DryRun, "Только показать исправления, ничего не записывать");
  command->add_flag("--no-backup", request->NoBackup, "Не сохранять копии NAME.orig.dbf и NAME.orig.dbt");
  command->callback([request] { RunCommand([&] { return RunRepair(*request); }); });
}
