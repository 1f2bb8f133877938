// Text of a table's code page (the bytes its files hold) in the encoding of an
// export: a single-byte code page one byte at a time through a table made once with
// iconv, UTF-8 text as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/TableCodePage.h"
#include "operations/export/ExportFormat.h"
#include "operations/export/TextBuffer.h"

class TTextEncoder {
public:
  // Bytes of the source code page that the target has no character for become "?";
  // ASCII stays as it is. Throws std::runtime_error when iconv lacks a code page.
  TTextEncoder(TTableCodePage source, TExportEncoding target);

  // Appends bytes in the target encoding to out.
  void Append(std::string& out, std::string_view bytes) const;
  void Append(TTextBuffer& out, std::string_view bytes) const {
    out.Advance(EncodeInto(out.Room(RoomFor(bytes.size())), bytes));
  }
  // The target form of one byte: 1 to 3 bytes.
  std::string_view Of(uint8_t c) const {
    return std::string_view(reinterpret_cast<const char*>(&forms_[c]), sizes_[c]);
  }
  std::string Encoded(std::string_view bytes) const {
    std::string out;
    Append(out, bytes);
    return out;
  }

private:
  // Room that EncodeInto may write for count bytes: every form is written as four.
  static size_t RoomFor(size_t count) { return count * 3 + 1; }
  // Writes the target form of bytes at target; the bytes written.
  size_t EncodeInto(char* target, std::string_view bytes) const;

  std::array<uint32_t, 256> forms_{};  // a form's bytes, first in the lowest byte
  std::array<uint8_t, 256> sizes_{};
  bool identity_ = true;
  bool fromUtf8_ = false;  // UTF-8 text into a code page of the target
  TTableCodePage utf8Target_ = TableCodePageUtf8;
};
