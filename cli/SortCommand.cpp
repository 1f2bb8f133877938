// sort: the window's sort dialog without the window. The same engine (CBufSort:
// Load, Sort, WriteBack), hence the same order and the same change log lines; the
// dialog sorts every key in one direction, and so does this command.
#include "cli/SortCommand.h"

#include <memory>

#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "cli/TerminalProgress.h"
#include "engine/TableCodePage.h"
#include "operations/BufSort.h"

namespace {

// Tied to the four field arguments of CBufSort::Load: raising this alone would let a fifth key be
// checked and then left out of the sort.
constexpr size_t MostKeys = 4;

struct TSortRequest {
  std::string Table;
  std::vector<std::string> Keys;
};

// Parses and checks the keys before the table is opened, so a malformed key or mixed directions
// end the command with the files untouched.
int RunSort(const TSortRequest& request) {
  // Also guards the array below, which is indexed by key number without a bounds check.
  if (request.Keys.size() > MostKeys) throw TCliFailure{"Сортировка идёт не более чем по четырём полям"};
  // Entries without a key stay empty strings and go to Load like that.
  std::array<std::string, MostKeys> fields;
  bool descending = false;
  for (size_t k = 0; k < request.Keys.size(); ++k) {
    std::string key = request.Keys[k];
    bool keyDescending = false;
    // Splits at the last colon: "NAME:desc" gives the field "NAME" and descending order. Without a
    // colon the key is ascending, and "NAME:" is refused because its direction is empty.
    const size_t colon = key.rfind(':');
    if (colon != std::string::npos) {
      const std::string direction = key.substr(colon + 1);
      if (direction != "desc" && direction != "asc")
        throw TCliFailure{"Направление сортировки — asc или desc: " + request.Keys[k]};
      keyDescending = direction == "desc";
      key.resize(colon);
    }
    // The first key sets the direction and later ones must match it. "A:desc" followed by a plain
    // "B" is refused, since "B" counts as ascending.
    if (k > 0 && keyDescending != descending)
      throw TCliFailure{"Все поля сортируются в одном направлении, как в окне сортировки"};
    descending = keyDescending;
    fields[k] = Cp1251OfUtf8(key, "Нет поля " + key);
  }

  const std::string basePath = TableBasePath(request.Table);
  CBufSort sort;
  {
    // The enclosing block destroys this table object before Load, Sort and WriteBack work on the
    // same base path.
    TDBF_Data table;
    OpenTableForCommand(table, basePath, "rw");
    uint8_t header[TableHeaderBytes];
    table.GetHeader(header);
    // Table and sort get the same detected code page, set before fields are looked up or records
    // loaded.
    sort.CodePage = DetectTableCodePage(header, basePath).CodePage;
    table.CodePage = sort.CodePage;
    for (size_t k = 0; k < request.Keys.size(); ++k)
      if (table.FindField(fields[k]) < 0) throw TCliFailure{"Нет поля " + request.Keys[k]};
  }
  TTerminalProgress progress("Сортировка");
  sort.Load(basePath, fields[0], fields[1], fields[2], fields[3], &progress);
  sort.Sort(descending, &progress);
  sort.WriteBack(basePath, &progress);
  if (!QuietOutput()) PrintMessage("Отсортировано записей: " + std::to_string(sort.Count));
  return ExitDone;
}

}  // namespace

void AddSortCommand(CLI::App& app) {
  auto request = std::make_shared<TSortRequest>();
  CLI::App* command = AddSubcommand(app, "sort", "Отсортировать записи таблицы на месте по полям");
  AddTableArgument(*command, request->Table);
  command
      ->add_option("--by", request->Keys,
                   "Поле сортировки, с :desc по убыванию; до четырёх раз, все в одном направлении")
      ->required()
      ->type_name("ПОЛЕ[:desc]");
  command->callback([request] { RunCommand([&] { return RunSort(*request); }); });
}
