// Text of a table's code page (the bytes its files hold) in the encoding of an
// export: a single-byte code page one byte at a time through a table made once with
// iconv, UTF-8 text as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/TableCodePage.h"
#include "operations/export/ExportFormat.h"

class TTextEncoder {
public:
  // Bytes of the source code page that the target has no character for become "?";
  // ASCII stays as it is. Throws std::runtime_error when iconv lacks a code page.
  TTextEncoder(TTableCodePage source, TExportEncoding target);

  // Appends bytes in the target encoding to out.
  void Append(std::string& out, std::string_view bytes) const;
  // The target form of one byte: 1 to 3 bytes.
  std::string_view Of(uint8_t c) const { return std::string_view(forms_[c].Bytes, forms_[c].Size); }
  std::string Encoded(std::string_view bytes) const {
    std::string out;
    Append(out, bytes);
    return out;
  }

private:
  struct TForm {
    char Bytes[4] = {};
    uint8_t Size = 0;
  };
  std::array<TForm, 256> forms_;
  bool identity_ = true;
  bool fromUtf8_ = false;  // UTF-8 text into a code page of the target
  TTableCodePage utf8Target_ = TableCodePageUtf8;
};
