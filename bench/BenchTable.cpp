/*
 * Writes a large table with plain C file output in the dBASE layout and gives benchmarks the
 * helpers to open and walk it. The first request for the base path builds a static folder object,
 * whose constructor writes the header, the records in chunks and the end mark; later requests
 * return the same path. The field list in the header and the inserts in the record loop describe
 * one layout, so they must change together.
 */
#include "bench/BenchTable.h"

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include <sys/resource.h>

#include "tests/support/CyrillicText.h"
#include "tests/support/TableImage.h"
#include "tests/support/TempDir.h"

namespace {

// The deletion mark, then the seven field widths in header order: 122 bytes. It only sizes the
// chunk's reserve; the inserts in WriteTable determine the real record length.
constexpr uint16_t kRecordSize = 1 + 10 + 40 + 20 + 12 + 8 + 1 + 30;
constexpr uint32_t kRecordsPerWrite = 8192;

std::vector<std::string> Padded(const std::vector<const char*>& words, size_t width) {
  std::vector<std::string> result;
  for (const char* word : words) {
    // Cut after the conversion, so that width counts stored bytes; in UTF-8 a Cyrillic letter
    // takes two.
    std::string text = Utf8To866(word).substr(0, width);
    text.resize(width, ' ');
    result.push_back(text);
  }
  return result;
}

// The header, the descriptors and the 0x0D in front of the records.
std::string Header() {
  TTableImage image;
  image.Fields({{"ID", 'N', 10, 0}, {"NAME", 'C', 40, 0}, {"CITY", 'C', 20, 0}, {"SUM", 'N', 12, 2},
                {"DATE", 'D', 8, 0}, {"FLAG", 'L', 1, 0}, {"NOTE", 'C', 30, 0}});
  image.Date(124, 3, 5);  // years since 1900, as many writers put it
  image.SetRecordCount(BenchTableRecords);
  image.SetByte(LanguageDriverAt, 0x26);  // code page 866
  return image.Bytes().substr(0, image.HeaderSize());
}

void WriteTable(const std::string& dataPath) {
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
  const std::string header = Header();
  std::fwrite(header.data(), 1, header.size(), out.get());

  std::mt19937 random(1);  // fixed seed: the same table in every run
  std::vector<char> chunk;
  chunk.reserve(static_cast<size_t>(kRecordsPerWrite) * kRecordSize);
  char text[64];
  for (uint32_t n = 1; n <= BenchTableRecords; ++n) {
    // A draw of 0, 1 or 2 marks the record deleted. All fields share one generator, so adding or
    // moving a draw changes the bytes that follow.
    chunk.push_back(random() % 100 < 3 ? '*' : ' ');
    std::snprintf(text, sizeof text, "%10u", n);
    chunk.insert(chunk.end(), text, text + 10);
    // Surname and first name share the 40 characters of NAME.
    std::string name = surnames[random() % surnames.size()];
    const std::string& first = firstNames[random() % firstNames.size()];
    const size_t end = name.find_last_not_of(' ') + 1;
    // Both pieces are 40 - end - 1 long, so the name stays 40 bytes. For Иванов end is 6: byte 6
    // stays blank and 33 bytes of the first name go in from byte 7.
    name.replace(end + 1, 40 - end - 1, first.substr(0, 40 - end - 1));
    chunk.insert(chunk.end(), name.begin(), name.end());
    const std::string& city = cities[random() % cities.size()];
    chunk.insert(chunk.end(), city.begin(), city.end());
    // From -10000.00 to 999999.99, so the text fits the 12 characters taken below.
    const long cents = static_cast<long>(random() % 101000000) - 1000000;
    std::snprintf(text, sizeof text, "%12.2f", cents / 100.0);
    chunk.insert(chunk.end(), text, text + 12);
    const auto year = static_cast<unsigned>(1990 + random() % 35);
    const auto month = static_cast<unsigned>(1 + random() % 12);
    const auto day = static_cast<unsigned>(1 + random() % 28);
    std::snprintf(text, sizeof text, "%04u%02u%02u", year, month, day);
    chunk.insert(chunk.end(), text, text + 8);
    chunk.push_back("TF?"[random() % 3]);
    const std::string& note = notes[random() % notes.size()];
    chunk.insert(chunk.end(), note.begin(), note.end());
    // 122 full chunks cover 999,424 records; the second condition writes the remaining 576.
    if (n % kRecordsPerWrite == 0 || n == BenchTableRecords) {
      std::fwrite(chunk.data(), 1, chunk.size(), out.get());
      chunk.clear();
    }
  }
  std::fputc(0x1A, out.get());
  if (std::fflush(out.get()) != 0) throw std::runtime_error("cannot write " + dataPath);
}

// The temporary folder with the table, removed when the process ends.
class TBenchFolder {
public:
  TBenchFolder() : folder_("dbf-bench"), basePath_(folder_.Path("big")) { WriteTable(basePath_ + ".dbf"); }
  const std::string& BasePath() const { return basePath_; }

private:
  // Must stay declared before basePath_, whose initialiser calls it: members are built in
  // declaration order.
  TTempDir folder_;
  std::string basePath_;
};

}  // namespace

const std::string& BenchTableBasePath() {
  // If the constructor throws, the static stays uninitialised and the next call tries to write the
  // table again.
  static const TBenchFolder folder;
  return folder.BasePath();
}

bool OpenBenchTable(TDBF_Data& table, benchmark::State& state) {
  if (table.Open(BenchTableBasePath(), "r", 0, true, true)) return true;
  state.SkipWithError("cannot open the table");
  return false;
}

TWalkCounts WalkRecords(TDBF_Data& table) {
  TWalkCounts counts;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    counts.Deleted += table.IsDeleted() ? 1 : 0;
    ++counts.Records;
  }
  return counts;
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A high-water mark that never falls, so the difference of two calls shows only growth beyond
  // the earlier peak.
  return usage.ru_maxrss;  // KiB on Linux
}
