// repair: fixes what the check finds and can be fixed without guessing
// (operations/TableRepair.h), saying each fix and what is left.
#pragma once

namespace CLI {
class App;
}

void AddRepairCommand(CLI::App& app);
