// Formula auditing over the dependency graph: the precedent ranges of a
// formula, the formulas that read a cell, the chain that leads from a cell
// showing an error to the cell where the error starts, and the list of
// error cells of a workbook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "calc/context.h"
#include "core/json.h"

namespace tabloom::calc {
class DependencyGraph;
}  // namespace tabloom::calc

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// Trace Error follows at most this many links.
inline constexpr std::size_t kMaxTraceErrorLinks = 10'000;
// Error Checking lists at most this many cells.
inline constexpr std::size_t kMaxErrorCheckEntries = 10'000;

// [{"sheet", "range"}...] in the graph's order; [] for a cell without a record.
core::json::JsonValue trace_precedents_json(const model::Workbook& workbook, const calc::DependencyGraph& graph,
                                            const calc::CellKey& cell);
// [{"sheet", "cell"}...]: the formulas reading the cell directly, sorted, each once.
core::json::JsonValue trace_dependents_json(const model::Workbook& workbook, const calc::DependencyGraph& graph,
                                            const calc::CellKey& cell);
// {"sheet", "cell", "error", "source", "arrows", "truncated"}; the chain
// follows the first precedent showing the same error, stops at a cycle and
// after `max_links` links (then "truncated" is true and "source" null).
core::json::JsonValue trace_error_json(const model::Workbook& workbook, const calc::DependencyGraph& graph,
                                       const calc::CellKey& cell, std::size_t max_links = kMaxTraceErrorLinks);
// {"errors": [...], "circular": [...]} and, when the list stopped at
// `max_entries`, "truncated": true.
core::json::JsonValue error_checking_json(const model::Workbook& workbook, std::span<const calc::CellKey> circular,
                                          std::size_t max_entries = kMaxErrorCheckEntries);

}  // namespace tabloom::engine
