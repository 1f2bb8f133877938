// Runs an external program with a fixed argument vector (no shell) and collects its
// standard output and standard error, for the tests of the command-line program and
// of what peer programs read.
#pragma once

#include <string>
#include <vector>

struct TProgramResult {
  bool Started = false;
  int ExitCode = -1;   // -1 when it did not exit normally
  std::string Output;  // standard output
  std::string Errors;  // standard error
};

// argv[0] is the program's absolute path. With input, the program reads that file as
// its standard input (else /dev/null).
TProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "");
// True when the program file exists and is executable.
bool ProgramExists(const std::string& path);
