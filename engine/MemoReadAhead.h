// Reading a table whole: its memo file read in one go at the open, and kept. Reading
// memos through the memo file costs, per memo, a read of the header (LastBlock) and
// of the memo's blocks at a distant place, each a new read of the file layer; a memo
// file read whole serves them from memory, also after the table has been closed.
#pragma once

#include <memory>
#include <string>

#include "engine/DBF_File.h"
#include "engine/ServedMemoFile.h"
#include "foundation/LargeBuffer.h"
#include "foundation/unitUtils.h"

// A file object over an inner one: a memo file (name ending in ".dbt" or ".fpt", any letter
// case) opened for reading is read whole right after the inner open and is then read
// and sought in memory, a snapshot. Close closes the inner file (its lock goes) but
// keeps the snapshot readable, still open with its Path, until the object is opened
// again or destroyed: a closed table object then reads its memos as they were at its
// open. Writes and Flush fail on a snapshot (-1, false), as in read-only mode. A memo
// file that cannot be read whole gives an empty snapshot, whose memos read as empty
// texts, as reads that fail give. Every other file, mode and call goes to the inner
// object as is.
class TMemoReadAhead final : public TServedMemoFile {
public:
  explicit TMemoReadAhead(std::unique_ptr<TFileHandle> inner);

  bool Open(const std::string& fileName, int mode) override;
  bool IsOpen() const override;
  int32_t Read(void* buffer, int32_t count) override;
  void Close() override;
  // A snapshot reads at positions from memory; any other file as the inner one does.
  bool ReadsConcurrently() const override;
  int32_t ReadAt(void* buffer, int32_t count, int64_t position) override;

private:
  void StopServing() override;
  void ReadWhole();
  void Forget();  // drops the snapshot

  TLargeBuffer bytes_;
};

// A closed table object whose files are TMemoReadAhead objects over the file class
// in use: opened for reading, it reads its memos from a snapshot taken at the open,
// also once it is closed again.
std::unique_ptr<TDBF_Data> NewTableReadingMemosAhead();
