// Why a file cannot be opened for writing at this moment: read-only, or held open by
// another program (or another table object of this one), so that the user can be told
// the cause before anything is typed.
#pragma once

#include <string>

enum class TWriteRefusal { None, Missing, ReadOnly, InUse, Other };

// Tries to open fileName for reading and writing through FileClass and closes it at
// once (nothing is read or written): None when the open succeeds; Missing when there
// is no such file; ReadOnly when the file or its file system refuses writing (EACCES,
// EPERM, EROFS); InUse when another open holds its lock (EWOULDBLOCK); Other for any
// other failure.
TWriteRefusal WriteRefusalOf(const std::string& fileName);
