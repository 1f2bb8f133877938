// Marking and converting a table's code page. The conversion is a byte table (the
// code pages it takes have one byte a character) applied by the structure change's
// rewrite of an unchanged field list, so data and memo file switch in together.
#include "operations/CodePageChange.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "engine/CodePageIconv.h"
#include "engine/DiskSteps.h"
#include "engine/FileSteps.h"
#include "engine/FileSwitch.h"
#include "engine/TableLayout.h"
#include "foundation/Cp1251Text.h"
#include "foundation/PathCase.h"
#include "operations/AlterTable.h"

namespace {

const std::string ReplacementCharacter = "\xEF\xBF\xBD";

bool IsSingleByte(TTableCodePage codePage) { return codePage != TableCodePageUtf8; }

struct TByteTable {
  std::array<uint8_t, 256> Bytes{};
  std::array<bool, 256> Missing{};
};

// Every byte of from as the byte of to with the same character; "?" (and Missing)
// where to lacks it or from defines none. Both code pages keep ASCII as it is.
TByteTable ByteTableOf(TTableCodePage from, TTableCodePage to) {
  TByteTable table;
  for (unsigned b = 0; b < 256; ++b) {
    table.Bytes[b] = uint8_t(b);
    if (b < 0x80) continue;
    const std::string utf8 = CodePageToUtf8(std::string(1, char(b)), from);
    bool complete = false;
    const std::string converted = utf8 == ReplacementCharacter ? std::string() : Utf8ToCodePage(utf8, to, &complete);
    table.Missing[b] = !complete || converted.size() != 1;
    table.Bytes[b] = table.Missing[b] ? uint8_t('?') : uint8_t(converted[0]);
  }
  return table;
}

void OpenRawForWriting(TDBF_Data& table, const std::string& basePath, const std::string& mode) {
  OpenTableOrRaise(table, basePath, mode);
  table.CodePage = TableCodePage1251;  // the file's bytes as they are
}

TTableCodePage CodePageOfOpenTable(TDBF_Data& table, const std::string& basePath) {
  uint8_t header[TableHeaderBytes];
  table.GetHeader(header);
  return DetectTableCodePage(header, basePath).CodePage;
}

// Writes the language driver byte in place: one byte, then fsync.
void WriteLanguageDriver(const std::string& basePath, uint8_t value) {
  const std::string dataFile = ResolveExistingName(basePath + ".dbf");
  std::unique_ptr<TFileHandle> file = TFileHandle::NewFile();
  errno = 0;
  if (!file->Open(dataFile, OpenReadWrite)) RaiseFileError("open", dataFile);
  if (file->Seek(int32_t(LanguageDriverAt), SeekFromStart) != int32_t(LanguageDriverAt)) RaiseFileError("seek", dataFile);
  WriteAllBytes(*file, dataFile, &value, 1);
  if (!file->Flush()) RaiseFileError("flush", dataFile);
  file->Close();
}

// The .cpg file written whole or not at all: an exclusive temporary, flushed, then
// renamed over the old one.
void WriteCpgFile(const std::string& basePath, TTableCodePage codePage) {
  const std::string path = TFileHandle::Exists(basePath + ".cpg") ? LinkTarget(ResolveExistingName(basePath + ".cpg"))
                                                                  : basePath + ".cpg";
  const std::string temporary = TemporaryNameOf(path);
  try {
    WriteNewFile(temporary, CodePageName(codePage));
    errno = 0;
    if (!TFileHandle::Rename(temporary, path)) RaiseFileError("rename", temporary);
  } catch (...) {
    TFileHandle::Delete(temporary);
    throw;
  }
  SyncFolderOf(path);
}

bool CpgNamesOther(const std::string& basePath, TTableCodePage codePage) {
  if (!TFileHandle::Exists(basePath + ".cpg")) return false;
  const uint8_t header[TableHeaderBytes] = {};
  return DetectTableCodePage(header, basePath).CodePage != codePage;
}

// The table's code page, raising for a conversion that cannot be made: a code page
// of more than one byte a character on either side.
TTableCodePage ConvertibleCodePage(TDBF_Data& table, const std::string& basePath, TTableCodePage codePage) {
  const TTableCodePage from = CodePageOfOpenTable(table, basePath);
  if (!IsSingleByte(from) || !IsSingleByte(codePage))
    throw EDbfError(Utf8ToCp1251(
        "Преобразование в UTF-8 и из неё не поддерживается: в UTF-8 у буквы кириллицы два байта, и тексты, "
        "заполняющие поле, в него бы не уместились. Отметьте таблицу кодовой страницей (--mark), если её тексты "
        "уже в UTF-8."));
  return from;
}

// Fields whose bytes are no text of the code page: binary memos (B, G, P, W),
// varbinary, Visual FoxPro's fields flagged binary. They keep every byte.
std::vector<std::string> BinaryFieldsOf(const TDBF_Data& table) {
  TDBF_Fields list;
  table.GetFieldList(list);
  std::vector<std::string> names;
  const TTableFamily family = table.Family();
  for (const TDBF_Field& field : list.Items) {
    const char type = field.FieldType;
    const bool blob = IsFoxProBlobType(family, type) || (IsFoxProFamily(family) && type == 'Q') ||
                      (family == TTableFamily::DBase7 && (type == 'B' || type == 'G')) ||
                      (table.IsBinaryFormat() && type == 'B');
    if (blob || (field.Flags & FieldFlagBinary)) names.push_back(field.Name);
  }
  return names;
}

void NoteMissing(TCodePageConversion& result, uint32_t record, const std::string& field, uint8_t byte) {
  ++result.MissingCount;
  if (result.FirstMissing.size() < FirstLossesShown)
    result.FirstMissing.push_back({record, field, CodePageToUtf8(std::string(1, char(byte)), result.From)});
}

}  // namespace

std::optional<TTableCodePage> CodePageNamed(const std::string& name) { return CodePageOfCpgText(name); }

std::optional<uint8_t> LanguageDriverByteOf(TTableCodePage codePage) {
  if (!IsOtherCodePage(codePage)) return LanguageDriverOf(codePage);
  for (unsigned b = 1; b < 256; ++b)
    if (OtherCodePageOfLanguageDriver(uint8_t(b)) == codePage) return uint8_t(b);
  return std::nullopt;
}

void MarkTableCodePage(const std::string& basePath, TTableCodePage codePage) {
  {
    TDBF_Data table;
    OpenRawForWriting(table, basePath, "rw");
  }
  const std::optional<uint8_t> languageDriver = LanguageDriverByteOf(codePage);
  if (languageDriver) {
    // A .cpg wins over the byte of a code page other than 866 and 1251.
    if (CpgNamesOther(basePath, codePage)) WriteCpgFile(basePath, codePage);
    WriteLanguageDriver(basePath, *languageDriver);
    return;
  }
  WriteCpgFile(basePath, codePage);
  WriteLanguageDriver(basePath, 0);
}

TCodePageConversion PreviewCodePageConversion(const std::string& basePath, TTableCodePage codePage) {
  TDBF_Data table;
  OpenRawForWriting(table, basePath, "r");
  TCodePageConversion result;
  result.From = ConvertibleCodePage(table, basePath, codePage);
  result.BinaryFields = BinaryFieldsOf(table);
  const TByteTable bytes = ByteTableOf(result.From, codePage);
  TDBF_Fields list;
  table.GetFieldList(list);
  const bool binary = table.IsBinaryFormat();
  const auto note = [&](const TDBF_Field& field, const uint8_t* text, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (bytes.Missing[text[i]]) NoteMissing(result, table.RecNo(), field.Name, text[i]);
  };
  for (table.First(true); !table.Eof(); table.Next(true)) {
    const uint8_t* record = table.RecordBuffer().data();
    for (const TDBF_Field& field : list.Items) {
      // Visual FoxPro's fields flagged binary hold bytes without a code page.
      if (field.Flags & FieldFlagBinary) continue;
      if (field.FieldType == 'C') note(field, record + field.Offset, StoredWidth(field, binary));
      if (field.FieldType == 'V' && field.Length > 0) {
        const uint8_t* bytes = record + field.Offset;
        const size_t count = table.NullFlag(field.LengthBit) ? std::min<size_t>(bytes[field.Length - 1], field.Length - 1u)
                                                              : field.Length;
        note(field, bytes, count);
      }
      if (field.FieldType != 'M' || !table.IsMemoFileOpen()) continue;
      const uint32_t block = table.MemoBlockOf(field);
      if (block == 0) continue;
      const std::string text = table.ReadMemo(block);
      note(field, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
  }
  return result;
}

TCodePageConversion ConvertTableCodePage(const std::string& basePath, TTableCodePage codePage) {
  TCodePageConversion result;
  {
    TDBF_Data table;
    OpenRawForWriting(table, basePath, "r");
    result.From = ConvertibleCodePage(table, basePath, codePage);
    result.BinaryFields = BinaryFieldsOf(table);
  }
  TAlterPlan plan = PlanOfTable(basePath);
  const TByteTable bytes = ByteTableOf(result.From, codePage);
  TTextRecoding recoding;
  recoding.Bytes = bytes.Bytes;
  recoding.Missing = bytes.Missing;
  // The characters the target lacks are found by the rewrite itself.
  recoding.NoteMissing = [&](uint32_t record, const std::string& field, uint8_t byte) {
    NoteMissing(result, record, field, byte);
  };
  const std::optional<uint8_t> languageDriver = LanguageDriverByteOf(codePage);
  recoding.LanguageDriver = languageDriver.value_or(0);
  // A code page without a header byte is named by the .cpg, and a .cpg there would
  // name the old one: the new .cpg comes with the new texts, in the same switch.
  if (!languageDriver || TFileHandle::Exists(basePath + ".cpg")) recoding.CpgText = CodePageName(codePage);
  recoding.LogLine = std::string(" Code Page, ") + CodePageName(result.From) + " -> " + CodePageName(codePage);
  plan.Recoding = recoding;
  AlterTable(basePath, plan);
  return result;
}
