// Copies of a table's data and memo files kept beside them before a repair changes
// them: NAME.orig.dbf and NAME.orig.dbt (the extensions in the letter case of the
// originals), or NAME.orig.2.dbf and so on when those names are taken. An existing
// file is never overwritten.
#pragma once

#include <string>
#include <vector>

// Keeps copies of basePath's data file and, when there is one, its memo file, with
// one number for both; gives their paths. Each copy is made as a new file (a name
// that is taken is never written) and flushed with its folder before the repair
// changes anything; a kill while copying leaves the table as it was and the copy cut
// short, which the next repair passes over for the next number. Raises EInOutError
// when a copy cannot be made; copies made before stay.
std::vector<std::string> KeepOriginalCopies(const std::string& basePath);
