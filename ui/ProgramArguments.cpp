// The command line of the window program.
#include "ui/ProgramArguments.h"

#include <cstring>

TProgramAction ProgramActionOf(int argc, const char* const* argv) {
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    // Help returns at once, while a version match is only remembered, because a later --help still
    // outranks it.
    if (std::strcmp(argv[i], "--help") == 0) return TProgramAction::PrintUsage;
    version = version || std::strcmp(argv[i], "--version") == 0;
  }
  return version ? TProgramAction::PrintVersion : TProgramAction::OpenTables;
}

std::string TablePathOf(const std::string& argument) {
  // The empty check comes first because an empty argument has no first character to compare.
  // "-old" becomes "./-old", the same file in the current directory.
  return !argument.empty() && argument[0] == '-' ? "./" + argument : argument;
}

std::string UsageText() {
  return "Использование: dbf-derbalon [таблица ...]\n"
         "               dbf-derbalon --help | --version\n"
         "Открывает каждую таблицу (файл .dbf, расширение можно опустить) в своём окне.\n"
         "  --help     показать эту справку и выйти\n"
         "  --version  показать версию и выйти\n"
         "Путь, начинающийся с «-», тоже путь к таблице: -имя открывается как ./-имя.\n";
}

// Starting from a std::string makes each + join text; two plain literals cannot be added.
std::string VersionText() { return std::string("dbf-derbalon ") + DBF_VERSION + "\n"; }
