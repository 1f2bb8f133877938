// Sort engine of the sort dialog: reading the table into entries and writing the
// entries back.
#include "ui/dialogs/BufSort.h"

void CBufSort::Load(const std::string& basePath, const std::string& field1,
                    const std::string& field2, const std::string& field3,
                    const std::string& field4) {
  Clear();
  size_t keyCount = 0;
  for (const std::string* name : {&field1, &field2, &field3, &field4}) {
    if (!name->empty()) KeyFields[keyCount++] = *name;
  }
  TDBF_Data table(basePath, "r", 1, true, true);
  if (!table.IsOpen()) return;
  table.CodePage = CodePage;
  const size_t recordBytes = size_t(table.RecordSize()) + 1;
  Buf.reserve(table.RecordCount());
  Variant value;
  table.First(true);
  while (!table.Eof()) {
    RBufSort entry;
    entry.Rec.resize(recordBytes);
    table.CopyRecordBuffer(entry.Rec.data());
    for (size_t k = 0; k < keyCount; ++k) {
      table.GetField(Variant(KeyFields[k]), value);
      entry.Keys[k] = VariantToText(value);
      entry.Key += entry.Keys[k];
    }
    Buf.push_back(std::move(entry));
    ++Count;
    table.Next(true);
  }
  table.Close();
}

void CBufSort::WriteBack(const std::string& basePath) {
  if (Count == 0 || Count > Buf.size()) return;
  TDBF_Data table(basePath, "rw", 0, true, true);
  if (!table.IsOpen()) return;
  // Entries of another shape than the table's records now (the table was changed
  // since Load) would overwrite or duplicate records: leave the table as it is.
  const size_t recordBytes = size_t(table.RecordSize()) + 1;
  bool sameShape = table.RecordCount() == Count;
  for (uint32_t k = 0; sameShape && k < Count; ++k) sameShape = Buf[k].Rec.size() == recordBytes;
  if (!sameShape) return;  // released unwritten: the header is not rewritten either
  table.First(true);
  for (uint32_t k = 0; k < Count; ++k) table.WriteRecord(Buf[k].Rec.data(), false);
  table.Close();
}
