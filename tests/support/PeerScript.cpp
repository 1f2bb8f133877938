/*
 * Builds Python source text for a peer library, turning a failed import into an exit code the
 * caller can tell apart.
 */
#include "tests/support/PeerScript.h"

std::string PeerScript(const std::string& module, const std::string& body) {
  // body follows the try block unindented, so its lines must start at column zero.
  return "import sys\n"
         "try:\n"
         "    import " + module + "\n"
         "except ImportError:\n"
         "    sys.exit(" + std::to_string(PeerMissingExitCode) + ")\n" + body;
}

std::string DbfreadNameNoteScript() {
  return PeerScript("dbfread",
                    "t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')\n"
                    "sys.stdout.write(t.encoding + '\\n')\n"
                    "for r in t:\n"
                    "    sys.stdout.write(r['NAME'] + '|' + r['NOTE'] + '\\n')\n");
}
