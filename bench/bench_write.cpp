// Single writes as the table window makes them, on a small table of its own: cell
// edits in place (the baseline), appends (which also write the record count into
// the header on disk), and memo edits (text at fresh blocks, flushed before the
// record), against their floor of writing 1 KiB and fsync-ing it; and one cell edit
// as the window makes it (open, write, close) against one write and fsync.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/DBF_File.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kMemoEdits = 200;

// A folder of this process for the tables, removed at exit.
const std::string& WriteFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "dbf-bench-write-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::atexit([] { std::filesystem::remove_all(WriteFolder()); });
    return pattern;
  }();
  return folder;
}

// A fresh table NAME C(40), NOTE M(10) with records blank records.
std::string FreshTable(int records) {
  const std::string base = WriteFolder() + "/t";
  for (const char* extension : {".dbf", ".dbt"}) std::filesystem::remove(base + extension);
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 40, 0, false);
  AddField(list, "NOTE", 'M', 10, 0, false);
  AlwaysCreateLog = false;
  CreateTableFile(base, list, false);
  TDBF_Data table(base, "rw", 0, true, true);
  for (int i = 0; i < records; ++i) {
    table.Append(true);
    table.WriteCurrent(false, false);
  }
  table.Close();
  return base;
}

void BM_CellEditsInPlace(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string base = FreshTable(kRecords);
    state.ResumeTiming();
    TDBF_Data table(base, "rw", 0, true, true);
    for (uint32_t n = 1; n <= kRecords; ++n) {
      table.GoToRecord(n);
      table.SetFieldByIndex(0, Variant("edited"));
      table.WriteCurrent(true, false);
    }
    table.Close();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_CellEditsInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Appends(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string base = FreshTable(0);
    state.ResumeTiming();
    TDBF_Data table(base, "rw", 0, true, true);
    for (int i = 0; i < kRecords; ++i) {
      table.Append(true);
      table.SetFieldByIndex(0, Variant("appended"));
      table.WriteCurrent(true, false);
    }
    table.Close();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_Appends)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemoEdits(benchmark::State& state) {
  const std::string text(1000, 'm');
  for (auto _ : state) {
    state.PauseTiming();
    const std::string base = FreshTable(kMemoEdits);
    state.ResumeTiming();
    TDBF_Data table(base, "rw", 0, true, true);
    for (uint32_t n = 1; n <= kMemoEdits; ++n) {
      table.GoToRecord(n);
      table.SetFieldByIndex(1, Variant(text));
      table.WriteCurrent(true, false);
    }
    table.Close();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kMemoEdits);
}
BENCHMARK(BM_MemoEdits)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of a durable memo edit: 1 KiB written at the end of a file and fsync-ed.
void BM_WriteAndFsyncFloor(benchmark::State& state) {
  const std::string path = WriteFolder() + "/floor.bin";
  const std::string bytes(1024, 'f');
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    for (int i = 0; ok && i < kMemoEdits; ++i)
      ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kMemoEdits);
}
BENCHMARK(BM_WriteAndFsyncFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// One cell edit as the table window stores it: open the table, change a field, write
// the record, close. Its cost against the floor above (a write and an fsync) is what
// a durable edit costs.
void BM_WindowCellEdit(benchmark::State& state) {
  const std::string base = FreshTable(100);
  uint32_t n = 0;
  for (auto _ : state) {
    TDBF_Data table(base, "rw", 0, true, true);
    table.GoToRecord(n % 100 + 1);
    table.SetFieldByIndex(0, Variant("edit " + std::to_string(n++)));
    table.WriteCurrent(true, false);
    table.Close();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_WindowCellEdit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor of one durable write: 64 bytes written in place and fsync-ed.
void BM_OneWriteAndFsync(benchmark::State& state) {
  const std::string path = WriteFolder() + "/floor-one.bin";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  const std::string bytes(64, 'f');
  for (auto _ : state)
    if (::pwrite(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
      state.SkipWithError("write failed");
  ::close(fd);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_OneWriteAndFsync)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
