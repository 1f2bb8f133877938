// alter: the structure change of the window's "Структура…" for scripts.
#pragma once

#include <CLI/CLI.hpp>

void AddAlterCommand(CLI::App& app);
