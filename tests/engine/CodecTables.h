// Small tables for the codec, memo and change log tests, each in its own temporary
// folder, built by the shared table builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/CyrillicText.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

// A table in its own temporary folder: base path "<dir>/t", its data file the
// TableImage of the fields and records (given without their deletion marks).
class TTestTable {
public:
  TTestTable(const std::vector<TFieldDef>& fields, const std::vector<std::string>& records,
             bool binary);
  std::string Base() const { return dir_.Path("t"); }
  std::string DataPath() const { return Base() + ".dbf"; }
  std::string MemoPath() const { return Base() + ".dbt"; }
  std::string LogPath() const { return Base() + ".log"; }
  std::string DataBytes() const { return ReadFileBytes(DataPath()); }
  std::string MemoBytes() const { return ReadFileBytes(MemoPath()); }
  std::string LogBytes() const { return ReadFileBytes(LogPath()); }
  void SetMemo(const std::string& bytes) const { WriteFileBytes(MemoPath(), bytes); }
  void MakeLog() const { WriteFileBytes(LogPath(), ""); }
  // Stored bytes of record n (from 1) without the deletion mark.
  std::string Record(uint32_t n) const;

private:
  TTempDir dir_;
};
