// The command line of the window program: table paths, and the two options --help and
// --version, which print their text and end the program before any window opens.
// No Qt: the options are looked at before the toolkit starts (it needs no display
// for them).
#pragma once

#include <string>

enum class TProgramAction { OpenTables, PrintUsage, PrintVersion };

// What the command line asks for: PrintUsage when an argument is exactly "--help",
// else PrintVersion when one is exactly "--version", else OpenTables. argv[0] is the
// program; the arguments after it are looked at.
TProgramAction ProgramActionOf(int argc, const char* const* argv);

// The table path an argument names: the argument itself, or "./" before it when it
// starts with "-" (a table named -name, not an option).
std::string TablePathOf(const std::string& argument);

// The texts the options print (UTF-8, each ending in a line break).
std::string UsageText();
std::string VersionText();
