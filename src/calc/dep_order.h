// Walks over the dependency graph: the dirty closure of a set of changed
// cells, and an evaluation order of dirty formulas with the formulas found
// on circular paths. All of them use explicit work lists, so chains of
// millions of formulas cost no native stack.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "calc/context.h"
#include "calc/dep_graph.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::calc {

// The formula cells to evaluate after the seeds changed and the spill
// rectangles `spill_changes` appeared, moved or vanished: seeds that are
// formulas, stored formula cells inside the spill changes, every formula
// reading any of them (transitively) and every volatile formula. Each key
// once, in the order found.
std::vector<CellKey> dirty_closure(const DependencyGraph& graph, const model::Workbook& workbook,
                                   std::span<const CellKey> seeds, std::span<const SheetRange> spill_changes);
// The same, written into `room` (emptied first), whose memory it reuses.
std::vector<CellKey> dirty_closure(const DependencyGraph& graph, const model::Workbook& workbook,
                                   std::span<const CellKey> seeds, std::span<const SheetRange> spill_changes,
                                   std::vector<CellKey> room);
// The same, told against `expected`: `as_expected` is whether the closure
// is that list, key for key in its order; the list handed back is then
// empty (`room` emptied) and nothing was written.
std::vector<CellKey> dirty_closure(const DependencyGraph& graph, const model::Workbook& workbook,
                                   std::span<const CellKey> seeds, std::span<const SheetRange> spill_changes,
                                   std::vector<CellKey> room, const std::vector<CellKey>& expected,
                                   bool& as_expected);
// What an edit of stored cells may leave out of its dirty closure.
class ClosureFilter {
 public:
  virtual ~ClosureFilter() = default;
  // True when the formula at `key`, which reads a seed, keeps its value.
  virtual bool keeps_value(const CellKey& key) = 0;
  // Takes the members first..last of a run (rows of column `line`, or
  // columns of row `line` when `across`) that read a seed: appends to `out`
  // at least those for which keeps_value is false, so that the members
  // that keep their value need not be listed one by one.
  virtual void members_to_test(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t first,
                               std::uint32_t last, std::vector<CellKey>& out) = 0;
  // True when the formula at `key`, which reads a formula of the closure,
  // is tested after the first sweep instead (once what it reads is known).
  virtual bool waits(const CellKey& key) = 0;
  // As members_to_test for members reading a formula of the closure:
  // appends at least those for which waits is false.
  virtual void members_that_cannot_wait(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t first,
                                        std::uint32_t last, std::vector<CellKey>& out) = 0;
};

// As above, leaving out the formulas reading a seed that `filter` says keep
// their value, and the formulas reading other formulas of the closure that
// it says wait, with what only they lead to. Meant for formulas whose
// inputs hold no formula, which only the seeds and the formulas they read
// can reach.
std::vector<CellKey> dirty_closure(const DependencyGraph& graph, const model::Workbook& workbook,
                                   std::span<const CellKey> seeds, std::span<const SheetRange> spill_changes,
                                   ClosureFilter& filter);

struct EvaluationOrder {
  // Every distinct dirty key. A key comes after every dirty key it reads
  // (as the graph records it), except along a circular path; the keys of one
  // circular group are adjacent. Keys free of dependencies keep their input
  // order.
  std::vector<CellKey> order;
  // The keys on a circular path (a group of keys reading each other, or a
  // formula reading its own cell), in the order of `order`.
  std::vector<CellKey> cyclic;
};

// Orders dirty formulas so that each comes after the dirty formulas it reads.
// The graph over-reports (bounding ranges, whole columns), so `cyclic` may
// name a group that evaluation would resolve; names, INDIRECT and the other
// dynamic references are not followed at all.
EvaluationOrder evaluation_order(const DependencyGraph& graph, std::span<const CellKey> dirty);

}  // namespace tabloom::calc
