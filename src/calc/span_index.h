// The interval index of the dependency graph: row spans (each with a 32-bit
// formula id and, for rectangles, a column range) kept in a sorted list with
// a max-of-row-end tree for pruned overlap queries, tombstones for removals
// and a small ordered set of spans added since the last rebuild.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

namespace tabloom::calc::detail {

// The payload of a span that covers a fixed column band: the formula only.
struct RowPayload {
  std::uint32_t id = 0;
  constexpr bool contains_col(std::uint32_t) const { return true; }
  constexpr bool meets_cols(std::uint32_t, std::uint32_t) const { return true; }
  constexpr auto operator<=>(const RowPayload&) const = default;
};

// The payload of a rectangle span: its columns and the formula.
struct RectPayload {
  std::uint32_t col_start = 0;
  std::uint32_t col_end = 0;
  std::uint32_t id = 0;
  constexpr bool contains_col(std::uint32_t col) const { return col_start <= col && col <= col_end; }
  constexpr bool meets_cols(std::uint32_t lo, std::uint32_t hi) const { return col_start <= hi && lo <= col_end; }
  constexpr auto operator<=>(const RectPayload&) const = default;
};

// Ordered by row_start, row_end, then the payload's fields in order.
template <class P>
struct Span {
  std::uint32_t row_start = 0;
  std::uint32_t row_end = 0;
  P payload;
  constexpr auto operator<=>(const Span&) const = default;
};

// Counts of one index, for tests and measurements.
struct SpanIndexStats {
  std::size_t sorted = 0;
  std::size_t removed = 0;
  std::size_t pending = 0;
  std::size_t rebuilds = 0;
};

// Visited state of one index within one dirty-closure computation.
template <class P>
struct IndexMarks {
  std::vector<std::uint8_t> visited;  // one flag per tree slot
  std::set<Span<P>> reported_pending;
};

template <class P>
class SpanIndex {
 public:
  using SpanT = Span<P>;

  // Revives a tombstone of the same span, else records the span as pending.
  void add(const SpanT& span) {
    const std::size_t i = find_sorted(span);
    if (i == kNone) {
      pending_.insert(span);
    } else if (removed_[i] != 0) {
      removed_[i] = 0;
      --removed_count_;
    }
  }

  // Sets the tombstone of a sorted span, else drops it from the pending set.
  void remove(const SpanT& span) {
    const std::size_t i = find_sorted(span);
    if (i == kNone) {
      pending_.erase(span);
    } else if (removed_[i] == 0) {
      removed_[i] = 1;
      ++removed_count_;
    }
  }

  bool rebuild_due() const {
    return pending_.size() > 32 || removed_count_ > std::max<std::size_t>(starts_.size() / 2, 32);
  }

  // Live spans of the sorted list merged with the pending ones, and a new tree.
  void rebuild() {
    std::vector<SpanT> live;
    live.reserve(starts_.size() - removed_count_);
    for (std::size_t i = 0; i < starts_.size(); ++i) {
      if (removed_[i] == 0) live.push_back(span_at(i));
    }
    std::vector<SpanT> merged;
    merged.reserve(live.size() + pending_.size());
    std::merge(live.begin(), live.end(), pending_.begin(), pending_.end(), std::back_inserter(merged));
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    live = std::vector<SpanT>();
    pending_.clear();

    const std::size_t n = merged.size();
    const std::size_t leaves = std::bit_ceil(std::max<std::size_t>(n, 1));
    starts_.assign(n, 0);
    payloads_.assign(n, P{});
    removed_.assign(n, 0);
    removed_count_ = 0;
    tree_.assign(2 * leaves, 0);
    for (std::size_t i = 0; i < n; ++i) {
      starts_[i] = merged[i].row_start;
      payloads_[i] = merged[i].payload;
      tree_[leaves + i] = merged[i].row_end;
    }
    for (std::size_t slot = leaves - 1; slot >= 1; --slot) {
      tree_[slot] = std::max(tree_[2 * slot], tree_[2 * slot + 1]);
    }
    starts_.shrink_to_fit();
    payloads_.shrink_to_fit();
    removed_.shrink_to_fit();
    tree_.shrink_to_fit();
    ++rebuilds_;
  }

  // No live span left.
  bool is_dead() const { return removed_count_ == starts_.size() && pending_.empty(); }

  // Every live span whose rows meet [lo, hi]: the pending ones in set order,
  // then the sorted ones in ascending order.
  template <class F>
  void visit_overlapping(std::uint32_t lo, std::uint32_t hi, F&& visit) const {
    for (const SpanT& span : pending_) {
      if (span.row_start <= hi && span.row_end >= lo) visit(span);
    }
    if (tree_.empty()) return;
    const std::size_t limit = limit_for(hi);
    if (limit == 0) return;
    struct Frame {
      std::size_t slot, a, b;
    };
    std::array<Frame, 2 * 64> stack;
    std::size_t top = 0;
    stack[top++] = Frame{1, 0, leaf_count()};
    while (top != 0) {
      const Frame f = stack[--top];
      if (f.a >= limit || f.slot >= tree_.size() || tree_[f.slot] < lo) continue;
      if (f.b - f.a >= 2) {
        const std::size_t m = f.a + (f.b - f.a) / 2;
        stack[top++] = Frame{2 * f.slot + 1, m, f.b};
        stack[top++] = Frame{2 * f.slot, f.a, m};
      } else if (f.a < starts_.size() && removed_[f.a] == 0 && tree_[f.slot] >= lo) {
        visit(span_at(f.a));
      }
    }
  }

  // The spans meeting rows [lo, hi] and columns [col_lo, col_hi] not yet
  // reported under `marks`. A subtree whose spans were all reported (or
  // removed) is flagged and never walked again with the same marks. `visit`
  // returns whether the span is done with (false keeps it reachable for
  // later queries under `marks`).
  template <class F>
  void visit_once(std::uint32_t lo, std::uint32_t hi, std::uint32_t col_lo, std::uint32_t col_hi, IndexMarks<P>& marks,
                  F&& visit) const {
    for (const SpanT& span : pending_) {
      if (span.row_start <= hi && span.row_end >= lo && span.payload.meets_cols(col_lo, col_hi) &&
          marks.reported_pending.count(span) == 0 && visit(span)) {
        marks.reported_pending.insert(span);
      }
    }
    if (tree_.empty()) return;
    const std::size_t limit = limit_for(hi);
    if (limit == 0) return;
    if (marks.visited.size() != tree_.size()) marks.visited.assign(tree_.size(), 0);
    struct Frame {
      std::size_t slot, a, b, parent;
      bool expanded;
      bool complete;
    };
    std::array<Frame, 2 * 64> stack;
    std::size_t top = 0;
    stack[top++] = Frame{1, 0, leaf_count(), kNone, false, true};
    // Pops the top frame, flags it when complete and passes the outcome up.
    auto finish = [&](bool complete) {
      const Frame& f = stack[--top];
      if (complete) marks.visited[f.slot] = 1;
      if (f.parent != kNone) stack[f.parent].complete = stack[f.parent].complete && complete;
    };
    while (top != 0) {
      Frame& f = stack[top - 1];
      if (f.expanded) {
        finish(f.complete);
        continue;
      }
      if (f.slot < marks.visited.size() && marks.visited[f.slot] != 0) {
        finish(true);
        continue;
      }
      if (f.a >= limit || f.slot >= tree_.size() || tree_[f.slot] < lo) {
        finish(false);
        continue;
      }
      if (f.b - f.a >= 2) {
        f.expanded = true;
        const std::size_t self = top - 1;
        const std::size_t m = f.a + (f.b - f.a) / 2;
        const std::size_t slot = f.slot, a = f.a, b = f.b;
        stack[top++] = Frame{2 * slot + 1, m, b, self, false, true};
        stack[top++] = Frame{2 * slot, a, m, self, false, true};
        continue;
      }
      bool complete = false;
      if (f.a < starts_.size()) {
        if (removed_[f.a] != 0) {
          complete = true;
        } else if (tree_[f.slot] >= lo && payloads_[f.a].meets_cols(col_lo, col_hi)) {
          complete = visit(span_at(f.a));
        }
      }
      finish(complete);
    }
  }

  SpanIndexStats stats() const { return SpanIndexStats{starts_.size(), removed_count_, pending_.size(), rebuilds_}; }

  std::size_t memory_bytes() const {
    // A red-black node holds three pointers and a colour beside the span.
    constexpr std::size_t kSetNode = 4 * sizeof(void*) + sizeof(SpanT);
    return starts_.capacity() * sizeof(std::uint32_t) + payloads_.capacity() * sizeof(P) + removed_.capacity() +
           tree_.capacity() * sizeof(std::uint32_t) + pending_.size() * kSetNode;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t leaf_count() const { return tree_.size() / 2; }
  std::uint32_t row_end_at(std::size_t i) const { return tree_[leaf_count() + i]; }
  SpanT span_at(std::size_t i) const { return SpanT{starts_[i], row_end_at(i), payloads_[i]}; }

  // Number of sorted spans starting at or before `hi`.
  std::size_t limit_for(std::uint32_t hi) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), hi) - starts_.begin());
  }

  std::size_t find_sorted(const SpanT& span) const {
    std::size_t lo = 0, hi = starts_.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (span_at(mid) < span) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo < starts_.size() && span_at(lo) == span ? lo : kNone;
  }

  // The sorted list as parallel arrays; row ends live in the tree's leaves
  // (slot L + i), so they are not stored twice.
  std::vector<std::uint32_t> starts_;
  std::vector<P> payloads_;
  std::vector<std::uint8_t> removed_;
  std::vector<std::uint32_t> tree_;  // max_end: 2L slots, slot 0 unused
  std::size_t removed_count_ = 0;
  std::set<SpanT> pending_;
  std::size_t rebuilds_ = 0;
};

}  // namespace tabloom::calc::detail
