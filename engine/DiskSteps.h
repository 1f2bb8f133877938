// Steps on a table's files that the file class cannot express: following a symbolic
// link to the file it names, carrying the owner and mode of a file over to its
// replacement, and making a folder's entries durable. They work on the disk
// directly (POSIX); a name that is not on the disk (files of another file class,
// such as the tests' in-memory files) is passed over, as there is nothing to do.
#pragma once

#include <string>

// The folder part of path ("." for a bare name, "/" for a name in the root), the
// file-name part, and the path of a file name in a folder.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);
std::string PathIn(const std::string& folder, const std::string& name);
// The folder's absolute name with every link resolved; the folder as given when it
// is not on the disk.
std::string CanonicalFolder(const std::string& folder);

// The file that path names, to be rewritten in place: its existing name in any
// letter case (ResolveExistingName), and when that is a symbolic link, the absolute
// name of the file the link leads to. A path that is not on the disk is given back
// unchanged.
std::string LinkTarget(const std::string& path);
// Gives replacement the mode (and, where the system permits, the owner and group)
// of original, so that a rewritten table stays as private as it was. Raises
// EInOutError when the mode cannot be set; nothing happens when either file is not
// on the disk.
void CopyFileAccess(const std::string& original, const std::string& replacement);
// Hands the entries of the folder that holds path (names made, renamed or removed)
// to the storage (fsync of the folder). Raises EInOutError on failure; a folder
// that is not on the disk is passed over.
void SyncFolderOf(const std::string& path);
