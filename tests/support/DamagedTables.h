// The damaged and foreign files of tests/data/damaged (make_tables.py) for the tests
// of the engine, the check and repair, the command line and the window: a copy of
// one in a temporary folder, and the bytes of every file of a folder.
#pragma once

#include <map>
#include <string>

#include "tests/support/TempDir.h"

// The folder of the damaged files.
std::string DamagedTablesDir();
// Copies the damaged file's table (data file and, when there is one, memo file) into
// dir as "t"; its base path there. A name without files copies nothing.
std::string CopyDamagedTable(const TTempDir& dir, const std::string& name);
// Every file of folder by name, with its bytes: what a command must leave as it was.
std::map<std::string, std::string> FolderBytes(const std::string& folder);
