// Small tables for the codec, memo and change log tests, built byte for byte in a
// temporary folder: header, descriptors, records and memo blocks as given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/TempDir.h"

struct TFieldDef {
  std::string Name;
  char Type;
  uint8_t Length;
  uint8_t Decimals = 0;
};

// The bytes of a data file: version 0x03 (text) or 0x7F (binary), plus 0x80 with a
// memo field; each record is given without its deletion mark (a space is put in
// front) and must have the record's width. The file ends with 0x1A.
std::string TableImage(const std::vector<TFieldDef>& fields, const std::vector<std::string>& records,
                       bool binary);
// Record width without the deletion mark.
size_t RecordWidth(const std::vector<TFieldDef>& fields, bool binary);
// A memo file of 512 zero bytes (LastBlock 0).
std::string FreshMemoFile();
// A memo file header with LastBlock, then the blocks' bytes.
std::string MemoFileWith(uint32_t lastBlock, const std::string& blocks);
// Little-endian bytes of a 32-bit number.
std::string UInt32Bytes(uint32_t value);

// A table in its own temporary folder: base path "<dir>/t".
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
  std::vector<TFieldDef> fields_;
  bool binary_;
};

// The bytes of a 1251 text given as UTF-8 (Cyrillic, Ё/ё, №; ASCII unchanged).
std::string Utf8To1251(const std::string& utf8);
// The same in code page 866.
std::string Utf8To866(const std::string& utf8);
