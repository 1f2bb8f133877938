// import: the window's "Импорт…" for scripts, records appended from a CSV file or a table.
#pragma once

#include <CLI/CLI.hpp>

void AddImportCommand(CLI::App& app);
