// The shared replace step of every command that rewrites a whole data file (the
// record pack, the memo pack, the sort's write-back): the new table is written
// whole under a temporary name beside the data file, flushed to the storage, and
// only then renamed over it, so that a kill or an error at any moment leaves either
// the old table or the new one. The replacement keeps what the file had besides its
// records: its header and field descriptors byte for byte (the language-driver byte
// and everything another program put there), its mode and owner, and, for a data
// file reached through a symbolic link, the link itself (the file it leads to is
// replaced, beside itself).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDBF_Data;

// Supplies the new table's records in order: writes up to capacity records of the
// table's record size into records and gives how many it wrote; 0 ends the table.
// It may raise (EInOutError for a failed read); the replacement is then undone.
using TRecordFeed = std::function<uint32_t(uint8_t* records, uint32_t capacity)>;

// Writes the new table to temporaryPath (a new file: anything under the name fails it): table's header area as
// the file holds it (TDBF_Data::ReadHeaderArea) with the number of records fed and
// today's date, the records, the end byte 0x1A. Gives it the access rights of
// original and flushes it. Raises EInOutError on any failure; the caller removes
// the file then. table must be open.
void WriteTableCopy(TDBF_Data& table, const std::string& original,
                    const std::string& temporaryPath, const TRecordFeed& feed);

// Replaces the data file of table, which must be open for writing (the open proves
// the table may be written and keeps every other user out until the end), by a new
// table of the same header with the records that feed gives (WriteTableCopy), through
// a switch (engine/FileSwitch.h) beside the file. Afterwards the table object is
// closed without writing its header, as its files are the replaced ones. Raises
// EInOutError on failure: up to the rename the data file stays as it was and the
// temporary file is removed; a failure after it leaves the new table, and the next
// open of the table completes what is left of the switch.
void ReplaceTableFile(TDBF_Data& table, const TRecordFeed& feed);

// The same two with the header area given (header size bytes, descriptors included)
// instead of the file's own: for the repair, which writes a corrected header. The
// record count and date in it are set as above; the records are of the table's
// record size.
void WriteTableCopy(TDBF_Data& table, std::vector<uint8_t> headerArea, const std::string& original,
                    const std::string& temporaryPath, const TRecordFeed& feed);
void ReplaceTableFile(TDBF_Data& table, const std::vector<uint8_t>& headerArea, const TRecordFeed& feed);
