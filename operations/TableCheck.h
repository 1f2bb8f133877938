// The check of a table: every fault it finds in the data file's header against the
// file, in the memo file's references and in the stored values, one problem per
// fault, naming the record and the field. Qt-free, for the command line and tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DBF_File.h"

class TProgressGauge;

// The kinds of fault, each with its name in machine-readable output.
enum class TCheckFault : uint8_t {
  HeaderPastFileEnd,
  RecordsMissing,
  LastRecordCut,
  FieldsDoNotAddUp,
  NoDescriptorTerminator,
  EndMarkMissing,      // the counted records end the file without the 0x1A
  MemoFileMissing,
  MemoPastEnd,         // a memo field refers to a block the memo file does not have
  MemoNotABlock,       // a memo field holds text that is no block number
  MemoChainLoops,      // a chained memo's blocks come round to one already read
  MemoChainBroken,     // a chained memo's next block lies past the memo file's end
  DeletionMarkUnknown, // neither " " nor "*"
  DateNotADate,
  NumberNotANumber,
};
// "record-count", "memo-past-end", ...: the fault's name in machine-readable output.
const char* CheckFaultName(TCheckFault fault);

struct TCheckProblem {
  TCheckFault Fault;
  uint32_t Record = 0;  // from 1; 0 for the header and the files
  std::string Field;    // the field's name; empty for the header and the files
  uint32_t Block = 0;   // the memo block a memo fault names
  std::string Text;     // one line for the user, 1251
};

struct TCheckReport {
  // False when the table cannot be read at all: Reason says why (1251).
  bool Readable = false;
  std::string Reason;
  TLayoutFacts Layout;  // the header as stored
  std::vector<TCheckProblem> Problems;  // in the order of the file
};

// Checks the table at basePath, opened for reading (retry kind 0): the header
// against the file (TLayoutFacts), the end mark, the memo file and every memo
// reference (in the chained layout every chain, block by block), every deletion
// mark, and the stored text of every date and number of the text format. Values
// that the engine reads as blank (blanks, 00000000 dates, "*"-filled numbers) are no
// fault. progress, when given, counts the records. Raises EInOutError when a read
// fails after the open.
TCheckReport CheckTable(const std::string& basePath, TProgressGauge* progress = nullptr);
