// check: every problem the check of a table finds (operations/TableCheck.h), one a
// line on standard output, or as JSON; the exit status says whether there were any.
#pragma once

namespace CLI {
class App;
}

void AddCheckCommand(CLI::App& app);
