// What every subcommand of dbf-derbalon-cli shares: the exit statuses, the table
// path as the user gives it, opening a table with the window's refusals, Russian
// messages on standard error, --quiet, and the guard that turns errors into
// messages and statuses.
#pragma once

#include <functional>
#include <string>

#include "engine/DBF_File.h"

namespace CLI {
class App;
}

// Exit statuses: done; problems found (check); a usage, file or lock error.
inline constexpr int ExitDone = 0;
inline constexpr int ExitProblems = 1;
inline constexpr int ExitFailure = 2;

// A failure with its message (UTF-8, Russian) and status, raised by the commands'
// helpers and shown by RunCommand.
struct TCliFailure {
  std::string Message;
  int Status = ExitFailure;
};

// The base path of a table given with or without ".dbf" (in any letter case);
// raises TCliFailure "Таблица не найдена: PATH" when no data file exists for it, in
// any letter case, as the engine finds it.
std::string TableBasePath(const std::string& given);

// Opens the table (mode "r" or "rw", one attempt, buffer and fields), or raises
// TCliFailure: the engine's reason for a file that is no table or a damaged table
// opened for writing (TDBF_Data::RefusalReason, then ": PATH"), "БД не доступна для
// редактирования" when another program holds it open (the window's wording), else
// "Таблица не читается: PATH".
void OpenTableForCommand(TDBF_Data& table, const std::string& basePath, const std::string& mode);
// The same check without keeping the table open: for the engine's whole-file
// operations, which open it themselves.
void CheckTableWritable(const std::string& basePath);

// A line on standard error (a line break is added).
void PrintMessage(const std::string& text);
// The --quiet flag of the program (no progress line, no report of what was done).
bool QuietOutput();
// Adds --quiet to the program; its subcommands accept it too.
void AddQuietOption(CLI::App& app);

// Runs a subcommand's body: its result is the exit status; a TCliFailure or an
// engine error is printed in Russian and gives ExitFailure. A status other than 0
// ends the program with it (through CLI::RuntimeError, which main turns into the
// exit status).
void RunCommand(const std::function<int()>& body);

// Runs body and gives its status; an engine refusal (EDbfError other than
// EInOutError, whose message is a code page 1251 text for the user) becomes a
// TCliFailure with that message.
int RunWithEngineRefusals(const std::function<int()>& body);

// The program's code page 1251 bytes of UTF-8 text; TCliFailure failure when it has
// a character 1251 lacks.
std::string Cp1251OfUtf8(const std::string& text, const std::string& failure);

// Engine text (code page 1251 bytes, file paths as they are) as UTF-8.
std::string Utf8Of1251(const std::string& text);
// A JSON string of UTF-8 text: quoted, with '"', '\\' and control characters escaped.
std::string JsonText(const std::string& utf8);
