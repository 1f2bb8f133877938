// Python programs that run a peer library (python dbfread, python-dbf) on a table,
// for the checks of what other programs make of this program's tables and the
// reverse. Each begins by importing its library and exits with PeerMissingExitCode
// when it is not installed, so that a test skips a missing peer instead of failing.
#pragma once

#include <string>

inline constexpr int PeerMissingExitCode = 3;

// The program: "import sys", the import of module (or the exit), then body, lines
// that end with "\n" and may use sys and module.
std::string PeerScript(const std::string& module, const std::string& body);

// The dbfread program that prints the table's encoding, then each record's NAME and
// NOTE as "NAME|NOTE", the table given as its first argument; a byte the encoding
// does not decode is an error.
std::string DbfreadNameNoteScript();
