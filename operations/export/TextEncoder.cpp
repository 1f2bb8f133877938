// The byte tables of the export encodings, made by the C library's iconv, so that
// every character of 866 and 1251 gets its own Unicode form (866's box drawing
// included, which the program's 1251 pairing carries as other letters).
#include "operations/export/TextEncoder.h"

#include <iconv.h>
#include <stdexcept>

namespace {

const char* SourceName(TTableCodePage source) { return source == TableCodePage1251 ? "CP1251" : "CP866"; }

const char* TargetName(TExportEncoding target) {
  switch (target) {
    case TExportEncoding::Cp1251: return "CP1251";
    case TExportEncoding::Cp866: return "CP866";
    case TExportEncoding::Utf8: break;
  }
  return "UTF-8";
}

constexpr uint64_t HighBits = 0x8080808080808080ull;

}  // namespace

TTextEncoder::TTextEncoder(TTableCodePage source, TExportEncoding target) {
  iconv_t converter = iconv_open(TargetName(target), SourceName(source));
  if (converter == iconv_t(-1))
    throw std::runtime_error(std::string("iconv cannot convert ") + SourceName(source) + " to " +
                             TargetName(target));
  for (int c = 0; c < 256; ++c) {
    char form[4] = {};
    char in = char(c);
    char* inPointer = &in;
    size_t inLeft = 1;
    char* outPointer = form;
    size_t outLeft = 3;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    size_t size = 1;
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == size_t(-1) || inLeft != 0 ||
        outPointer == form)
      form[0] = '?';
    else
      size = size_t(outPointer - form);
    std::memcpy(&forms_[size_t(c)], form, 4);
    sizes_[size_t(c)] = uint8_t(size);
    if (size != 1 || uint8_t(form[0]) != c) identity_ = false;
  }
  iconv_close(converter);
}

size_t TTextEncoder::EncodeInto(char* target, std::string_view bytes) const {
  if (identity_) {
    std::memcpy(target, bytes.data(), bytes.size());
    return bytes.size();
  }
  char* const start = target;
  const char* source = bytes.data();
  const char* const end = source + bytes.size();
  while (source < end) {
    // Eight ASCII bytes, which every encoding keeps, go whole.
    if (end - source >= 8) {
      uint64_t word;
      std::memcpy(&word, source, 8);
      if ((word & HighBits) == 0) {
        std::memcpy(target, &word, 8);
        source += 8;
        target += 8;
        continue;
      }
    }
    const uint8_t c = uint8_t(*source++);
    // Four bytes are written for every form (the room allows it); its size counts.
    std::memcpy(target, &forms_[c], 4);
    target += sizes_[c];
  }
  return size_t(target - start);
}

void TTextEncoder::Append(std::string& out, std::string_view bytes) const {
  const size_t start = out.size();
  out.resize(start + RoomFor(bytes.size()) + 8);
  out.resize(start + EncodeInto(out.data() + start, bytes));
}
