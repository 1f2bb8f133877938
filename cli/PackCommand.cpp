// pack: PackRecords, and with --memo PackMemo after it, as the window's "Все пункты"
// does; the same messages as the window's.
#include "cli/PackCommand.h"

#include <memory>

#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "engine/DBF_File.h"

namespace {

// Filled by the parser when the command line is read, not when the command is registered.
struct TPackRequest {
  std::string Table;
  bool Memo = false;
};

int RunPack(const TPackRequest& request) {
  const std::string basePath = TableBasePath(request.Table);
  // Comes first, before a record is removed.
  CheckTableWritable(basePath);
  const uint32_t removed = PackRecords(basePath);
  if (!QuietOutput()) PrintMessage("Было удалено: " + std::to_string(removed) + " записей");
  if (request.Memo) {
    // Runs only once PackRecords has returned, so an exception from the record pack leaves this
    // step undone.
    const int32_t shrunk = PackMemo(basePath);
    if (!QuietOutput()) PrintMessage("Очистка DBT составила: " + std::to_string(shrunk) + " байт");
  }
  return ExitDone;
}

}  // namespace

void AddPackCommand(CLI::App& app) {
  // The flag is bound to a field by reference and parsing happens after this function returns. The
  // callback's copy of the pointer keeps the request alive until then.
  auto request = std::make_shared<TPackRequest>();
  CLI::App* command = AddSubcommand(app, "pack", "Удалить записи, помеченные удалёнными (и очистить мемо-файл)");
  AddTableArgument(*command, request->Table);
  command->add_flag("--memo", request->Memo, "Затем очистить мемо-файл (.dbt) от неиспользуемых текстов");
  command->callback([request] { RunCommand([&] { return RunPack(*request); }); });
}
