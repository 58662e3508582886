// The shared blocks of the cell store: an intrusive reference count with
// copy on write, the chunks that hold the cells of whole rows in columnar
// arrays, and the 64-row bands that order the chunks. Included by store.h;
// nothing outside the store builds these blocks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/value.h"
#include "model/cellmap_arena.h"
#include "model/cell.h"

namespace tabloom::model::cellmap {

// Rows per band: a band holds the rows band * 64 to band * 64 + 63.
inline constexpr std::uint32_t kBandRows = 64;
inline constexpr std::uint32_t kBandShift = 6;
inline constexpr std::uint32_t kColBits = 14;
inline constexpr std::uint32_t kColMask = (1u << kColBits) - 1;
// A chunk that holds more than one row is split at a row boundary once it
// holds more cells than this; a chunk of one row grows to the row's size.
inline constexpr std::size_t kChunkCells = 512;

// A cell's key inside its band: the row's offset in the band, then the column.
constexpr std::uint32_t make_key(std::uint32_t row_offset, std::uint32_t col) {
  return (row_offset << kColBits) | col;
}
constexpr std::uint32_t key_row_offset(std::uint32_t key) { return key >> kColBits; }
constexpr std::uint32_t key_col(std::uint32_t key) { return key & kColMask; }
// The first key of the row after `row_offset` (valid for offsets 0 to 63).
constexpr std::uint32_t row_end_key(std::uint32_t row_offset) { return (row_offset + 1) << kColBits; }

// Base of a block shared by an intrusive count. A copy starts with its own
// count of one. The acquire load in unique() pairs with the release of the
// last other holder, so a block found unique may be written in place.
class Counted {
 public:
  Counted() = default;
  Counted(const Counted&) noexcept {}
  Counted& operator=(const Counted&) noexcept { return *this; }

  void retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  // True when the caller dropped the last reference.
  bool release() const noexcept { return refs_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  bool unique() const noexcept { return refs_.load(std::memory_order_acquire) == 1; }
  std::uint32_t use_count() const noexcept { return refs_.load(std::memory_order_relaxed); }

 private:
  mutable std::atomic<std::uint32_t> refs_{1};
};

// The stamp of a chunk's contents: a number from a counter shared by the
// whole program, handed out when someone first asks for it and forgotten on
// every change of the chunk, so that no two states of any chunks ever carry
// the same stamp. A reader that noted a chunk's address and stamp knows,
// finding both again, that the chunk is the same block with the same keys,
// formulas and value slots (a chunk freed and another allocated at its
// address starts without a stamp; a copy is a block of its own). Taking a
// chunk for writing (Ref::mutate, a CellMut, a CellValueWriter's first
// write into it) forgets its stamp; a stamp noted after that stays while
// the same CellValueWriter goes on writing values into the chunk's slots,
// so only its caller's own writes can have changed the values since.
class ChunkStamp {
 public:
  ChunkStamp() = default;
  ChunkStamp(const ChunkStamp&) noexcept {}
  ChunkStamp& operator=(const ChunkStamp&) noexcept {
    forget();
    return *this;
  }
  // The stamp, handed out now when the chunk has none.
  std::uint64_t observe() const noexcept {
    std::uint64_t current = value_.load(std::memory_order_relaxed);
    if (current != 0) return current;
    const std::uint64_t fresh = next_.fetch_add(1, std::memory_order_relaxed);
    return value_.compare_exchange_strong(current, fresh, std::memory_order_relaxed) ? fresh : current;
  }
  // True while the chunk still carries the stamp (never for 0).
  bool is(std::uint64_t stamp) const noexcept { return stamp != 0 && value_.load(std::memory_order_relaxed) == stamp; }
  void forget() noexcept { value_.store(0, std::memory_order_relaxed); }

 private:
  static inline std::atomic<std::uint64_t> next_{1};
  mutable std::atomic<std::uint64_t> value_{0};
};

// A shared, otherwise read-only pointer to a Counted block. mutate() gives
// write access after copying the block when another holder shares it.
template <class T>
class Ref {
 public:
  Ref() = default;
  template <class... Args>
  static Ref make(Args&&... args) {
    Ref r;
    r.p_ = new T(std::forward<Args>(args)...);
    return r;
  }
  Ref(const Ref& o) noexcept : p_(o.p_) {
    if (p_) p_->retain();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(const Ref& o) noexcept {
    if (o.p_) o.p_->retain();
    drop();
    p_ = o.p_;
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      drop();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ~Ref() { drop(); }

  const T* get() const { return p_; }
  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool unique() const { return p_ && p_->unique(); }

  // Write access; the block is copied first when it is shared.
  T* mutate() {
    if (!p_->unique()) *this = make(static_cast<const T&>(*p_));
    // Whatever the caller changes, the stamp noted before no longer holds.
    if constexpr (requires(T& t) { t.stamp.forget(); }) p_->stamp.forget();
    return p_;
  }

 private:
  void drop() noexcept {
    if (p_ && p_->release()) delete p_;
    p_ = nullptr;
  }
  T* p_ = nullptr;
};

// True for the formula of an array entered over more than one cell.
inline bool is_multi_cell_array(const FormulaRef& formula) {
  if (!formula) return false;
  const std::optional<core::RangeRef>& array = formula->array();
  return array && !array->is_single_cell();
}

// A chunk's formulas, one per key when any, shared between copies of the
// chunk until one of them changes its formulas: a copy made to change
// values (a recalculation's write-back) touches no formula's count. Reads
// through a const list never copy; any access for writing first makes the
// list the chunk's own.
class FormulaList {
 public:
  using Vector = std::vector<FormulaRef>;

  bool empty() const { return list_ == nullptr || list_->empty(); }
  // The shared list's block, for fetching it ahead of a read; may be null.
  const void* block() const { return list_.get(); }
  std::size_t size() const { return list_ == nullptr ? 0 : list_->size(); }
  std::size_t capacity() const { return list_ == nullptr ? 0 : list_->capacity(); }
  const FormulaRef& operator[](std::size_t i) const { return (*list_)[i]; }
  FormulaRef& operator[](std::size_t i) { return own()[i]; }
  Vector::iterator begin() { return own().begin(); }
  Vector::iterator end() { return own().end(); }
  void resize(std::size_t n) { own().resize(n); }
  void reserve(std::size_t n) { own().reserve(n); }
  void shrink_to_fit() {
    if (list_ != nullptr) own().shrink_to_fit();
  }
  void push_back(FormulaRef formula) { own().push_back(std::move(formula)); }
  Vector::iterator insert(Vector::iterator at, FormulaRef formula) { return own().insert(at, std::move(formula)); }
  Vector::iterator erase(Vector::iterator first, Vector::iterator last) { return own().erase(first, last); }
  void clear() { list_.reset(); }
  FormulaList& operator=(Vector&& formulas) {
    if (formulas.empty()) {
      list_.reset();
    } else {
      list_ = std::make_shared<Vector>(std::move(formulas));
    }
    return *this;
  }
  // The list for writing, copied first when another chunk shares it.
  Vector& own() {
    if (list_ == nullptr) {
      list_ = std::make_shared<Vector>();
    } else if (list_.use_count() > 1) {
      list_ = std::make_shared<Vector>(*list_);
    }
    return *list_;
  }

 private:
  std::shared_ptr<Vector> list_;
};

// A chunk's keys, shared between copies of the chunk until one of them
// changes its keys: a copy made to change values (a recalculation's
// write-back) allocates and copies no keys. The list's start and length are
// kept beside the shared pointer, so a read costs no more than a vector's;
// every write goes through a method here that makes the list the chunk's
// own first and refreshes them.
class KeyList {
 public:
  using Vector = std::vector<std::uint32_t>;

  KeyList() = default;
  KeyList(const KeyList&) = default;
  KeyList& operator=(const KeyList&) = default;
  KeyList(KeyList&& o) noexcept
      : list_(std::move(o.list_)), data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
  KeyList& operator=(KeyList&& o) noexcept {
    if (this != &o) {
      list_ = std::move(o.list_);
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  KeyList& operator=(Vector&& keys) {
    list_ = std::make_shared<Vector>(std::move(keys));
    sync();
    return *this;
  }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return list_ == nullptr ? 0 : list_->capacity(); }
  const std::uint32_t* data() const { return data_; }
  const std::uint32_t* begin() const { return data_; }
  const std::uint32_t* end() const { return data_ + size_; }
  std::uint32_t operator[](std::size_t i) const { return data_[i]; }
  std::uint32_t front() const { return data_[0]; }
  std::uint32_t back() const { return data_[size_ - 1]; }
  // True when another chunk reads the same keys (for tests of sharing).
  bool shared() const { return list_ != nullptr && list_.use_count() > 1; }

  void push_back(std::uint32_t key) { edit([&](Vector& v) { v.push_back(key); }); }
  void insert(std::size_t at, std::uint32_t key) {
    edit([&](Vector& v) { v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), key); });
  }
  void erase(std::size_t first, std::size_t last) {
    edit([&](Vector& v) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(last));
    });
  }
  void reserve(std::size_t n) { edit([&](Vector& v) { v.reserve(n); }); }
  void shrink_to_fit() {
    if (list_ != nullptr) edit([](Vector& v) { v.shrink_to_fit(); });
  }
  // Runs `f` on the list made the chunk's own, then refreshes the cached
  // start and length.
  template <class F>
  void edit(F&& f) {
    if (list_ == nullptr) {
      list_ = std::make_shared<Vector>();
    } else if (list_.use_count() > 1) {
      list_ = std::make_shared<Vector>(*list_);
    }
    f(*list_);
    sync();
  }

 private:
  void sync() {
    data_ = list_->data();
    size_ = list_->size();
  }

  std::shared_ptr<Vector> list_;
  const std::uint32_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// A chunk's values, taken from the arena of a write-back that copies the
// chunk (see ArenaScope) and from the heap otherwise.
using ValueVector = std::vector<core::Value, BlockAllocator<core::Value>>;

// The cells of one or more whole rows of a band, in key order. A row never
// spans two chunks. Styles and formulas are held only when some cell of the
// chunk has one: a block of plain numbers costs a key and a value per cell.
// The chunk itself and its values lie where block_allocate puts them.
struct Chunk : Counted, BlockAllocated {
  // Set whenever a multi-cell array formula is written into the chunk and
  // cleared only when the chunk is rebuilt without one: a chunk where it is
  // false holds none, so a search for arrays skips it unread.
  bool may_hold_arrays = false;
  KeyList keys;
  ValueVector values;
  std::vector<StyleId> styles;       // empty, or one per key
  FormulaList formulas;              // empty, or one per key
  // Forgotten by every write access (Ref::mutate, CellMut); a value written
  // in its slot through a CellValueWriter keeps it.
  ChunkStamp stamp;

  std::size_t size() const { return keys.size(); }
  std::uint32_t first_row_offset() const { return key_row_offset(keys.front()); }
  std::uint32_t last_row_offset() const { return key_row_offset(keys.back()); }
  StyleId style_at(std::size_t i) const { return styles.empty() ? 0 : styles[i]; }
  const FormulaRef& formula_at(std::size_t i) const { return formulas.empty() ? no_formula() : formulas[i]; }
};

// The chunks of one band in row order; never empty while stored.
struct Band : Counted, BlockAllocated {
  using Chunks = std::vector<Ref<Chunk>, BlockAllocator<Ref<Chunk>>>;
  Chunks chunks;
};

struct BandSlot {
  std::uint32_t number = 0;
  Ref<Band> band;
};

}  // namespace tabloom::model::cellmap
