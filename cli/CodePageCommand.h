// The codepage subcommand of dbf-derbalon-cli: marks a table's code page or
// converts its texts to another one.
#pragma once

#include <CLI/CLI.hpp>

void AddCodePageCommand(CLI::App& app);
