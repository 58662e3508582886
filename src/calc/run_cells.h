// The per-run tables of a recalculation keyed by cell: a set of cells and a
// map from a cell to its computed value, both over one flat open-addressing
// table (no node, no allocation per entry), which a run probes several
// times for every formula it evaluates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "calc/cell_key.h"
#include "calc/flat_table.h"
#include "core/value.h"
#include "model/cell.h"

namespace tabloom::calc {

// A set of cells.
class CellSet {
 public:
  // True when the cell was not there before.
  bool insert(const CellKey& key) { return table_.emplace(key, 0).second; }
  std::size_t erase(const CellKey& key) { return table_.erase(key) ? 1 : 0; }
  std::size_t count(const CellKey& key) const { return table_.find(key) != nullptr ? 1 : 0; }
  std::size_t size() const { return table_.size(); }
  bool empty() const { return table_.size() == 0; }
  void clear() { table_.clear(); }
  // Room for n cells, kept while cells are erased.
  void reserve(std::size_t n) { table_.reserve(n); }
  // f(key) for every cell, in no particular order.
  template <class F>
  void for_each(F&& f) const {
    table_.for_each([&f](const CellKey& key, std::uint32_t) { f(key); });
  }

 private:
  detail::CellKeyTable table_;
};

// A map from a cell to a value. The table holds an index into a vector of
// values, whose slots are reused once taken.
class CellValueMap {
 public:
  // The value stored for the cell, or null; valid until the next insertion.
  const core::Value* find(const CellKey& key) const {
    const std::uint32_t* index = table_.find(key);
    return index == nullptr ? nullptr : &values_[*index];
  }
  std::size_t count(const CellKey& key) const { return table_.find(key) != nullptr ? 1 : 0; }
  void insert_or_assign(const CellKey& key, core::Value value) {
    const auto [index, inserted] = table_.emplace(key, next_slot());
    if (!inserted) {
      values_[*index] = std::move(value);
      return;
    }
    if (*index == values_.size()) {
      values_.push_back(std::move(value));
    } else {
      free_.pop_back();
      values_[*index] = std::move(value);
    }
  }
  // Removes the cell's value and hands it back.
  std::optional<core::Value> take(const CellKey& key) {
    const std::uint32_t* index = table_.find(key);
    if (index == nullptr) return std::nullopt;
    const std::uint32_t slot = *index;
    table_.erase(key);
    core::Value out = std::move(values_[slot]);
    values_[slot] = core::Value();
    free_.push_back(slot);
    return out;
  }
  std::size_t size() const { return table_.size(); }
  void reserve(std::size_t n) {
    table_.reserve(n);
    values_.reserve(n);
  }

 private:
  std::uint32_t next_slot() const {
    return free_.empty() ? static_cast<std::uint32_t>(values_.size()) : free_.back();
  }

  detail::CellKeyTable table_;
  std::vector<core::Value> values_;
  std::vector<std::uint32_t> free_;
};

// A map from a cell to its formula: the formulas a run evaluates.
class CellFormulaMap {
 public:
  // Stores the formula unless the cell has one already.
  void emplace(const CellKey& key, model::FormulaRef formula) {
    if (table_.emplace(key, static_cast<std::uint32_t>(entries_.size())).second) {
      entries_.emplace_back(key, std::move(formula));
    }
  }
  // The cell's formula entry (which may hold null), or null when the cell
  // has none; valid while the map is not changed.
  const model::FormulaRef* find(const CellKey& key) const {
    const std::uint32_t* index = table_.find(key);
    return index == nullptr ? nullptr : &entries_[*index].second;
  }
  std::size_t count(const CellKey& key) const { return table_.find(key) != nullptr ? 1 : 0; }
  std::size_t size() const { return table_.size(); }
  bool empty() const { return table_.size() == 0; }
  void reserve(std::size_t n) {
    table_.reserve(n);
    entries_.reserve(n);
  }
  // f(key) for every cell, in the order they were stored. (Walking the
  // table's slots instead would hand another table of the same hash its
  // keys in home order, which linear probing turns quadratic.)
  template <class F>
  void for_each_key(F&& f) const {
    for (const auto& entry : entries_) f(entry.first);
  }

 private:
  detail::CellKeyTable table_;
  std::vector<std::pair<CellKey, model::FormulaRef>> entries_;
};

}  // namespace tabloom::calc
