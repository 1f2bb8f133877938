// import: what the source is read as (the CSV file's separator and decimal sign),
// which columns and fields found no partner, the values that would be cut or lost,
// and the append; a lossy import needs --force, --dry-run only previews.
#include "cli/ImportCommand.h"

#include <memory>

#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "cli/LossReport.h"
#include "operations/import/ImportTable.h"

namespace {

// Appends records from a csv file or another table, guarding against values that would be cut or
// lost. FromOf checks the source options, then ImportAsRequested either previews or imports, and
// both ways give a survey to print. An import that was held back shows in the survey's Written
// flag, not as an exception, so the findings can be printed before the command fails.
struct TImportRequest {
  std::string Table;
  std::string From;
  std::string Encoding;
  bool Russian = false;
  bool DryRun = false;
  bool Force = false;
};

// A tab would be invisible between the quotation marks, so it is named by a word.
std::string SignName(char sign) {
  if (sign == '\t') return "табуляция";
  return std::string("«") + sign + "»";
}

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + Utf8Of1251(name);
  return list;
}

// Each line appears only when there is something to tell; an import whose columns and fields all
// match, from a source without a dialect, prints nothing here.
void PrintSurvey(const TImportSurvey& survey) {
  if (survey.Dialect)
    PrintMessage("Разделитель: " + SignName(survey.Dialect->Separator) + ", десятичный знак: " +
                 SignName(survey.Dialect->Decimal));
  if (!survey.Match.UnmatchedColumns.empty())
    PrintMessage("Столбцы без поля в таблице: " + NameList(survey.Match.UnmatchedColumns));
  if (!survey.Match.BlankFields.empty())
    PrintMessage("Поля без столбца (останутся пустыми): " + NameList(survey.Match.BlankFields));
}

// The csv options are refused for a table source instead of being ignored. Without --encoding,
// from.Encoding is left as it was constructed, so the import can apply its own default.
TImportFrom FromOf(const TImportRequest& request) {
  TImportFrom from;
  from.Path = request.From;
  from.Russian = request.Russian;
  const bool table = IsTablePath(request.From);
  if (table && (request.Russian || !request.Encoding.empty()))
    throw TCliFailure{"--encoding и --ru действуют только для csv"};
  if (!request.Encoding.empty()) {
    from.Encoding = ExportEncodingOfName(request.Encoding);
    if (!from.Encoding) throw TCliFailure{"Неизвестная кодировка: " + request.Encoding};
  }
  // Called only for the exception it throws; the returned path is not needed.
  if (table) TableBasePath(request.From);  // a table that is not there is told as such
  return from;
}

int ImportAsRequested(const TImportRequest& request) {
  const std::string basePath = TableBasePath(request.Table);
  const TImportFrom from = FromOf(request);
  // The preview prints whatever --quiet says, as it has no other result, and it returns before the
  // check for writing.
  if (request.DryRun) {
    const TImportSurvey survey = PreviewImport(basePath, from);
    PrintSurvey(survey);
    PrintLosses(survey.Losses);
    PrintMessage("Будет добавлено записей: " + std::to_string(survey.Rows));
    return ExitDone;
  }
  // Tells a locked or damaged table with the common messages before the source is imported.
  CheckTableWritable(basePath);
  const TImportSurvey survey = ImportIntoTable(basePath, from, request.Force);
  // --quiet hides the survey and losses of an import that was written, but not of one that was
  // held back: there they explain the failure that follows.
  if (!QuietOutput() || !survey.Written) PrintSurvey(survey);
  if (survey.Losses.Count > 0 && (!QuietOutput() || !survey.Written)) PrintLosses(survey.Losses);
  // The failure carries the default status 2, so a script can tell a held-back import from a
  // finished one.
  if (!survey.Written)
    throw TCliFailure{"Импорт обрежет или потеряет значения; ничего не записано. Чтобы всё же импортировать, "
                      "добавьте --force"};
  if (!QuietOutput()) PrintMessage("Добавлено записей: " + std::to_string(survey.Rows));
  return ExitDone;
}

}  // namespace

void AddImportCommand(CLI::App& app) {
  auto request = std::make_shared<TImportRequest>();
  CLI::App* command = AddSubcommand(app, "import", "Добавить в таблицу записи из файла csv или из другой таблицы");
  AddTableArgument(*command, request->Table);
  command->add_option("--from", request->From, "Файл csv (с заголовком) или таблица .dbf")
      ->required()
      ->type_name("ФАЙЛ");
  command->add_option("--encoding", request->Encoding, "Кодировка csv: utf-8 (по умолчанию), cp1251 или cp866")
      ->type_name("КОДИРОВКА");
  command->add_flag("--ru", request->Russian,
                    "Файл в русской форме экспорта: «;» между полями, «,» в числах, по умолчанию cp1251");
  command->add_flag("--dry-run", request->DryRun,
                    "Только показать столбцы и значения, которые будут обрезаны или потеряны");
  command->add_flag("--force", request->Force, "Добавить, даже если значения будут обрезаны или потеряны");
  command->callback([request] {
    // Engine refusals become TCliFailure inside, and RunCommand outside prints them.
    RunCommand([&] { return RunWithEngineRefusals([&] { return ImportAsRequested(*request); }); });
  });
}
