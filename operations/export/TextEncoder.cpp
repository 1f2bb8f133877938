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
    TForm& form = forms_[size_t(c)];
    char in = char(c);
    char* inPointer = &in;
    size_t inLeft = 1;
    char* outPointer = form.Bytes;
    size_t outLeft = sizeof form.Bytes - 1;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == size_t(-1) || inLeft != 0 ||
        outPointer == form.Bytes) {
      form.Bytes[0] = '?';
      form.Size = 1;
    } else {
      form.Size = uint8_t(outPointer - form.Bytes);
    }
    if (form.Size != 1 || uint8_t(form.Bytes[0]) != c) identity_ = false;
  }
  iconv_close(converter);
}

void TTextEncoder::Append(std::string& out, std::string_view bytes) const {
  if (identity_) {
    out.append(bytes);
    return;
  }
  if (fromUtf8_) {
    out += Utf8ToCodePage(bytes, utf8Target_);
    return;
  }
  const size_t start = out.size();
  out.resize(start + bytes.size() * 3 + 1);
  char* target = out.data() + start;
  for (const char byte : bytes) {
    const TForm& form = forms_[uint8_t(byte)];
    // Every form has room for four bytes: copying all of them keeps the loop free of
    // a variable-length copy.
    std::memcpy(target, form.Bytes, 4);
    target += form.Size;
  }
  out.resize(size_t(target - out.data()));
}
