// Reading the memos of a table in its record order without the whole memo file in
// memory: a memo file opened for reading is read through a window of a few blocks'
// worth (1 MiB), filled by one read where a memo lies outside it, with its header
// block kept apart, so that the header read of every memo read does not move the
// window. Memos written in record order are then read with one read per MiB.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/ServedMemoFile.h"
#include "foundation/unitUtils.h"

// A file object over an inner one: a memo file (name ending in ".dbt" or ".fpt", any letter
// case) opened for reading is read and sought through the window; its size is taken
// at the open (the open's lock keeps others from changing it). A read the inner file
// fails gives -1 as the inner read does. Every other file, mode and call goes to the
// inner object as is.
class TMemoReadWindow final : public TServedMemoFile {
public:
  explicit TMemoReadWindow(std::unique_ptr<TFileHandle> inner);

  bool Open(const std::string& fileName, int mode) override;
  bool IsOpen() const override;
  int32_t Read(void* buffer, int32_t count) override;
  void Close() override;
  bool ReadsConcurrently() const override;
  int32_t ReadAt(void* buffer, int32_t count, int64_t position) override;

private:
  void StopServing() override;
  // Fills the window with the bytes from position on; false when the read failed.
  bool Fill(int64_t position);

  std::vector<uint8_t> head_;     // the file's first bytes (its header block)
  std::vector<uint8_t> window_;   // bytes from windowStart_ on
  int64_t windowStart_ = 0;
};

// A closed table object whose memo file, once opened for reading, is read through a
// TMemoReadWindow over the file class in use.
std::unique_ptr<TDBF_Data> NewTableReadingMemosInWindow();
