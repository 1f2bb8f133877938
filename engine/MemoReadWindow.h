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
#include "foundation/unitUtils.h"

// A file object over an inner one: a memo file (name ending in ".dbt" or ".fpt", any letter
// case) opened for reading is read and sought through the window; its size is taken
// at the open (the open's lock keeps others from changing it). A read the inner file
// fails gives -1 as the inner read does. Every other file, mode and call goes to the
// inner object as is.
class TMemoReadWindow final : public TFileHandle {
public:
  explicit TMemoReadWindow(std::unique_ptr<TFileHandle> inner);
  ~TMemoReadWindow() override;

  bool Open(const std::string& fileName, int mode) override;
  bool IsOpen() const override;
  bool CreateNew(const std::string& fileName) override;
  bool CreateExclusive(const std::string& fileName) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int32_t Seek(int32_t offset, int origin) override;
  int64_t Seek64(int64_t offset, int origin) override;
  bool Flush() override;
  void Close() override;
  int64_t Size() override;
  bool ReadsConcurrently() const override;
  int32_t ReadAt(void* buffer, int32_t count, int64_t position) override;

private:
  // Fills the window with the bytes from position on; false when the read failed.
  bool Fill(int64_t position);

  std::unique_ptr<TFileHandle> inner_;
  bool windowed_ = false;
  int64_t size_ = 0;
  int64_t position_ = 0;
  std::vector<uint8_t> head_;     // the file's first bytes (its header block)
  std::vector<uint8_t> window_;   // bytes from windowStart_ on
  int64_t windowStart_ = 0;
};

// A closed table object whose memo file, once opened for reading, is read through a
// TMemoReadWindow over the file class in use.
std::unique_ptr<TDBF_Data> NewTableReadingMemosInWindow();
