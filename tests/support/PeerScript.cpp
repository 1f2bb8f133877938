/*
 * Puts module into the import line unquoted, so it must be an importable Python name.
 */
#include "tests/support/PeerScript.h"

std::string PeerScript(const std::string& module, const std::string& body) {
  return "import sys\n"
         "try:\n"
         "    import " + module + "\n"
         "except ImportError:\n"
         "    sys.exit(" + std::to_string(PeerMissingExitCode) + ")\n" + body;
}
