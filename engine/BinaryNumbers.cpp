// Stored number formats of binary-format fields.
#include "engine/BinaryNumbers.h"

#include <bit>
#include <cmath>
#include <limits>

// Converts each stored floating-point layout to and from a host double or float by moving whole
// integers through the little-endian helpers, so host byte order doesn't matter. The 4- and 8-byte
// formats are pure bit copies, which keep the sign of zero. The 6- and 10-byte formats are taken
// apart and rebuilt with frexp and ldexp. Callers must supply buffers of the full 4, 6, 8 or 10
// bytes, as no length is checked.
float LoadSingle(const uint8_t* bytes) {
  return std::bit_cast<float>(uint32_t(LoadLittleEndian(bytes, 4)));
}

void StoreSingle(uint8_t* bytes, float value) {
  StoreLittleEndian(bytes, 4, std::bit_cast<uint32_t>(value));
}

double LoadDouble(const uint8_t* bytes) { return std::bit_cast<double>(LoadLittleEndian(bytes, 8)); }

void StoreDouble(uint8_t* bytes, double value) {
  StoreLittleEndian(bytes, 8, std::bit_cast<uint64_t>(value));
}

namespace {

constexpr int Real48Bias = 129;
constexpr int Real48FractionBits = 39;
constexpr uint64_t Real48FractionMask = (uint64_t(1) << Real48FractionBits) - 1;

void StoreReal48Parts(uint8_t* bytes, int exponent, uint64_t fraction, bool negative) {
  bytes[0] = uint8_t(exponent);
  StoreLittleEndian(bytes + 1, 5, fraction | (negative ? uint64_t(1) << Real48FractionBits : 0));
}

}  // namespace

double LoadReal48(const uint8_t* bytes) {
  // A zero exponent byte decides alone: the fraction and sign bits are ignored, so the result is
  // never negative zero.
  if (bytes[0] == 0) return 0.0;
  const uint64_t bits = LoadLittleEndian(bytes + 1, 5);
  const double significand =
      1.0 + std::ldexp(double(bits & Real48FractionMask), -Real48FractionBits);
  const double magnitude = std::ldexp(significand, int(bytes[0]) - Real48Bias);
  return (bits >> Real48FractionBits) & 1 ? -magnitude : magnitude;
}

void StoreReal48(uint8_t* bytes, double value) {
  // Clearing first lets the early returns for NaN, zero and too small values leave a complete
  // stored zero.
  for (int i = 0; i < 6; ++i) bytes[i] = 0;
  if (std::isnan(value) || value == 0.0) return;
  const bool negative = std::signbit(value);
  if (std::isinf(value)) return StoreReal48Parts(bytes, 255, Real48FractionMask, negative);
  int power = 0;
  const double mantissa = std::frexp(std::fabs(value), &power);  // [0.5, 1)
  // value = 1.fraction * 2^(power - 1)
  int exponent = power - 1 + Real48Bias;
  // Doubling the mantissa and taking off 1 leaves the fraction behind the implied 1. For 10.0,
  // frexp gives 0.625 and power 4, so the exponent is 132 and the fraction 0.25 * 2^39 = 2^37.
  double scaled = std::nearbyint(std::ldexp(2.0 * mantissa - 1.0, Real48FractionBits));
  uint64_t fraction = uint64_t(scaled);
  // A fraction rounded to 2^39 would spill into the sign bit. The range checks come after this
  // carry because it can move the exponent into or out of range.
  if (fraction > Real48FractionMask) {  // rounded up to the next power of two
    fraction = 0;
    ++exponent;
  }
  if (exponent <= 0) return;  // below the smallest magnitude
  if (exponent > 255) return StoreReal48Parts(bytes, 255, Real48FractionMask, negative);
  StoreReal48Parts(bytes, exponent, fraction, negative);
}

namespace {

constexpr int ExtendedBias = 16383;

}  // namespace

double LoadExtended(const uint8_t* bytes) {
  const uint64_t significand = LoadLittleEndian(bytes, 8);
  const unsigned top = unsigned(LoadLittleEndian(bytes + 8, 2));
  const bool negative = (top & 0x8000) != 0;
  const int exponent = int(top & 0x7FFF);
  double magnitude;
  if (exponent == 0x7FFF) {
    // The shift drops the integer bit, so only the 63 fraction bits tell infinity from NaN.
    magnitude = (significand << 1) == 0 ? std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::quiet_NaN();
  } else {
    // Denormals have the exponent of 1 without the integer bit set.
    const int power = (exponent == 0 ? 1 : exponent) - ExtendedBias - 63;
    // The significand is scaled as an integer, hence the extra 63 in power: 1.0 is stored as 2^63
    // with exponent 16383, giving 2^63 * 2^-63.
    magnitude = std::ldexp(double(significand), power);
  }
  return negative ? -magnitude : magnitude;
}

void StoreExtended(uint8_t* bytes, double value) {
  uint64_t significand = 0;
  unsigned top = std::signbit(value) ? 0x8000 : 0;
  if (std::isnan(value)) {
    significand = uint64_t(0xC000000000000000ull);
    top |= 0x7FFF;
  } else if (std::isinf(value)) {
    significand = uint64_t(0x8000000000000000ull);
    top |= 0x7FFF;
  } else if (value != 0.0) {
    int power = 0;
    const double mantissa = std::frexp(std::fabs(value), &power);  // [0.5, 1), 53 bits
    // The scaled mantissa lies in [2^63, 2^64), so it fits and its integer bit is set, even for
    // denormal doubles.
    significand = uint64_t(std::ldexp(mantissa, 64));               // exact
    top |= unsigned(power - 1 + ExtendedBias);
  }
  StoreLittleEndian(bytes, 8, significand);
  StoreLittleEndian(bytes + 8, 2, top);
}
