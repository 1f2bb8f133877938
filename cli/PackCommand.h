// The pack subcommand of dbf-derbalon-cli: the window's record pack and memo pack.
#pragma once

#include <CLI/CLI.hpp>

void AddPackCommand(CLI::App& app);
