// Runs an external program with a fixed argument vector (no shell) and collects its
// standard output, for the interoperability tests.
#pragma once

#include <string>
#include <vector>

struct TProgramResult {
  bool Started = false;
  int ExitCode = -1;
  std::string Output;  // standard output; standard error is discarded
};

// argv[0] is the program's absolute path.
TProgramResult RunProgram(const std::vector<std::string>& argv);
// True when the program file exists and is executable.
bool ProgramExists(const std::string& path);
