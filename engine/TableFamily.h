// The writer family a table comes from, told by its version byte: which field types,
// memo file and header areas go with it (docs/foxpro-format.md).
#pragma once

#include <cstddef>
#include <cstdint>

enum class TTableFamily : uint8_t {
  DBase,         // dBase III and this program's own formats: .dbt memos
  DBase4,        // dBase IV with memos (0x7B, 0x8B, 0xCB): .dbt memos that carry their length
  DBase7,        // dBase 7 (0x04, 0x8C): 48-byte descriptors, binary I, O, @, +; dBase IV memos
  FoxPro2,       // FoxPro 2 and FoxBASE (0xF5, 0xFB): .fpt memos, block numbers as text
  VisualFoxPro,  // Visual FoxPro (0x30, 0x31, 0x32): .fpt memos, binary fields, null flags
};

TTableFamily TableFamilyOf(uint8_t version);
inline bool IsFoxProFamily(TTableFamily family) {
  return family == TTableFamily::FoxPro2 || family == TTableFamily::VisualFoxPro;
}
// The memo file's block size is read from its header, not fixed at 512.
inline bool HasMemoBlockSize(TTableFamily family) { return family != TTableFamily::DBase; }
// The memo file has the dBase IV layout: memos that carry their length.
inline bool HasDbase4Memos(TTableFamily family) {
  return family == TTableFamily::DBase4 || family == TTableFamily::DBase7;
}
// dBase 7 fields stored as binary values: I and + (32 bits, big-endian, the sign bit
// flipped), O (a double, big-endian, ordered as its bytes), @ (a time stamp).
inline bool IsDbase7BinaryType(TTableFamily family, char type) {
  return family == TTableFamily::DBase7 && (type == 'I' || type == '+' || type == 'O' || type == '@');
}
// The version byte with its memo-file bit (0x80) set or cleared, where that keeps
// the table in its family; else the byte as it is (0xB2 cleared would read as
// Visual FoxPro, 0x0C set as dBase 7).
uint8_t VersionWithMemoBit(uint8_t version, bool memo);
// The memo file's extension: ".fpt" for the FoxPro families, ".dbt" for the others.
const char* MemoExtensionOf(TTableFamily family);

// Visual FoxPro descriptor byte 18: the field's flags.
inline constexpr size_t DescriptorFlagsAt = 18;
inline constexpr uint8_t FieldFlagSystem = 0x01;    // hidden (the _NullFlags field)
inline constexpr uint8_t FieldFlagNullable = 0x02;  // may hold null, one bit in _NullFlags
inline constexpr uint8_t FieldFlagBinary = 0x04;    // bytes without code page
inline constexpr uint8_t FieldFlagAutoIncrement = 0x0C;
// Autoincrement: the next value (32 bits) and the step (a byte) in the descriptor.
inline constexpr size_t DescriptorNextValueAt = 19;
inline constexpr size_t DescriptorStepAt = 23;
// The type letter of the hidden null flags field.
inline constexpr char NullFlagsType = '0';

// The kinds of memo that an .fpt block header names.
inline constexpr uint32_t FoxProPictureMemo = 0;
inline constexpr uint32_t FoxProTextMemo = 1;

// Visual FoxPro fields stored as binary values (integers, currency, date-times,
// doubles, 4-byte memo block numbers, varbinary), not as text; zero bytes when blank.
inline bool IsFoxProBinaryType(TTableFamily family, char type) {
  if (family != TTableFamily::VisualFoxPro) return false;
  switch (type) {
    case 'I': case 'Y': case 'T': case 'B': case 'M': case 'G': case 'P': case 'Q': case 'W': return true;
    default: return false;
  }
}
// The fields that refer to the memo file: M; G, P, W in the FoxPro families; B and G
// in dBase 7; B in the binary format (binary), whose text-format tables keep a B field
// as its bytes.
inline bool IsMemoFieldType(TTableFamily family, bool binary, char type) {
  if (type == 'M') return true;
  if (IsFoxProFamily(family)) return type == 'G' || type == 'P' || type == 'W';
  if (family == TTableFamily::DBase7) return type == 'B' || type == 'G';
  return type == 'B' && binary;
}
// FoxPro fields whose memo holds bytes that are no text (pictures, objects, blobs).
inline bool IsFoxProBlobType(TTableFamily family, char type) {
  return IsFoxProFamily(family) && (type == 'G' || type == 'P' || type == 'W');
}
