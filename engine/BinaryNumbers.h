// Little-endian integers and the floating-point formats of binary-format fields,
// converted from and to their stored bytes explicitly (independent of the host's
// long double and byte order).
#pragma once

#include <cstdint>

// The low size bytes (1-8) as an unsigned number; 8 bytes give the full pattern.
// Inline: the table's header facts are read through it at every record step.
inline uint64_t LoadLittleEndian(const uint8_t* bytes, unsigned size) {
  uint64_t value = 0;
  for (unsigned i = 0; i < size && i < 8; ++i) value |= uint64_t(bytes[i]) << (8 * i);
  return value;
}

// The low size bytes (1-8) of value.
inline void StoreLittleEndian(uint8_t* bytes, unsigned size, uint64_t value) {
  for (unsigned i = 0; i < size && i < 8; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

float LoadSingle(const uint8_t* bytes);
void StoreSingle(uint8_t* bytes, float value);
double LoadDouble(const uint8_t* bytes);
void StoreDouble(uint8_t* bytes, double value);

// The 6-byte real: byte 0 the exponent biased by 129 (0 means the value 0), bytes
// 1-5 the 39-bit fraction behind an implied leading 1, least significant byte
// first, the top bit of byte 5 the sign. Storing rounds to 39 bits (half to even);
// magnitudes below the smallest value store 0, above the largest (and infinities)
// store the largest, NaN stores 0.
double LoadReal48(const uint8_t* bytes);
void StoreReal48(uint8_t* bytes, double value);

// The x87 80-bit extended format: bytes 0-7 the 64-bit significand with its explicit
// integer bit, bytes 8-9 the sign (bit 15) and the exponent biased by 16383. A
// double converts to it exactly; reading rounds to the nearest double (magnitudes
// beyond the double range read as infinity).
double LoadExtended(const uint8_t* bytes);
void StoreExtended(uint8_t* bytes, double value);
