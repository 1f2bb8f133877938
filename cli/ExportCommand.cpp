// export: the choices checked and turned into TExportOptions, then ExportTable with
// the progress line; the records written and any warning on standard error.
#include "cli/ExportCommand.h"

#include <memory>

#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "cli/TerminalProgress.h"
#include "engine/MemoReadWindow.h"
#include "operations/export/ExportValues.h"
#include "operations/export/TableExport.h"
#include "operations/FilterExpression.h"

namespace {

// Exports a table's records to a file or to standard output. OptionsOf turns the raw strings of
// the request into checked TExportOptions, before RunExport looks for the table, so a wrong option
// is told without opening anything. RunExport then opens the table for reading, detects its code
// page and passes both with the options to ExportTable. Counts and warnings go to standard error,
// which keeps them out of data written to standard output.
struct TExportRequest {
  std::string Table;
  std::string Out;
  std::string Format;
  std::string Encoding;
  std::vector<std::string> Fields;
  std::string Deleted = "skip";
  bool Russian = false;
  std::string Where;
};

// Names are resolved here and not by the parser, so each bad value gets a message that quotes it.
// The format is settled first, as the checks of --ru and --encoding depend on it.
TExportOptions OptionsOf(const TExportRequest& request) {
  TExportOptions options;
  if (!request.Format.empty()) {
    const auto format = ExportFormatOfName(request.Format);
    if (!format) throw TCliFailure{"Неизвестный формат: " + request.Format};
    options.Format = *format;
  } else if (!IsStandardOutput(request.Out)) {
    options.Format = ExportFormatOfPath(request.Out).value_or(TExportFormat::Csv);
  }
  const std::string formatName = ExportFormatName(options.Format);
  if (IsStandardOutput(request.Out) && NeedsOutputFile(options.Format))
    throw TCliFailure{"Формат " + formatName + " пишется только в файл: укажите -o ФАЙЛ"};
  if (request.Russian && !AllowsRussianForm(options.Format))
    throw TCliFailure{"--ru действует только для csv, tsv и html"};
  options.Russian = request.Russian;
  // --ru only changes the default encoding; an explicit --encoding replaces it below, so csv with
  // --ru and --encoding utf-8 keeps the Russian form but is written in UTF-8.
  options.Encoding = request.Russian ? TExportEncoding::Cp1251 : TExportEncoding::Utf8;
  if (!request.Encoding.empty()) {
    const auto encoding = ExportEncodingOfName(request.Encoding);
    if (!encoding) throw TCliFailure{"Неизвестная кодировка: " + request.Encoding};
    if (*encoding != TExportEncoding::Utf8 && !AllowsEncoding(options.Format))
      throw TCliFailure{"Формат " + formatName + " пишется только в UTF-8"};
    options.Encoding = *encoding;
  }
  const auto deleted = DeletedRecordsOfName(request.Deleted);
  if (!deleted) throw TCliFailure{"--deleted: skip, include или only, а не " + request.Deleted};
  options.Deleted = *deleted;
  options.Fields = request.Fields;
  // The condition arrives from the command line as UTF-8 and is handed on in code page 1251; a
  // character outside that page is refused here, before the export starts.
  options.Where = Cp1251OfUtf8(request.Where, "В условии --where знак, которого нет в кодировке 1251");
  return options;
}

int RunExport(const TExportRequest& request) {
  const TExportOptions options = OptionsOf(request);
  const std::string basePath = TableBasePath(request.Table);
  // Memo texts are read in record order through a window of the memo file.
  const std::unique_ptr<TDBF_Data> opened = NewTableReadingMemosInWindow();
  TDBF_Data& table = *opened;
  OpenTableForCommand(table, basePath, "r");
  uint8_t header[TableHeaderBytes];
  table.GetHeader(header);
  const TTableCodePage codePage = DetectTableCodePage(header, basePath).CodePage;
  TExportResult result;
  {
    TTerminalProgress progress("Экспорт");
    // Both errors are translated here because RunCommand has no handler of its own for them.
    // Throwing from this block also destroys the progress object before RunCommand prints the
    // message.
    try {
      result = ExportTable(table, codePage, options, request.Out, &progress);
    } catch (const ENoSuchField& e) {
      throw TCliFailure{"Нет поля " + e.Name()};
    } catch (const TFilterError& e) {
      throw TCliFailure{"Условие --where: " + FilterErrorText(e)};
    }
  }
  // The two warnings ignore --quiet, since they tell of values that differ from what the user may
  // expect; they leave the exit status at 0.
  if (result.Unreadable > 0)
    PrintMessage("Предупреждение: значений, не читаемых как свой тип и записанных как хранятся: " +
                 std::to_string(result.Unreadable));
  if (result.Cut > 0)
    PrintMessage("Предупреждение: текстов, обрезанных до 32767 знаков (предел ячейки xlsx): " +
                 std::to_string(result.Cut));
  if (!QuietOutput()) PrintMessage("Записано записей: " + std::to_string(result.Records));
  return ExitDone;
}

}  // namespace

void AddExportCommand(CLI::App& app) {
  auto request = std::make_shared<TExportRequest>();
  CLI::App* command = AddSubcommand(app, "export", "Выгрузить записи в csv, tsv, json, jsonl, sql, sqlite, xlsx или html");
  AddTableArgument(*command, request->Table);
  command->add_option("-o,--output", request->Out, "Файл результата; - или без него: стандартный вывод")
      ->type_name("ФАЙЛ");
  command
      ->add_option("--format", request->Format,
                   "csv, tsv, json, jsonl, sql, sqlite, xlsx или html; по умолчанию по расширению ФАЙЛА, иначе csv")
      ->type_name("ФОРМАТ");
  command->add_option("--encoding", request->Encoding, "utf-8 (по умолчанию), cp1251 или cp866 (csv, tsv, sql)")
      ->type_name("КОДИРОВКА");
  // The delimiter splits one argument into several names: NAME,BORN gives two entries, kept in
  // that order.
  command->add_option("--fields", request->Fields, "Поля через запятую, в этом порядке; по умолчанию все")
      ->delimiter(',')
      ->type_name("ПОЛЕ,ПОЛЕ...");
  // Without the option the request keeps its initial "skip", which OptionsOf resolves like a typed
  // value.
  command->add_option("--deleted", request->Deleted, "Удалённые записи: skip (пропустить), include (со столбцом _DELETED), only (только они)")
      ->type_name("skip|include|only");
  command->add_option("--where", request->Where,
                      "Только записи, для которых выражение истинно: NAME = \"Ив\" .AND. YEAR(BORN) >= 1990")
      ->type_name("ВЫРАЖЕНИЕ");
  command->add_flag("--ru", request->Russian,
                    "Для русской электронной таблицы: «;» между полями, запятая в числах, даты дд.мм.гггг, cp1251");
  command->callback([request] { RunCommand([&] { return RunExport(*request); }); });
}
