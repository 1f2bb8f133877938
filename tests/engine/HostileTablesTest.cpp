// Hostile table files: every table of the corpus and tables the engine writes itself
// (text and binary format, every field type, memos in both layouts), damaged by a
// fixed list of mutations and by seeded random byte changes. For every damaged table:
// - reads ("r") and writes ("rw") end, raise nothing but EDbfError, and never read
//   outside the files (the sanitizer build catches out-of-bounds access);
// - a walk visits exactly the records the open reports, no more than the file holds;
// - a record write, an append, a record pack, a memo pack and a sort either succeed
//   or raise EDbfError, and the records that could be read before are still there:
//   after a pack the live records in their order, byte for byte, with their memo
//   texts; after a sort the same records.
// A case that hangs (a memo chain that loops) shows as the timeout of its test: the
// cases are split by source table, one test each.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "engine/DBF_File.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"
#include "ui/dialogs/BufSort.h"

namespace {

const std::string kBase = "/mem/hostile";

// ---------------------------------------------------------------------------
// Bytes of a table and the little-endian numbers in them.
// ---------------------------------------------------------------------------
struct TTableBytes {
  std::string label;
  std::string dbf;
  std::string dbt;
  bool hasMemo = false;
};

uint32_t LoadLE(const std::string& s, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width && at + i < s.size(); ++i)
    value |= uint32_t(uint8_t(s[at + i])) << (8 * i);
  return value;
}

void StoreLE(std::string& s, size_t at, size_t width, uint32_t value) {
  for (size_t i = 0; i < width && at + i < s.size(); ++i) s[at + i] = char(value >> (8 * i));
}

// The header facts of an undamaged seed, and the places of its parts.
struct TLayout {
  uint32_t headerSize = 0, recordSize = 0, records = 0, descriptors = 0;
  uint32_t lastBlock = 0, memoBlocks = 0;
  bool binary = false;
  std::vector<size_t> memoFieldOffsets;  // offset of M/B fields in the record
  std::vector<size_t> memoFieldWidths;
};

TLayout LayoutOf(const TTableBytes& t) {
  TLayout l;
  l.headerSize = LoadLE(t.dbf, 8, 2);
  l.recordSize = LoadLE(t.dbf, 10, 2);
  l.records = LoadLE(t.dbf, 4, 4);
  l.binary = !t.dbf.empty() && (uint8_t(t.dbf[0]) & 0x7F) == 0x7F;
  size_t offset = 1;
  for (size_t at = 32; at + 32 <= std::min<size_t>(l.headerSize, t.dbf.size()) && t.dbf[at] != 0x0D;
       at += 32) {
    ++l.descriptors;
    const char type = t.dbf[at + 11];
    const auto length = uint8_t(t.dbf[at + 16]), decimals = uint8_t(t.dbf[at + 17]);
    const size_t width = l.binary ? BinaryWidthOf(type, length, decimals) : length;
    if (type == 'M' || type == 'B') {
      l.memoFieldOffsets.push_back(offset);
      l.memoFieldWidths.push_back(width);
    }
    offset += width;
  }
  l.lastBlock = LoadLE(t.dbt, 0, 4);
  l.memoBlocks = uint32_t(t.dbt.size() / 512);
  return l;
}

// ---------------------------------------------------------------------------
// Source tables.
// ---------------------------------------------------------------------------
std::string ReadIfExists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored) ? ReadFileBytes(path.string()) : std::string();
}

std::vector<TTableBytes> CorpusTables() {
  std::vector<TTableBytes> tables;
  for (const auto& entry : std::filesystem::directory_iterator(DBF_CORPUS_DIR)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return char(std::tolower(uint8_t(c))); });
    if (extension != ".dbf") continue;
    TTableBytes t;
    t.label = entry.path().filename().string();
    t.dbf = ReadFileBytes(entry.path().string());
    for (const char* memoExtension : {".dbt", ".DBT"}) {
      std::filesystem::path memo = entry.path();
      memo.replace_extension(memoExtension);
      std::error_code ignored;
      if (std::filesystem::exists(memo, ignored)) {
        t.dbt = ReadIfExists(memo);
        t.hasMemo = true;
      }
    }
    tables.push_back(std::move(t));
  }
  std::sort(tables.begin(), tables.end(),
            [](const TTableBytes& a, const TTableBytes& b) { return a.label < b.label; });
  return tables;
}

// A table of every field type written by the engine: six records with memos of 3,
// 600, 1016 (two chained data areas), 508 (one full data area) and no bytes; the
// first memo is then rewritten longer (old blocks left behind) and record 2 deleted.
TTableBytes EngineTable(bool binary) {
  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 12, 0, binary);
  AddField(list, "SUM", 'N', 10, 2, binary);
  AddField(list, "QTY", 'N', 5, 0, binary);
  AddField(list, "RATE", 'F', 12, 0, binary);
  AddField(list, "CNT", 'I', 6, 0, binary);
  AddField(list, "OK", 'L', 1, 0, binary);
  AddField(list, "BORN", 'D', 8, 0, binary);
  AddField(list, "NOTE", 'M', 10, 0, binary);
  AddField(list, "PIC", 'B', 10, 0, binary);
  AddField(list, "CODE", 'P', 8, 0, binary);
  AddField(list, "AT", 'T', 8, 0, binary);
  AddField(list, "STAMP", 'd', 14, 0, binary);
  const bool savedLog = AlwaysCreateLog;
  AlwaysCreateLog = false;
  CreateTableFile(kBase, list, binary);
  AlwaysCreateLog = savedLog;

  const std::vector<std::string> memos = {"abc", std::string(600, 'm'), std::string(1016, 'x'),
                                          std::string(508, 'y'), "", "\xCF\xF0\xE8\xEC\xE5\xF0"};
  TDBF_Data table(kBase, "rw", 0, true, true);
  for (size_t r = 0; r < memos.size(); ++r) {
    table.Append(true);
    table.SetFieldByIndex(0, Variant("\xC8\xE2\xE0\xED " + std::to_string(r)));
    table.SetFieldByIndex(1, Variant("12,5"));
    table.SetFieldByIndex(2, Variant(int64_t(r * 7)));
    table.SetFieldByIndex(3, Variant(3.25));
    table.SetFieldByIndex(4, Variant(int64_t(100 + r)));
    table.SetFieldByIndex(5, Variant(r % 2 == 0));
    table.SetFieldByIndex(6, Variant::FromDateTime(45000.0 + double(r)));
    if (!memos[r].empty()) table.SetFieldByIndex(7, Variant(memos[r]));
    table.SetFieldByIndex(8, Variant(binary ? "" : "5"));
    table.SetFieldByIndex(9, Variant("p" + std::to_string(r)));
    table.SetFieldByIndex(10, Variant::FromDateTime(0.5));
    table.SetFieldByIndex(11, Variant::FromDateTime(45000.25));
    table.WriteCurrent(true, false);
  }
  table.GoToRecord(1);
  table.SetFieldByIndex(7, Variant(std::string(1500, 'z')));
  table.WriteCurrent(true, false);
  table.GoToRecord(2);
  table.SetDeleted(true);
  table.WriteCurrent(true, false);
  table.Close();

  TTableBytes t;
  t.label = binary ? "engine_binary" : "engine_text";
  t.dbf = files.FileBytes(kBase + ".dbf");
  t.dbt = files.FileBytes(kBase + ".dbt");
  t.hasMemo = true;
  return t;
}

// ---------------------------------------------------------------------------
// Mutations.
// ---------------------------------------------------------------------------
struct TCase {
  std::string label;
  TTableBytes table;
};

class TCaseList {
public:
  explicit TCaseList(const TTableBytes& seed) : seed_(seed) {}

  // A copy of the seed changed by edit (data file, memo file).
  void Add(const std::string& label, const std::function<void(std::string&, std::string&)>& edit) {
    TCase c{label, seed_};
    edit(c.table.dbf, c.table.dbt);
    cases_.push_back(std::move(c));
  }
  void AddNoMemoFile(const std::string& label) {
    TCase c{label, seed_};
    c.table.dbt.clear();
    c.table.hasMemo = false;
    cases_.push_back(std::move(c));
  }
  std::vector<TCase>& Cases() { return cases_; }

private:
  const TTableBytes& seed_;
  std::vector<TCase> cases_;
};

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

void AddHeaderMutations(TCaseList& list, const TLayout& l, size_t dbfSize) {
  const uint32_t hs = l.headerSize, rs = l.recordSize, n = l.records;
  for (uint32_t v : {0u, 1u, 32u, 33u, hs - 1, hs + 1, hs + 32, 0xFFFFu})
    list.Add("HeaderSize" + Hex(v), [=](std::string& d, std::string&) { StoreLE(d, 8, 2, v); });
  for (uint32_t v : {0u, 1u, rs - 1, rs + 1, 2 * rs, 0xFFFFu})
    list.Add("RecordSize" + Hex(v), [=](std::string& d, std::string&) { StoreLE(d, 10, 2, v); });
  for (uint32_t v : {0u, 1u, n + 1, 0xFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu})
    list.Add("RecordCount" + Hex(v), [=](std::string& d, std::string&) { StoreLE(d, 4, 4, v); });
  list.Add("RecordSizeFFFFCountFFFFFFFF", [](std::string& d, std::string&) {
    StoreLE(d, 10, 2, 0xFFFF);
    StoreLE(d, 4, 4, 0xFFFFFFFF);
  });
  list.Add("HeaderSizeFFFFCountFFFFFFFF", [](std::string& d, std::string&) {
    StoreLE(d, 8, 2, 0xFFFF);
    StoreLE(d, 4, 4, 0xFFFFFFFF);
  });
  for (uint32_t v : {0x00u, 0x03u, 0x30u, 0x7Fu, 0x83u, 0xFFu})
    list.Add("Version" + Hex(v), [=](std::string& d, std::string&) { StoreLE(d, 0, 1, v); });

  const std::string types = "CNFILDMBPTd?";
  for (uint32_t k = 0; k < std::min<uint32_t>(l.descriptors, 16); ++k) {
    const size_t at = 32 + 32 * size_t(k);
    const std::string field = "Field" + std::to_string(k);
    list.Add(field + "Length0", [=](std::string& d, std::string&) { StoreLE(d, at + 16, 1, 0); });
    list.Add(field + "Length255", [=](std::string& d, std::string&) { StoreLE(d, at + 16, 1, 255); });
    list.Add(field + "Decimals255", [=](std::string& d, std::string&) { StoreLE(d, at + 17, 1, 255); });
    list.Add(field + "NameUnended", [=](std::string& d, std::string&) {
      for (size_t i = 0; i < 11; ++i) StoreLE(d, at + i, 1, 'Q');
    });
    const char type = types[k % types.size()];
    list.Add(field + "Type" + type, [=](std::string& d, std::string&) { StoreLE(d, at + 11, 1, uint8_t(type)); });
  }
  const size_t terminator = 32 + 32 * size_t(l.descriptors);
  for (uint32_t v : {0x00u, 0x20u})
    list.Add("Terminator" + Hex(v), [=](std::string& d, std::string&) { StoreLE(d, terminator, 1, v); });

  list.Add("EndByteRemoved", [](std::string& d, std::string&) {
    if (!d.empty() && d.back() == 0x1A) d.pop_back();
  });
  list.Add("EndByteMarkDeleted", [](std::string& d, std::string&) {
    if (!d.empty()) d.back() = '*';
  });
  for (uint32_t r = 0; r < std::min<uint32_t>(n, 3); ++r) {
    const size_t at = size_t(hs) + size_t(r) * rs;
    for (uint32_t mark : {0x2Au, 0x1Au, 0x00u})
      list.Add("Record" + std::to_string(r + 1) + "Mark" + Hex(mark),
               [=](std::string& d, std::string&) { StoreLE(d, at, 1, mark); });
  }

  std::vector<size_t> cuts = {0, 1, 31, 32, 33, size_t(hs) - 1, hs, size_t(hs) + 1, dbfSize - 1};
  for (uint32_t k = 1; k <= l.descriptors && k <= 16; ++k)
    for (size_t at : {32 + 32 * size_t(k) - 1, 32 + 32 * size_t(k) + 1}) cuts.push_back(at);
  for (uint32_t r = 1; r <= std::min<uint32_t>(n, 4); ++r)
    for (int delta : {-1, 1, 2}) cuts.push_back(size_t(hs) + size_t(r) * rs + size_t(delta));
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (size_t at : cuts) {
    if (at >= dbfSize) continue;
    list.Add("CutAt" + std::to_string(at), [=](std::string& d, std::string&) { d.resize(at); });
  }
}

void AddMemoMutations(TCaseList& list, const TLayout& l, size_t dbtSize) {
  list.AddNoMemoFile("NoMemoFile");
  const uint32_t last = l.lastBlock;
  for (uint32_t v : {0u, 1u, last - 1, last + 1, l.memoBlocks, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu})
    list.Add("LastBlock" + Hex(v), [=](std::string&, std::string& m) { StoreLE(m, 0, 4, v); });
  std::vector<size_t> cuts = {0, 3, 4, 511, 512, 513, dbtSize - 1};
  for (uint32_t b = 2; b <= std::min<uint32_t>(l.memoBlocks, 6); ++b)
    for (int delta : {-1, 1}) cuts.push_back(size_t(b) * 512 + size_t(delta));
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (size_t at : cuts) {
    if (at >= dbtSize) continue;
    list.Add("MemoCutAt" + std::to_string(at), [=](std::string&, std::string& m) { m.resize(at); });
  }
  // Next-block numbers of the chained layout: loops, numbers past the end, 0.
  for (uint32_t b = 1; b < std::min<uint32_t>(l.memoBlocks, 7); ++b) {
    const size_t at = size_t(b) * 512 + 508;
    for (uint32_t next : {b, 1u, last, last + 1, 0xFFFFFFFFu, 0u})
      list.Add("Block" + std::to_string(b) + "Next" + Hex(next),
               [=](std::string&, std::string& m) { StoreLE(m, at, 4, next); });
  }
  list.Add("EveryBlockLoopsToItself", [=](std::string&, std::string& m) {
    for (size_t b = 1; b < m.size() / 512; ++b) StoreLE(m, b * 512 + 508, 4, uint32_t(b));
  });
  list.Add("NoEndByteInMemo", [](std::string&, std::string& m) {
    std::replace(m.begin() + std::min<size_t>(m.size(), 4), m.end(), char(0x1A), 'x');
  });
  list.Add("NoEndByteAndLoops", [](std::string&, std::string& m) {
    std::replace(m.begin() + std::min<size_t>(m.size(), 4), m.end(), char(0x1A), 'x');
    std::replace(m.begin() + std::min<size_t>(m.size(), 4), m.end(), char(0), 'y');
    for (size_t b = 1; b < m.size() / 512; ++b) StoreLE(m, b * 512 + 508, 4, 1);
  });
}

// Memo references of the first records changed to odd block numbers.
void AddReferenceMutations(TCaseList& list, const TLayout& l) {
  const uint32_t last = l.lastBlock;
  for (size_t f = 0; f < l.memoFieldOffsets.size(); ++f) {
    const size_t offset = l.memoFieldOffsets[f], width = l.memoFieldWidths[f];
    for (uint32_t r = 0; r < std::min<uint32_t>(l.records, 3); ++r) {
      const size_t at = size_t(l.headerSize) + size_t(r) * l.recordSize + offset;
      const std::string name = "Record" + std::to_string(r + 1) + "Memo" + std::to_string(f);
      for (uint32_t block : {0u, 1u, 2u, last, last + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        list.Add(name + "Block" + Hex(block), [=](std::string& d, std::string&) {
          if (l.binary) {
            StoreLE(d, at, std::min<size_t>(width, 4), block);
            return;
          }
          std::string digits = std::to_string(block);
          if (digits.size() > width) digits = digits.substr(0, width);
          const std::string text = std::string(width - digits.size(), ' ') + digits;
          for (size_t i = 0; i < width && at + i < d.size(); ++i) d[at + i] = text[i];
        });
      }
      for (const char* text : {"-5", "abc", "99999999999", "\x01\x02"})
        list.Add(name + "Text" + std::to_string(std::strlen(text)) + text[0],
                 [=](std::string& d, std::string&) {
                   for (size_t i = 0; i < width && at + i < d.size(); ++i)
                     d[at + i] = i < std::strlen(text) ? text[i] : ' ';
                 });
    }
  }
}

// Seeded random byte changes in one part of the files each.
void AddRandomMutations(TCaseList& list, const TLayout& l, size_t dbfSize, size_t dbtSize,
                        uint32_t seed, int count) {
  std::mt19937 random(seed);
  const uint8_t interesting[] = {0x00, 0xFF, 0x0D, 0x1A, '*', ' ', '0', '9', 0x7F, 0x80};
  for (int k = 0; k < count; ++k) {
    const uint32_t part = random() % 4;
    size_t first = 0, end = 0;
    bool memo = false;
    switch (part) {
      case 0: end = std::min<size_t>(32, dbfSize); break;
      case 1: first = 32; end = std::min<size_t>(l.headerSize, dbfSize); break;
      case 2: first = l.headerSize; end = dbfSize; break;
      default: first = 0; end = dbtSize; memo = true; break;
    }
    if (first >= end) continue;
    std::vector<std::pair<size_t, uint8_t>> changes;
    const uint32_t bytes = 1 + random() % 6;
    for (uint32_t i = 0; i < bytes; ++i) {
      const size_t at = first + random() % (end - first);
      const uint32_t how = random();
      const uint8_t value = how % 2 ? interesting[(how >> 1) % sizeof interesting] : uint8_t(how >> 8);
      changes.emplace_back(at, value);
    }
    list.Add("Random" + std::to_string(k) + (memo ? "Memo" : "Data") + std::to_string(part),
             [=](std::string& d, std::string& m) {
               std::string& target = memo ? m : d;
               for (const auto& [at, value] : changes)
                 if (at < target.size()) target[at] = char(value);
             });
  }
}

std::vector<TCase> CasesOf(const TTableBytes& seed, uint32_t randomSeed) {
  const TLayout l = LayoutOf(seed);
  TCaseList list(seed);
  list.Add("Unchanged", [](std::string&, std::string&) {});
  AddHeaderMutations(list, l, seed.dbf.size());
  if (seed.hasMemo) AddMemoMutations(list, l, seed.dbt.size());
  AddReferenceMutations(list, l);
  AddRandomMutations(list, l, seed.dbf.size(), seed.dbt.size(), randomSeed, 150);
  return std::move(list.Cases());
}

// ---------------------------------------------------------------------------
// Running one case.
// ---------------------------------------------------------------------------

// Runs step; true when it returned, false when it raised EDbfError. Any other
// exception is a failure of the case.
bool Guarded(const char* step, const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const EDbfError&) {
    return false;
  } catch (const std::exception& e) {
    ADD_FAILURE() << step << " raised " << typeid(e).name() << ": " << e.what();
  } catch (...) {
    ADD_FAILURE() << step << " raised an exception that is not a std::exception";
  }
  return false;
}

bool IsMemoField(const TDBF_Field& f, bool binary) {
  return f.FieldType == 'M' || (f.FieldType == 'B' && binary);
}

std::string Trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && uint8_t(text[first]) <= 32) ++first;
  while (last > first && uint8_t(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

// What a read-only walk saw: every record's bytes and, per memo field, whether it
// refers to a memo and the text it shows.
struct TSnapshot {
  bool opened = false;
  bool binary = false;
  TDBF_Fields fields;
  std::vector<std::string> records;
  std::vector<std::vector<uint32_t>> blocks;      // MemoBlockOf per field, 0 elsewhere
  std::vector<std::vector<std::string>> memos;    // trimmed memo texts (memo fields)
};

size_t FileSize(const TMemoryFileClass& files, const std::string& name) {
  return files.Exists(name) ? files.FileBytes(name).size() : 0;
}

TSnapshot Walk(const TMemoryFileClass& files, const std::string& mode, uint16_t cacheBlock) {
  const size_t dbfSize = FileSize(files, kBase + ".dbf");
  const size_t dbtSize = FileSize(files, kBase + ".dbt");
  TSnapshot s;
  TDBF_Data table;
  table.CacheBlock = cacheBlock;
  Guarded("open", [&] { s.opened = table.Open(kBase, mode, 0, true, true); });
  if (!s.opened) {
    EXPECT_FALSE(table.IsOpen());
    return s;
  }
  s.binary = table.IsBinaryFormat();
  table.GetFieldList(s.fields);
  const uint64_t recordSize = table.RecordSize();
  EXPECT_GE(recordSize, 1u);
  EXPECT_EQ(table.RecordBuffer().size(), recordSize + 1);
  const uint64_t dataBytes = dbfSize > table.HeaderSize() ? dbfSize - table.HeaderSize() : 0;
  EXPECT_LE(table.RecordCount(), dataBytes / recordSize + 1) << "more records than the file holds";
  // A text longer than this came from bytes that no file holds.
  const size_t textLimit = recordSize + dbtSize + 16;

  const uint64_t count = table.RecordCount();
  uint64_t steps = 0;
  Guarded("walk", [&] {
    for (table.First(true); !table.Eof(); table.Next(true)) {
      if (++steps > count) {
        ADD_FAILURE() << "the walk goes past record " << count;
        return;
      }
      const ar_buf& buffer = table.RecordBuffer();
      s.records.emplace_back(buffer.begin(), buffer.begin() + std::ptrdiff_t(recordSize));
      std::vector<uint32_t> blocks(s.fields.Items.size(), 0);
      std::vector<std::string> memos(s.fields.Items.size());
      for (uint8_t i = 0; i < table.FieldCount(); ++i) {
        Variant value;
        if (!Guarded("GetFieldByIndex", [&] { table.GetFieldByIndex(i, value); })) continue;
        const std::string text = VariantToText(value);
        EXPECT_LE(text.size(), textLimit) << "field " << int(i);
        if (IsMemoField(s.fields.Items[i], s.binary)) {
          blocks[i] = table.MemoBlockOf(s.fields.Items[i]);
          memos[i] = Trimmed(text);
        }
      }
      s.blocks.push_back(std::move(blocks));
      s.memos.push_back(std::move(memos));
    }
  });
  EXPECT_LE(steps, count);

  const uint32_t lastBlock = dbtSize >= 4 ? LoadLE(files.FileBytes(kBase + ".dbt"), 0, 4) : 0;
  for (uint32_t block : {0u, 1u, 2u, 3u, 7u, lastBlock, lastBlock + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::string text;
    Guarded("ReadMemo", [&] { text = table.ReadMemo(block); });
    EXPECT_LE(text.size(), std::max<size_t>(dbtSize, 10)) << "memo block " << block;
  }
  if (table.FieldCount() > 0) {
    Guarded("FindValue", [&] {
      EXPECT_FALSE(table.FindValue(table.FieldName(0), "\xFF\xFE\xFD", 1,
                                   Context | TrimValue | IgnoreCase | SkipDeleted));
    });
  }
  Guarded("cursor", [&] {
    table.GoToRecord(0xFFFFFFFF);
    table.GoToRecord(table.RecordCount());
    table.SeekRecord(0);
    for (int k = 0; k < 3; ++k) table.Next(true);
  });
  Guarded("close", [&] { table.Close(); });
  return s;
}

// Record bytes outside the memo fields (M, and B, which the memo pack also renumbers).
std::string WithoutMemoFields(const std::string& record, const TDBF_Fields& fields, bool binary) {
  std::string kept = record;
  for (const TDBF_Field& f : fields.Items) {
    if (f.FieldType != 'M' && f.FieldType != 'B') continue;
    const size_t width = StoredWidth(f, binary);
    for (size_t i = f.Offset; i < f.Offset + width && i < kept.size(); ++i) kept[i] = '#';
  }
  return kept;
}

std::vector<std::string> LiveRecords(const TSnapshot& s) {
  std::vector<std::string> live;
  for (const std::string& r : s.records)
    if (r[0] != '*') live.push_back(r);
  return live;
}

// Writes record 1 unchanged and with a new memo text, then appends a blank record:
// the records read before are all still there. Record 1 is written back as the
// writing object read it (firstRead: through the record cache when it is on).
void CheckRecordWrites(TMemoryFileClass& files, const TSnapshot& before,
                       const TSnapshot& firstRead, uint16_t cacheBlock) {
  bool appended = false;
  bool memoEdited = false;
  {
    TDBF_Data table;
    table.CacheBlock = cacheBlock;
    bool opened = false;
    Guarded("open rw", [&] { opened = table.Open(kBase, "rw", 0, true, true); });
    EXPECT_EQ(opened, before.opened) << "opens for reading but not for writing, or back";
    if (!opened) return;
    Guarded("WriteCurrent", [&] {
      table.First(true);
      if (table.RecordCount() > 0) table.WriteCurrent(true, false);
    });
    for (uint8_t i = 0; i < table.FieldCount() && table.RecordCount() > 0; ++i) {
      if (before.fields.Items[i].FieldType != 'M') continue;
      memoEdited = true;
      Guarded("memo edit", [&] {
        table.GoToRecord(1);
        table.SetFieldByIndex(i, Variant(std::string(700, 'h')));
        table.WriteCurrent(true, false);
      });
      break;
    }
    appended = Guarded("Append", [&] {
      table.Append(true);
      table.WriteCurrent(true, false);
    });
    Guarded("close", [&] { table.Close(); });
  }
  const TSnapshot after = Walk(files, "r", 0);
  ASSERT_TRUE(after.opened);
  ASSERT_GE(after.records.size(), before.records.size());
  if (appended) {
    EXPECT_EQ(after.records.size(), before.records.size() + 1);
  }
  for (size_t r = 0; r < before.records.size(); ++r) {
    if (r == 0) {
      ASSERT_FALSE(firstRead.records.empty());
      // The walk after it reads without the cache: a 0x1A mark shows as a space.
      std::string written = firstRead.records[0];
      if (written[0] == 0x1A) written[0] = ' ';
      if (memoEdited) {
        EXPECT_EQ(WithoutMemoFields(after.records[r], before.fields, before.binary),
                  WithoutMemoFields(written, before.fields, before.binary));
      } else {
        EXPECT_EQ(after.records[r], written) << "record 1 changed by writing it back";
      }
    } else {
      EXPECT_EQ(after.records[r], before.records[r]) << "record " << r + 1 << " changed";
    }
  }
}

void CheckRecordPack(TMemoryFileClass& files) {
  const TSnapshot before = Walk(files, "r", 0);
  if (!before.opened) return;
  const std::string dbfBefore = files.FileBytes(kBase + ".dbf");
  uint32_t removed = 0;
  if (!Guarded("PackRecords", [&] { removed = PackRecords(kBase); })) {
    EXPECT_EQ(files.FileBytes(kBase + ".dbf"), dbfBefore) << "a failed pack changed the table";
    EXPECT_FALSE(files.Exists(kBase + "_tmp.dbf"));
    return;
  }
  const TSnapshot after = Walk(files, "r", 0);
  ASSERT_TRUE(after.opened) << "the packed table does not open";
  const std::vector<std::string> live = LiveRecords(before);
  EXPECT_EQ(removed, before.records.size() - live.size());
  EXPECT_EQ(after.records.size(), live.size()) << "live records lost by the pack";
  for (size_t r = 0; r < std::min(live.size(), after.records.size()); ++r)
    EXPECT_EQ(after.records[r], live[r]) << "live record " << r + 1 << " changed by the pack";
}

void CheckMemoPack(TMemoryFileClass& files) {
  const TSnapshot before = Walk(files, "r", 0);
  if (!before.opened) return;
  const std::string dbfBefore = files.FileBytes(kBase + ".dbf");
  const bool hadMemo = files.Exists(kBase + ".dbt");
  const std::string dbtBefore = hadMemo ? files.FileBytes(kBase + ".dbt") : std::string();
  if (!Guarded("PackMemo", [&] { PackMemo(kBase); })) {
    EXPECT_EQ(files.FileBytes(kBase + ".dbf"), dbfBefore) << "a failed memo pack changed the table";
    ASSERT_EQ(files.Exists(kBase + ".dbt"), hadMemo);
    if (hadMemo) {
      EXPECT_EQ(files.FileBytes(kBase + ".dbt"), dbtBefore);
    }
    return;
  }
  const TSnapshot after = Walk(files, "r", 0);
  ASSERT_TRUE(after.opened) << "the table does not open after the memo pack";
  ASSERT_EQ(after.records.size(), before.records.size()) << "records lost by the memo pack";
  for (size_t r = 0; r < before.records.size(); ++r) {
    EXPECT_EQ(WithoutMemoFields(after.records[r], before.fields, before.binary),
              WithoutMemoFields(before.records[r], before.fields, before.binary))
        << "record " << r + 1;
    for (size_t i = 0; i < before.fields.Items.size(); ++i) {
      if (!IsMemoField(before.fields.Items[i], before.binary) || !hadMemo) continue;
      if (before.blocks[r][i] == 0) {
        EXPECT_EQ(after.blocks[r][i], 0u) << "record " << r + 1 << " field " << i;
      } else {
        EXPECT_EQ(after.memos[r][i], before.memos[r][i]) << "memo of record " << r + 1 << " field " << i;
      }
    }
  }
}

// Sorts the table in place by its first two fields: the same records come back,
// byte for byte, only their order may change.
void CheckSort(TMemoryFileClass& files) {
  const TSnapshot before = Walk(files, "r", 0);
  if (!before.opened || before.fields.Items.empty()) return;
  CBufSort sort;
  Guarded("sort", [&] {
    sort.Load(kBase, before.fields.Items[0].Name,
              before.fields.Items.size() > 1 ? before.fields.Items[1].Name : "", "", "");
    sort.Sort(false, nullptr);
    sort.WriteBack(kBase);
  });
  const TSnapshot after = Walk(files, "r", 0);
  ASSERT_TRUE(after.opened) << "the sorted table does not open";
  std::vector<std::string> was = before.records, is = after.records;
  std::sort(was.begin(), was.end());
  std::sort(is.begin(), is.end());
  EXPECT_EQ(is, was) << "the sort lost or changed records";
}

void InstallFiles(TMemoryFileClass& files, const TTableBytes& t) {
  files.SetFile(kBase + ".dbf", t.dbf);
  if (t.hasMemo) files.SetFile(kBase + ".dbt", t.dbt);
}

// The packs run on the damaged table as it is, and once more after the writes;
// the writes go through the record cache in every other case.
void RunCase(const TCase& c, uint16_t writeCacheBlock) {
  {
    TMemoryFileClass files;
    const TFileClassGuard guard(files);
    InstallFiles(files, c.table);
    CheckRecordPack(files);
    CheckMemoPack(files);
  }
  {
    TMemoryFileClass files;
    const TFileClassGuard guard(files);
    InstallFiles(files, c.table);
    CheckSort(files);
  }
  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  InstallFiles(files, c.table);
  const TSnapshot before = Walk(files, "r", 0);
  // The record cache over the same damage. Its blocks hold zero bytes where the
  // file has none, so a cut last record written back through it keeps zeros there.
  const TSnapshot cached = Walk(files, "r", 3);
  CheckRecordWrites(files, before, writeCacheBlock == 0 ? before : cached, writeCacheBlock);
  CheckRecordPack(files);
  CheckMemoPack(files);
}

// The same reads and writes through the operating system's files.
void RunCaseOnDisk(const TCase& c) {
  const TTempDir dir;
  const std::string base = dir.Path("t");
  WriteFileBytes(base + ".dbf", c.table.dbf);
  if (c.table.hasMemo) WriteFileBytes(base + ".dbt", c.table.dbt);
  TDBF_Data table;
  bool opened = false;
  Guarded("open rw", [&] { opened = table.Open(base, "rw", 0, true, true); });
  if (opened) {
    Guarded("walk", [&] {
      for (table.First(true); !table.Eof(); table.Next(true)) {
        Variant value;
        for (uint8_t i = 0; i < table.FieldCount(); ++i)
          Guarded("GetFieldByIndex", [&] { table.GetFieldByIndex(i, value); });
      }
    });
    Guarded("memo edit", [&] {
      table.First(true);
      for (uint8_t i = 0; i < table.FieldCount() && table.RecordCount() > 0; ++i) {
        TDBF_Fields fields;
        table.GetFieldList(fields);
        if (fields.Items[i].FieldType != 'M') continue;
        table.SetFieldByIndex(i, Variant(std::string(700, 'h')));
        table.WriteCurrent(true, false);
        break;
      }
    });
    Guarded("append", [&] {
      table.Append(true);
      table.WriteCurrent(true, false);
    });
    Guarded("close", [&] { table.Close(); });
  }
  Guarded("PackRecords", [&] { PackRecords(base); });
  Guarded("PackMemo", [&] { PackMemo(base); });
  // A memo edit must not stretch the memo file to a damaged LastBlock far away.
  std::error_code ignored;
  const auto memoSize = std::filesystem::file_size(base + ".dbt", ignored);
  if (!ignored) {
    EXPECT_LT(memoSize, uint64_t(c.table.dbt.size()) + (uint64_t(1) << 24));
  }
}

// ---------------------------------------------------------------------------
// The tests: one per source table.
// ---------------------------------------------------------------------------
struct TSource {
  std::string label;
  std::function<TTableBytes()> make;
};

std::vector<TSource> Sources() {
  std::vector<TSource> sources = {{"engine_text", [] { return EngineTable(false); }},
                                  {"engine_binary", [] { return EngineTable(true); }}};
  for (const TTableBytes& t : CorpusTables()) {
    const std::string label = t.label;
    sources.push_back({label, [label] {
                         for (TTableBytes& c : CorpusTables())
                           if (c.label == label) return c;
                         return TTableBytes{};
                       }});
  }
  return sources;
}

class HostileTables : public ::testing::TestWithParam<TSource> {};

TEST_P(HostileTables, DamagedCopiesNeverCrashHangOrLoseRecords) {
  const TTableBytes seed = GetParam().make();
  ASSERT_FALSE(seed.dbf.empty());
  uint32_t randomSeed = 0x5EED;
  for (char c : seed.label) randomSeed = randomSeed * 31 + uint8_t(c);
  const std::vector<TCase> cases = CasesOf(seed, randomSeed);
  // Each case's failures are collected and passed on with the case's name; a
  // source stops after ten failing cases, so that one fault does not flood the log.
  int failedCases = 0;
  for (size_t k = 0; k < cases.size() && failedCases < 10; ++k) {
    ::testing::TestPartResultArray results;
    {
      const ::testing::ScopedFakeTestPartResultReporter collect(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
      RunCase(cases[k], k % 2 == 0 ? 0 : 3);
      if (k % 20 == 0) RunCaseOnDisk(cases[k]);
    }
    if (results.size() > 0) ++failedCases;
    for (int i = 0; i < results.size(); ++i) {
      const ::testing::TestPartResult& r = results.GetTestPartResult(i);
      ADD_FAILURE_AT(r.file_name() ? r.file_name() : "", r.line_number())
          << seed.label << " / " << cases[k].label << ": " << r.message();
    }
  }
}

std::string SourceName(const ::testing::TestParamInfo<TSource>& info) {
  std::string name;
  for (char c : info.param.label) name += std::isalnum(uint8_t(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sources, HostileTables, ::testing::ValuesIn(Sources()), SourceName);


// ---------------------------------------------------------------------------
// The faults the mutations found, each on the smallest table that shows it.
// ---------------------------------------------------------------------------
TTableImage CutLastRecord() {
  TTableImage image;
  image.Field("NAME", 'C', 6).Field("QTY", 'N', 3);
  image.Record("alpha   1").Record("beta    2", '*').Record("gamma   3");
  image.Truncate(image.RecordOffset(3) + 4);  // " gam" of the last record
  return image;
}

TEST(HostileTableFaults, AppendBehindCutLastRecordKeepsItsMissingBytesAsSpaces) {
  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  CutLastRecord().WriteTo(files, kBase);
  {
    TDBF_Data table(kBase, "rw", 0, true, true);
    ASSERT_EQ(table.RecordCount(), 3u);
    table.Append(true);
    table.WriteCurrent(true, false);
    table.Close();
  }
  const TSnapshot after = Walk(files, "r", 0);
  ASSERT_EQ(after.records.size(), 4u);
  EXPECT_EQ(after.records[2], " gam      ");
}

TEST(HostileTableFaults, RecordPackKeepsCutLastRecord) {
  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  CutLastRecord().WriteTo(files, kBase);
  EXPECT_EQ(PackRecords(kBase), 1u);
  const TSnapshot after = Walk(files, "r", 0);
  EXPECT_EQ(after.records, (std::vector<std::string>{" alpha   1", " gam      "}));
}

TEST(HostileTableFaults, MemoWriteUnderLastBlockFarPastTheFileStaysInTheFile) {
  for (const uint8_t version : {uint8_t(0x83), uint8_t(0xFF)}) {
    SCOPED_TRACE("version " + Hex(version));
    TMemoryFileClass files;
    const TFileClassGuard guard(files);
    TTableImage image(version);
    image.Field("NOTE", 'M', 10).Record(version == 0x83 ? "         1" : std::string("\1\0\0\0", 4));
    image.MemoBlocks("abc\x1A");
    image.WriteTo(files, kBase);
    std::string memo = files.FileBytes(kBase + ".dbt");
    StoreLE(memo, 0, 4, 0x7FFFFFFF);
    files.SetFile(kBase + ".dbt", memo);
    {
      TDBF_Data table(kBase, "rw", 0, true, true);
      Variant old;
      table.GetFieldByIndex(0, old);
      EXPECT_EQ(VariantToText(old), "abc");
      table.SetFieldByIndex(0, Variant(std::string(600, 'n')));
      table.WriteCurrent(true, false);
      table.Close();
    }
    EXPECT_LE(files.FileBytes(kBase + ".dbt").size(), 5u * 512);
    const TSnapshot after = Walk(files, "r", 0);
    ASSERT_EQ(after.memos.size(), 1u);
    EXPECT_EQ(after.memos[0][0], std::string(600, 'n'));
  }
}

// ---------------------------------------------------------------------------
// Memory: a damaged header must not make the engine allocate by what it claims.
// ---------------------------------------------------------------------------
#if defined(__SANITIZE_ADDRESS__)
#define DBF_HOSTILE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DBF_HOSTILE_ASAN 1
#endif
#endif

// Caps the heap (RLIMIT_DATA) at what the process uses now plus headroom while it
// lives: an allocation beyond it raises std::bad_alloc instead of succeeding.
class THeapCap {
public:
  explicit THeapCap(uint64_t headroom) {
    getrlimit(RLIMIT_DATA, &saved_);
    rlimit capped = saved_;
    capped.rlim_cur = std::min<uint64_t>(saved_.rlim_max, DataInUse() + headroom);
    setrlimit(RLIMIT_DATA, &capped);
  }
  ~THeapCap() { setrlimit(RLIMIT_DATA, &saved_); }
  THeapCap(const THeapCap&) = delete;
  THeapCap& operator=(const THeapCap&) = delete;

private:
  static uint64_t DataInUse() {
    const std::string status = ReadFileBytes("/proc/self/status");
    const size_t at = status.find("VmData:");
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + 7)) * 1024;
  }
  rlimit saved_{};
};

// Two records of 65535 bytes under a header that claims 0xFFFFFFFF of them, with a
// memo: open, walks with and without the record cache, an append, the record pack
// and the memo pack work within a few megabytes (the file, one record buffer, a
// cache block of 64 records, the pack's copy buffer), far below the 256 TB claimed.
TEST(HostileTableMemory, HugeRecordSizeAndCountAllocateOnlyWhatTheFileHolds) {
#ifdef DBF_HOSTILE_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory counts against the heap cap";
#else
  std::string dbf(32, '\0');
  dbf[0] = char(0x83);
  StoreLE(dbf, 4, 4, 0xFFFFFFFF);
  StoreLE(dbf, 8, 2, 32 * 3 + 1);
  StoreLE(dbf, 10, 2, 0xFFFF);
  for (const auto& [name, type, length] : {std::tuple{"TEXT", 'C', 255}, std::tuple{"NOTE", 'M', 10}}) {
    std::string descriptor(32, '\0');
    std::memcpy(descriptor.data(), name, std::strlen(name));
    descriptor[11] = type;
    descriptor[16] = char(length);
    dbf += descriptor;
  }
  dbf += '\x0D';
  for (char mark : {' ', '*'}) {
    std::string record(0xFFFF, ' ');
    record[0] = mark;
    record.replace(256, 10, "         1");
    dbf += record;
  }
  std::string dbt(512, '\0');
  StoreLE(dbt, 0, 4, 1);
  dbt += "memo text\x1A";

  TMemoryFileClass files;
  const TFileClassGuard guard(files);
  files.SetFile(kBase + ".dbf", dbf);
  files.SetFile(kBase + ".dbt", dbt);
  const THeapCap cap(uint64_t(256) << 20);
  for (const uint16_t cacheBlock : {uint16_t(0), uint16_t(64)}) {
    TDBF_Data table;
    table.CacheBlock = cacheBlock;
    ASSERT_TRUE(Guarded("open", [&] { ASSERT_TRUE(table.Open(kBase, "rw", 0, true, true)); }));
    EXPECT_EQ(table.RecordCount(), 2u);
    uint32_t walked = 0;
    EXPECT_TRUE(Guarded("walk", [&] {
      for (table.First(true); !table.Eof() && walked < 3; table.Next(true)) {
        Variant value;
        for (uint8_t i = 0; i < table.FieldCount(); ++i) table.GetFieldByIndex(i, value);
        ++walked;
      }
    }));
    EXPECT_EQ(walked, 2u);
    table.Close();
  }
  EXPECT_TRUE(Guarded("append", [&] {
    TDBF_Data table(kBase, "rw", 0, true, true);
    table.Append(true);
    table.WriteCurrent(true, false);
    table.Close();
  }));
  uint32_t removed = 0;
  EXPECT_TRUE(Guarded("PackRecords", [&] { removed = PackRecords(kBase); }));
  EXPECT_EQ(removed, 1u);
  EXPECT_TRUE(Guarded("PackMemo", [&] { PackMemo(kBase); }));
  TDBF_Data packed(kBase, "r", 0, true, true);
  ASSERT_TRUE(packed.IsOpen());
  EXPECT_EQ(packed.RecordCount(), 2u);
  Variant memo;
  packed.GetFieldByIndex(1, memo);
  EXPECT_EQ(VariantToText(memo), "memo text");
#endif
}

}  // namespace
