// Sort engine of the sort dialog: key comparison and the sort itself.
#include "operations/BufSort.h"

#include <utility>

#include "operations/SortOrder.h"

CBufSort::CBufSort() { Clear(); }

void CBufSort::Clear() {
  Entries.Reset(0, 0);
  Count = 0;
  for (std::string& name : KeyFields) name.clear();
}

int CBufSort::Compare(std::string_view a, std::string_view b) {
  // std::string_view compares its bytes as unsigned char.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void CBufSort::Swap(uint32_t i, uint32_t j) { Entries.Swap(i, j); }

unsigned CBufSort::UsedThreads() const { return Threads != 0 ? Threads : SortThreads(); }

std::vector<uint32_t> CBufSort::Order(bool descending, TProgressGauge* gauge) const {
  const uint32_t n = Entries.Count();
  if (Count == 0 || n == 0) return {};
  if (gauge) {
    gauge->SetProgress(0);
    gauge->SetMaxValue(n);
  }
  // The gauge only rises: the steps of the core may repeat a value.
  uint32_t shown = 0;
  TSortProgress progress;
  if (gauge)
    progress = [gauge, &shown, n](uint32_t value) {
      if (value <= shown || value > n) return;
      shown = value;
      gauge->SetProgress(value);
    };
  return KeyOrder(Entries.SortKeys(), descending, UsedThreads(), progress);
}

void CBufSort::Sort(bool descending, TProgressGauge* gauge) {
  if (Count == 0 || Entries.Count() == 0) return;
  Entries.Reorder(Order(descending, gauge));
}

std::vector<uint32_t> SortedRecordNumbers(const std::string& basePath,
                                          const std::array<std::string, 4>& fields,
                                          bool descending, uint8_t codePage) {
  CBufSort sort;
  sort.CodePage = codePage;
  sort.Load(basePath, fields[0], fields[1], fields[2], fields[3]);
  std::vector<uint32_t> order = sort.Order(descending);
  // After a load the positions are the record numbers less one.
  for (uint32_t& record : order) ++record;
  return order;
}
