// The program object of dbf-derbalon-cli: its Russian help texts and the handling of
// the parse's outcome, so that main only adds the subcommands.
#pragma once

#include <CLI/CLI.hpp>

// Gives app Russian labels, help flag and option group (before subcommands are
// added: they inherit them), --quiet, and requires one subcommand.
void MakeRussianApp(CLI::App& app);
// A subcommand with the program's conventions (its group, Russian help).
CLI::App* AddSubcommand(CLI::App& app, const std::string& name, const std::string& description);
// The required argument TABLE of a subcommand, the table's path with or without .dbf.
void AddTableArgument(CLI::App& command, std::string& table);
// Parses and runs; the exit status: the command's, 0 after --help, 2 for a usage
// error (with a Russian message on standard error).
int RunApp(CLI::App& app, int argc, char** argv);
