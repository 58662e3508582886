// The merged ranges of a sheet, in list order, with a lookup of the merge at
// a cell that does not scan the list: the ranges are indexed by tiles of
// cells when first looked up, and every change through a writing accessor
// drops the index. Reading is safe from several threads at once (the index
// is built once under a lock); changes are not concurrent with reads, like
// every other part of a sheet.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/addr.h"

namespace tabloom::model {

class MergeList {
 public:
  using value_type = core::RangeRef;
  using iterator = std::vector<core::RangeRef>::iterator;
  using const_iterator = std::vector<core::RangeRef>::const_iterator;
  using size_type = std::size_t;

  MergeList();
  MergeList(std::initializer_list<core::RangeRef> ranges);
  explicit MergeList(std::vector<core::RangeRef> ranges);
  MergeList(const MergeList& other);
  MergeList(MergeList&& other) noexcept;
  MergeList& operator=(const MergeList& other);
  MergeList& operator=(MergeList&& other) noexcept;
  MergeList& operator=(std::initializer_list<core::RangeRef> ranges);
  MergeList& operator=(std::vector<core::RangeRef> ranges);
  ~MergeList();

  // Reading.
  const_iterator begin() const { return ranges_.begin(); }
  const_iterator end() const { return ranges_.end(); }
  std::size_t size() const { return ranges_.size(); }
  bool empty() const { return ranges_.empty(); }
  const core::RangeRef& operator[](std::size_t i) const { return ranges_[i]; }
  const std::vector<core::RangeRef>& ranges() const { return ranges_; }
  // Readers that take the plain list get it.
  operator const std::vector<core::RangeRef>&() const { return ranges_; }  // NOLINT: implicit by design
  bool operator==(const MergeList& other) const { return ranges_ == other.ranges_; }
  friend bool operator==(const MergeList& list, const std::vector<core::RangeRef>& ranges) {
    return list.ranges_ == ranges;
  }

  // Writing: each drops the index.
  iterator begin() { return edit().begin(); }
  iterator end() { return edit().end(); }
  core::RangeRef& operator[](std::size_t i) { return edit()[i]; }
  void push_back(const core::RangeRef& range) { edit().push_back(range); }
  iterator erase(const_iterator at) { return edit().erase(at); }
  iterator erase(const_iterator first, const_iterator last) { return edit().erase(first, last); }
  void clear() { edit().clear(); }
  void reserve(std::size_t n) { ranges_.reserve(n); }
  // The list itself, for changes in place (the index is dropped first).
  std::vector<core::RangeRef>& edit() {
    drop_index();
    return ranges_;
  }

  // The first range in list order containing the cell.
  std::optional<core::RangeRef> find(std::uint32_t row, std::uint32_t col) const;

 private:
  struct Index;
  void drop_index();
  const Index& index() const;

  std::vector<core::RangeRef> ranges_;
  mutable std::mutex build_;
  mutable std::atomic<bool> built_{false};
  mutable std::unique_ptr<Index> index_;
};

}  // namespace tabloom::model
