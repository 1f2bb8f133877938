// The journal of a write of several records in place (TDBF_Data::WriteRecordsTogether):
// every record's old and new bytes, written and flushed beside the data file before
// the first record is overwritten, so that a kill, an error or a power loss between
// two records leaves a table that the next open completes. The journal names no
// file: it belongs to the data file it lies beside ("/d/t.dbf" -> "/d/t_tmp.journal",
// links followed to the file itself), and its recovery only ever writes records of
// that file. docs/crash-safety.md describes the protocol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One record of a write: its number (from 1) and its bytes before and after, of the
// table's record size each.
struct TJournalRecord {
  uint32_t Number = 0;
  std::vector<uint8_t> Before;
  std::vector<uint8_t> After;
};

// The journal of the data file dataPath (the file itself, links followed).
std::string RecordJournalOf(const std::string& dataPath);

// The journal's bytes: its title line, the data file's header size and record size,
// the records, and a checksum over everything before it.
std::string RecordJournalBytes(uint16_t headerSize, uint16_t recordSize, const std::vector<TJournalRecord>& records);

// The most bytes a journal of a table of recordCount records of recordSize bytes can
// hold (every record once): a larger file was not written for this table and is not
// read.
uint64_t RecordJournalSizeLimit(uint32_t recordCount, uint16_t recordSize);

// What a journal's bytes are.
enum class TJournalKind {
  Complete,  // whole, checksum right: the records may have been written in part
  Torn,      // this program's, cut short or lost in part: no record was written yet
  Foreign    // not a journal of this program (also a whole one naming a record twice)
};
// Reads a journal's bytes; the sizes and records only for a Complete one. Empty bytes,
// zero bytes only (a power loss kept the size, not the bytes) and a cut title are Torn.
TJournalKind ParseRecordJournal(const std::string& bytes, uint16_t& headerSize, uint16_t& recordSize,
                                std::vector<TJournalRecord>& records);
