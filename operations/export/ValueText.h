// The text forms of export values shared by the writers, into a std::string or a
// TTextBuffer: a number with "." or "," as its decimal sign, a date as YYYY-MM-DD or
// dd.mm.yyyy, a date-time as YYYY-MM-DD hh:mm:ss (with "T" between them when asked)
// or dd.mm.yyyy hh:mm:ss, and texts with chosen ASCII bytes escaped.
#pragma once

#include <array>
#include <string_view>

#include "operations/export/ExportValues.h"
#include "operations/export/TextEncoder.h"

// The replacement text of each ASCII byte; nullptr keeps it.
using TEscapes = std::array<const char*, 128>;

namespace ValueTextDetail {

// Two decimal digits of 0..99.
inline const char* DigitPair(int value) {
  static constexpr char pairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  return pairs + 2 * (value < 0 ? 0 : value % 100);
}

template <class TOut>
void AppendTwo(TOut& out, int value) {
  out.append(std::string_view(DigitPair(value), 2));
}

template <class TOut>
void AppendYear(TOut& out, int year) {
  AppendTwo(out, year / 100);
  AppendTwo(out, year);
}

}  // namespace ValueTextDetail

template <class TOut>
void AppendNumber(TOut& out, std::string_view digits, bool russian) {
  if (!russian) {
    out.append(digits);
    return;
  }
  const size_t point = digits.find('.');
  out.append(digits.substr(0, point));
  if (point == std::string_view::npos) return;
  out += ',';
  out.append(digits.substr(point + 1));
}

template <class TOut>
void AppendDate(TOut& out, const TExportValue& value, bool russian) {
  using namespace ValueTextDetail;
  if (russian) {
    AppendTwo(out, value.Day);
    out += '.';
    AppendTwo(out, value.Month);
    out += '.';
    AppendYear(out, value.Year);
    return;
  }
  AppendYear(out, value.Year);
  out += '-';
  AppendTwo(out, value.Month);
  out += '-';
  AppendTwo(out, value.Day);
}

template <class TOut>
void AppendDateTime(TOut& out, const TExportValue& value, bool russian, char separator = ' ') {
  using namespace ValueTextDetail;
  AppendDate(out, value, russian);
  out += russian ? ' ' : separator;
  AppendTwo(out, value.Hour);
  out += ':';
  AppendTwo(out, value.Minute);
  out += ':';
  AppendTwo(out, value.Second);
}

// Appends bytes through the encoder, each ASCII byte that escapes names replaced by
// its text.
template <class TOut>
void AppendEscaped(TOut& out, std::string_view bytes, const TTextEncoder& encoder, const TEscapes& escapes) {
  size_t run = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t c = uint8_t(bytes[i]);
    if (c >= 128 || escapes[c] == nullptr) continue;
    encoder.Append(out, bytes.substr(run, i - run));
    out += std::string_view(escapes[c]);
    run = i + 1;
  }
  encoder.Append(out, bytes.substr(run));
}
