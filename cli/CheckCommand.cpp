// check TABLE [--json]: exit status 0 clean, 1 problems found, 2 the table cannot
// be read (its reason on standard error, or in the JSON).
#include "cli/CheckCommand.h"

#include <cstdio>
#include <memory>

#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "cli/TerminalProgress.h"
#include "operations/TableCheck.h"

namespace {

// Runs the table check and turns its report into output and an exit status. The parser fills a
// request shared with the callback, and RunCheck takes the base path from it and gets one report
// for the table. That report goes to standard output as JSON or plain lines, while remarks about
// the run go to standard error.
struct TCheckRequest {
  std::string Table;
  bool Json = false;
};

// An unreadable table still gives a complete JSON object, with its reason beside the problem list.
// A Record or Block of 0 and an empty Field come out as null.
void PrintJson(const std::string& basePath, const TCheckReport& report) {
  std::string out = "{\n  \"table\": " + JsonText(basePath + ".dbf") + ",\n  \"readable\": ";
  out += report.Readable ? "true" : "false";
  if (!report.Readable) out += ",\n  \"reason\": " + JsonText(Utf8Of1251(report.Reason));
  out += ",\n  \"problems\": [";
  for (size_t i = 0; i < report.Problems.size(); ++i) {
    const TCheckProblem& p = report.Problems[i];
    out += std::string(i > 0 ? "," : "") + "\n    {\"fault\": " + JsonText(CheckFaultName(p.Fault)) +
           ", \"record\": " + (p.Record > 0 ? std::to_string(p.Record) : "null") +
           ", \"field\": " + (p.Field.empty() ? "null" : JsonText(Utf8Of1251(p.Field))) +
           ", \"block\": " + (p.Block > 0 ? std::to_string(p.Block) : "null") +
           ", \"text\": " + JsonText(Utf8Of1251(p.Text)) + "}";
  }
  out += report.Problems.empty() ? "]\n}\n" : "\n  ]\n}\n";
  std::fputs(out.c_str(), stdout);
}

int RunCheck(const TCheckRequest& request) {
  const std::string basePath = TableBasePath(request.Table);
  TCheckReport report;
  {
    // The inner block destroys the progress object before the report is printed.
    TTerminalProgress progress("Проверка");
    report = CheckTable(basePath, &progress);
  }
  if (request.Json) {
    PrintJson(basePath, report);
  } else if (report.Readable) {
    for (const TCheckProblem& p : report.Problems) std::fputs((Utf8Of1251(p.Text) + "\n").c_str(), stdout);
  }
  // Standard output is buffered when it goes to a file or pipe; flushing it here puts the problem
  // lines ahead of the closing message on standard error.
  std::fflush(stdout);
  if (!report.Readable) {
    // Shown even with --quiet; with --json the reason is already in the object.
    if (!request.Json) PrintMessage(Utf8Of1251(report.Reason) + ": " + basePath + ".dbf");
    return ExitFailure;
  }
  if (report.Problems.empty()) {
    if (!QuietOutput() && !request.Json) PrintMessage("Ошибок не найдено");
    return ExitDone;
  }
  if (!QuietOutput() && !request.Json)
    PrintMessage("Найдено ошибок: " + std::to_string(report.Problems.size()));
  return ExitProblems;
}

}  // namespace

void AddCheckCommand(CLI::App& app) {
  auto request = std::make_shared<TCheckRequest>();
  CLI::App* command = AddSubcommand(app, "check", "Проверить таблицу: заголовок, записи, ссылки на мемо-файл, даты и числа");
  AddTableArgument(*command, request->Table);
  command->add_flag("--json", request->Json, "Вывести в формате JSON");
  // The callback copies the shared pointer, so the request the options write into outlives this
  // function.
  command->callback([request] { RunCommand([&] { return RunCheck(*request); }); });
}
