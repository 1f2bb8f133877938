/*
 * Makes the table files that tests start from. The two log variants put a scoped switch around
 * CreateTableFile, so the global AlwaysCreateLog has its old value again once they are left.
 * Family tables take another way: the header area is prepared here, then the data file and an
 * empty memo file are written one after the other.
 */
#include "tests/support/TableCreation.h"

#include <algorithm>

namespace {

// Sets AlwaysCreateLog while it lives.
class TLogSwitch {
public:
  explicit TLogSwitch(bool on) : saved_(AlwaysCreateLog) { AlwaysCreateLog = on; }
  ~TLogSwitch() { AlwaysCreateLog = saved_; }
  TLogSwitch(const TLogSwitch&) = delete;
  TLogSwitch& operator=(const TLogSwitch&) = delete;

private:
  bool saved_;
};

}  // namespace

void CreateTableFileWithoutLog(const std::string& basePath, TDBF_Fields& list, bool binary,
                               TTableCodePage codePage) {
  const TLogSwitch off(false);
  CreateTableFile(basePath, list, binary, codePage);
}

void CreateTableFileWithLog(const std::string& basePath, TDBF_Fields& list, bool binary) {
  const TLogSwitch on(true);
  CreateTableFile(basePath, list, binary);
}

TFamilyField FamilyField(TTableFamily family, const char* name, char type, uint8_t length, uint8_t decimals,
                         uint8_t flags) {
  TFamilyField field;
  field.Field.Name = name;
  field.Field.FieldType = type;
  field.Field.Length = FamilyFieldWidth(family, type, length);
  field.Field.Decimals = decimals;
  field.Field.Flags = flags;
  return field;
}

void MakeFamilyTable(const std::string& base, TTableFamily family, const std::vector<TFamilyField>& fields,
                     uint8_t version, uint32_t blockBytes) {
  std::vector<uint8_t> area(size_t(TableHeaderBytes), 0);
  area[0] = version;
  if (family == TTableFamily::DBase7) {
    const std::string driver = "DB866RU0";
    // The area must reach its full size before the copy, which does not enlarge a vector: the
    // eight characters of the driver name fill bytes 32 to 39, the rest stays zero.
    area.resize(68, 0);
    std::copy(driver.begin(), driver.end(), area.begin() + 32);
  }
  WriteFamilyDataFile(base + ".dbf", family, fields, area, 0x65);
  CreateEmptyFamilyMemoFile(family, base + MemoExtensionOf(family), blockBytes);
}
