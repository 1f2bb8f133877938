#include "tests/crash/CrashTable.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

#include "engine/DBF_File.h"
#include "engine/Dbase7Numbers.h"
#include "engine/FileSteps.h"
#include "engine/FoxProMemo.h"
#include "tests/support/TableCreation.h"
#include "tests/support/TempDir.h"

namespace {

// Code page 1251 bytes.
const std::string RecordWord = "\xC7\xE0\xEF\xE8\xF1\xFC ";         // "Запись "
const std::string NoteWord = "\xC7\xE0\xEC\xE5\xF2\xEA\xE0 ";       // "Заметка "
const std::string RewrittenWord = " \xE8\xE7\xEC\xE5\xED\xE5\xED\xE0";  // " изменена"

std::string MemoText(unsigned i) {
  std::string text = NoteWord + std::to_string(i) + "\r\n";
  // Lengths run from 1 to 1400 and are a minimum, since whole lines are added: record 15 asks for
  // 1455 % 1400 + 1 = 56 bytes, starts with 12 and grows by 13 a line to 64.
  const size_t length = (i * 97) % 1400 + 1;
  while (text.size() < length) text += "\xE0\xE1\xE2 line " + std::to_string(text.size()) + "\r\n";
  return text;
}

void SetText(TDBF_Data& table, uint8_t field, const std::string& text) {
  table.SetFieldByIndex(field, Variant(text));
}

// Header byte 29: the language driver byte of another program's table.
void SetLanguageDriver(const std::string& dataPath) {
  // Reads and rewrites the whole file, so the table must be closed, and the file must hold at
  // least 30 bytes.
  std::string bytes = ReadFileBytes(dataPath);
  bytes[29] = '\x65';
  WriteFileBytes(dataPath, bytes);
}

// A memo field that refers to no memo or to an empty text is "-": for the first the
// codec would show what lies behind the memo file's last block in use (such as a new
// text whose header update a kill cut off), and the memo pack turns the second into
// the first.
std::string FieldText(TDBF_Data& table, const TDBF_Fields& list, uint8_t i) {
  const TDBF_Field& field = list.Items[i];
  const bool memo = field.FieldType == 'M' || field.FieldType == 'B';
  if (memo && table.MemoBlockOf(field) == 0) return "-";
  Variant value;
  table.GetFieldByIndex(i, value);
  const std::string text = VariantToText(value);
  return memo && text.empty() ? "-" : text;
}

std::string ModeText(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a linked table shows the modes of the files behind the links.
  if (stat(path.c_str(), &info) != 0) return "none";
  char text[8];
  // The mask drops the file type bits; what is left has at most four octal digits and fits the
  // buffer.
  snprintf(text, sizeof text, "%03o", unsigned(info.st_mode & 07777));
  return text;
}

const char FieldSeparator = '\x1F';

// Up to 40 bytes of a value, other bytes than printable ASCII as '?', and its length.
std::string Sample(const std::string& value) {
  std::string sample;
  for (size_t i = 0; i < value.size() && i < 40; ++i)
    sample += value[i] >= 0x20 && value[i] < 0x7F ? value[i] : '?';
  return "'" + sample + (value.size() > 40 ? "...' (" + std::to_string(value.size()) + " bytes)" : "'");
}

std::vector<std::string> SplitFields(const std::string& record) {
  // Starts with one empty field, so the text before the first separator, the deletion mark,
  // becomes field 0 and the table's first field becomes field 1.
  std::vector<std::string> fields(1);
  for (char c : record) {
    if (c == FieldSeparator) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

// Where a first differs from b: the record, its field (0 is the deletion mark) and
// both values.
std::string FirstDifference(const TTableState& a, const TTableState& b) {
  if (a.Status != b.Status) return "'" + a.Status + "' instead of '" + b.Status + "'";
  if (a.Layout != b.Layout) return "layout '" + a.Layout + "' instead of '" + b.Layout + "'";
  if (a.Output != b.Output) return "the output " + Sample(a.Output) + " instead of " + Sample(b.Output);
  if (a.MemoBytes != b.MemoBytes)
    return "a memo file of " + std::to_string(a.MemoBytes) + " bytes instead of " + std::to_string(b.MemoBytes);
  for (size_t r = 0; r < a.Records.size() && r < b.Records.size(); ++r) {
    if (a.Records[r] == b.Records[r]) continue;
    const std::vector<std::string> x = SplitFields(a.Records[r]), y = SplitFields(b.Records[r]);
    for (size_t f = 0; f < x.size() && f < y.size(); ++f)
      if (x[f] != y[f])
        return "record " + std::to_string(r + 1) + " field " + std::to_string(f) + " " + Sample(x[f]) +
               " instead of " + Sample(y[f]);
  }
  return std::to_string(a.Records.size()) + " records instead of " + std::to_string(b.Records.size());
}

// An empty Visual FoxPro table of the crash table's fields, NAME nullable, its
// descriptors behind the 32-byte header, the 263-byte area, an empty .fpt of 64-byte
// blocks and an empty change log.
void MakeVisualFoxProTable(const std::string& basePath) {
  struct TSpec {
    const char* Name;
    char Type;
    uint8_t Length;
    uint8_t Flags;
  };
  const TSpec layouts[] = {{"NAME", 'C', 16, FieldFlagNullable}, {"QTY", 'I', 4, 0}, {"DAY", 'D', 8, 0},
                         {"OK", 'L', 1, 0}, {"NOTE", 'M', 4, 0}, {"_NullFlags", '0', 1, 0x05}};
  std::string descriptors;
  uint32_t offset = 1;
  for (const TSpec& layout : layouts) {
    std::string d(32, '\0');
    d.replace(0, std::strlen(layout.Name), layout.Name);
    d[11] = layout.Type;
    for (int b = 0; b < 4; ++b) d[12 + b] = char(offset >> (8 * b));
    d[16] = char(layout.Length);
    d[18] = char(layout.Flags);
    descriptors += d;
    offset += layout.Length;
  }
  const size_t headerSize = 32 + descriptors.size() + 1 + 263;
  std::string header(32, '\0');
  header[0] = '\x30';
  header[8] = char(headerSize & 0xFF);
  header[9] = char(headerSize >> 8);
  header[10] = char(offset);
  header[29] = '\x65';
  WriteFileBytes(basePath + ".dbf", header + descriptors + "\x0D" + std::string(263, '\0') + "\x1A");
  CreateEmptyFoxProMemoFile(basePath + ".fpt", 64);
  WriteFileBytes(basePath + ".log", "");
}

// An empty dBase 7 table (0x8C) of the crash table's fields, QTY as I: the header,
// the language driver's name, 48-byte descriptors, an empty .dbt of the dBase IV
// layout of 512-byte blocks and an empty change log.
void MakeDbase7Table(const std::string& basePath) {
  struct TSpec {
    const char* Name;
    char Type;
    uint8_t Length;
  };
  const TSpec layouts[] = {{"NAME", 'C', 16}, {"QTY", 'I', 4}, {"DAY", 'D', 8}, {"OK", 'L', 1}, {"NOTE", 'M', 10}};
  std::string descriptors;
  uint32_t recordSize = 1;
  for (const TSpec& layout : layouts) {
    std::string d(Dbase7DescriptorBytes, '\0');
    d.replace(0, std::strlen(layout.Name), layout.Name);
    d[Dbase7TypeAt] = layout.Type;
    d[Dbase7LengthAt] = char(layout.Length);
    descriptors += d;
    recordSize += layout.Length;
  }
  std::string preamble(Dbase7DescriptorsAt - 32, '\0');
  preamble.replace(0, 8, "DB866RU0");
  const size_t headerSize = Dbase7DescriptorsAt + descriptors.size() + 1;
  std::string header(32, '\0');
  header[0] = '\x8C';
  header[8] = char(headerSize & 0xFF);
  header[9] = char(headerSize >> 8);
  header[10] = char(recordSize);
  WriteFileBytes(basePath + ".dbf", header + preamble + descriptors + "\x0D\x1A");
  CreateEmptyDbase4MemoFile(basePath + ".dbt", 512);
  WriteFileBytes(basePath + ".log", "");
}

}  // namespace

void MakeCrashTable(const std::string& basePath, TCrashFormat format) {
  const bool binary = IsBinary(format);
  if (format == TCrashFormat::VisualFoxPro) {
    MakeVisualFoxProTable(basePath);
  } else if (format == TCrashFormat::Dbase7) {
    MakeDbase7Table(basePath);
  } else {
    TDBF_Fields list;
    AddField(list, "NAME", 'C', 16, 0, binary);
    AddField(list, "QTY", 'N', 6, 0, binary);
    AddField(list, "DAY", 'D', 8, 0, binary);
    AddField(list, "OK", 'L', 1, 0, binary);
    AddField(list, "NOTE", 'M', 10, 0, binary);
    CreateTableFileWithLog(basePath, list, binary);
    if (format == TCrashFormat::Dbase4) {
      // The same table as dBase IV writes it: version 0x8B and a memo file of 1024-byte
      // blocks that carry their length.
      std::string bytes = ReadFileBytes(basePath + ".dbf");
      bytes[0] = '\x8B';
      WriteFileBytes(basePath + ".dbf", bytes);
      CreateEmptyDbase4MemoFile(basePath + ".dbt", 1024);
    } else if (format == TCrashFormat::FoxPro2) {
      // As FoxPro 2 writes it: version 0xF5, block numbers as text, a .fpt of 64-byte
      // blocks with big-endian numbers.
      std::string bytes = ReadFileBytes(basePath + ".dbf");
      bytes[0] = '\xF5';
      WriteFileBytes(basePath + ".dbf", bytes);
      std::filesystem::remove(basePath + ".dbt");
      CreateEmptyFoxProMemoFile(basePath + ".fpt", 64);
    }
  }
  {
    TDBF_Data table(basePath, "rw", 0, true, true);
    if (!table.IsOpen()) throw std::runtime_error("cannot open the new table " + basePath);
    for (unsigned i = 1; i <= CrashTableRecords; ++i) {
      table.Append(true);
      SetText(table, 0, RecordWord + std::to_string(i));
      table.SetFieldByIndex(1, Variant(int64_t(i * 37 % 1000)));
      SetText(table, 2, "20240305");
      table.SetFieldByIndex(3, Variant(i % 2 == 0));
      if (i % 7 != 0) SetText(table, 4, MemoText(i));
      if (format == TCrashFormat::VisualFoxPro && i % 10 == 0) table.SetFieldByIndex(0, Variant());  // null
      table.WriteCurrent(true, i % 9 == 0);
    }
    // Rewritten memos leave their old blocks behind for the memo pack.
    for (unsigned i = 5; i <= CrashTableRecords; i += 5) {
      if (i % 7 == 0) continue;
      table.GoToRecord(i);
      SetText(table, 4, MemoText(i) + RewrittenWord);
      table.WriteCurrent(true, false);
    }
    table.Close();
  }
  SetLanguageDriver(basePath + ".dbf");
  for (const char* extension : {".dbf", MemoExtensionOf(format), ".log"})
    std::filesystem::permissions(basePath + extension, std::filesystem::perms(0660));
}

TFolderImage ReadFolder(const std::string& folder) {
  TFolderImage image;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    TFolderFile& file = image[entry.path().filename().string()];
    file.Bytes = ReadFileBytes(entry.path().string());
    file.Mode = static_cast<mode_t>(entry.status().permissions());
  }
  return image;
}

void WriteFolder(const std::string& folder, const TFolderImage& image) {
  // Removing the folder also clears files that a run added and the image does not hold. The parent
  // folder must exist, as only the last level is created.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  for (const auto& [name, file] : image) {
    const std::string path = folder + "/" + name;
    WriteFileBytes(path, file.Bytes);
    // The mode comes after the bytes, since a read-only mode set first could block the write.
    std::filesystem::permissions(path, std::filesystem::perms(file.Mode));
  }
}

TTableState ReadTableState(const std::string& basePath, bool memoSize) {
  TTableState state;
  if (!std::filesystem::exists(basePath + ".dbf")) {
    state.Status = "no data file";
    return state;
  }
  try {
    TDBF_Data table;
    if (!table.Open(basePath, "r", 0, true, true)) {
      state.Status = "does not open";
      return state;
    }
    uint8_t header[32];
    table.GetHeader(header);
    const std::string memoPath = table.MemoPath();
    state.Layout = "driver " + std::to_string(header[29]) + " modes " + ModeText(basePath + ".dbf") + "/" +
                   ModeText(memoPath) + " fields";
    for (uint8_t i = 0; i < table.FieldCount(); ++i) state.Layout += " " + table.FieldName(i);
    // The code page file names the code page of the texts as byte 29 does.
    state.Layout += " cpg " + (std::filesystem::exists(basePath + ".cpg") ? ReadFileBytes(basePath + ".cpg") : "none");
    std::error_code ignored;
    if (memoSize) state.MemoBytes = int64_t(std::filesystem::file_size(memoPath, ignored));
    TDBF_Fields list;
    table.GetFieldList(list);
    for (table.First(true); !table.Eof(); table.Next(true)) {
      std::string record = table.IsDeleted() ? "*" : " ";
      for (uint8_t i = 0; i < table.FieldCount(); ++i) record += FieldSeparator + FieldText(table, list, i);
      state.Records.push_back(std::move(record));
    }
    table.Close();
  } catch (const std::exception& error) {
    state.Status = std::string("read error: ") + error.what();
  }
  return state;
}

std::string DescribeState(const TTableState& seen, const TTableState& old, const TTableState& now) {
  // The old state is tested first, so when old and new are equal the answer is "the old state".
  if (seen == old) return "the old state";
  if (seen == now) return "the new state";
  return "against old: " + FirstDifference(seen, old) + "; against new: " + FirstDifference(seen, now);
}
