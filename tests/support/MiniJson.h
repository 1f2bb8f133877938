// A small JSON reader for the readings of the corpus tables: values as a tree,
// strings as UTF-8 bytes. Throws std::runtime_error on malformed text.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class TJsonValue {
public:
  enum class TKind { Null, Boolean, Number, String, Array, Object };

  static TJsonValue Parse(const std::string& text);

  TKind Kind() const { return kind_; }
  double Number() const { return number_; }
  bool Boolean() const { return boolean_; }
  const std::string& Text() const { return text_; }
  const std::vector<TJsonValue>& Items() const { return items_; }
  // The member of an object; throws std::out_of_range when there is none.
  const TJsonValue& operator[](const std::string& name) const;

private:
  friend class TJsonParser;
  TKind kind_ = TKind::Null;
  double number_ = 0;
  bool boolean_ = false;
  std::string text_;
  std::vector<TJsonValue> items_;
  std::map<std::string, TJsonValue> members_;
};
