// New data and memo files in the header layouts of the FoxPro and dBase IV/7 families.
#include "engine/FamilyTableCreate.h"

#include <algorithm>
#include <cstring>

#include "engine/Dbase7Numbers.h"
#include "engine/FileSteps.h"
#include "engine/FoxProMemo.h"
#include "foundation/Clock.h"

namespace {

// Visual FoxPro: the area behind the descriptors' 0x0D, and header byte 28's bit
// that says the table has a memo file.
constexpr size_t BacklinkBytes = 263;
constexpr size_t TableFlagsAt = 28;
constexpr uint8_t TableFlagMemo = 0x02;
// AutoIncrementOfArea recognises the hidden column by its type and the system flag, and leaves it
// out of its count.
constexpr uint8_t NullFlagsFieldFlags = FieldFlagSystem | FieldFlagBinary;
const std::string NullFlagsName = "_NullFlags";
// dBase 7: the language driver's name and the reserved bytes behind it.
constexpr size_t Dbase7NameAreaBytes = Dbase7DescriptorsAt - Dbase7LanguageDriverNameAt;

// Each field of these types takes a bit in the null flags column and raises the version byte to
// 0x32.
bool IsVariable(char type) { return type == 'V' || type == 'Q'; }

bool IsAutoIncrement(TTableFamily family, const TFamilyField& field) {
  if (family == TTableFamily::DBase7) return field.Field.FieldType == '+';
  // The whole mask must be set; a field with only part of its bits does not count.
  return (field.Field.Flags & FieldFlagAutoIncrement) == FieldFlagAutoIncrement;
}

// The version byte: the family's byte for the fields, the old one where it still fits.
uint8_t VersionOf(TTableFamily family, uint8_t old, const std::vector<TFamilyField>& fields) {
  const auto any = [&](auto test) { return std::any_of(fields.begin(), fields.end(), test); };
  const bool memo = any([&](const TFamilyField& f) { return IsMemoFieldType(family, false, f.Field.FieldType); });
  switch (family) {
    case TTableFamily::VisualFoxPro: {
      const uint8_t needed = any([](const TFamilyField& f) { return IsVariable(f.Field.FieldType); }) ? 0x32
                             : any([&](const TFamilyField& f) { return IsAutoIncrement(family, f); }) ? 0x31
                                                                                                       : 0x30;
      // The byte may rise but not fall within the family: an old 0x32 stays 0x32 without variable
      // fields, and an old 0x30 with an auto-increment field becomes 0x31. A byte of another
      // family counts as 0x30.
      return std::max(TableFamilyOf(old) == family ? old : uint8_t(0x30), needed);
    }
    case TTableFamily::FoxPro2: return memo ? uint8_t(0xF5) : old;
    case TTableFamily::DBase4: return memo ? old : uint8_t(TextFormatVersion);
    case TTableFamily::DBase7: return memo ? uint8_t(0x8C) : uint8_t(0x04);
    default: return old;
  }
}

// The 0x0D that ends the old descriptors, from the header area; size when none.
size_t DescriptorsEndOf(TTableFamily family, const std::vector<uint8_t>& area) {
  const size_t first = family == TTableFamily::DBase7 ? Dbase7DescriptorsAt : size_t(TableHeaderBytes);
  const size_t step = family == TTableFamily::DBase7 ? Dbase7DescriptorBytes : size_t(DescriptorBytes);
  // Only the first byte of each descriptor is tested, since 0x0D may also occur inside one, as in
  // a field of length 13.
  for (size_t at = first; at < area.size(); at += step)
    if (area[at] == DescriptorsEnd) return at;
  return area.size();
}

// Writes no zero byte behind the name: descriptor must be zeroed beforehand, and longer names are
// cut to bytes.
void StoreName(uint8_t* descriptor, const std::string& name, size_t bytes) {
  std::memcpy(descriptor, name.data(), std::min(name.size(), bytes));
}

void AppendDescriptor(std::vector<uint8_t>& out, TTableFamily family, const TFamilyField& field, uint16_t offset) {
  const TDBF_Field& f = field.Field;
  if (family == TTableFamily::DBase7) {
    uint8_t d[Dbase7DescriptorBytes] = {};
    StoreName(d, f.Name, Dbase7LongestName);
    d[Dbase7TypeAt] = uint8_t(f.FieldType);
    d[Dbase7LengthAt] = f.Length;
    d[Dbase7DecimalsAt] = f.Decimals;
    // Little-endian, unlike the big-endian values in the records; AutoIncrementOfArea reads it
    // back the same way.
    if (f.FieldType == '+') StoreLittleEndian(d + Dbase7NextValueAt, 4, field.NextValue);
    out.insert(out.end(), d, d + sizeof d);
    return;
  }
  uint8_t d[DescriptorBytes] = {};
  StoreName(d, f.Name, FieldNameMaxLength);
  d[DescriptorTypeAt] = uint8_t(f.FieldType);
  // The FoxPro writers keep the field's place in the record in bytes 12-15.
  if (IsFoxProFamily(family)) StoreLittleEndian(d + DescriptorTypeAt + 1, 4, offset);
  d[DescriptorLengthAt] = f.Length;
  d[DescriptorDecimalsAt] = f.Decimals;
  if (family == TTableFamily::VisualFoxPro) {
    d[DescriptorFlagsAt] = f.Flags;
    if (IsAutoIncrement(family, field)) {
      StoreLittleEndian(d + DescriptorNextValueAt, 4, field.NextValue);
      d[DescriptorStepAt] = field.Step;
    }
  }
  out.insert(out.end(), d, d + sizeof d);
}

}  // namespace

uint8_t FamilyFieldWidth(TTableFamily family, char type, uint8_t length) {
  // The memo test comes first, so a letter that is a memo type in this family never reaches the
  // number widths below.
  if (IsMemoFieldType(family, false, type)) return family == TTableFamily::VisualFoxPro ? 4 : 10;
  switch (type) {
    case 'D': return 8;
    case 'L': return 1;
    case 'I':
    case '+': return family == TTableFamily::VisualFoxPro || family == TTableFamily::DBase7 ? 4 : length;
    case 'Y':
    case 'T': return family == TTableFamily::VisualFoxPro ? 8 : length;
    case 'B': return family == TTableFamily::VisualFoxPro ? 8 : length;
    case 'O':
    case '@': return family == TTableFamily::DBase7 ? 8 : length;
    default: return length;
  }
}

// Finds the counter of the field at listIndex (from 0) in an old header area, so that a rewritten
// table can go on counting. A field that is absent or not auto-increment gives a default
// TFamilyField.
TFamilyField AutoIncrementOfArea(TTableFamily family, const std::vector<uint8_t>& area, size_t listIndex) {
  TFamilyField result;
  const size_t end = DescriptorsEndOf(family, area);
  if (family == TTableFamily::DBase7) {
    // Index 2 starts at 68 + 2 * 48 = 164, with its next value at 204. The descriptor must end
    // before the 0x0D.
    const size_t at = Dbase7DescriptorsAt + listIndex * Dbase7DescriptorBytes;
    if (at + Dbase7DescriptorBytes <= end && area[at + Dbase7TypeAt] == '+') {
      result.NextValue = uint32_t(LoadLittleEndian(area.data() + at + Dbase7NextValueAt, 4));
      // AppendDescriptor stores no step for dBase 7, so it is fixed at 1 here.
      result.Step = 1;
    }
    return result;
  }
  if (family != TTableFamily::VisualFoxPro) return result;
  size_t index = 0;
  for (size_t at = TableHeaderBytes; at + DescriptorBytes <= end; at += DescriptorBytes) {
    // Skipped before index advances, because listIndex does not count the hidden column: with that
    // column third, listIndex 2 means the fourth descriptor.
    if (area[at + DescriptorTypeAt] == uint8_t(NullFlagsType) && (area[at + DescriptorFlagsAt] & FieldFlagSystem))
      continue;
    if (index++ != listIndex) continue;
    if ((area[at + DescriptorFlagsAt] & FieldFlagAutoIncrement) == FieldFlagAutoIncrement) {
      result.NextValue = uint32_t(LoadLittleEndian(area.data() + at + DescriptorNextValueAt, 4));
      result.Step = area[at + DescriptorStepAt];
    }
    break;
  }
  return result;
}

// Builds the whole header in memory and writes a table without records. What is kept from the old
// table comes from oldArea, which may be empty; the field lengths must be final, as offsets and
// record size are summed from them.
void WriteFamilyDataFile(const std::string& path, TTableFamily family,
                         const std::vector<TFamilyField>& fields, const std::vector<uint8_t>& oldArea,
                         uint8_t languageDriver) {
  if (family == TTableFamily::DBase) throw EDbfError("A dBase III table is written by WriteDataFile");
  std::vector<uint8_t> area(size_t(TableHeaderBytes), 0);
  if (oldArea.size() >= size_t(TableHeaderBytes)) std::copy_n(oldArea.begin(), TableHeaderBytes, area.begin());
  // Clears the range from the date through the record size, including the record count, which must
  // be 0 in a file without records. Date and sizes are filled in again below.
  std::fill(area.begin() + HeaderDateAt, area.begin() + RecordSizeAt + RecordSizeWidth, uint8_t(0));
  area[HeaderVersionAt] = VersionOf(family, area[HeaderVersionAt], fields);
  area[LanguageDriverAt] = languageDriver;
  StoreHeaderDate(area.data(), NowParts());
  if (family == TTableFamily::DBase7) {
    // The language driver's name (and the reserved bytes behind it) as the old table had them.
    std::vector<uint8_t> names(Dbase7NameAreaBytes, 0);
    if (oldArea.size() >= Dbase7DescriptorsAt)
      std::copy_n(oldArea.begin() + Dbase7LanguageDriverNameAt, Dbase7NameAreaBytes, names.begin());
    // Must precede the descriptors, so that the first one lands at byte 68.
    area.insert(area.end(), names.begin(), names.end());
  }

  // Byte 0 of a record is the deletion mark. Lengths 10 and 4 give offsets 1 and 11, and the final
  // offset, 15, is the record size.
  uint16_t offset = 1;
  int16_t nullBits = 0;
  for (const TFamilyField& field : fields) {
    AppendDescriptor(area, family, field, offset);
    offset = uint16_t(offset + field.Field.Length);
    if (family != TTableFamily::VisualFoxPro) continue;
    if (IsVariable(field.Field.FieldType)) ++nullBits;
    // Counted apart from the bit above: a nullable variable field takes two bits.
    if (field.Field.Flags & FieldFlagNullable) ++nullBits;
  }
  if (nullBits > 0) {
    TFamilyField flags;
    flags.Field.Name = NullFlagsName;
    flags.Field.FieldType = NullFlagsType;
    // Bits rounded up to whole bytes: 8 bits take 1 byte, 9 take 2.
    flags.Field.Length = uint8_t((nullBits + 7) / 8);
    flags.Field.Flags = NullFlagsFieldFlags;
    AppendDescriptor(area, family, flags, offset);
    offset = uint16_t(offset + flags.Field.Length);
  }
  area.push_back(DescriptorsEnd);
  if (family == TTableFamily::VisualFoxPro) {
    std::vector<uint8_t> backlink(BacklinkBytes, 0);
    const size_t oldEnd = DescriptorsEndOf(family, oldArea) + 1;
    // Without a 0x0D in the old area, or with an empty one, oldEnd lies past its size, the test
    // fails and the backlink stays zero.
    if (oldEnd + BacklinkBytes <= oldArea.size())
      std::copy_n(oldArea.begin() + std::ptrdiff_t(oldEnd), BacklinkBytes, backlink.begin());
    area.insert(area.end(), backlink.begin(), backlink.end());
    const bool memo = std::any_of(fields.begin(), fields.end(),
                                  [&](const TFamilyField& f) { return IsMemoFieldType(family, false, f.Field.FieldType); });
    // The other flag bits stay as copied from the old header; the memo bit is also cleared, for a
    // table that has lost its last memo field.
    area[TableFlagsAt] = uint8_t(memo ? area[TableFlagsAt] | TableFlagMemo : area[TableFlagsAt] & ~TableFlagMemo);
  }
  // Measured before the end-of-data byte is added, as records start at this position: two dBase 7
  // fields give 68 + 96 + 1 = 165 in a file of 166 bytes.
  StoreLittleEndian(area.data() + HeaderSizeAt, HeaderSizeWidth, area.size());
  StoreLittleEndian(area.data() + RecordSizeAt, RecordSizeWidth, offset);
  area.push_back(EndOfData);

  WriteNewFile(path, std::string(area.begin(), area.end()));
}

// A blockBytes of 0 picks the default, 64 for FoxPro and 512 for dBase IV memos; for the remaining
// families blockBytes is ignored.
void CreateEmptyFamilyMemoFile(TTableFamily family, const std::string& path, uint32_t blockBytes) {
  if (IsFoxProFamily(family)) return CreateEmptyFoxProMemoFile(path, blockBytes == 0 ? 64 : blockBytes);
  if (HasDbase4Memos(family)) return CreateEmptyDbase4MemoFile(path, blockBytes == 0 ? 512 : blockBytes);
  CreateEmptyMemoFile(path);
}
