// Sort engine of the sort dialog: reading the table into entries and writing the
// entries back.
#include "ui/dialogs/BufSort.h"

#include <array>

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
  // Each name is looked up once: reading by the index found is what reading by the
  // name gives for every record. A name the table does not have gives -1.
  std::array<int, 4> fieldIndex{};
  for (size_t k = 0; k < keyCount; ++k) fieldIndex[k] = table.FindField(KeyFields[k]);
  Entries.Reset(keyCount, size_t(table.RecordSize()) + 1);
  Entries.Reserve(table.RecordCount());
  // One value and one text per key part serve every record: no allocation per record.
  // A string value is its own text form.
  std::array<Variant, 4> values;
  std::array<std::string, 4> texts;
  std::array<std::string_view, 4> parts;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    for (size_t k = 0; k < keyCount; ++k) {
      parts[k] = {};
      if (fieldIndex[k] < 0) continue;
      table.GetFieldByIndex(uint8_t(fieldIndex[k]), values[k]);
      if (values[k].IsString()) {
        parts[k] = values[k].StringValue();
      } else {
        VariantToText(values[k], texts[k]);
        parts[k] = texts[k];
      }
    }
    Entries.Add(parts.data(), table.RecordBuffer().data());
  }
  Count = Entries.Count();
  table.Close();
}

void CBufSort::WriteBack(const std::string& basePath) {
  if (Count == 0 || Count != Entries.Count()) return;
  TDBF_Data table(basePath, "rw", 0, true, true);
  if (!table.IsOpen()) return;
  // Entries of another shape than the table's records now (the table was changed
  // since Load) would overwrite or duplicate records: leave the table as it is.
  const bool sameShape = table.RecordCount() == Count &&
                         Entries.RecordBytes() == size_t(table.RecordSize()) + 1;
  if (!sameShape) return;  // released unwritten: the header is not rewritten either
  table.First(true);
  for (uint32_t k = 0; k < Count; ++k) table.WriteRecord(Rec(k).data(), false);
  table.Close();
}
