// alter: the edits of --add, --drop, --rename, --resize and --retype applied to the
// table's field list in the order given, the preview of the values the change cuts
// or loses, and the rewrite; a lossy change needs --force, --dry-run only previews.
#include "cli/AlterCommand.h"

#include <map>
#include <memory>
#include <vector>

#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "cli/LossReport.h"
#include "foundation/Cp1251Text.h"
#include "operations/AlterTable.h"

namespace {

// Filled by the parser, except for the edits: these are read back through Command, because
// separate variables per option would lose the order between, say, a --drop and a later --add.
struct TAlterRequest {
  std::string Table;
  bool DryRun = false;
  bool Force = false;
  CLI::App* Command = nullptr;
};

// Empty parts are kept, so "A::5" gives "A", "" and "5", and an empty text gives one empty part;
// callers can therefore read parts[0] unchecked.
std::vector<std::string> SplitAtColons(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == ':') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// Takes plain digits only, at most five, which also keeps std::stoul from throwing. With largest
// 65535, "65535" passes while "65536", "-1" and "" are refused; the message quotes the whole
// option value, not just the part.
unsigned NumberPart(const std::string& part, unsigned largest, const std::string& given) {
  if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos ||
      std::stoul(part) > largest)
    throw TCliFailure{"Неверный размер поля: " + given};
  return unsigned(std::stoul(part));
}

// Type letters in either case; "d" stays the binary format's date-time.
char TypeLetter(char typed) { return typed >= 'a' && typed <= 'z' && typed != 'd' ? char(typed - 'a' + 'A') : typed; }

// NAME:TYPE:LEN[:DEC] (withType) or NAME:LEN[:DEC].
struct TFieldSpec {
  std::string Name;
  // Stays 0 when the option carries no type, as for --resize.
  char Type = 0;
  uint16_t Length = 0;
  uint8_t Decimals = 0;
};

TFieldSpec ReadFieldSpec(const std::string& given, bool withType) {
  const std::vector<std::string> parts = SplitAtColons(given);
  // Index of the length. "SUM:N:10:2" with a type has it at 2 and decimals at 3; "SUM:10:2"
  // without one has them at 1 and 2. Decimals may be left out and are then 0.
  const size_t sizeAt = withType ? 2 : 1;
  if (parts.size() < sizeAt + 1 || parts.size() > sizeAt + 2 || parts[0].empty() ||
      (withType && parts[1].size() != 1))
    throw TCliFailure{"Поле задаётся как " + std::string(withType ? "ИМЯ:ТИП:ДЛИНА[:ДЕСЯТИЧНЫЕ]" : "ИМЯ:ДЛИНА[:ДЕСЯТИЧНЫЕ]") +
                      ", а не " + given};
  TFieldSpec field;
  field.Name = Utf8ToCp1251(parts[0]);
  if (withType) field.Type = TypeLetter(parts[1][0]);
  // The limits here and for the decimals are the largest values of the target types, so the casts
  // cut nothing.
  field.Length = uint16_t(NumberPart(parts[sizeAt], 65535, given));
  if (parts.size() == sizeAt + 2) field.Decimals = uint8_t(NumberPart(parts[sizeAt + 1], 255, given));
  return field;
}

// One edit of the plan from the option it came with.
void ApplyEdit(TAlterPlan& plan, const std::string& option, const std::string& value) {
  if (option == "--add") {
    const TFieldSpec f = ReadFieldSpec(value, true);
    AddPlanField(plan, f.Name, f.Type, f.Length, f.Decimals);
  } else if (option == "--drop") {
    // The whole value is the name; it is not split at colons.
    DropPlanField(plan, Utf8ToCp1251(value));
  } else if (option == "--rename") {
    const std::vector<std::string> parts = SplitAtColons(value);
    if (parts.size() != 2 || parts[0].empty()) throw TCliFailure{"Переименование задаётся как СТАРОЕ:НОВОЕ, а не " + value};
    RenamePlanField(plan, Utf8ToCp1251(parts[0]), Utf8ToCp1251(parts[1]));
  } else if (option == "--resize") {
    const TFieldSpec f = ReadFieldSpec(value, false);
    ResizePlanField(plan, f.Name, f.Length, f.Decimals);
  } else {
    // Only --retype gets here, as PlanOfRequest lets just the five edit options through.
    const TFieldSpec f = ReadFieldSpec(value, true);
    RetypePlanField(plan, f.Name, f.Type, f.Length, f.Decimals);
  }
}

// The edits in the order of the command line: CLI11 keeps each option's values in
// order and the order in which the options were met.
TAlterPlan PlanOfRequest(const TAlterRequest& request, const std::string& basePath) {
  // Starts from the table's present fields, and each edit works on the result of those before it,
  // so a field renamed A:B is addressed as B by a later --resize.
  TAlterPlan plan = PlanOfTable(basePath);
  std::map<const CLI::Option*, size_t> used;
  for (const CLI::Option* option : request.Command->parse_order()) {
    const std::string name = option->get_name();
    // The parse order also holds TABLE and the flags, which are no edits.
    if (name != "--add" && name != "--drop" && name != "--rename" && name != "--resize" && name != "--retype") continue;
    // Counts the values already taken from each option. For "--add X:C:5 --drop Y --add Z:N:3" the
    // second --add reads its result 1, while --drop reads its own result 0.
    const std::string& value = option->results()[used[option]++];
    try {
      ApplyEdit(plan, name, value);
    } catch (const EDbfError& e) {
      // Engine messages are in code page 1251 and the output is UTF-8; the option and its value
      // tell the user which of several edits was refused.
      throw TCliFailure{name + " " + value + ": " + Utf8Of1251(e.what())};
    }
  }
  return plan;
}

// The order matters: the plan and the preview are complete before AlterTable is called, so a bad
// edit or an unforced loss stops the command with the table unchanged.
int AlterAsRequested(const TAlterRequest& request) {
  const std::string basePath = TableBasePath(request.Table);
  // A dry run writes nothing, so it does not ask for a writable table.
  if (!request.DryRun) CheckTableWritable(basePath);
  const TAlterPlan plan = PlanOfRequest(request, basePath);
  const TLossPreview preview = PreviewAlter(basePath, plan);
  // A dry run prints the preview even when output is quiet or nothing is lost, since the preview
  // is its result.
  if (request.DryRun || (preview.Count > 0 && !QuietOutput())) PrintLosses(preview);
  if (request.DryRun) return ExitDone;
  // Quiet output hides the list of losses but not this refusal.
  if (preview.Count > 0 && !request.Force)
    throw TCliFailure{"Изменение структуры обрежет или потеряет значения; ничего не записано. Чтобы всё же "
                      "изменить, добавьте --force"};
  AlterTable(basePath, plan);
  if (!QuietOutput()) PrintMessage("Структура таблицы изменена: полей " + std::to_string(plan.Fields.size()));
  return ExitDone;
}


}  // namespace

// The parser fills the request and runs the callback after this function has returned, so the
// request is shared: the callback's copy of the pointer keeps alive the fields that the options
// are bound to.
void AddAlterCommand(CLI::App& app) {
  auto request = std::make_shared<TAlterRequest>();
  CLI::App* command = AddSubcommand(app, "alter", "Изменить структуру таблицы: добавить, удалить, переименовать поля, "
                                                  "изменить их длину или тип");
  request->Command = command;
  command->add_option("TABLE", request->Table, "Таблица: путь с .dbf или без")->required()->type_name("ТАБЛИЦА");
  // No variable is bound to the edit options. TakeAll lets each be repeated without dropping
  // values, and one value per use keeps the results in step with the parse order that
  // PlanOfRequest walks.
  command->add_option("--add", "Добавить поле в конец")->type_name("ИМЯ:ТИП:ДЛИНА[:ДЕС]")->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--drop", "Удалить поле")->type_name("ИМЯ")->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--rename", "Переименовать поле")->type_name("СТАРОЕ:НОВОЕ")->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--resize", "Изменить длину (и десятичные) поля")->type_name("ИМЯ:ДЛИНА[:ДЕС]")->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--retype", "Изменить тип поля")->type_name("ИМЯ:ТИП:ДЛИНА[:ДЕС]")->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_flag("--dry-run", request->DryRun, "Только показать значения, которые будут обрезаны или потеряны");
  command->add_flag("--force", request->Force, "Изменить, даже если значения будут обрезаны или потеряны");
  command->callback([request] {
    RunCommand([&] { return RunWithEngineRefusals([&] { return AlterAsRequested(*request); }); });
  });
}
