/*
 * Starts the command-line program for the tests and builds the table they give it: MakeCliTable
 * creates an empty table, then reopens it for writing to append its records.
 */
#include "tests/cli/CliRun.h"

#include "engine/DBF_File.h"
#include "tests/support/TableCreation.h"

TProgramResult RunCli(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{DBF_CLI_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv);
}

void MakeCliTable(const std::string& base) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 10, 0, false);
  AddField(list, "QTY", 'N', 5, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  CreateTableFileWithoutLog(base, list, false);
  const char* const names[] = {"delta", "alpha", "echo", "bravo", "charlie"};
  const char* const quantities[] = {"4", "1", "5", "2", "3"};
  TDBF_Data table(base, "rw", 0, true, true);
  for (int i = 0; i < 5; ++i) {
    table.Append(true);
    table.SetFieldByIndex(0, Variant(std::string(names[i])));
    table.SetFieldByIndex(1, Variant(std::string(quantities[i])));
    table.SetFieldByIndex(2, Variant(std::string(600, char('a' + i))));
    // The second argument sets the deletion mark; i counts from 0, so 1 and 3 are records 2 and 4,
    // "alpha" and "bravo".
    table.WriteCurrent(true, i == 1 || i == 3);
  }
  // Records count from 1, so this is "delta": its memo shrinks from 600 characters to 5.
  table.GoToRecord(1);
  table.SetFieldByIndex(2, Variant(std::string("short")));
  table.WriteCurrent(true, false);
  table.Close();
}
