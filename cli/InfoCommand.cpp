// info: the header as stored (the record count also from the file's size when they
// differ), the fields, the memo file, the code page and where it came from, the
// deleted records and the index files beside the table; as lines or as JSON.
#include "cli/InfoCommand.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "engine/TableIndexes.h"
#include "engine/TableCodePage.h"
#include "foundation/PathCase.h"
#include "operations/export/TextEncoder.h"

namespace {

// Shows how a table is built, as text or as JSON. ReadFacts gathers everything into one
// TTableFacts while the table is open, and the two printers work from that alone, so both forms
// show the same facts. Some values come from the open table object and others from header bytes
// read straight from the file, because the two can disagree. Field names are decoded by an encoder
// made for the detected code page.
struct TInfoRequest {
  std::string Table;
  bool Json = false;
};

struct TTableFacts {
  std::string DataPath;
  uint8_t Version = 0;
  bool Binary = false;
  uint32_t StoredCount = 0;   // header bytes 4-7 as the file holds them
  uint64_t CountBySize = 0;   // whole records the file's size holds
  uint16_t HeaderSize = 0, RecordSize = 0;
  // Raw header bytes; FullYear gives the year its century when it is printed.
  uint8_t Year = 0, Month = 0, Day = 0;
  uint8_t LanguageDriver = 0;
  std::vector<TDBF_Field> Fields;
  std::string MemoPath;       // empty without a memo file
  // Stays 0, like MemoBlockBytes, when MemoPath is empty.
  int64_t MemoBytes = 0;
  TDetectedCodePage CodePage;
  uint64_t Deleted = 0;
  std::vector<TTableIndex> IndexFiles;
  uint32_t MemoBlockBytes = 0;
};

// Header bytes as the data file holds them: the table object fits its copy's
// record count to the file, which is what info must not hide.
void ReadStoredHeader(const std::string& dataPath, uint8_t* header, int64_t& fileSize) {
  const int fd = ::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
  // A file shorter than the header gives a short read and is refused like one that cannot be
  // opened. The header argument must have room for TableHeaderBytes bytes.
  if (fd < 0 || ::pread(fd, header, TableHeaderBytes, 0) != TableHeaderBytes) {
    if (fd >= 0) ::close(fd);
    throw TCliFailure{"Таблица не читается: " + dataPath};
  }
  fileSize = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
}

// Reads the whole table in blocks instead of record by record, and stops when a read gives no
// records.
uint64_t CountDeleted(TDBF_Data& table) {
  const size_t recordSize = table.RecordSize();
  // Blocks hold about 1 MiB: with records of 100 bytes that is 1048576 / 100 = 10485 records. At
  // least one record is always asked for, or the loop would stop at once.
  const uint32_t blockRecords = uint32_t(std::max<size_t>(1, (size_t(1) << 20) / recordSize));
  std::vector<uint8_t> block(size_t(blockRecords) * recordSize);
  uint64_t deleted = 0;
  table.First(false);
  for (uint32_t got; (got = table.ReadRecordBlock(block.data(), blockRecords)) > 0;)
    for (uint32_t i = 0; i < got; ++i) deleted += block[size_t(i) * recordSize] == DeletedMark;
  return deleted;
}

TTableFacts ReadFacts(const std::string& basePath) {
  TTableFacts facts;
  TDBF_Data table;
  // Opening comes first, so a file that is no table is refused with the engine's reason before its
  // bytes are taken for a header.
  OpenTableForCommand(table, basePath, "r");
  facts.DataPath = ResolveExistingName(basePath + ".dbf");
  uint8_t header[TableHeaderBytes];
  int64_t fileSize = 0;
  ReadStoredHeader(facts.DataPath, header, fileSize);
  facts.Version = header[HeaderVersionAt];
  facts.Binary = table.IsBinaryFormat();
  // The count is stored with its lowest byte first: 05 01 00 00 is 5 + 256 = 261.
  facts.StoredCount = uint32_t(LoadLittleEndian(header + RecordCountAt, RecordCountWidth));
  facts.HeaderSize = table.HeaderSize();
  facts.RecordSize = table.RecordSize();
  // The division drops a partial record or an end mark: a 1180-byte file with a 129-byte header
  // and 50-byte records holds 1051 / 50 = 21. The comparison keeps a file no longer than its
  // header from giving a negative size that would wrap to a huge count.
  facts.CountBySize = fileSize > facts.HeaderSize ? uint64_t(fileSize - facts.HeaderSize) / facts.RecordSize : 0;
  facts.Year = header[HeaderDateAt];
  facts.Month = header[HeaderDateAt + 1];
  facts.Day = header[HeaderDateAt + 2];
  facts.LanguageDriver = header[LanguageDriverAt];
  TDBF_Fields list;
  table.GetFieldList(list);
  facts.Fields = list.Items;
  // The path is set only for a memo file that is really open, and the printers take an empty path
  // as "no memo file".
  if (table.IsMemoFileOpen()) {
    facts.MemoPath = ResolveExistingName(table.MemoPath());
    facts.MemoBytes = TFileHandle::SizeByName(facts.MemoPath);
    facts.MemoBlockBytes = table.MemoBlockBytes();
  }
  facts.CodePage = DetectTableCodePage(header, basePath);
  facts.Deleted = CountDeleted(table);
  facts.IndexFiles = ListTableIndexes(basePath, header);
  return facts;
}

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

const char* CodePageName(const TDetectedCodePage& page) { return CodePageName(page.CodePage); }

// JSON: a numbered code page as its number, KOI8-R and UTF-8 as text.
std::string CodePageJson(const TDetectedCodePage& page) {
  const std::string name = CodePageName(page);
  // A name made of digits alone goes out as a bare JSON number, so 1251 has no quotation marks
  // while KOI8-R has them.
  return name.find_first_not_of("0123456789") == std::string::npos ? name : "\"" + name + "\"";
}

// These keys are part of the JSON output that scripts read, so they stay apart from the Russian
// wording in SourceText. Default leaves the switch for the common return.
const char* SourceKey(TCodePageSource source) {
  switch (source) {
    case TCodePageSource::LanguageDriver: return "language-driver";
    case TCodePageSource::CpgFile: return "cpg-file";
    case TCodePageSource::Default: break;
  }
  return "default";
}

std::string SourceText(const TTableFacts& facts) {
  switch (facts.CodePage.Source) {
    case TCodePageSource::LanguageDriver: return "байт языкового драйвера " + Hex(facts.LanguageDriver);
    case TCodePageSource::CpgFile: return "файл .cpg";
    case TCodePageSource::Default: break;
  }
  return "по умолчанию";
}

// The stored year byte: years modulo 100 as this program writes them, or years
// since 1900 as dBase III writers do.
int FullYear(uint8_t year) { return year >= 100 ? 1900 + year : year < 80 ? 2000 + year : 1900 + year; }

// FullYear reads a stored 124 as 1900 + 124 = 2024, 95 as 1995 and 24 as 2024. Day and month are
// printed as stored, without a check. The longest result, with all bytes at 255, is 12 characters
// and fits the buffer.
std::string DateText(const TTableFacts& facts) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u.%02u.%04d", facts.Day, facts.Month, FullYear(facts.Year));
  return text;
}


// Paths are appended as they are, while field names go through the encoder. The text is collected
// in one string and written with a single call.
void PrintText(const TTableFacts& facts, const TTextEncoder& names) {
  std::string out;
  out += "Таблица: " + facts.DataPath + "\n";
  out += "Формат: " + std::string(facts.Binary ? "двоичный" : "текстовый") + ", байт версии " + Hex(facts.Version) + "\n";
  out += "Записей: " + std::to_string(facts.StoredCount);
  // The second count appears only when the file's size disagrees with the header, which points to
  // a header or file that was not brought up to date.
  if (facts.CountBySize != facts.StoredCount)
    out += " (по заголовку); по размеру файла " + std::to_string(facts.CountBySize);
  out += "\n";
  out += "Удалённых: " + std::to_string(facts.Deleted) + "\n";
  out += "Размер заголовка: " + std::to_string(facts.HeaderSize) + " байт\n";
  out += "Размер записи: " + std::to_string(facts.RecordSize) + " байт\n";
  out += "Последнее изменение: " + DateText(facts) + "\n";
  out += "Кодовая страница: " + std::string(CodePageName(facts.CodePage)) + " (" + SourceText(facts) + ")\n";
  if (facts.MemoPath.empty())
    out += "Мемо-файл: нет\n";
  else
    out += "Мемо-файл: " + facts.MemoPath + ", " + std::to_string(facts.MemoBytes) + " байт, блок " +
           std::to_string(facts.MemoBlockBytes) + " байт\n";
  out += "Индексные файлы: ";
  if (facts.IndexFiles.empty()) out += "нет";
  for (size_t i = 0; i < facts.IndexFiles.size(); ++i)
    out += (i > 0 ? ", " : "") + facts.IndexFiles[i].Path + (facts.IndexFiles[i].Production ? " (производственный)" : "");
  out += "\nПоля (" + std::to_string(facts.Fields.size()) + "):\n";
  for (const TDBF_Field& field : facts.Fields) {
    char line[64];
    std::snprintf(line, sizeof line, " %c %3u %3u", field.FieldType, unsigned(StoredWidth(field, false)),
                  unsigned(DeclaredDecimals(field)));
    // Padding to 10 columns counts the stored bytes, not the UTF-8 ones: a three-letter Cyrillic
    // name in code page 1251 has 3 bytes stored and 6 in UTF-8, and gets 7 spaces. The size test
    // keeps the unsigned subtraction from wrapping for longer names.
    out += "  " + names.Encoded(field.Name) + std::string(field.Name.size() < 10 ? 10 - field.Name.size() : 0, ' ') +
           line + "\n";
  }
  std::fputs(out.c_str(), stdout);
}

// Unlike the text form, both record counts are always present, so a reader of the JSON compares
// them itself. Strings taken from the table or from paths go through JsonText, and an absent memo
// file or production index is null.
void PrintJson(const TTableFacts& facts, const TTextEncoder& names) {
  std::string out = "{\n";
  out += "  \"path\": " + JsonText(facts.DataPath) + ",\n";
  out += "  \"format\": \"" + std::string(facts.Binary ? "binary" : "text") + "\",\n";
  out += "  \"version\": " + std::to_string(facts.Version) + ",\n";
  out += "  \"records\": " + std::to_string(facts.StoredCount) + ",\n";
  out += "  \"records_by_size\": " + std::to_string(facts.CountBySize) + ",\n";
  out += "  \"deleted\": " + std::to_string(facts.Deleted) + ",\n";
  out += "  \"header_size\": " + std::to_string(facts.HeaderSize) + ",\n";
  out += "  \"record_size\": " + std::to_string(facts.RecordSize) + ",\n";
  char date[16];
  // Year first, unlike DateText, but with the century from the same FullYear.
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", FullYear(facts.Year), facts.Month, facts.Day);
  out += "  \"last_update\": \"" + std::string(date) + "\",\n";
  out += "  \"code_page\": " + CodePageJson(facts.CodePage) + ",\n";
  out += "  \"code_page_source\": \"" + std::string(SourceKey(facts.CodePage.Source)) + "\",\n";
  out += "  \"language_driver\": " + std::to_string(facts.LanguageDriver) + ",\n";
  if (facts.MemoPath.empty())
    out += "  \"memo\": null,\n";
  else
    out += "  \"memo\": {\"path\": " + JsonText(facts.MemoPath) + ", \"bytes\": " + std::to_string(facts.MemoBytes) +
           ", \"block_size\": " + std::to_string(facts.MemoBlockBytes) + "},\n";
  out += "  \"index_files\": [";
  for (size_t i = 0; i < facts.IndexFiles.size(); ++i) out += (i > 0 ? ", " : "") + JsonText(facts.IndexFiles[i].Path);
  out += "],\n  \"production_index\": ";
  // Takes the first index marked as production; the list printed above contains it as well.
  const auto production = std::find_if(facts.IndexFiles.begin(), facts.IndexFiles.end(),
                                       [](const TTableIndex& index) { return index.Production; });
  out += production == facts.IndexFiles.end() ? "null" : JsonText(production->Path);
  out += ",\n  \"fields\": [";
  for (size_t i = 0; i < facts.Fields.size(); ++i) {
    const TDBF_Field& field = facts.Fields[i];
    out += std::string(i > 0 ? "," : "") + "\n    {\"name\": " + JsonText(names.Encoded(field.Name)) +
           ", \"type\": " + JsonText(std::string(1, field.FieldType)) + ", \"length\": " +
           std::to_string(StoredWidth(field, false)) + ", \"decimals\": " + std::to_string(DeclaredDecimals(field)) + "}";
  }
  out += "\n  ]\n}\n";
  std::fputs(out.c_str(), stdout);
}

int RunInfo(const TInfoRequest& request) {
  const TTableFacts facts = ReadFacts(TableBasePath(request.Table));
  // The encoder must use the table's own code page, as Utf8Of1251 would garble names stored in
  // another one.
  const TTextEncoder names(facts.CodePage.CodePage, TExportEncoding::Utf8);
  request.Json ? PrintJson(facts, names) : PrintText(facts, names);
  return ExitDone;
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  auto request = std::make_shared<TInfoRequest>();
  CLI::App* command = AddSubcommand(app, "info", "Показать устройство таблицы: заголовок, поля, мемо-файл, кодовую страницу");
  AddTableArgument(*command, request->Table);
  command->add_flag("--json", request->Json, "Вывести в формате JSON");
  // Failures thrown while the facts are gathered reach RunCommand before anything is printed, so
  // standard output never holds half a description.
  command->callback([request] { RunCommand([&] { return RunInfo(*request); }); });
}
