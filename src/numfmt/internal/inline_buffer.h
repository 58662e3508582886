// Small buffers with inline storage for the rendering hot path: they live on
// the stack and reach the heap only when a format or a value asks for more
// than the inline room (very long codes, 300-digit numbers).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

namespace tabloom::numfmt {

// A growable byte string (UTF-8) with `N` bytes of inline storage.
template <std::size_t N = 128>
class InlineText {
 public:
  InlineText() = default;
  // Copies are ruled out because ptr_ may point at the object's own inline_ array, so a
  // member-wise copy would write into the source's storage. Declaring these also suppresses moves,
  // so callers pass buffers by reference.
  InlineText(const InlineText&) = delete;
  InlineText& operator=(const InlineText&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return ptr_; }
  char* data() { return ptr_; }
  char operator[](std::size_t i) const { return ptr_[i]; }
  char& operator[](std::size_t i) { return ptr_[i]; }
  // Needs a non-empty buffer, as does pop_back: with size_ at 0 the index would wrap around.
  char back() const { return ptr_[size_ - 1]; }
  std::string_view view() const { return {ptr_, size_}; }
  std::string_view substr(std::size_t pos, std::size_t len) const { return {ptr_ + pos, len}; }

  // Keeps the current storage, so a reused buffer that has already grown does not allocate again
  // for text of the same length.
  void clear() { size_ = 0; }
  void truncate(std::size_t n) { size_ = std::min(size_, n); }
  void pop_back() { --size_; }

  void push_back(char c) {
    reserve(size_ + 1);
    ptr_[size_++] = c;
  }
  void append(std::string_view s) {
    reserve(size_ + s.size());
    // An empty view may carry a null pointer, which memcpy does not accept even for zero bytes.
    if (!s.empty()) std::memcpy(ptr_ + size_, s.data(), s.size());
    size_ += s.size();
  }
  void append(std::size_t n, char c) {
    reserve(size_ + n);
    std::memset(ptr_ + size_, c, n);
    size_ += n;
  }
  void insert_front(char c) {
    reserve(size_ + 1);
    std::memmove(ptr_ + 1, ptr_, size_);
    ptr_[0] = c;
    ++size_;
  }
  // Reverses bytes, not characters, so a multi-byte UTF-8 sequence in the tail would come out
  // scrambled.
  void reverse_from(std::size_t start) { std::reverse(ptr_ + start, ptr_ + size_); }

  // Grows to twice the old capacity or to the request, whichever is larger: a 96-byte buffer asked
  // for 97 goes to 192, asked for 300 to 300.
  void reserve(std::size_t need) {
    if (need <= cap_) return;
    std::size_t cap = std::max(need, cap_ * 2);
    auto grown = std::make_unique<char[]>(cap);
    // The bytes must be copied before heap_ is replaced, since ptr_ may point into the block that
    // the assignment frees.
    std::memcpy(grown.get(), ptr_, size_);
    heap_ = std::move(grown);
    ptr_ = heap_.get();
    cap_ = cap;
  }

 private:
  char inline_[N];
  std::unique_ptr<char[]> heap_;
  // Points at inline_ or at heap_'s block; reserve is the one place that switches it, together
  // with cap_.
  char* ptr_ = inline_;
  std::size_t size_ = 0;
  std::size_t cap_ = N;
};

// A vector of trivially copyable elements with `N` inline slots.
template <class T, std::size_t N>
class InlineVec {
  // Growing copies the elements and leaves the old ones in inline_ undestroyed, which is sound
  // just for trivially copyable types.
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  InlineVec() = default;
  InlineVec(const InlineVec&) = delete;
  InlineVec& operator=(const InlineVec&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return ptr_[i]; }
  const T& operator[](std::size_t i) const { return ptr_[i]; }
  const T& front() const { return ptr_[0]; }
  const T& back() const { return ptr_[size_ - 1]; }
  const T* begin() const { return ptr_; }
  const T* end() const { return ptr_ + size_; }

  void assign(std::size_t n, const T& value) {
    // Dropping the size first keeps reserve from copying elements that are about to be
    // overwritten.
    size_ = 0;
    reserve(n);
    std::fill(ptr_, ptr_ + n, value);
    size_ = n;
  }
  void push_back(const T& value) {
    reserve(size_ + 1);
    ptr_[size_++] = value;
  }

 private:
  void reserve(std::size_t need) {
    if (need <= cap_) return;
    std::size_t cap = std::max(need, cap_ * 2);
    auto grown = std::make_unique<T[]>(cap);
    std::copy(ptr_, ptr_ + size_, grown.get());
    heap_ = std::move(grown);
    ptr_ = heap_.get();
    cap_ = cap;
  }

  T inline_[N];
  std::unique_ptr<T[]> heap_;
  T* ptr_ = inline_;
  std::size_t size_ = 0;
  std::size_t cap_ = N;
};

// One code point as UTF-8 bytes, without touching the heap.
struct Utf8Char {
  char bytes[4];
  std::size_t size;
  // The view points into this object, so a temporary's view must be used within the same full
  // expression.
  std::string_view view() const { return {bytes, size}; }
};

// The thresholds pick the shortest encoding; U+00A0 falls in the two-byte range and becomes C2 A0.
inline Utf8Char encode_utf8(char32_t cp) {
  Utf8Char u{};
  if (cp < 0x80) {
    u.bytes[0] = static_cast<char>(cp);
    u.size = 1;
  } else if (cp < 0x800) {
    u.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    u.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    u.size = 2;
  } else if (cp < 0x10000) {
    u.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    u.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    u.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    u.size = 3;
  } else {
    u.bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
    u.bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    u.bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    u.bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
    u.size = 4;
  }
  return u;
}

}  // namespace tabloom::numfmt
