// Blocks in a ring of twice the workers: the calling thread reads a block into a free
// slot and hands it to a task, which converts it and writes its text after the text of
// the block before, so that reading, converting and writing overlap.
#include "operations/export/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <thread>


namespace {

constexpr size_t BlockBytes = size_t(1) << 20;
constexpr unsigned MostWorkers = 6;

struct TWorker {
  std::unique_ptr<TRecordValues> Values;
  std::unique_ptr<TOutputStream> Text;
  std::unique_ptr<TExportWriter> Writer;
  std::vector<uint8_t> Block;
  std::vector<std::string> MemoTexts;
  uint32_t Records = 0;
  uint64_t Rows = 0;
  std::exception_ptr Failure;
};

bool Wanted(bool deleted, TDeletedRecords choice) {
  return choice == TDeletedRecords::Include || deleted == (choice == TDeletedRecords::Only);
}

void Convert(TWorker& worker, size_t recordSize, TDeletedRecords choice) {
  try {
    worker.Rows = 0;
    const size_t memoColumns = worker.Values->MemoColumns();
    for (uint32_t i = 0; i < worker.Records; ++i) {
      const uint8_t* record = worker.Block.data() + size_t(i) * recordSize;
      const bool deleted = record[0] == DeletedMark;
      if (!Wanted(deleted, choice)) continue;
      const std::string* memoTexts = memoColumns > 0 ? worker.MemoTexts.data() + size_t(i) * memoColumns : nullptr;
      worker.Writer->Row(worker.Values->Read(record, memoTexts), deleted);
      ++worker.Rows;
    }
  } catch (...) {
    worker.Failure = std::current_exception();
  }
}

}  // namespace

unsigned ExportWorkers(const TDBF_Data& table) {
  // Fields read through the codec use the one table object: one worker reads them.
  if (table.IsBinaryFormat() || IsFoxProFamily(table.Family()) || table.Family() == TTableFamily::DBase7) return 1;
  const int64_t bytes = int64_t(table.RecordCount()) * table.RecordSize();
  if (bytes < int64_t(4 * BlockBytes)) return 1;
  return std::clamp(std::thread::hardware_concurrency() / 2, 1u, MostWorkers);
}

uint32_t ExportBlockRecords(const TDBF_Data& table) {
  return uint32_t(std::max<size_t>(1, BlockBytes / std::max<size_t>(1, table.RecordSize())));
}

TRowsWritten WriteRowsInParallel(TDBF_Data& table, unsigned workers, uint32_t blockRecords, TDeletedRecords deleted,
                                 bool withDeleted, TRecordValues& memos,
                                 const std::function<std::unique_ptr<TRecordValues>()>& makeValues,
                                 const std::function<std::unique_ptr<TExportWriter>(TOutputStream&)>& makeWriter,
                                 TOutputStream& stream, TProgressGauge* gauge) {
  const size_t recordSize = table.RecordSize();
  // Twice the workers' blocks in flight: while some are converted and written, the
  // calling thread reads the next.
  std::vector<TWorker> slots(size_t(workers) * 2);
  for (TWorker& slot : slots) {
    slot.Values = makeValues();
    slot.Text = std::make_unique<TOutputStream>(-1, std::string());
    slot.Writer = makeWriter(*slot.Text);
    slot.Writer->Begin(slot.Values->Columns(), withDeleted);
    slot.Writer->ContinueAfterRows(1);
    slot.Text->Text().clear();
    slot.Block.resize(size_t(blockRecords) * recordSize);
  }
  TRowsWritten written;
  // Each slot's task converts its block, then waits for the task before it and writes
  // its text: the texts go out in the table's order on the tasks' threads, while the
  // calling thread reads on. After a failure no later text is written.
  std::vector<std::shared_future<void>> done(slots.size());
  std::shared_future<void> last;
  std::atomic<bool> failed{false};
  const auto convertAndWrite = [&](size_t s, std::shared_future<void> previous) {
    TWorker& slot = slots[s];
    Convert(slot, recordSize, deleted);
    if (previous.valid()) previous.wait();
    if (failed || slot.Failure) {
      failed = true;
      return;
    }
    try {
      TTextBuffer& text = slot.Text->Text();
      const size_t lead = written.Rows == 0 && slot.Rows > 0 ? slot.Writer->LeadWithoutRowsBefore() : 0;
      stream.Write(std::string_view(text.data() + lead, text.size() - lead));
      text.clear();
      written.Rows += slot.Rows;
    } catch (...) {
      slot.Failure = std::current_exception();
      failed = true;
    }
  };
  const auto waitForAll = [&] {
    for (std::shared_future<void>& task : done)
      if (task.valid()) task.wait();
  };
  if (gauge) gauge->SetMaxValue(table.RecordCount());
  uint32_t read = 0;
  size_t next = 0;
  table.First(false);
  try {
    while (!failed) {
      // The slot's previous block is converted and written before it is filled again.
      if (done[next].valid()) done[next].wait();
      TWorker& slot = slots[next];
      slot.Records = table.ReadRecordBlock(slot.Block.data(), blockRecords);
      if (slot.Records == 0) break;
      if (memos.MemoColumns() > 0) memos.ReadMemoTexts(slot.Block.data(), slot.Records, slot.MemoTexts);
      read += slot.Records;
      done[next] = std::async(std::launch::async, convertAndWrite, next, last).share();
      last = done[next];
      next = (next + 1) % slots.size();
      if (gauge) gauge->SetProgress(read);
    }
  } catch (...) {
    // The tasks still running use the slots: they end before the slots go.
    waitForAll();
    throw;
  }
  waitForAll();
  for (const TWorker& slot : slots)
    if (slot.Failure) std::rethrow_exception(slot.Failure);
  for (const TWorker& slot : slots) written.Unreadable += slot.Values->Unreadable();
  return written;
}
