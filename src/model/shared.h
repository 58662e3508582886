// Immutable payloads shared by reference count: texts and byte strings that
// may be large (embedded stores, the VBA project) and must not be copied when
// a workbook or sheet is copied, plus a copy-on-write holder for values that
// are written rarely and read often.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabloom::model {

// An immutable UTF-8 text; copies share the bytes. Compares by content.
class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string text)
      : text_(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}
  SharedText(std::string_view text) : SharedText(std::string(text)) {}
  SharedText(const char* text) : SharedText(std::string(text)) {}

  std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  bool empty() const { return view().empty(); }
  std::size_t size() const { return view().size(); }
  // True when both share one block (or both are empty).
  bool same_block(const SharedText& other) const { return text_ == other.text_; }

  friend bool operator==(const SharedText& a, const SharedText& b) { return a.view() == b.view(); }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }

 private:
  std::shared_ptr<const std::string> text_;
};

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

inline SharedBytes make_shared_bytes(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// Content equality of two optional shared byte strings.
inline bool same_bytes(const SharedBytes& a, const SharedBytes& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

// Content that a file reader keeps without the model representing it (the
// package parts a workbook file held, a sheet's extension metadata). The
// reader's module derives from this; the model only holds, shares and
// compares such blocks.
class OpaqueBlock {
 public:
  virtual ~OpaqueBlock() = default;
  virtual bool equals(const OpaqueBlock& other) const = 0;
};

using OpaqueRef = std::shared_ptr<const OpaqueBlock>;

// Content equality of two optional opaque blocks.
inline bool same_opaque(const OpaqueRef& a, const OpaqueRef& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return a->equals(*b);
}

// A value held in a shared block: copies share it, and the first write
// through mut() while another holder exists copies it first.
template <class T>
class Cow {
 public:
  Cow() : block_(std::make_shared<T>()) {}
  Cow(T value) : block_(std::make_shared<T>(std::move(value))) {}

  const T& get() const { return *block_; }
  const T& operator*() const { return *block_; }
  const T* operator->() const { return block_.get(); }
  T& mut() {
    if (block_.use_count() > 1) {
      block_ = std::make_shared<T>(*block_);
    } else {
      // Orders the reads of holders that have just let go before our writes.
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *block_;
  }
  bool shares_with(const Cow& other) const { return block_ == other.block_; }

  friend bool operator==(const Cow& a, const Cow& b) {
    return a.block_ == b.block_ || *a.block_ == *b.block_;
  }

 private:
  std::shared_ptr<T> block_;
};

}  // namespace tabloom::model
