// Running dbf-derbalon-cli from the tests, and the small tables they give it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/RunProgram.h"

// The program with the arguments (argv[0] added).
TProgramResult RunCli(const std::vector<std::string>& arguments);
// A text-format table at base: NAME C(10), QTY N(5), NOTE M(10); five records named
// "delta", "alpha", "echo", "bravo", "charlie" (QTY 4 1 5 2 3), the second and
// fourth marked deleted, each with a memo text, and one text rewritten so that the
// memo file has waste.
void MakeCliTable(const std::string& base);
