// The shared parts of the command-line program.
#include "cli/CliSupport.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/PathCase.h"
#include "operations/ErrorReason.h"
#include "operations/export/TextEncoder.h"

namespace {

// Gives the subcommands their common ground: finding and opening a table, messages, text
// conversion and the translation of exceptions into exit statuses. Helpers report failure by
// throwing TCliFailure, which RunCommand prints and turns into a status for the parser. The quiet
// flag is shared state: the parser writes it through AddQuietOption, and the commands read it from
// their callbacks.
bool quiet = false;

bool EndsWithDbf(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".dbf";
}

// True when another open file holds the data file locked: the engine's flock, or a
// record lock of a program that locks with fcntl.
bool HeldByAnotherProgram(const std::string& dataPath) {
  const int fd = ::open(ResolveExistingName(dataPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == EWOULDBLOCK;
  // The trial lock does not wait, and closing the descriptor releases it. flock conflicts between
  // separate opens even within one process, so a file this process itself holds locked would count
  // as held too.
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (!held) {
    // The zeroed range has length 0, which means up to the end of the file, and the process id of
    // 0 that the F_OFD commands demand. F_OFD_GETLK takes no lock: it leaves F_UNLCK in l_type
    // when nothing conflicts.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    held = fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
  }
  ::close(fd);
  return held;
}

}  // namespace

// Drops the last four characters when they are the extension, so "A.DBF" and "A" both give "A".
// Callers add ".dbf" or ".dbt" themselves.
std::string TableBasePath(const std::string& given) {
  const std::string base = EndsWithDbf(given) ? given.substr(0, given.size() - 4) : given;
  if (!FileExistsInAnyCase(base + ".dbf")) throw TCliFailure{"Таблица не найдена: " + given};
  return base;
}

// After a failed open the causes are tried from the most specific to the general one: the engine's
// own reason, a lock on the data file, a lock on the memo file, then a table that opens for
// reading but not for writing.
void OpenTableForCommand(TDBF_Data& table, const std::string& basePath, const std::string& mode) {
  if (table.Open(basePath, mode, 0, true, true)) {
    // A memo file that another program holds: the table opens without it.
    if (!table.IsMemoFileOpen() && FileExistsInAnyCase(basePath + ".dbt") && HeldByAnotherProgram(basePath + ".dbt")) {
      table.ReleaseFiles();
      throw TCliFailure{"БД не доступна для редактирования"};
    }
    return;
  }
  // A file that is no table, or a damaged table opened for writing: its reason.
  if (!table.RefusalReason().empty())
    throw TCliFailure{Utf8Of1251(table.RefusalReason()) + ": " + basePath + ".dbf"};
  if (HeldByAnotherProgram(basePath + ".dbf")) throw TCliFailure{"БД не доступна для редактирования"};
  // A memo file that another program holds keeps the table from opening as well.
  if (FileExistsInAnyCase(basePath + ".dbt") && HeldByAnotherProgram(basePath + ".dbt"))
    throw TCliFailure{"БД не доступна для редактирования"};
  if (mode != "r") {
    TDBF_Data reader;
    // If reading works, only the opening for writing was refused, so the table must not be called
    // unreadable.
    if (reader.Open(basePath, "r", 0, false, false)) throw TCliFailure{"БД не доступна для редактирования"};
  }
  throw TCliFailure{"Таблица не читается: " + basePath + ".dbf"};
}

void CheckTableWritable(const std::string& basePath) {
  // Closed by its destructor, which writes nothing back.
  TDBF_Data table;
  OpenTableForCommand(table, basePath, "rw");
}

void PrintMessage(const std::string& text) {
  std::fputs((text + "\n").c_str(), stderr);
  std::fflush(stderr);
}

bool QuietOutput() { return quiet; }

void AddQuietOption(CLI::App& app) {
  app.add_flag("-q,--quiet", quiet, "Не показывать ход работы и итог");
}

// EInOutError is a kind of EDbfError, so it is caught first and passed on unchanged; RunCommand
// then reports it with its path and system reason.
int RunWithEngineRefusals(const std::function<int()>& body) {
  try {
    return body();
  } catch (const EInOutError&) {
    throw;
  } catch (const EDbfError& e) {
    throw TCliFailure{Utf8Of1251(e.what())};
  }
}

// Handlers that set no status leave it at ExitFailure. TCliFailure is no std::exception and needs
// its own handler. The RuntimeError is thrown after the try block, as the std::exception handler
// would otherwise swallow it.
void RunCommand(const std::function<int()>& body) {
  int status = ExitFailure;
  try {
    status = body();
  } catch (const TCliFailure& failure) {
    PrintMessage(failure.Message);
    status = failure.Status;
  } catch (const ETableChangedError& e) {
    PrintMessage("Таблица " + e.Path() + " изменена другим окном или программой после чтения; ничего не записано");
  } catch (const EInOutError& e) {
    PrintMessage("Ошибка ввода-вывода: " + e.Path() + " (" + ErrorReasonText(e.SystemText()) + ")");
  } catch (const EDbfError& e) {
    PrintMessage(std::string("Ошибка при работе с таблицей: ") + e.what());
  } catch (const std::bad_alloc&) {
    PrintMessage("Недостаточно памяти");
  } catch (const std::exception& e) {
    PrintMessage(std::string("Ошибка: ") + e.what());
  }
  if (status != ExitDone) throw CLI::RuntimeError(status);
}

std::string Utf8Of1251(const std::string& text) {
  static const TTextEncoder encoder(TableCodePage1251, TExportEncoding::Utf8);
  return encoder.Encoded(text);
}

std::string Cp1251OfUtf8(const std::string& text, const std::string& failure) {
  iconv_t converter = iconv_open("CP1251", "UTF-8");
  if (converter == iconv_t(-1)) throw TCliFailure{"Нет преобразования UTF-8 в 1251"};
  // The input's size is enough room, as a 1251 character takes one byte and a UTF-8 one at least
  // one: "Ив" is 4 bytes, 2 get written, outLeft is 2 and the result shrinks to 2.
  std::string result(text.size(), '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* out = result.data();
  size_t outLeft = result.size();
  const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != size_t(-1);
  iconv_close(converter);
  if (!converted) throw TCliFailure{failure};
  result.resize(result.size() - outLeft);
  return result;
}

std::string JsonText(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (uint8_t(c) < 32) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(uint8_t(c)));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}
