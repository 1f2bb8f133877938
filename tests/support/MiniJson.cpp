/*
 * Parses a JSON text into a tree of values by recursive descent. Parse builds a parser over the
 * text and asks it for the whole document; the value routine looks at the next significant
 * character, picks the form, and calls itself for array items and object members. One index is
 * shared by all routines and only moves forward, and every syntax error is thrown with that index.
 */
#include "tests/support/MiniJson.h"

#include <cstdlib>
#include <stdexcept>

class TJsonParser {
public:
  explicit TJsonParser(const std::string& text) : text_(text) {}

  TJsonValue Document() {
    TJsonValue value = Value();
    SkipSpace();
    // Without this check a valid value followed by other characters, such as "1 2", would be
    // accepted.
    if (at_ != text_.size()) Fail("text behind the value");
    return value;
  }

private:
  [[noreturn]] void Fail(const char* what) const {
    throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(at_));
  }
  void SkipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' ||
                                  text_[at_] == '\t')) {
      ++at_;
    }
  }
  // Skips white space but does not consume the character it returns, so callers advance the index
  // themselves.
  char Peek() {
    SkipSpace();
    if (at_ >= text_.size()) Fail("unexpected end");
    return text_[at_];
  }
  void Expect(char c) {
    if (Peek() != c) Fail("unexpected character");
    ++at_;
  }
  bool Word(const char* word) {
    const std::string w(word);
    // Compares at the index without skipping space; Value has already called Peek, so the index is
    // inside the text. On a mismatch it stays put and the next word can be tried.
    if (text_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }
  // Input comes from four hex digits, so three bytes are enough. For example 0x416 gives 0xC0 |
  // 0x10 = D0 and 0x80 | 0x16 = 96.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  std::string String() {
    Expect('"');
    std::string out;
    while (true) {
      // From here characters are read directly, not through Peek, because spaces inside a string
      // belong to it.
      if (at_ >= text_.size()) Fail("unterminated string");
      const char c = text_[at_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) Fail("unterminated escape");
      const char e = text_[at_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          // Checked first because substr would silently return fewer than four digits at the end
          // of the text.
          if (at_ + 4 > text_.size()) Fail("short \\u escape");
          AppendUtf8(out, static_cast<unsigned>(std::stoul(text_.substr(at_, 4), nullptr, 16)));
          at_ += 4;
          break;
        }
        default: out += e;  // \" \\ \/
      }
    }
  }
  TJsonValue Value() {
    TJsonValue v;
    const char c = Peek();
    if (c == '{') {
      v.kind_ = TJsonValue::TKind::Object;
      ++at_;
      if (Peek() == '}') {
        ++at_;
        return v;
      }
      while (true) {
        std::string name = String();
        Expect(':');
        // A repeated name replaces the earlier value, so the last one counts.
        v.members_[name] = Value();
        if (Peek() == ',') {
          ++at_;
          // Goes back to String, which demands a quote, so a comma directly before the closing
          // brace is an error.
          continue;
        }
        Expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind_ = TJsonValue::TKind::Array;
      ++at_;
      if (Peek() == ']') {
        ++at_;
        return v;
      }
      while (true) {
        v.items_.push_back(Value());
        if (Peek() == ',') {
          ++at_;
          continue;
        }
        Expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind_ = TJsonValue::TKind::String;
      v.text_ = String();
      return v;
    }
    if (Word("true") || Word("false")) {
      v.kind_ = TJsonValue::TKind::Boolean;
      // The index is already behind the word. Both words end in 'e', so the letter before it
      // decides: 'u' in true, 's' in false.
      v.boolean_ = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return v;
    }
    if (Word("null")) return v;
    char* end = nullptr;
    v.number_ = std::strtod(text_.c_str() + at_, &end);
    // strtod leaves end at the start when it can read no number; this also catches a stray bracket
    // or an unknown word.
    if (end == text_.c_str() + at_) Fail("not a value");
    v.kind_ = TJsonValue::TKind::Number;
    at_ = static_cast<size_t>(end - text_.c_str());
    return v;
  }

  // Only a reference, so the text must outlive the parser; Parse uses the parser within a single
  // expression.
  const std::string& text_;
  size_t at_ = 0;
};

TJsonValue TJsonValue::Parse(const std::string& text) { return TJsonParser(text).Document(); }

// Uses at, which does not create a missing member and so works on a const value.
const TJsonValue& TJsonValue::operator[](const std::string& name) const { return members_.at(name); }
