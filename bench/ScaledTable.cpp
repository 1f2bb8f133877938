/*
 * Makes larger tables by repeating the record bytes of the benchmark table and patching the record
 * count in the header. One static object keeps the temporary folder and a map from factor to base
 * path, so a size is written at its first request and looked up afterwards. The folder is removed
 * when that object is destroyed at exit.
 */
#include "bench/ScaledTable.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/BenchTable.h"

namespace {

uint16_t GetUint16(const char* bytes) {
  // Low byte first; the uint8_t casts keep bytes above 0x7F from turning negative. 0x7A 0x00 gives
  // 122.
  return uint16_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
}

// Writes the benchmark table's header with the record count multiplied, its records
// factor times and the end mark.
void WriteScaledTable(const std::string& sourcePath, const std::string& targetPath,
                      uint32_t factor) {
  std::ifstream source(sourcePath, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  if (bytes.size() < 32) throw std::runtime_error("cannot read " + sourcePath);
  const size_t headerSize = GetUint16(bytes.data() + 8);
  const size_t recordSize = GetUint16(bytes.data() + 10);
  // Leaves out the source's end mark, so the copies join without a gap and one mark follows the
  // last.
  const size_t dataBytes = size_t(BenchTableRecords) * recordSize;
  if (bytes.size() < headerSize + dataBytes) throw std::runtime_error("short table " + sourcePath);
  const uint32_t count = BenchTableRecords * factor;
  // Low byte first: 10,000,000 is 0x00989680 and is stored as 80 96 98 00.
  for (int k = 0; k < 4; ++k) bytes[4 + k] = char(uint8_t(count >> (8 * k)));
  std::ofstream target(targetPath, std::ios::binary | std::ios::trunc);
  target.write(bytes.data(), std::streamsize(headerSize));
  for (uint32_t k = 0; k < factor; ++k) target.write(bytes.data() + headerSize, std::streamsize(dataBytes));
  target.put('\x1A');
  target.flush();
  if (!target) throw std::runtime_error("cannot write " + targetPath);
}

class TScaledTables {
public:
  ~TScaledTables() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& BasePath(uint32_t factor) {
    if (factor <= 1) return BenchTableBasePath();
    auto found = paths_.find(factor);
    if (found != paths_.end()) return found->second;
    if (folder_.empty()) {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "dbf-bench-scaled-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
      // Set only after mkdtemp succeeds, so the destructor removes no folder that was not made
      // here.
      folder_ = pattern;
    }
    const std::string base = (folder_ / ("scaled" + std::to_string(factor))).string();
    // Written before it is recorded: if this throws, the next call for the factor tries again.
    WriteScaledTable(BenchTableBasePath() + ".dbf", base + ".dbf", factor);
    return paths_.emplace(factor, base).first->second;
  }

private:
  std::filesystem::path folder_;
  std::map<uint32_t, std::string> paths_;
};

}  // namespace

void ScaleArgs(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("x")->Arg(1);
  const char* large = std::getenv("DBF_BENCH_LARGE");
  if (large != nullptr && std::string(large) != "0") benchmark->Arg(10);
}

const std::string& ScaledTableBasePath(uint32_t factor) {
  static TScaledTables tables;
  return tables.BasePath(factor);
}
