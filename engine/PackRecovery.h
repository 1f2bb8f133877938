// Carrying an interrupted file switch through (engine/FileSwitch.h): the step that
// TDBF_Data::Open takes before it reads a table, so that a table whose rewrite was
// killed or failed half-way opens with either its old or its new data, never a mix.
#pragma once

#include <string>

// Called by Open while its data file object holds the table's data file open (and so
// locked: no other switch of this table can be under way). When the table's switch
// marker is there: a ready switch is finished (its temporary files renamed over
// their targets), a prepared one undone (its temporary files removed), and the
// marker removed. True when the data file itself was replaced, so that the caller
// must open it again. Raises EInOutError when a ready switch cannot be finished
// (the table would open half old, half new). A marker that is not this program's
// is left alone, and so is an undo that cannot remove a file (the old table is
// whole; the marker stays for the next open). A marker that names anything but the
// table's own files in its folder (engine/FileSwitch.h) is left alone with its
// files; leftAlone (when given) then says which marker and why.
bool FinishInterruptedSwitch(const std::string& basePath, std::string* leftAlone = nullptr);
