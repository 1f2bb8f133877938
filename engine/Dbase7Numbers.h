// The binary values of dBase 7 fields (docs/dbase7-format.md): big-endian, made so
// that their bytes order as the values do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// I and +: 32 bits, big-endian, the sign bit flipped (0x80000000 is 0).
inline int32_t LoadDbase7Integer(const uint8_t* bytes) {
  const uint32_t stored = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  return int32_t(stored ^ 0x80000000u);
}
inline void StoreDbase7Integer(uint8_t* bytes, int32_t value) {
  const uint32_t stored = uint32_t(value) ^ 0x80000000u;
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(stored >> (24 - 8 * i));
}

// O: an IEEE double, big-endian; a positive value with its sign bit set, a negative
// one with every bit inverted.
inline double LoadDbase7Double(const uint8_t* bytes) {
  uint64_t stored = 0;
  for (int i = 0; i < 8; ++i) stored = stored << 8 | bytes[i];
  const uint64_t bits = (stored & 0x8000000000000000ull) ? stored ^ 0x8000000000000000ull : ~stored;
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}
inline void StoreDbase7Double(uint8_t* bytes, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  const uint64_t stored = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
  for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(stored >> (56 - 8 * i));
}

// The bytes of a new record's binary field of type: 0 for I, + and O, and zero
// bytes (no time stamp) for @ and narrower fields.
inline void StoreDbase7Blank(uint8_t* bytes, size_t width, char type) {
  std::memset(bytes, 0, width);
  if (width >= 4 && (type == 'I' || type == '+')) StoreDbase7Integer(bytes, 0);
  if (width >= 8 && type == 'O') StoreDbase7Double(bytes, 0);
}

// @: the Julian day number and the milliseconds after midnight, each 32 bits,
// big-endian.
inline uint32_t LoadBigEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}
inline void StoreBigEndian32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (24 - 8 * i));
}

// Descriptor bytes of dBase 7: 48 each from byte 68 (behind the header and the
// language driver's name), the name in the first 32.
inline constexpr size_t Dbase7DescriptorsAt = 68;
inline constexpr size_t Dbase7DescriptorBytes = 48;
inline constexpr size_t Dbase7NameBytes = 32;
// The longest name a descriptor keeps with a zero byte behind it.
inline constexpr size_t Dbase7LongestName = Dbase7NameBytes - 1;
inline constexpr size_t Dbase7TypeAt = 32;
inline constexpr size_t Dbase7LengthAt = 33;
inline constexpr size_t Dbase7DecimalsAt = 34;
inline constexpr size_t Dbase7NextValueAt = 40;
// The language driver's name: the 32 bytes behind the header.
inline constexpr size_t Dbase7LanguageDriverNameAt = 32;
