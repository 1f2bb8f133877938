// The export subcommand of dbf-derbalon-cli: a table out to csv, tsv, json, jsonl,
// sql, sqlite, xlsx or html (operations/export).
#pragma once

#include <CLI/CLI.hpp>

void AddExportCommand(CLI::App& app);
