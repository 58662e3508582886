// Dirty closure (breadth-first over the graph's indexes, the members of runs
// a block at a time) and evaluation order (Kahn's algorithm, then Tarjan's
// strongly connected components over what is left), all with explicit work
// lists.
#include "calc/dep_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "calc/flat_table.h"
#include "core/addr.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::calc {

namespace {

// The keys of a closure as they are found, in `out`, or, while they are
// those of `expected` in its order, only counted: a closure that comes out
// as the list expected writes nothing.
class ClosureKeys {
 public:
  ClosureKeys(std::vector<CellKey>& out, const std::vector<CellKey>* expected)
      : out_(out), expected_(expected), matching_(expected != nullptr && !expected->empty()) {}

  void push(const CellKey& key) {
    if (matching_) {
      if (matched_ < expected_->size() && (*expected_)[matched_] == key) {
        ++matched_;
        return;
      }
      diverge();
    }
    out_.push_back(key);
  }
  // The cells a..b of a line: down column `line` (across row `line`).
  void push_line(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t a, std::uint32_t b) {
    std::uint32_t p = a;
    const auto key_at = [&](std::uint32_t q) { return across ? CellKey{sheet, line, q} : CellKey{sheet, q, line}; };
    if (matching_) {
      // Compared in one tight loop, as far as the list goes.
      const std::size_t left = expected_->size() - matched_;
      const CellKey* next = expected_->data() + matched_;
      const std::size_t count = std::min<std::size_t>(std::size_t{b} - a + 1, left);
      std::size_t same = 0;
      while (same < count && next[same] == key_at(a + static_cast<std::uint32_t>(same))) ++same;
      matched_ += same;
      if (same == std::size_t{b} - a + 1) return;
      p = a + static_cast<std::uint32_t>(same);
      diverge();
    }
    if (out_.capacity() - out_.size() < std::size_t{b} - p + 1) {
      out_.reserve(std::max(out_.size() + (std::size_t{b} - p + 1), 2 * out_.capacity()));
    }
    for (;; ++p) {
      out_.push_back(key_at(p));
      if (p == b) break;
    }
  }
  void append(const std::vector<CellKey>& keys) {
    if (matching_) {
      for (const CellKey& key : keys) push(key);
      return;
    }
    out_.insert(out_.end(), keys.begin(), keys.end());
  }
  // Whether the closure is the list expected, key for key; otherwise `out`
  // holds it.
  bool finish() {
    if (matching_ && matched_ == expected_->size()) return true;
    if (matching_) diverge();
    return false;
  }

 private:
  void diverge() {
    matching_ = false;
    const auto end = expected_->begin() + static_cast<std::ptrdiff_t>(matched_);
    out_.reserve(std::max(out_.capacity(), expected_->size()));
    out_.assign(expected_->begin(), end);
  }

  std::vector<CellKey>& out_;
  const std::vector<CellKey>* expected_;
  bool matching_;
  std::size_t matched_ = 0;
};

// The closure without a filter: formulas of their own are followed one by
// one, the members of runs a block at a time (one query over the cells of
// the block), and a run reading its own line in one step. With `expected`,
// `as_expected` tells whether the closure is that list, in which case
// `result` is left empty.
std::vector<CellKey> closure_by_blocks(const DependencyGraph& graph, const model::Workbook& workbook,
                                       std::span<const CellKey> seeds, std::span<const SheetRange> spill_changes,
                                       std::vector<CellKey> result = {},
                                       const std::vector<CellKey>* expected = nullptr,
                                       bool* as_expected = nullptr) {
  ClosureMarks marks;
  result.clear();  // every key claimed, in the order found
  ClosureKeys keys(result, expected);
  std::vector<CellKey> singles;  // claimed formulas of their own, to follow
  struct Block {
    std::uint64_t sheet;
    core::RangeRef cells;
  };
  std::vector<Block> blocks;  // claimed members of runs, to follow
  std::vector<CellKey> found;
  const auto take_block = [&](std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t a,
                              std::uint32_t b) {
    blocks.push_back(Block{sheet, across ? core::RangeRef::make(line, a, line, b) : core::RangeRef::make(a, line, b, line)});
    // A long block (a chain's members) grows the list once, not by doubling.
    keys.push_line(sheet, across, line, a, b);
  };
  const auto follow = [&](std::uint64_t sheet, const core::RangeRef& cells) {
    found.clear();
    graph.collect_new_dependents_of_range(sheet, cells, marks, found, take_block);
    keys.append(found);
    singles.insert(singles.end(), found.begin(), found.end());
  };
  const auto add = [&](const CellKey& key) {
    if (!graph.claim_once(key, marks)) return;
    keys.push(key);
    singles.push_back(key);
  };
  for (const CellKey& seed : seeds) {
    if (graph.claim_once(seed, marks)) keys.push(seed);
    follow(seed.sheet, core::RangeRef::make(seed.row, seed.col, seed.row, seed.col));
  }
  for (const SheetRange& change : spill_changes) {
    const model::Sheet* sheet = workbook.sheet(change.sheet);
    if (sheet == nullptr) continue;
    for (const model::CellEntry& entry : sheet->cells.iter_range(change.range)) {
      add(CellKey{change.sheet, entry.pos.row, entry.pos.col});
    }
    std::vector<CellKey> readers;
    graph.dependents_of_range(change.sheet, change.range, readers);
    for (const CellKey& key : readers) add(key);
  }
  for (const CellKey& key : graph.volatile_keys()) add(key);
  for (std::size_t single = 0, block = 0; single < singles.size() || block < blocks.size();) {
    if (single < singles.size()) {
      const CellKey key = singles[single++];
      follow(key.sheet, core::RangeRef::make(key.row, key.col, key.row, key.col));
    } else {
      const Block b = blocks[block++];
      follow(b.sheet, b.cells);
    }
  }
  const bool same = keys.finish();
  if (as_expected != nullptr) *as_expected = same;
  return result;
}

// The closure through a filter, one formula at a time.
std::vector<CellKey> closure_of(const DependencyGraph& graph, const model::Workbook& workbook,
                                std::span<const CellKey> seeds, std::span<const SheetRange> spill_changes,
                                ClosureFilter& filter) {
  // The marks are the visited set: each formula is claimed once.
  ClosureMarks marks;
  std::vector<CellKey> queue;  // also the result: every key added, in order
  auto add = [&](const CellKey& key) {
    if (graph.claim_once(key, marks)) queue.push_back(key);
  };
  std::vector<CellKey> found;

  for (const CellKey& seed : seeds) {
    add(seed);
    const std::size_t first = queue.size();
    graph.collect_new_dependents(
        seed.sheet, seed.row, seed.col, marks, queue,
        [&](std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t a, std::uint32_t b) {
          filter.members_to_test(sheet, across, line, a, b, queue);
        });
    // Left out, but still claimed: no later step adds them.
    queue.erase(std::remove_if(queue.begin() + static_cast<std::ptrdiff_t>(first), queue.end(),
                               [&](const CellKey& key) { return filter.keeps_value(key); }),
                queue.end());
  }
  for (const SheetRange& change : spill_changes) {
    const model::Sheet* sheet = workbook.sheet(change.sheet);
    if (sheet == nullptr) continue;
    for (const model::CellEntry& entry : sheet->cells.iter_range(change.range)) {
      add(CellKey{change.sheet, entry.pos.row, entry.pos.col});
    }
    graph.dependents_of_range(change.sheet, change.range, found);
    for (const CellKey& key : found) add(key);
    found.clear();
  }
  for (const CellKey& key : graph.volatile_keys()) add(key);
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const CellKey key = queue[head];
    const std::size_t first = queue.size();
    graph.collect_new_dependents(
        key.sheet, key.row, key.col, marks, queue,
        [&](std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t a, std::uint32_t b) {
          filter.members_that_cannot_wait(sheet, across, line, a, b, queue);
        });
    queue.erase(std::remove_if(queue.begin() + static_cast<std::ptrdiff_t>(first), queue.end(),
                               [&](const CellKey& k) { return filter.waits(k); }),
                queue.end());
  }
  return queue;
}

}  // namespace

std::vector<CellKey> dirty_closure(const DependencyGraph& graph, const model::Workbook& workbook,
                                   std::span<const CellKey> seeds, std::span<const SheetRange> spill_changes) {
  return closure_by_blocks(graph, workbook, seeds, spill_changes);
}

std::vector<CellKey> dirty_closure(const DependencyGraph& graph, const model::Workbook& workbook,
                                   std::span<const CellKey> seeds, std::span<const SheetRange> spill_changes,
                                   std::vector<CellKey> room) {
  return closure_by_blocks(graph, workbook, seeds, spill_changes, std::move(room));
}

std::vector<CellKey> dirty_closure(const DependencyGraph& graph, const model::Workbook& workbook,
                                   std::span<const CellKey> seeds, std::span<const SheetRange> spill_changes,
                                   std::vector<CellKey> room, const std::vector<CellKey>& expected,
                                   bool& as_expected) {
  return closure_by_blocks(graph, workbook, seeds, spill_changes, std::move(room), &expected, &as_expected);
}

std::vector<CellKey> dirty_closure(const DependencyGraph& graph, const model::Workbook& workbook,
                                   std::span<const CellKey> seeds, std::span<const SheetRange> spill_changes,
                                   ClosureFilter& filter) {
  return closure_of(graph, workbook, seeds, spill_changes, filter);
}

namespace {

constexpr std::uint32_t kUnvisited = 0xFFFFFFFFu;

// The dirty keys numbered 0..n-1 in input order, with their edges: w is a
// successor of v when the formula w reads v's cell.
class DirtySet {
 public:
  DirtySet(const DependencyGraph& graph, std::span<const CellKey> dirty) : graph_(graph) {
    for (const CellKey& key : dirty) {
      if (index_.emplace(key, static_cast<std::uint32_t>(keys_.size())).second) keys_.push_back(key);
    }
    stamp_.assign(keys_.size(), 0);
    self_loop_.assign(keys_.size(), 0);
  }

  std::size_t size() const { return keys_.size(); }
  const CellKey& key(std::uint32_t v) const { return keys_[v]; }
  bool self_loop(std::uint32_t v) const { return self_loop_[v] != 0; }

  // Appends v's distinct successors among the dirty keys to `out`.
  void successors(std::uint32_t v, std::vector<std::uint32_t>& out) {
    found_.clear();
    graph_.dependents_of(keys_[v].sheet, keys_[v].row, keys_[v].col, found_);
    ++serial_;
    for (const CellKey& f : found_) {
      const std::uint32_t* w = index_.find(f);
      if (w == nullptr || stamp_[*w] == serial_) continue;
      stamp_[*w] = serial_;
      if (*w == v) self_loop_[v] = 1;
      out.push_back(*w);
    }
  }

 private:
  const DependencyGraph& graph_;
  detail::CellKeyTable index_;
  std::vector<CellKey> keys_;
  std::vector<std::uint64_t> stamp_;
  std::uint64_t serial_ = 0;
  std::vector<std::uint8_t> self_loop_;
  std::vector<CellKey> found_;
};

}  // namespace

EvaluationOrder evaluation_order(const DependencyGraph& graph, std::span<const CellKey> dirty) {
  DirtySet set(graph, dirty);
  const auto n = static_cast<std::uint32_t>(set.size());
  EvaluationOrder result;
  result.order.reserve(n);

  // Kahn: everything not on or below a circular path.
  std::vector<std::uint32_t> indegree(n, 0);
  std::vector<std::uint32_t> adjacent;
  for (std::uint32_t v = 0; v < n; ++v) {
    adjacent.clear();
    set.successors(v, adjacent);
    for (std::uint32_t w : adjacent) ++indegree[w];
  }
  std::vector<std::uint32_t> queue;
  queue.reserve(n);
  for (std::uint32_t v = 0; v < n; ++v) {
    if (indegree[v] == 0) queue.push_back(v);
  }
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::uint32_t v = queue[head];
    result.order.push_back(set.key(v));
    adjacent.clear();
    set.successors(v, adjacent);
    for (std::uint32_t w : adjacent) {
      if (--indegree[w] == 0) queue.push_back(w);
    }
  }
  if (queue.size() == n) return result;

  // Tarjan over the rest (their successors are all among the rest). Every
  // component comes out after the components that read it, so the reversed
  // list puts precedents first.
  std::vector<std::uint8_t> done(n, 0);
  for (std::uint32_t v : queue) done[v] = 1;
  std::vector<std::uint32_t> index(n, kUnvisited), low(n, 0);
  std::vector<std::uint8_t> on_stack(n, 0);
  std::vector<std::uint32_t> component_stack;
  struct Frame {
    std::uint32_t v;
    std::size_t begin, end, next;  // successors in `pool`
  };
  std::vector<Frame> frames;
  std::vector<std::uint32_t> pool;
  std::vector<std::vector<std::uint32_t>> components;
  std::uint32_t counter = 0;
  auto open = [&](std::uint32_t v) {
    index[v] = low[v] = counter++;
    on_stack[v] = 1;
    component_stack.push_back(v);
    const std::size_t begin = pool.size();
    set.successors(v, pool);
    frames.push_back(Frame{v, begin, pool.size(), begin});
  };
  for (std::uint32_t root = 0; root < n; ++root) {
    if (done[root] != 0 || index[root] != kUnvisited) continue;
    open(root);
    while (!frames.empty()) {
      Frame& f = frames.back();
      if (f.next < f.end) {
        const std::uint32_t w = pool[f.next++];
        if (index[w] == kUnvisited) {
          open(w);
        } else if (on_stack[w] != 0) {
          low[f.v] = std::min(low[f.v], index[w]);
        }
        continue;
      }
      const std::uint32_t v = f.v;
      pool.resize(f.begin);
      frames.pop_back();
      if (!frames.empty()) low[frames.back().v] = std::min(low[frames.back().v], low[v]);
      if (low[v] != index[v]) continue;
      std::vector<std::uint32_t> members;
      std::uint32_t w;
      do {
        w = component_stack.back();
        component_stack.pop_back();
        on_stack[w] = 0;
        members.push_back(w);
      } while (w != v);
      std::sort(members.begin(), members.end());
      components.push_back(std::move(members));
    }
  }
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    const bool circular = it->size() > 1 || set.self_loop(it->front());
    for (std::uint32_t v : *it) {
      result.order.push_back(set.key(v));
      if (circular) result.cyclic.push_back(set.key(v));
    }
  }
  return result;
}

}  // namespace tabloom::calc
