/*
 * Puts one damaged table through the engine's reads, writes, packs and sort, and reports broken
 * expectations to GoogleTest. The pattern is a snapshot by Walk, one engine operation, a second
 * Walk, then a comparison of the two. Engine operations run inside Guarded, so an EDbfError is an
 * accepted outcome, and the checks then ask what must still hold after a refusal. The snapshot has
 * to come first because the operations change the files in place, and checks that share one file
 * object see what the earlier ones left there.
 */
#include "tests/engine/HostileTableChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <typeinfo>

#include "tests/support/FileClassGuard.h"
#include "tests/support/MemoryFileClass.h"
#include "tests/support/TempDir.h"
#include "operations/BufSort.h"

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to its source file. It is a path without extension, to which
// ".dbf" and ".dbt" are added.
const std::string HostileBase = "/mem/hostile";

namespace {
const std::string& kBase = HostileBase;
}  // namespace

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
    // A refusal records no failure; the caller decides from the false what must still be true of
    // the files.
    return false;
  } catch (const std::exception& e) {
    ADD_FAILURE() << step << " raised " << typeid(e).name() << ": " << e.what();
  } catch (...) {
    ADD_FAILURE() << step << " raised an exception that is not a std::exception";
  }
  // Reached after a reported failure as well, so false alone does not tell a refusal from an
  // unexpected exception.
  return false;
}

namespace {

// Type B refers to a memo in the binary format only; in a text table it is treated here as an
// ordinary field.
bool IsMemoField(const TDBF_Field& f, bool binary) {
  return f.FieldType == 'M' || (f.FieldType == 'B' && binary);
}

// Cuts bytes up to 32, control bytes included, from both ends. The cast to uint8_t keeps bytes
// from 0x80 up from counting as negative and being cut. " ab \x1A" gives first 1 and last 3, so
// "ab"; a text of blanks only gives an empty string.
std::string Trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && uint8_t(text[first]) <= 32) ++first;
  while (last > first && uint8_t(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}


size_t FileSize(const TMemoryFileClass& files, const std::string& name) {
  return files.Exists(name) ? files.FileBytes(name).size() : 0;
}

}  // namespace

// Opens by path, so files must be the object that the active guard has installed; the parameter
// itself serves only to learn the real file sizes that the bounds are checked against.
TSnapshot Walk(const TMemoryFileClass& files, const std::string& mode, uint16_t cacheBlock) {
  const size_t dbfSize = FileSize(files, kBase + ".dbf");
  const size_t dbtSize = FileSize(files, kBase + ".dbt");
  TSnapshot s;
  TDBF_Data table;
  table.CacheBlock = cacheBlock;
  // opened stays false both when Open returns false and when it raises, and either way the
  // snapshot comes back otherwise empty.
  Guarded("open", [&] { s.opened = table.Open(kBase, mode, 0, true, true); });
  if (!s.opened) {
    EXPECT_FALSE(table.IsOpen());
    return s;
  }
  s.damaged = table.IsDamaged();
  s.binary = table.IsBinaryFormat();
  table.GetFieldList(s.fields);
  const uint64_t recordSize = table.RecordSize();
  EXPECT_GE(recordSize, 1u);
  EXPECT_EQ(table.RecordBuffer().size(), recordSize + 1);
  // A damaged header size can lie past the end of the file; the unsigned subtraction would then
  // wrap to a huge number, so the data size is taken as 0.
  const uint64_t dataBytes = dbfSize > table.HeaderSize() ? dbfSize - table.HeaderSize() : 0;
  // The extra one allows for a cut last record: 100 data bytes with records of 30 bytes give 100 /
  // 30 + 1 = 4, three whole records and one of 10 bytes.
  EXPECT_LE(table.RecordCount(), dataBytes / recordSize + 1) << "more records than the file holds";
  // A text longer than this came from bytes that no file holds (or says that the
  // memo file is missing).
  const size_t missingText = MissingMemoCellText().size();
  const size_t textLimit = recordSize + dbtSize + 16 + missingText;

  const uint64_t count = table.RecordCount();
  // Kept outside the lambda so that the count can still be checked when the walk is ended by an
  // exception.
  uint64_t steps = 0;
  Guarded("walk", [&] {
    for (table.First(true); !table.Eof(); table.Next(true)) {
      // Ends a walk whose Eof does not come, which would otherwise loop without end; steps is then
      // count + 1.
      if (++steps > count) {
        ADD_FAILURE() << "the walk goes past record " << count;
        return;
      }
      const ar_buf& buffer = table.RecordBuffer();
      // The buffer is one byte longer than the record, so the copy stops at recordSize and leaves
      // that byte out of the snapshot.
      s.records.emplace_back(buffer.begin(), buffer.begin() + std::ptrdiff_t(recordSize));
      // One slot for each field, memo or not, so that the index in the field list also fits blocks
      // and memos.
      std::vector<uint32_t> blocks(s.fields.Items.size(), 0);
      std::vector<std::string> memos(s.fields.Items.size());
      for (uint8_t i = 0; i < table.FieldCount(); ++i) {
        Variant value;
        // A field that cannot be read is skipped and the walk goes on; its slots keep block 0 and
        // an empty text.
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
  // Besides low numbers, this tries the block that the memo header names, the one after it, and
  // numbers so large that their byte offsets no longer fit in 32 bits. With lastBlock at
  // 0xFFFFFFFF the sum wraps to 0, which is just one more read of block 0.
  for (uint32_t block : {0u, 1u, 2u, 3u, 7u, lastBlock, lastBlock + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::string text;
    Guarded("ReadMemo", [&] { text = table.ReadMemo(block); });
    EXPECT_LE(text.size(), std::max<size_t>(dbtSize, std::max<size_t>(10, missingText)))
        << "memo block " << block;
  }
  if (table.FieldCount() > 0) {
    Guarded("FindValue", [&] {
      EXPECT_FALSE(table.FindValue(table.FieldName(0), "\xFF\xFE\xFD", 1,
                                   Context | TrimValue | IgnoreCase | SkipDeleted));
    });
  }
  // No position is expected here: jumps past the end and to record 0, and steps from there, only
  // have to return or raise EDbfError.
  Guarded("cursor", [&] {
    table.GoToRecord(0xFFFFFFFF);
    table.GoToRecord(table.RecordCount());
    table.SeekRecord(0);
    for (int k = 0; k < 3; ++k) table.Next(true);
  });
  Guarded("close", [&] { table.Close(); });
  return s;
}

namespace {

// Record bytes outside the memo fields (M, and B, which the memo pack also renumbers).
std::string WithoutMemoFields(const std::string& record, const TDBF_Fields& fields, bool binary) {
  // Masks in place and keeps the length, so the other bytes still line up in a comparison. A field
  // at offset 5 with width 10 masks bytes 5 to 14; in a record of 12 bytes the loop stops after
  // byte 11.
  std::string kept = record;
  for (const TDBF_Field& f : fields.Items) {
    if (f.FieldType != 'M' && f.FieldType != 'B') continue;
    const size_t width = StoredWidth(f, binary);
    for (size_t i = f.Offset; i < f.Offset + width && i < kept.size(); ++i) kept[i] = '#';
  }
  return kept;
}

// Only '*' in the first byte means deleted; a record with some other damaged mark counts as live.
// The order is kept, which the comparison after a record pack relies on.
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
    const std::string dbfBefore = files.FileBytes(kBase + ".dbf");
    Guarded("open rw", [&] { opened = table.Open(kBase, "rw", 0, true, true); });
    // A damaged table opens for reading only, and says why it does not for writing.
    EXPECT_EQ(opened, before.opened && !before.damaged) << "opens for reading but not for writing, or back";
    if (!opened) {
      if (before.damaged) {
        EXPECT_EQ(table.RefusalReason(), table.DamageReason());
        EXPECT_FALSE(table.RefusalReason().empty());
      }
      EXPECT_EQ(files.FileBytes(kBase + ".dbf"), dbfBefore) << "a refused open changed the table";
      return;
    }
    Guarded("WriteCurrent", [&] {
      table.First(true);
      if (table.RecordCount() > 0) table.WriteCurrent(true, false);
    });
    for (uint8_t i = 0; i < table.FieldCount() && table.RecordCount() > 0; ++i) {
      if (before.fields.Items[i].FieldType != 'M') continue;
      // Set before the attempt, so even a refused edit leaves the memo fields of record 1 out of
      // the comparison below.
      memoEdited = true;
      Guarded("memo edit", [&] {
        // The engine counts records from 1, so this is records[0] of a snapshot.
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
  // Fatal, because the loop below indexes after.records by the positions in before.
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
  // removed is compared only after a successful pack of an undamaged table. For the records " a",
  // "*b" and " c" it must be 1, with " a" and " c" left in that order.
  const bool packed = Guarded("PackRecords", [&] { removed = PackRecords(kBase); });
  EXPECT_FALSE(packed && before.damaged) << "a damaged table was packed";
  if (!packed || before.damaged) {
    EXPECT_EQ(files.FileBytes(kBase + ".dbf"), dbfBefore) << "a failed pack changed the table";
    EXPECT_FALSE(files.Exists(kBase + "_tmp.dbf"));
    return;
  }
  const TSnapshot after = Walk(files, "r", 0);
  ASSERT_TRUE(after.opened) << "the packed table does not open";
  const std::vector<std::string> live = LiveRecords(before);
  EXPECT_EQ(removed, before.records.size() - live.size());
  EXPECT_EQ(after.records.size(), live.size()) << "live records lost by the pack";
  // A wrong count above does not end the function, so the loop stops at the shorter list.
  for (size_t r = 0; r < std::min(live.size(), after.records.size()); ++r)
    EXPECT_EQ(after.records[r], live[r]) << "live record " << r + 1 << " changed by the pack";
}

void CheckMemoPack(TMemoryFileClass& files) {
  const TSnapshot before = Walk(files, "r", 0);
  if (!before.opened) return;
  const std::string dbfBefore = files.FileBytes(kBase + ".dbf");
  const bool hadMemo = files.Exists(kBase + ".dbt");
  // Read only when the memo file exists; its absence is remembered too, since a refused pack must
  // not create one.
  const std::string dbtBefore = hadMemo ? files.FileBytes(kBase + ".dbt") : std::string();
  // A damaged table refuses the pack, or has nothing to pack (no memo fields).
  if (!Guarded("PackMemo", [&] { PackMemo(kBase); }) || before.damaged) {
    EXPECT_EQ(files.FileBytes(kBase + ".dbf"), dbfBefore) << "a failed memo pack changed the table";
    ASSERT_EQ(files.Exists(kBase + ".dbt"), hadMemo);
    if (hadMemo) {
      EXPECT_EQ(files.FileBytes(kBase + ".dbt"), dbtBefore);
    }
    return;
  }
  const TSnapshot after = Walk(files, "r", 0);
  ASSERT_TRUE(after.opened) << "the table does not open after the memo pack";
  // The memo pack keeps deleted records as well, so the count must match exactly and records can
  // be compared by position.
  ASSERT_EQ(after.records.size(), before.records.size()) << "records lost by the memo pack";
  for (size_t r = 0; r < before.records.size(); ++r) {
    EXPECT_EQ(WithoutMemoFields(after.records[r], before.fields, before.binary),
              WithoutMemoFields(before.records[r], before.fields, before.binary))
        << "record " << r + 1;
    for (size_t i = 0; i < before.fields.Items.size(); ++i) {
      if (!IsMemoField(before.fields.Items[i], before.binary) || !hadMemo) continue;
      // A reference of 0 must stay 0. Any other may get a new number when blocks move, so the
      // trimmed text is compared instead of the block.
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
  const std::string dbfBefore = files.FileBytes(kBase + ".dbf");
  // The three steps share one guard: when loading or sorting raises, WriteBack is not reached.
  const bool sorted = Guarded("sort", [&] {
    sort.Load(kBase, before.fields.Items[0].Name,
              before.fields.Items.size() > 1 ? before.fields.Items[1].Name : "", "", "");
    sort.Sort(false, nullptr);
    sort.WriteBack(kBase);
  });
  if (before.damaged) {
    // With at most one record there is nothing to reorder, so a sort that returns normally is
    // accepted even on a damaged table.
    EXPECT_FALSE(sorted && before.records.size() > 1) << "a damaged table was sorted";
    EXPECT_EQ(files.FileBytes(kBase + ".dbf"), dbfBefore) << "the sort changed a damaged table";
  }
  const TSnapshot after = Walk(files, "r", 0);
  ASSERT_TRUE(after.opened) << "the sorted table does not open";
  // Ordering both copies compares them as multisets, so a lost duplicate shows too: "a", "a", "b"
  // differs from "a", "b". This runs after a refused sort as well.
  std::vector<std::string> was = before.records, is = after.records;
  std::sort(was.begin(), was.end());
  std::sort(is.begin(), is.end());
  EXPECT_EQ(is, was) << "the sort lost or changed records";
}

void InstallFiles(TMemoryFileClass& files, const TTableBytes& t) {
  files.SetFile(kBase + ".dbf", t.dbf);
  // Without a memo the .dbt is left absent, which is a different case from an empty file.
  if (t.hasMemo) files.SetFile(kBase + ".dbt", t.dbt);
}

}  // namespace

// The packs run on the damaged table as it is, and once more after the writes;
// the writes go through the record cache in every other case.
void RunCase(const TCase& c, uint16_t writeCacheBlock) {
  {
    // Each group gets its own files, so the sort and the writes start from the original damage and
    // not from a packed table. The guard is declared after files and so is destroyed before them.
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
  // Record 1 is compared with what the writer itself read, so the baseline is the cached walk when
  // the writer uses the cache; the other records are compared with the uncached one.
  CheckRecordWrites(files, before, writeCacheBlock == 0 ? before : cached, writeCacheBlock);
  CheckRecordPack(files);
  CheckMemoPack(files);
}

// The same reads and writes through the operating system's files.
void RunCaseOnDisk(const TCase& c) {
  // No memory file class is installed here, so the engine works on real paths in the temporary
  // folder.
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
  // Both packs run even when the table was refused for writing; they may refuse it as well.
  Guarded("PackRecords", [&] { PackRecords(base); });
  Guarded("PackMemo", [&] { PackMemo(base); });
  // A memo edit must not stretch the memo file to a damaged LastBlock far away.
  std::error_code ignored;
  // The error_code overload reports a missing memo file without throwing, and the size check is
  // then skipped.
  const auto memoSize = std::filesystem::file_size(base + ".dbt", ignored);
  if (!ignored) {
    // Growth must stay below 16 MiB: a memo file of 2048 bytes has to end under 16779264.
    // Following a LastBlock of 0x7FFFFFFF with blocks of 512 bytes would put the new text near 1
    // TiB.
    EXPECT_LT(memoSize, uint64_t(c.table.dbt.size()) + (uint64_t(1) << 24));
  }
}
