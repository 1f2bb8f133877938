// A growing byte buffer for the text writers, appended to like a std::string but
// without filling the room it makes: the encoder writes its bytes straight into it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

class TTextBuffer {
public:
  explicit TTextBuffer(size_t capacity = 0) { Reserve(capacity); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return data_.get(); }
  void clear() { size_ = 0; }

  // At least count bytes of room behind the text, to be written and then taken in
  // by Advance.
  char* Room(size_t count) {
    if (capacity_ - size_ < count) Reserve(std::max(capacity_ * 2, size_ + count));
    return data_.get() + size_;
  }
  void Advance(size_t count) { size_ += count; }

  void append(std::string_view bytes) {
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  TTextBuffer& operator+=(std::string_view bytes) {
    append(bytes);
    return *this;
  }
  TTextBuffer& operator+=(char c) {
    *Room(1) = c;
    ++size_;
    return *this;
  }

private:
  void Reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
