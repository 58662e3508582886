// Compact open-addressing hash tables of the dependency graph: a generic
// linear-probing slot table, a set of 32-bit formula ids and a map from a
// cell key to one 32-bit value. They keep memory per entry small (no node
// per entry) so that graphs of millions of formulas stay compact.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calc/cell_key.h"

namespace tabloom::calc::detail {

inline constexpr std::uint32_t kNoValue = 0xFFFFFFFFu;

inline std::uint64_t cell_key_hash(const CellKey& key) {
  return fx_hash_add(fx_hash_add(fx_hash_add(0, key.sheet), key.row), key.col);
}

// The fast hash for maps keyed by a sheet index or a (sheet, column) pair.
struct SheetIndexHash {
  std::size_t operator()(std::uint64_t sheet) const { return static_cast<std::size_t>(fx_hash_add(0, sheet)); }
};
struct SheetColumnHash {
  std::size_t operator()(const std::pair<std::uint64_t, std::uint32_t>& k) const {
    return static_cast<std::size_t>(fx_hash_add(fx_hash_add(0, k.first), k.second));
  }
};

// Linear probing over a power-of-two slot array. The home slot is taken from
// the top bits of the 64-bit hash, where the multiplicative hash mixes best.
// Erasing shifts the following entries back, so no tombstones build up.
// Slot: default-constructed means empty; `is_empty()`; `hash()` returns the
// entry's hash or any value with the same top 32 bits.
template <class Slot>
class FlatTable {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return slots_.size(); }
  std::size_t memory_bytes() const { return slots_.capacity() * sizeof(Slot); }

  // Position of the first slot on the probe path of `hash` for which
  // `eq(slot)` holds, or npos.
  template <class Eq>
  std::size_t find(std::uint64_t hash, Eq&& eq) const {
    if (size_ == 0) return npos;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.is_empty()) return npos;
      if (eq(slot)) return i;
    }
  }

  // Stores an entry whose key is not present; returns its position, valid
  // until the next insertion or erasure.
  std::size_t insert(std::uint64_t hash, const Slot& entry) {
    if ((size_ + 1) * 4 > slots_.size() * 3) resize(slots_.empty() ? 16 : slots_.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(hash);
    while (!slots_[i].is_empty()) i = (i + 1) & mask;
    slots_[i] = entry;
    ++size_;
    return i;
  }

  void erase_at(std::size_t hole) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t j = (hole + 1) & mask; !slots_[j].is_empty(); j = (j + 1) & mask) {
      const std::size_t h = home(slots_[j].hash());
      // The entry may fill the hole when the hole lies on its probe path.
      if (((j - h) & mask) >= ((j - hole) & mask)) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = Slot{};
    --size_;
    if (slots_.size() <= floor_) return;
    if (size_ == 0) {
      slots_ = std::vector<Slot>();
      bits_ = 0;
    } else if (slots_.size() > 64 && size_ * 16 < slots_.size()) {
      resize(std::max(slots_.size() / 4, floor_));
    }
  }

  Slot& at(std::size_t i) { return slots_[i]; }
  const Slot& at(std::size_t i) const { return slots_[i]; }

  template <class F>
  void for_each(F&& f) const {
    for (const Slot& slot : slots_) {
      if (!slot.is_empty()) f(slot);
    }
  }

  void clear() {
    slots_ = std::vector<Slot>();
    size_ = 0;
    bits_ = 0;
    floor_ = 0;
  }

  // Room for n entries without growing, kept while entries are erased (a
  // table that fills and empties for every formula then allocates once).
  void reserve(std::size_t n) {
    std::size_t capacity = 16;
    while (capacity * 3 < (n + 1) * 4) capacity *= 2;
    floor_ = capacity;
    if (capacity > slots_.size()) resize(capacity);
  }

 private:
  std::size_t home(std::uint64_t hash) const {
    return bits_ == 0 ? 0 : static_cast<std::size_t>(hash >> (64 - bits_));
  }

  void resize(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    bits_ = 0;
    while ((std::size_t{1} << bits_) < capacity) ++bits_;
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : old) {
      if (slot.is_empty()) continue;
      std::size_t i = home(slot.hash());
      while (!slots_[i].is_empty()) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  unsigned bits_ = 0;
  std::size_t floor_ = 0;
};

struct U32Slot {
  std::uint32_t value = kNoValue;
  bool is_empty() const { return value == kNoValue; }
  std::uint64_t hash() const { return fx_hash_add(0, value); }
};

// A set of 32-bit values other than 0xFFFFFFFF (formula ids).
class U32Set {
 public:
  bool insert(std::uint32_t v) {
    const std::uint64_t h = fx_hash_add(0, v);
    if (table_.find(h, [v](const U32Slot& s) { return s.value == v; }) != table_.npos) return false;
    table_.insert(h, U32Slot{v});
    return true;
  }
  bool erase(std::uint32_t v) {
    const std::size_t i = table_.find(fx_hash_add(0, v), [v](const U32Slot& s) { return s.value == v; });
    if (i == table_.npos) return false;
    table_.erase_at(i);
    return true;
  }
  bool contains(std::uint32_t v) const {
    return table_.find(fx_hash_add(0, v), [v](const U32Slot& s) { return s.value == v; }) != table_.npos;
  }
  std::size_t size() const { return table_.size(); }
  std::size_t memory_bytes() const { return table_.memory_bytes(); }
  template <class F>
  void for_each(F&& f) const {
    table_.for_each([&f](const U32Slot& s) { f(s.value); });
  }
  void clear() { table_.clear(); }

 private:
  FlatTable<U32Slot> table_;
};

// A cell key whose sheet fits 32 bits, with its value: 16 bytes.
struct CellSlot {
  std::uint32_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t value = kNoValue;
  bool is_empty() const { return value == kNoValue; }
  std::uint64_t hash() const { return cell_key_hash(CellKey{sheet, row, col}); }
  bool holds(const CellKey& key) const { return row == key.row && col == key.col && sheet == key.sheet; }
};

// A map from a cell key to one 32-bit value other than 0xFFFFFFFF, 16
// bytes a slot. Keys on sheets past 2^32 - 2 (which no workbook reaches)
// go to a plain hash map.
class CellKeyTable {
 public:
  std::uint32_t* find(const CellKey& key) {
    if (!compact(key)) {
      auto it = overflow_.find(key);
      return it == overflow_.end() ? nullptr : &it->second;
    }
    const std::size_t i = locate(key);
    return i == table_.npos ? nullptr : &table_.at(i).value;
  }
  const std::uint32_t* find(const CellKey& key) const { return const_cast<CellKeyTable*>(this)->find(key); }
  // The value stored under the key, inserting `value` when the key is
  // absent; the flag tells whether it was inserted. The pointer is valid
  // until the next insertion or erasure.
  std::pair<std::uint32_t*, bool> emplace(const CellKey& key, std::uint32_t value) {
    if (!compact(key)) {
      auto [it, inserted] = overflow_.try_emplace(key, value);
      return {&it->second, inserted};
    }
    const std::uint64_t h = cell_key_hash(key);
    std::size_t i = table_.find(h, [&](const CellSlot& s) { return s.holds(key); });
    if (i != table_.npos) return {&table_.at(i).value, false};
    i = table_.insert(h, CellSlot{static_cast<std::uint32_t>(key.sheet), key.row, key.col, value});
    return {&table_.at(i).value, true};
  }
  bool erase(const CellKey& key) {
    if (!compact(key)) return overflow_.erase(key) != 0;
    const std::size_t i = locate(key);
    if (i == table_.npos) return false;
    table_.erase_at(i);
    return true;
  }
  std::size_t size() const { return table_.size() + overflow_.size(); }
  void reserve(std::size_t n) { table_.reserve(n); }
  std::size_t memory_bytes() const {
    return table_.memory_bytes() + overflow_.size() * (sizeof(CellKey) + 4 * sizeof(void*));
  }
  // f(key, value) for every entry, in no particular order.
  template <class F>
  void for_each(F&& f) const {
    table_.for_each([&f](const CellSlot& s) { f(CellKey{s.sheet, s.row, s.col}, s.value); });
    for (const auto& [key, value] : overflow_) f(key, value);
  }
  void clear() {
    table_.clear();
    overflow_.clear();
  }

 private:
  static bool compact(const CellKey& key) { return key.sheet < 0xFFFFFFFFu; }
  std::size_t locate(const CellKey& key) const {
    return table_.find(cell_key_hash(key), [&](const CellSlot& s) { return s.holds(key); });
  }

  FlatTable<CellSlot> table_;
  std::unordered_map<CellKey, std::uint32_t, CellKeyHash> overflow_;
};

}  // namespace tabloom::calc::detail
