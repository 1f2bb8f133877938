// The steps of table creation that other whole-table writers share: the new data
// file with its descriptors, and the old memo file a table without memo fields drops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DBF_File.h"

// Writes a new data file at path (created with CreateExclusive) with the header and
// descriptors of list and no records, and flushes it; errors name shownPath. The
// header takes version, its memo bit set when the list has a B or M field and
// cleared when not (VersionWithMemoBit), and languageDriver (byte 29). With binary, the list's sizes and offsets are recomputed
// first. Raises EInOutError when it cannot be created, written or flushed.
void WriteDataFile(const std::string& path, const std::string& shownPath, TDBF_Fields& list, bool binary,
                   uint8_t version, uint8_t languageDriver);

// The memo file of basePath (basePath + extension), as the removal of a file switch
// (engine/FileSwitch.h) whose data file is dataFile: when it is there as a regular
// file in the data file's folder (a switch acts in that folder alone). Empty otherwise.
std::vector<std::string> OldMemoFileRemoval(const std::string& basePath, const std::string& dataFile,
                                            const std::string& extension = ".dbt");
