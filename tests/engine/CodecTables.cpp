/*
 * Writes a test table's data file on construction and returns stored records without their
 * one-byte deletion mark.
 */
#include "tests/engine/CodecTables.h"

TTestTable::TTestTable(const std::vector<TFieldDef>& fields, const std::vector<std::string>& records,
                       bool binary) {
  WriteFileBytes(DataPath(), TableImage(fields, records, binary));
}

std::string TTestTable::Record(uint32_t n) const { return RecordBytes(DataBytes(), n).substr(1); }
