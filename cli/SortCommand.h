// The sort subcommand of dbf-derbalon-cli: the window's sort (CBufSort) by up to
// four fields.
#pragma once

#include <CLI/CLI.hpp>

void AddSortCommand(CLI::App& app);
