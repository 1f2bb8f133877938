// What is wrong with a data file: why an open refuses a file that is no table or
// whose header cannot be read, and the damage of a header that does not fit its
// file. A table with such damage opens for reading only (TDBF_Data::DamageReason):
// a write through a header that is wrong lands where no reader looks, or over
// records the header does not count. The texts are for the user, in code page 1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A header's faults against its file.
enum class TLayoutFault : uint8_t {
  HeaderPastFileEnd,       // the header size reaches past the end of the file
  RecordsMissing,          // the record count is more than the file holds
  LastRecordCut,           // the file ends inside the last counted record
  FieldsDoNotAddUp,        // the record size is not the mark and the fields' widths
  NoDescriptorTerminator,  // the byte behind the descriptors is not 0x0D
};

// What the open read of a data file's header and descriptors.
struct TLayoutFacts {
  uint16_t HeaderSize = 0;
  uint16_t RecordSize = 0;
  uint32_t RecordCount = 0;  // as the header stores it
  int64_t FileSize = 0;
  bool EndsWithEndMark = false;  // the file's last byte is 0x1A
  // The descriptors were read, and all of them (not cut at the 255 fields a field
  // list holds): the checks of the fields apply.
  bool FieldsKnown = false;
  uint32_t FieldBytes = 0;  // 1 (the mark) + the stored widths of the fields
  size_t FieldCount = 0;
  // The byte behind the last descriptor, -1 where the header or the file has no
  // room for it (descriptors that fill the header exactly, as some writers leave
  // them, need no terminator).
  int TerminatorByte = -1;
};

struct TLayoutProblem {
  TLayoutFault Fault;
  std::string Text;  // one line, 1251
  // The fault puts records where the header does not say (the table opens for
  // reading only). Fields narrower than the record size are no such fault alone:
  // writes keep the record's other bytes, and the file's size agrees with the
  // record size (or another fault says it does not).
  bool ReadOnly = true;
};

// The faults, in the order of the file; none for a sound header. A header one byte
// larger than its descriptors need, a missing end byte 0x1A and bytes behind the
// last counted record are no faults: other programs write them, and a write keeps
// every record there.
std::vector<TLayoutProblem> LayoutProblems(const TLayoutFacts& facts);
// The whole records the file holds behind the header.
uint32_t WholeRecordsOf(const TLayoutFacts& facts);
// The problems as one text, a line each; with readOnlyOnly only those that make the
// table read-only.
std::string JoinProblemLines(const std::vector<TLayoutProblem>& problems, bool readOnlyOnly);

// Why an open refuses a file (1251).
std::string FileNotFoundText();
std::string FileShorterThanHeaderText(int64_t fileSize);  // 0 bytes: an empty file
std::string HeaderSizeTooSmallText(uint16_t headerSize);
std::string RecordSizeZeroText();
// Header bytes 1-3 hold no date (month above 12, day above 31): no dBase writer
// leaves that, a text or another kind of file has it. Empty when they may be a date.
std::string ForeignHeaderText(const uint8_t* header);
// A descriptor whose type byte is no printable character; empty when every one is.
std::string ForeignDescriptorText(size_t field, char type);
std::string DescriptorsCutText(uint16_t headerSize, int64_t fileSize);
std::string FieldPastRecordText(const std::string& name, uint16_t offset, uint16_t width,
                                uint16_t recordSize);
// A table with memo fields whose memo file (at memoPath; the text names its file
// name) is not there, and what such a memo field shows instead of its text.
std::string MemoFileMissingText(const std::string& memoPath);
std::string MissingMemoCellText();
