// The byte tables of the export encodings, made by the C library's iconv, so that
// every character of 866 and 1251 gets its own Unicode form (866's box drawing
// included, which the program's 1251 pairing carries as other letters).
#include "operations/export/TextEncoder.h"

#include <cstring>
#include <iconv.h>
#include <stdexcept>

#include "engine/CodePageIconv.h"

namespace {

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
  const char* sourceName = IconvNameOf(source);
  // UTF-8 text is no byte table's: it is converted as a whole (or kept, for UTF-8).
  if (source == TableCodePageUtf8) {
    utf8Target_ = target == TExportEncoding::Utf8 ? TableCodePageUtf8
                  : target == TExportEncoding::Cp866 ? TableCodePage866
                                                      : TableCodePage1251;
    identity_ = target == TExportEncoding::Utf8;
    fromUtf8_ = !identity_;
    return;
  }
  iconv_t converter = iconv_open(TargetName(target), sourceName);
  if (converter == iconv_t(-1))
    throw std::runtime_error(std::string("iconv cannot convert ") + sourceName + " to " + TargetName(target));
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
  if (fromUtf8_) {
    // One byte or fewer for each of the text's bytes: within the room of RoomFor.
    const std::string converted = Utf8ToCodePage(bytes, utf8Target_);
    std::memcpy(target, converted.data(), converted.size());
    return converted.size();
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
