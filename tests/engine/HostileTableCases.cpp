/*
 * Turns a source table into a repeatable list of damaged copies. CorpusTables and EngineTable
 * supply the seeds, and CasesOf measures a seed once with LayoutOf and passes that layout to the
 * mutation functions, which append to a shared TCaseList. Each edit gets its own copy of the seed,
 * so damage never adds up from case to case. All positions come from the undamaged seed, which is
 * why the layout must be taken before any edit is built.
 */
#include "tests/engine/HostileTableCases.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "engine/DBF_File.h"
#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

// ---------------------------------------------------------------------------
// Bytes of a table and the little-endian numbers in them.
// ---------------------------------------------------------------------------

uint32_t LoadLE(const std::string& s, size_t at, size_t width) {
  // The first byte is the lowest: 0x41 0x01 read with width 2 gives 65 + 256 = 321. Width must be
  // at most 4, since a 32-bit value cannot be shifted by 32 bits or more. The cast through uint8_t
  // keeps bytes from 0x80 up from being sign-extended over the higher bits.
  uint32_t value = 0;
  for (size_t i = 0; i < width && at + i < s.size(); ++i)
    value |= uint32_t(uint8_t(s[at + i])) << (8 * i);
  return value;
}

// Only the low width bytes of value are stored and the rest is dropped without notice, so 80000
// stored in 2 bytes becomes 14464. The length of the string never changes.
void StoreLE(std::string& s, size_t at, size_t width, uint32_t value) {
  for (size_t i = 0; i < width && at + i < s.size(); ++i) s[at + i] = char(value >> (8 * i));
}

std::string Hex(uint32_t value) {
  // Eight hexadecimal digits and the ending zero are the longest result, which 16 bytes hold.
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

namespace {

// The header facts of an undamaged seed, and the places of its parts.
struct TLayout {
  uint32_t headerSize = 0, recordSize = 0, records = 0, descriptors = 0;
  uint32_t lastBlock = 0, memoBlocks = 0;
  bool binary = false;
  // This list and memoFieldWidths run in parallel: the same index means the same field.
  std::vector<size_t> memoFieldOffsets;  // offset of M/B fields in the record
  std::vector<size_t> memoFieldWidths;
};

TLayout LayoutOf(const TTableBytes& t) {
  TLayout l;
  l.headerSize = LoadLE(t.dbf, 8, 2);
  l.recordSize = LoadLE(t.dbf, 10, 2);
  l.records = LoadLE(t.dbf, 4, 4);
  // The top bit is masked off, so both 0x7F and 0xFF count as the binary format.
  l.binary = !t.dbf.empty() && (uint8_t(t.dbf[0]) & 0x7F) == 0x7F;
  // Offsets start behind the deletion mark in byte 0 of the record.
  size_t offset = 1;
  // Descriptors are 32 bytes each from byte 32 on. The loop ends at the 0x0D terminator, at the
  // end of the header or at the end of the file, whichever comes first, so a short seed is not
  // read past its end.
  for (size_t at = 32; at + 32 <= std::min<size_t>(l.headerSize, t.dbf.size()) && t.dbf[at] != 0x0D;
       at += 32) {
    ++l.descriptors;
    const char type = t.dbf[at + 11];
    const auto length = uint8_t(t.dbf[at + 16]), decimals = uint8_t(t.dbf[at + 17]);
    // The text format stores a field in as many bytes as its length says. The binary format
    // derives the width from the type, so the record offsets of the memo fields differ between the
    // two.
    const size_t width = l.binary ? BinaryWidthOf(type, length, decimals) : length;
    if (type == 'M' || type == 'B') {
      l.memoFieldOffsets.push_back(offset);
      l.memoFieldWidths.push_back(width);
    }
    offset += width;
  }
  l.lastBlock = LoadLE(t.dbt, 0, 4);
  // Counts whole 512-byte blocks, block 0 included; a partial last block is left out, so 1300
  // bytes give 2.
  l.memoBlocks = uint32_t(t.dbt.size() / 512);
  return l;
}

// ---------------------------------------------------------------------------
// Source tables.
// ---------------------------------------------------------------------------
std::string ReadIfExists(const std::filesystem::path& path) {
  // The error_code overload reports a failed lookup as false instead of throwing, so such a path
  // yields an empty string.
  std::error_code ignored;
  return std::filesystem::exists(path, ignored) ? ReadFileBytes(path.string()) : std::string();
}

}  // namespace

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
    // Both spellings are tried for file systems that tell them apart. If both files exist, the
    // later one replaces the bytes of the first.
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
  // A directory is listed in no defined order; sorting by label gives the cases the same order on
  // each run.
  std::sort(tables.begin(), tables.end(),
            [](const TTableBytes& a, const TTableBytes& b) { return a.label < b.label; });
  return tables;
}

// A table of every field type written by the engine: six records with memos of 3,
// 600, 1016 (two chained data areas), 508 (one full data area) and no bytes; the
// first memo is then rewritten longer (old blocks left behind) and record 2 deleted.
TTableBytes EngineTable(bool binary) {
  const std::string kBase = "/mem/engine";
  // The files live in memory for the length of this function. They are declared before the guard
  // and the table, so they are destroyed after both.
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
  CreateTableFileWithoutLog(kBase, list, binary);

  const std::vector<std::string> memos = {"abc", std::string(600, 'm'), std::string(1016, 'x'),
                                          std::string(508, 'y'), "", "\xCF\xF0\xE8\xEC\xE5\xF0"};
  TDBF_Data table(kBase, "rw", 0, true, true);
  // r counts from 0 and record numbers from 1, so memos[r] belongs to record r + 1.
  for (size_t r = 0; r < memos.size(); ++r) {
    table.Append(true);
    table.SetFieldByIndex(0, Variant("\xC8\xE2\xE0\xED " + std::to_string(r)));
    table.SetFieldByIndex(1, Variant("12,5"));
    table.SetFieldByIndex(2, Variant(int64_t(r * 7)));
    table.SetFieldByIndex(3, Variant(3.25));
    table.SetFieldByIndex(4, Variant(int64_t(100 + r)));
    table.SetFieldByIndex(5, Variant(r % 2 == 0));
    table.SetFieldByIndex(6, Variant::FromDateTime(45000.0 + double(r)));
    // The empty text is not set at all, which leaves record 5 as the one whose memo field was
    // never written.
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
  // The table is closed before its bytes are copied, so that whatever closing writes is part of
  // the seed.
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

namespace {

// Collects the cases of one seed. It keeps a reference to the seed, not a copy, so the seed must
// outlive the list.
class TCaseList {
public:
  explicit TCaseList(const TTableBytes& seed) : seed_(seed) {}

  // A copy of the seed changed by edit (data file, memo file).
  void Add(const std::string& label, const std::function<void(std::string&, std::string&)>& edit) {
    // The edit runs here, at once, on the copy. Labels are not checked for repeats: when two
    // values of a mutation coincide, such as 1 and rs - 1 for a record size of 2, two equal cases
    // follow.
    TCase c{label, seed_};
    edit(c.table.dbf, c.table.dbt);
    cases_.push_back(std::move(c));
  }
  void AddNoMemoFile(const std::string& label) {
    // A missing memo file is a different case from an empty one: hasMemo tells the checks not to
    // create the file.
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


void AddHeaderMutations(TCaseList& list, const TLayout& l, size_t dbfSize) {
  const uint32_t hs = l.headerSize, rs = l.recordSize, n = l.records;
  // 32 leaves room for the fixed header alone and 33 for a terminator directly behind it; hs + 32
  // claims one descriptor more than there is.
  for (uint32_t v : {0u, 1u, 32u, 33u, hs - 1, hs + 1, hs + 32, 0xFFFFu})
    list.Add("HeaderSize" + Hex(v), [=](std::string& d, std::string&) { StoreLE(d, 8, 2, v); });
  for (uint32_t v : {0u, 1u, rs - 1, rs + 1, 2 * rs, 0xFFFFu})
    list.Add("RecordSize" + Hex(v), [=](std::string& d, std::string&) { StoreLE(d, 10, 2, v); });
  for (uint32_t v : {0u, 1u, n + 1, 0xFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu})
    list.Add("RecordCount" + Hex(v), [=](std::string& d, std::string&) { StoreLE(d, 4, 4, v); });
  // The largest record size times the largest count needs about 48 bits, so a file size computed
  // in 32 bits would wrap to a small number.
  list.Add("RecordSizeFFFFCountFFFFFFFF", [](std::string& d, std::string&) {
    StoreLE(d, 10, 2, 0xFFFF);
    StoreLE(d, 4, 4, 0xFFFFFFFF);
  });
  list.Add("HeaderSizeFFFFCountFFFFFFFF", [](std::string& d, std::string&) {
    StoreLE(d, 8, 2, 0xFFFF);
    StoreLE(d, 4, 4, 0xFFFFFFFF);
  });
  // Only the format byte changes. When it crosses between text and binary, the same descriptors
  // imply other field widths and the records no longer match them.
  for (uint32_t v : {0x00u, 0x03u, 0x30u, 0x7Fu, 0x83u, 0xFFu})
    list.Add("Version" + Hex(v), [=](std::string& d, std::string&) { StoreLE(d, 0, 1, v); });

  // Field k gets entry k modulo 12, so field 2 becomes F and field 11 the undefined type '?'. A
  // field whose entry equals its own type stays as it was.
  const std::string types = "CNFILDMBPTd?";
  for (uint32_t k = 0; k < std::min<uint32_t>(l.descriptors, 16); ++k) {
    // Descriptor k starts at 32 + 32 * k; for k = 2 that is 96, which puts its type at 107, its
    // length at 112 and its decimals at 113.
    const size_t at = 32 + 32 * size_t(k);
    const std::string field = "Field" + std::to_string(k);
    list.Add(field + "Length0", [=](std::string& d, std::string&) { StoreLE(d, at + 16, 1, 0); });
    list.Add(field + "Length255", [=](std::string& d, std::string&) { StoreLE(d, at + 16, 1, 255); });
    list.Add(field + "Decimals255", [=](std::string& d, std::string&) { StoreLE(d, at + 17, 1, 255); });
    // All eleven name bytes are filled, so no zero byte ends the name.
    list.Add(field + "NameUnended", [=](std::string& d, std::string&) {
      for (size_t i = 0; i < 11; ++i) StoreLE(d, at + i, 1, 'Q');
    });
    const char type = types[k % types.size()];
    list.Add(field + "Type" + type, [=](std::string& d, std::string&) { StoreLE(d, at + 11, 1, uint8_t(type)); });
  }
  // The 0x0D stands right behind the last descriptor. Without it, a reader that looks for it runs
  // on into the records.
  const size_t terminator = 32 + 32 * size_t(l.descriptors);
  for (uint32_t v : {0x00u, 0x20u})
    list.Add("Terminator" + Hex(v), [=](std::string& d, std::string&) { StoreLE(d, terminator, 1, v); });

  list.Add("EndByteRemoved", [](std::string& d, std::string&) {
    if (!d.empty() && d.back() == 0x1A) d.pop_back();
  });
  // Where the file ends in 0x1A, the '*' stands in the place of a further record's deletion mark.
  list.Add("EndByteMarkDeleted", [](std::string& d, std::string&) {
    if (!d.empty()) d.back() = '*';
  });
  for (uint32_t r = 0; r < std::min<uint32_t>(n, 3); ++r) {
    const size_t at = size_t(hs) + size_t(r) * rs;
    for (uint32_t mark : {0x2Au, 0x1Au, 0x00u})
      list.Add("Record" + std::to_string(r + 1) + "Mark" + Hex(mark),
               [=](std::string& d, std::string&) { StoreLE(d, at, 1, mark); });
  }

  // For an empty file or a header size of 0 the subtractions wrap to a huge number, which the size
  // test below drops.
  std::vector<size_t> cuts = {0, 1, 31, 32, 33, size_t(hs) - 1, hs, size_t(hs) + 1, dbfSize - 1};
  for (uint32_t k = 1; k <= l.descriptors && k <= 16; ++k)
    for (size_t at : {32 + 32 * size_t(k) - 1, 32 + 32 * size_t(k) + 1}) cuts.push_back(at);
  // A delta of -1 becomes the largest size_t, and the addition wraps round to one byte less. With
  // a header of 100 and records of 50, r = 2 cuts at 199, 201 and 202.
  for (uint32_t r = 1; r <= std::min<uint32_t>(n, 4); ++r)
    for (int delta : {-1, 1, 2}) cuts.push_back(size_t(hs) + size_t(r) * rs + size_t(delta));
  // unique removes only neighbouring repeats, so the list has to be sorted first.
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (size_t at : cuts) {
    // resize with a larger number would append zero bytes instead of cutting, so positions at or
    // past the end are skipped.
    if (at >= dbfSize) continue;
    list.Add("CutAt" + std::to_string(at), [=](std::string& d, std::string&) { d.resize(at); });
  }
}

void AddMemoMutations(TCaseList& list, const TLayout& l, size_t dbtSize) {
  list.AddNoMemoFile("NoMemoFile");
  const uint32_t last = l.lastBlock;
  // The values near 2^32 test arithmetic on the block number: 0xFFFFFFFF + 1 wraps to 0, the
  // header block.
  for (uint32_t v : {0u, 1u, last - 1, last + 1, l.memoBlocks, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu})
    list.Add("LastBlock" + Hex(v), [=](std::string&, std::string& m) { StoreLE(m, 0, 4, v); });
  // The cuts surround the four-byte LastBlock number and the end of the 512-byte header block.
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
    // The number of the next block takes the last four bytes of a block, behind 508 bytes of data;
    // for block 2 it is at 1532.
    const size_t at = size_t(b) * 512 + 508;
    // b makes the block follow itself and 1 leads back to the first data block, so a reader
    // without a limit would never finish.
    for (uint32_t next : {b, 1u, last, last + 1, 0xFFFFFFFFu, 0u})
      list.Add("Block" + std::to_string(b) + "Next" + Hex(next),
               [=](std::string&, std::string& m) { StoreLE(m, at, 4, next); });
  }
  list.Add("EveryBlockLoopsToItself", [=](std::string&, std::string& m) {
    for (size_t b = 1; b < m.size() / 512; ++b) StoreLE(m, b * 512 + 508, 4, uint32_t(b));
  });
  list.Add("NoEndByteInMemo", [](std::string&, std::string& m) {
    // The first four bytes are spared to keep LastBlock valid; min keeps the start inside a
    // shorter file.
    std::replace(m.begin() + std::min<size_t>(m.size(), 4), m.end(), char(0x1A), 'x');
  });
  list.Add("NoEndByteAndLoops", [](std::string&, std::string& m) {
    std::replace(m.begin() + std::min<size_t>(m.size(), 4), m.end(), char(0x1A), 'x');
    // The zero bytes go too, so neither byte can end a text. The next-block numbers must be stored
    // after this step, because the three zero bytes of the number 1 would otherwise be replaced as
    // well.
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
      // Header, whole records before this one, then the offset in the record. A seed without M or
      // B fields has no offsets and gets none of these cases.
      const size_t at = size_t(l.headerSize) + size_t(r) * l.recordSize + offset;
      const std::string name = "Record" + std::to_string(r + 1) + "Memo" + std::to_string(f);
      for (uint32_t block : {0u, 1u, 2u, last, last + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        list.Add(name + "Block" + Hex(block), [=](std::string& d, std::string&) {
          if (l.binary) {
            StoreLE(d, at, std::min<size_t>(width, 4), block);
            return;
          }
          std::string digits = std::to_string(block);
          // A field too narrow for the number keeps the leading digits: width 4 turns 4294967295
          // into 4294.
          if (digits.size() > width) digits = digits.substr(0, width);
          // Numbers stand right-aligned behind spaces, so block 2 in a field of width 10 is nine
          // spaces and a 2.
          const std::string text = std::string(width - digits.size(), ' ') + digits;
          for (size_t i = 0; i < width && at + i < d.size(); ++i) d[at + i] = text[i];
        });
      }
      // These bytes go into binary fields too, where they are read as a number: "abc" and a space
      // in four bytes give 0x20636261. The first character is part of the label because two of the
      // texts have length 2.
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
  // The standard fixes the output of mt19937, and plain remainders are taken from it, since the
  // results of the library's distributions differ between implementations. The same seed therefore
  // gives the same cases everywhere. Adding, removing or reordering a draw changes all later
  // cases.
  std::mt19937 random(seed);
  const uint8_t interesting[] = {0x00, 0xFF, 0x0D, 0x1A, '*', ' ', '0', '9', 0x7F, 0x80};
  for (int k = 0; k < count; ++k) {
    const uint32_t part = random() % 4;
    size_t first = 0, end = 0;
    bool memo = false;
    // Part 0 is the fixed header, 1 the descriptors, 2 the records and 3 the memo file.
    switch (part) {
      case 0: end = std::min<size_t>(32, dbfSize); break;
      case 1: first = 32; end = std::min<size_t>(l.headerSize, dbfSize); break;
      case 2: first = l.headerSize; end = dbfSize; break;
      default: first = 0; end = dbtSize; memo = true; break;
    }
    // An empty part is skipped before the remainder by its size, which would divide by zero. Its
    // number k is then missing from the labels.
    if (first >= end) continue;
    std::vector<std::pair<size_t, uint8_t>> changes;
    const uint32_t bytes = 1 + random() % 6;
    for (uint32_t i = 0; i < bytes; ++i) {
      const size_t at = first + random() % (end - first);
      const uint32_t how = random();
      // The lowest bit chooses the source and higher bits the value: 0x1205 is odd, 0x902 modulo
      // 10 is 6 and picks '0', while 0x1204 is even and gives the byte 0x12.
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

}  // namespace

std::vector<TCase> CasesOf(const TTableBytes& seed, uint32_t randomSeed, int randomCount) {
  const TLayout l = LayoutOf(seed);
  TCaseList list(seed);
  list.Add("Unchanged", [](std::string&, std::string&) {});
  AddHeaderMutations(list, l, seed.dbf.size());
  // Without a memo file there are no blocks to damage, but the references in the records are still
  // changed below.
  if (seed.hasMemo) AddMemoMutations(list, l, seed.dbt.size());
  AddReferenceMutations(list, l);
  AddRandomMutations(list, l, seed.dbf.size(), seed.dbt.size(), randomSeed, randomCount);
  // Cases returns a reference to a member, so without the move the whole list would be copied
  // before it is destroyed.
  return std::move(list.Cases());
}

