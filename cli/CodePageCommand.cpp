// codepage: --mark sets the code page the table says it keeps its text in, without
// touching a data byte; --convert-to rewrites the texts into another code page,
// after listing the characters the target lacks (which need --force, and become
// "?"); --dry-run only lists them.
#include "cli/CodePageCommand.h"

#include <memory>

#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "operations/CodePageChange.h"

namespace {

// Marks a table with a code page or converts its texts to another one. CodePageAsRequested checks
// the request and, unless it is a dry run, that the table opens for writing, then marks it or
// hands over to Convert. Convert always previews first, and the preview decides whether it lists
// losses, refuses or writes. Unknown names and refusals leave as TCliFailure, before the call that
// would change the table.
struct TCodePageRequest {
  std::string Table;
  std::string Mark;
  std::string ConvertTo;
  bool DryRun = false;
  bool Force = false;
};

TTableCodePage NamedOrFail(const std::string& name) {
  const std::optional<TTableCodePage> codePage = CodePageNamed(name);
  if (!codePage) throw TCliFailure{"Неизвестная кодовая страница: " + name};
  return *codePage;
}

// FirstMissing may hold fewer entries than were counted: with 25 missing and 10 listed, the next
// line says 15 more. The comparison also keeps the unsigned subtraction from wrapping.
void PrintMissing(const TCodePageConversion& conversion) {
  for (const TMissingCharacter& missing : conversion.FirstMissing)
    PrintMessage("Запись " + std::to_string(missing.Record) + ", поле " + Utf8Of1251(missing.Field) + ": «" +
                 missing.Character + "»");
  if (conversion.MissingCount > conversion.FirstMissing.size())
    PrintMessage("… и ещё " + std::to_string(conversion.MissingCount - conversion.FirstMissing.size()));
  PrintMessage("Символов, которых нет в новой кодовой странице: " + std::to_string(conversion.MissingCount));
}

// Binary data holds no text of a code page: it goes over byte for byte, and is said so.
void PrintBinaryFields(const TCodePageConversion& conversion) {
  if (conversion.BinaryFields.empty()) return;
  std::string names;
  for (const std::string& name : conversion.BinaryFields) names += (names.empty() ? "" : ", ") + Utf8Of1251(name);
  PrintMessage("Двоичные данные полей " + names + " не преобразуются: они переписываются байт в байт");
}

// The order matters: the losses are listed before the refusal, so the user sees what --force would
// give up, and the conversion comes after both.
int Convert(const TCodePageRequest& request, const std::string& basePath) {
  const TTableCodePage target = NamedOrFail(request.ConvertTo);
  const TCodePageConversion preview = PreviewCodePageConversion(basePath, target);
  // A dry run prints its findings despite --quiet, even a count of 0, because they are its whole
  // result. Otherwise the list appears only when something is missing and --quiet is off.
  if (request.DryRun || (preview.MissingCount > 0 && !QuietOutput())) PrintMissing(preview);
  if (request.DryRun || !QuietOutput()) PrintBinaryFields(preview);
  if (request.DryRun) return ExitDone;
  if (preview.MissingCount > 0 && !request.Force)
    throw TCliFailure{"В новой кодовой странице нет некоторых символов; ничего не записано. Чтобы всё же "
                      "преобразовать (они станут «?»), добавьте --force"};
  ConvertTableCodePage(basePath, target);
  // The old code page comes from the preview, which was made before the table was rewritten.
  if (!QuietOutput())
    PrintMessage(std::string("Таблица преобразована из ") + CodePageName(preview.From) + " в " + CodePageName(target));
  return ExitDone;
}

int CodePageAsRequested(const TCodePageRequest& request) {
  const std::string basePath = TableBasePath(request.Table);
  if (request.Mark.empty() && request.ConvertTo.empty()) throw TCliFailure{"Укажите --mark или --convert-to"};
  // A dry run writes nothing, so it does not ask for a table that opens for writing.
  if (!request.DryRun) CheckTableWritable(basePath);
  if (!request.ConvertTo.empty()) return Convert(request, basePath);
  // Reached only when --mark alone was given, which has no preview to show.
  if (request.DryRun) throw TCliFailure{"--dry-run действует только с --convert-to"};
  const TTableCodePage codePage = NamedOrFail(request.Mark);
  MarkTableCodePage(basePath, codePage);
  if (!QuietOutput()) PrintMessage(std::string("Таблица отмечена кодовой страницей ") + CodePageName(codePage));
  return ExitDone;
}


}  // namespace

void AddCodePageCommand(CLI::App& app) {
  auto request = std::make_shared<TCodePageRequest>();
  CLI::App* command = AddSubcommand(app, "codepage", "Отметить кодовую страницу таблицы или преобразовать её тексты в другую");
  AddTableArgument(*command, request->Table);
  CLI::Option* mark = command->add_option("--mark", request->Mark, "Отметить таблицу этой кодовой страницей, не меняя данных")
                          ->type_name("КОДОВАЯ_СТРАНИЦА");
  CLI::Option* convert =
      command->add_option("--convert-to", request->ConvertTo, "Преобразовать тексты и мемо в эту кодовую страницу")
          ->type_name("КОДОВАЯ_СТРАНИЦА");
  // Giving both makes the parse fail with an ExcludesError, for which UsageErrorText has its own
  // wording.
  mark->excludes(convert);
  command->add_flag("--dry-run", request->DryRun, "Только показать символы, которых нет в новой кодовой странице");
  command->add_flag("--force", request->Force, "Преобразовать, даже если символов нет (они станут «?»)");
  command->callback([request] {
    // The inner wrapper must be inside RunCommand: it turns an engine refusal into a TCliFailure,
    // so the user gets the refusal's own text without the general error prefix.
    RunCommand([&] { return RunWithEngineRefusals([&] { return CodePageAsRequested(*request); }); });
  });
}
