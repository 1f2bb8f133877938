// The info subcommand of dbf-derbalon-cli: what a table is made of, as text or JSON.
#pragma once

#include <CLI/CLI.hpp>

void AddInfoCommand(CLI::App& app);
