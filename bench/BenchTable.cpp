/*
 * Generates dBASE-style benchmark tables with fixed pseudo-random content and supplies the timed
 * loops that read them back. A base path request looks up the variant in a static map; on a miss,
 * a folder object writes the whole table before the path is returned. The writer fills the data
 * file in chunks and, for memo variants, stores each text in the memo file first, because the
 * record needs the block number that comes back. The memo file's header is written last, once the
 * number of blocks is known. The walking functions take a table that is already open and move its
 * cursor.
 */
#include "bench/BenchTable.h"

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/support/CyrillicText.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

// One byte for the deletion mark, then the widths of the seven common fields: 122 bytes. It only
// sizes the chunk's reservation, so the 4 or 10 bytes of a memo field make the chunk grow beyond
// it.
constexpr uint16_t kRecordSize = 1 + 10 + 40 + 20 + 12 + 8 + 1 + 30;
constexpr uint16_t kMemoFieldSize = 10;
constexpr uint32_t kRecordsPerWrite = 8192;
constexpr size_t kMemoBlock = 512;
constexpr size_t kFoxMemoBlock = 64;
constexpr size_t kFoxBacklinkBytes = 263;

std::vector<std::string> Padded(const std::vector<const char*>& words, size_t width) {
  std::vector<std::string> result;
  for (const char* word : words) {
    // Converted before it is cut, so that width counts single-byte characters; cutting the UTF-8
    // text could split a Cyrillic letter.
    std::string text = Utf8To866(word).substr(0, width);
    text.resize(width, ' ');
    result.push_back(text);
  }
  return result;
}

// The header, the descriptors and the 0x0D in front of the records.
std::string Header(const TBenchTableKind& kind) {
  std::vector<TFieldDef> fields{{"ID", 'N', 10, 0},  {"NAME", 'C', 40, 0}, {"CITY", 'C', 20, 0},
                                {"SUM", 'N', 12, 2}, {"DATE", 'D', 8, 0},  {"FLAG", 'L', 1, 0},
                                {"NOTE", 'C', 30, 0}};
  if (kind.Memo) fields.push_back({"MEMO", 'M', uint8_t(kind.VisualFoxPro ? 4 : kMemoFieldSize), 0});
  const uint8_t version = kind.VisualFoxPro ? 0x30 : kind.Memo ? uint8_t(TextFormatVersion | MemoFileBit) : TextFormatVersion;
  TTableImage image(version);
  image.Fields(fields);
  image.Date(124, 3, 5);  // years since 1900, as many writers put it
  image.SetRecordCount(kind.Records);
  image.SetByte(LanguageDriverAt, 0x26);  // code page 866
  std::string header = image.Bytes().substr(0, image.HeaderSize());
  // The added area lies in front of the records, so the header size stored low byte first must
  // grow with it. With eight fields, 32 + 8 × 32 + 1 + 263 = 552, stored as 0x28 0x02.
  if (kind.VisualFoxPro) {
    header.append(kFoxBacklinkBytes, '\0');
    const size_t size = header.size();
    header[HeaderSizeAt] = char(size & 0xFF);
    header[HeaderSizeAt + 1] = char(size >> 8);
  }
  return header;
}

// The memo file being written, each text from a new block: the plain layout of a
// .dbt (the text and 0x1A), or an .fpt (kind and length big-endian, then the text).
class TMemoWriter {
public:
  // Numbering starts just behind the 512 header bytes: block 1 of 512 bytes, or block 8 of 64
  // bytes. The zeros written here hold the place until Finish fills in the header.
  TMemoWriter(const std::string& path, bool foxPro)
      : path_(path), out_(std::fopen(path.c_str(), "wb"), &std::fclose), foxPro_(foxPro),
        block_(foxPro ? kFoxMemoBlock : kMemoBlock), nextBlock_(foxPro ? uint32_t(kMemoBlock / kFoxMemoBlock) : 1) {
    if (!out_) throw std::runtime_error("cannot write " + path);
    const std::vector<char> header(kMemoBlock, '\0');
    std::fwrite(header.data(), 1, header.size(), out_.get());
  }
  // Stores the text; the block it begins at.
  uint32_t Add(const std::string& text) {
    const uint32_t block = nextBlock_;
    std::string bytes = foxPro_ ? BigEndian(1) + BigEndian(uint32_t(text.size())) + text : text + '\x1A';
    // Rounds up to whole blocks, so that the next text starts on a boundary. In a .dbt, 512
    // characters and the 0x1A make 513 bytes and take two blocks; in an .fpt, 56 characters and
    // the 8-byte prefix fill exactly one.
    bytes.resize((bytes.size() + block_ - 1) / block_ * block_, '\0');
    std::fwrite(bytes.data(), 1, bytes.size(), out_.get());
    nextBlock_ += static_cast<uint32_t>(bytes.size() / block_);
    return block;
  }
  // Writes the header (LastBlock, the last block in use, of a .dbt; the next free
  // block and the block size of an .fpt) and closes the file.
  void Finish() {
    const uint32_t last = nextBlock_ - 1;
    const char bytes[4] = {static_cast<char>(last), static_cast<char>(last >> 8),
                           static_cast<char>(last >> 16), static_cast<char>(last >> 24)};
    // Four bytes of next free block, two zeros, and the low two bytes of the block size, all
    // big-endian.
    const std::string fox = BigEndian(nextBlock_) + std::string(2, '\0') + BigEndian(uint32_t(block_)).substr(2);
    std::fseek(out_.get(), 0, SEEK_SET);
    if (foxPro_)
      std::fwrite(fox.data(), 1, fox.size(), out_.get());
    else
      std::fwrite(bytes, 1, 4, out_.get());
    // Ownership is released so that the deleter does not close the file a second time, and the
    // result of the close can be checked. Nothing may be added afterwards.
    if (std::fclose(out_.release()) != 0) throw std::runtime_error("cannot write " + path_);
  }

private:
  static std::string BigEndian(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  }
  std::string path_;
  std::unique_ptr<FILE, int (*)(FILE*)> out_;
  bool foxPro_;
  size_t block_;
  uint32_t nextBlock_;
};

// The order and number of random draws determine the content, so an added or moved draw changes
// the records after it. Memo texts draw too: a memo variant's common fields match the plain
// table's only through record 5.
void WriteTable(const std::string& basePath, const TBenchTableKind& kind) {
  const std::string dataPath = basePath + ".dbf";
  const auto surnames = Padded({"Иванов", "Смирнов", "Кузнецов", "Попов", "Васильев", "Петров",
                                "Соколов", "Михайлов", "Новиков", "Фёдоров", "Морозов", "Волков",
                                "Алексеев", "Лебедев", "Семёнов", "Егоров"}, 40);
  const auto firstNames = Padded({"Александр", "Алексей", "Андрей", "Борис", "Дмитрий", "Иван",
                                  "Михаил", "Пётр", "Сергей", "Юрий"}, 40);
  const auto cities = Padded({"Москва", "Санкт-Петербург", "Новосибирск", "Екатеринбург",
                              "Казань", "Нижний Новгород", "Самара", "Омск", "Орёл", "Тверь"}, 20);
  const auto notes = Padded({"оплачено", "ждёт подтверждения", "возврат", "доставка курьером",
                             "самовывоз", "скидка 5%", "счёт № 17/3", "Latin note"}, 30);

  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(dataPath.c_str(), "wb"), &std::fclose);
  if (!out) throw std::runtime_error("cannot write " + dataPath);
  const std::string header = Header(kind);
  std::fwrite(header.data(), 1, header.size(), out.get());

  std::mt19937 random(1);  // fixed seed: the same table in every run
  std::vector<char> chunk;
  chunk.reserve(static_cast<size_t>(kRecordsPerWrite) * kRecordSize);
  char text[64];
  std::unique_ptr<TMemoWriter> memo;
  if (kind.Memo) memo = std::make_unique<TMemoWriter>(basePath + (kind.VisualFoxPro ? ".fpt" : ".dbt"), kind.VisualFoxPro);
  for (uint32_t n = 1; n <= kind.Records; ++n) {
    chunk.push_back(random() % 100 < 3 ? '*' : ' ');
    std::snprintf(text, sizeof text, "%10u", n);
    chunk.insert(chunk.end(), text, text + 10);
    // Surname and first name share the 40 characters of NAME.
    std::string name = surnames[random() % surnames.size()];
    const std::string& first = firstNames[random() % firstNames.size()];
    const size_t end = name.find_last_not_of(' ') + 1;
    // Keeps one space after the surname and overwrites the rest with equally many characters, so
    // the length stays 40. For a surname of 6 letters, 33 characters are replaced from position 7.
    name.replace(end + 1, 40 - end - 1, first.substr(0, 40 - end - 1));
    chunk.insert(chunk.end(), name.begin(), name.end());
    const std::string& city = cities[random() % cities.size()];
    chunk.insert(chunk.end(), city.begin(), city.end());
    // From -10000.00 to 999999.99 once divided by 100, which fits the 12 characters. The draw is
    // made even when DistinctSums replaces its value, so the other fields stay the same as without
    // it.
    long cents = static_cast<long>(random() % 101000000) - 1000000;
    // A permutation of 1 .. 10,000,018 (a prime modulus), around 0.
    if (kind.DistinctSums) cents = static_cast<long>(uint64_t(n) * 7368787u % 10000019u) - 5000000;
    std::snprintf(text, sizeof text, "%12.2f", cents / 100.0);
    chunk.insert(chunk.end(), text, text + 12);
    const auto year = static_cast<unsigned>(1990 + random() % 35);
    const auto month = static_cast<unsigned>(1 + random() % 12);
    // Stopping at 28 keeps the date valid in every month, February included.
    const auto day = static_cast<unsigned>(1 + random() % 28);
    std::snprintf(text, sizeof text, "%04u%02u%02u", year, month, day);
    chunk.insert(chunk.end(), text, text + 8);
    chunk.push_back("TF?"[random() % 3]);
    const std::string& note = notes[random() % notes.size()];
    chunk.insert(chunk.end(), note.begin(), note.end());
    if (memo) {
      // One record in five has a memo of 20 to 1,500 bytes made of the notes' words.
      std::string field = kind.VisualFoxPro ? std::string(4, '\0') : std::string(kMemoFieldSize, ' ');
      // Other records keep the empty reference: four zero bytes for Visual FoxPro, ten spaces
      // otherwise.
      if (n % 5 == 0) {
        const size_t length = 20 + random() % 1481;
        std::string text;
        while (text.size() < length) text += notes[random() % notes.size()] + "\r\n";
        // The loop overshoots by part of a note; the cut gives exactly the drawn length.
        text.resize(length);
        const uint32_t block = memo->Add(text);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%10u", block);
        // The block number is stored as four bytes, low byte first, or as right-aligned decimal
        // digits: block 12 becomes eight spaces and "12".
        field = kind.VisualFoxPro ? std::string{char(block), char(block >> 8), char(block >> 16), char(block >> 24)}
                                  : std::string(digits, kMemoFieldSize);
      }
      chunk.insert(chunk.end(), field.begin(), field.end());
    }
    // The second condition writes the last, partly filled chunk. Clearing keeps the capacity, so
    // the chunk's memory is reused.
    if (n % kRecordsPerWrite == 0 || n == kind.Records) {
      std::fwrite(chunk.data(), 1, chunk.size(), out.get());
      chunk.clear();
    }
  }
  std::fputc(0x1A, out.get());
  // Flushed here because the deleter discards the result of fclose; a failure of this last write
  // is thrown instead.
  if (std::fflush(out.get()) != 0) throw std::runtime_error("cannot write " + dataPath);
  if (memo) memo->Finish();
}

// The temporary folder with the table, removed when the process ends.
class TBenchFolder {
public:
  // basePath_ is made from folder_, so folder_ must stay declared first.
  explicit TBenchFolder(const TBenchTableKind& kind) : folder_("dbf-bench"), basePath_(folder_.Path("big")) {
    WriteTable(basePath_, kind);
  }
  const std::string& BasePath() const { return basePath_; }

private:
  TTempDir folder_;
  std::string basePath_;
};

}  // namespace

const std::string& BenchTableBasePath() { return BenchTableBasePath({BenchTableRecords, false, false}); }

const std::string& BenchTableBasePath(const TBenchTableKind& kind) {
  static std::map<std::tuple<uint32_t, bool, bool, bool>, std::unique_ptr<TBenchFolder>> folders;
  // All four settings form the key; a new setting that changes the file must be added here, or two
  // variants would share one table.
  std::unique_ptr<TBenchFolder>& folder = folders[{kind.Records, kind.Memo, kind.VisualFoxPro, kind.DistinctSums}];
  // If writing throws, the entry stays null and the next request tries again. The returned
  // reference stays valid as more variants are added, since each folder object has its own
  // allocation.
  if (!folder) folder = std::make_unique<TBenchFolder>(kind);
  return folder->BasePath();
}

int64_t ReadFileSequentially(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::vector<char> block(64 * 1024);
  int64_t bytes = 0;
  ssize_t got;
  while ((got = ::read(fd, block.data(), block.size())) > 0) {
    bytes += got;
    // Makes the buffer's address count as used, so the compiler cannot treat the reads' result as
    // unneeded.
    benchmark::DoNotOptimize(block.data());
  }
  ::close(fd);
  return bytes;
}

// Failure to write the table on first use leaves as an exception, not as false. After false the
// caller must return without using the table.
bool OpenBenchTable(TDBF_Data& table, benchmark::State& state) {
  if (table.Open(BenchTableBasePath(), "r", 0, true, true)) return true;
  state.SkipWithError("cannot open the table");
  return false;
}

// Leaves the table at its end; another walk starts over with First.
TWalkCounts WalkRecords(TDBF_Data& table) {
  TWalkCounts counts;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    counts.Deleted += table.IsDeleted() ? 1 : 0;
    ++counts.Records;
  }
  return counts;
}

TTextWalkCounts TextFormWalk(TDBF_Data& table) {
  TTextWalkCounts counts;
  const uint8_t fields = table.FieldCount();
  // Both are declared outside the loops so that their storage can be reused from field to field.
  Variant value;
  std::string text;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    for (uint8_t i = 0; i < fields; ++i) {
      table.GetFieldByIndex(i, value);
      VariantToText(value, text);
      counts.Characters += text.size();
    }
    ++counts.Records;
  }
  return counts;
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A high-water mark that does not fall when memory is freed, so callers compare readings taken
  // before and after the work.
  return usage.ru_maxrss;  // KiB on Linux
}
