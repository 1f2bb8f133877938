// Copies of a table's data and memo files kept beside them before a repair changes
// them: NAME.orig.dbf and NAME.orig.dbt (the extensions in the letter case of the
// originals), or NAME.orig.2.dbf and so on when those names are taken. An existing
// file is never overwritten.
#pragma once

#include <string>
#include <vector>

// Keeps copies of basePath's data file and, when there is one, its memo file, with
// one number for both; gives their paths. Each copy is written whole into a hidden
// temporary file beside it and flushed, then given its final name without ever
// replacing a file (a name that is taken goes on to the next number), and the folder
// is flushed before the repair changes anything: a kill while copying leaves the
// table as it was and no copy under a final name that is not whole. Raises
// EInOutError when a copy cannot be made; copies named before stay.
std::vector<std::string> KeepOriginalCopies(const std::string& basePath);
