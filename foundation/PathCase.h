// Letter-case tolerant file names: tables copied from DOS are DATA.DBF, DATA.DBT,
// DATA.LOG, while the engine asks for base path + ".dbf".
#pragma once

#include <string>

// The name of an existing file for path: path itself when it exists, else the
// first entry of its folder whose name equals path's file-name part without regard
// to ASCII letter case (in the order the folder lists them), else path unchanged.
// Writing through the returned name keeps the letter case the file already has.
std::string ResolveExistingName(const std::string& path);

// The one existence test of the system: true when path, or a name in its folder
// that differs only in ASCII letter case, is an entry that is not a folder.
bool FileExistsInAnyCase(const std::string& path);
