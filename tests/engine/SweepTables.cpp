/*
 * Builds a small memo table, supplies single writes to run on it, and reads a table back as a flat
 * list of texts that can be compared. MakeMemoTable closes its files when done; a write then runs
 * on a table its caller has opened, and TableState opens the files again to see what was stored.
 * The writes address records and fields by number, so they depend on the layout made here.
 */
#include "tests/engine/SweepTables.h"

#include "tests/support/TableCreation.h"

std::string Letters(size_t n, char first) {
  std::string text;
  // The run restarts 26 characters after first, not at 'z': from 'b' it passes through '{' before
  // 'b' returns.
  for (size_t i = 0; i < n; ++i) text += char(first + i % 26);
  return text;
}

void MakeMemoTable(const std::string& basePath, bool binary, size_t memoLength) {
  TDBF_Fields list;
  AddField(list, "NAME", 'C', 10, 0, binary);
  AddField(list, "NOTE", 'M', 10, 0, binary);
  CreateTableFileWithoutLog(basePath, list, binary);
  TDBF_Data table(basePath, "rw", 0, true, true);
  for (int i = 0; i < 3; ++i) {
    table.Append(true);
    table.SetFieldByIndex(0, Variant("R" + std::to_string(i + 1)));
    // The memo texts start with 'a', 'b' and 'c', so a text that ends up at the wrong record shows
    // in TableState.
    table.SetFieldByIndex(1, Variant(Letters(memoLength, char('a' + i))));
    table.WriteCurrent(true, false);
  }
  table.Close();
}

std::vector<std::string> TableState(const std::string& basePath) {
  TDBF_Data table(basePath, "r", 0, true, true);
  if (!table.IsOpen()) return {"not opened"};
  std::vector<std::string> state;
  Variant value;
  for (table.First(true); !table.Eof(); table.Next(true)) {
    state.push_back(table.IsDeleted() ? "*" : " ");
    for (uint8_t i = 0; i < table.FieldCount(); ++i) {
      table.GetFieldByIndex(i, value);
      state.push_back(VariantToText(value));
    }
  }
  return state;
}

const std::vector<TSingleWrite>& SingleWrites() {
  static const std::vector<TSingleWrite> writes = {
      {"cell edit", false, [](TDBF_Data& t) {
         t.GoToRecord(2);
         t.SetFieldByIndex(0, Variant("EDITED"));
         t.WriteCurrent(true, false);
       }},
      {"memo edit", true, [](TDBF_Data& t) {
         t.GoToRecord(2);
         t.SetFieldByIndex(1, Variant(Letters(5000, 'A')));
         t.WriteCurrent(true, false);
       }},
      {"append with memo", true, [](TDBF_Data& t) {
         t.Append(true);
         t.SetFieldByIndex(0, Variant("NEW"));
         t.SetFieldByIndex(1, Variant(Letters(2000, 'n')));
         t.WriteCurrent(true, false);
       }},
      {"deletion toggle", false, [](TDBF_Data& t) {
         t.GoToRecord(1);
         t.SetDeleted(true);
         t.WriteCurrent(true, false);
       }},
  };
  return writes;
}
