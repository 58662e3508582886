// Precedents, dependents, the error chain and the error list.
#include "engine/audit/trace.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "calc/dep_graph.h"
#include "core/value.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using calc::CellKey;
using core::json::JsonValue;

namespace {

// Builds the JSON replies of the auditing commands from the workbook and the dependency graph. The
// tracing builders ask the graph for direct links and render them through range_link and
// cell_link. Error tracing repeats that step: formula_key finds whose precedents to read, and
// first_cell_showing picks the next cell. Error listing leaves the graph alone and scans the
// stored cells. The workbook and graph are only read, and a link to a sheet index that has no
// sheet carries a null name.
JsonValue sheet_name_json(const model::Workbook& wb, std::uint64_t sheet) {
  const model::Sheet* s = wb.sheet(sheet);
  return s != nullptr ? JsonValue(s->name) : JsonValue();
}

JsonValue range_link(const model::Workbook& wb, std::uint64_t sheet, const core::RangeRef& range) {
  JsonValue out = JsonValue::object();
  out.set_ordered("range", range.to_a1());
  out.set_ordered("sheet", sheet_name_json(wb, sheet));
  return out;
}

JsonValue cell_link(const model::Workbook& wb, const CellKey& key) {
  JsonValue out = JsonValue::object();
  out.set_ordered("cell", core::CellRef{key.row, key.col}.to_a1());
  out.set_ordered("sheet", sheet_name_json(wb, key.sheet));
  return out;
}

// The key whose precedents stand for the position: the anchor of a spill
// when the position only shows a spilled value.
CellKey formula_key(const model::Workbook& wb, const CellKey& key) {
  const model::Sheet* sheet = wb.sheet(key.sheet);
  if (sheet == nullptr) return key;
  const std::optional<model::CellView> cell = sheet->cell(key.row, key.col);
  if (cell && cell->has_formula()) return key;
  const core::CellRef pos{key.row, key.col};
  // If A1 spills over A1:A3, A2 has no formula of its own and maps to A1, whose precedents explain
  // the value A2 shows.
  for (const auto& [anchor, range] : sheet->spill_ranges) {
    if (range.contains(pos)) return CellKey{key.sheet, anchor.row, anchor.col};
  }
  return key;
}

bool shows_error(const core::Value& value, core::CellError error) {
  return value.is_error() && value.error_value() == error;
}

// The first cell of the range showing the error: the smaller of the first
// stored cell holding it and the first purely spilled position holding it.
std::optional<core::CellRef> first_cell_showing(const model::Sheet& sheet, const core::RangeRef& range,
                                                core::CellError error) {
  std::optional<core::CellRef> stored;
  for (const model::CellEntry& e : sheet.cells.iter_range(range)) {
    if (shows_error(e.cell.value(), error)) {
      stored = e.pos;
      break;
    }
  }
  std::optional<core::CellRef> spilled;
  // The scan relies on row-first order. For B2:C3 it starts at B2, may meet D2, which contains()
  // rejects, and ends at row 4. With a stored hit it also ends there, since a later position
  // cannot win.
  for (auto it = sheet.spill_values.lower_bound(range.start); it != sheet.spill_values.end(); ++it) {
    const core::CellRef pos = it->first;
    if (pos.row > range.end.row || (stored && !model::CellOrder{}(pos, *stored))) break;
    if (!range.contains(pos) || !shows_error(it->second, error)) continue;
    const std::optional<model::CellView> own = sheet.cell(pos);
    // A filled cell covers the spilled value, and the stored scan has already judged it.
    if (own && own->is_filled()) continue;
    spilled = pos;
    break;
  }
  if (stored && spilled) return model::CellOrder{}(*spilled, *stored) ? spilled : stored;
  return stored ? stored : spilled;
}

}  // namespace

JsonValue trace_precedents_json(const model::Workbook& wb, const calc::DependencyGraph& graph, const CellKey& cell) {
  JsonValue out = JsonValue::array();
  for (const calc::SheetRange& p : graph.precedents_of(cell)) out.push_back(range_link(wb, p.sheet, p.range));
  return out;
}

JsonValue trace_dependents_json(const model::Workbook& wb, const calc::DependencyGraph& graph, const CellKey& cell) {
  std::vector<CellKey> keys;
  graph.dependents_of(cell.sheet, cell.row, cell.col, keys);
  // std::unique drops only neighbouring repeats, so the sort must come first.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  JsonValue out = JsonValue::array();
  for (const CellKey& k : keys) out.push_back(cell_link(wb, k));
  return out;
}

JsonValue trace_error_json(const model::Workbook& wb, const calc::DependencyGraph& graph, const CellKey& start,
                           std::size_t max_links) {
  JsonValue out = JsonValue::object();
  out.set_ordered("cell", core::CellRef{start.row, start.col}.to_a1());
  out.set_ordered("sheet", sheet_name_json(wb, wb.active_sheet));
  const model::Sheet* sheet = wb.sheet(start.sheet);
  const core::Value shown = sheet != nullptr ? sheet->value_at(start.row, start.col) : core::Value();
  // A cell without an error still gets the same keys, with nulls and an empty arrow list.
  if (!shown.is_error()) {
    out.set_ordered("arrows", JsonValue::array());
    out.set_ordered("error", JsonValue());
    out.set_ordered("source", JsonValue());
    out.set_ordered("truncated", false);
    return out;
  }
  const core::CellError error = shown.error_value();
  std::vector<CellKey> chain{start};
  std::unordered_set<CellKey, calc::CellKeyHash> visited{start};
  bool truncated = false;
  while (true) {
    std::optional<CellKey> next;
    // The first range with a match decides the next link; other branches are not followed.
    for (const calc::SheetRange& p : graph.precedents_of(formula_key(wb, chain.back()))) {
      const model::Sheet* on = wb.sheet(p.sheet);
      if (on == nullptr) continue;
      if (const std::optional<core::CellRef> found = first_cell_showing(*on, p.range, error)) {
        next = CellKey{p.sheet, found->row, found->col};
        break;
      }
    }
    // No match means the last cell of the chain is the source. A cell met before means a cycle,
    // and the last new cell is then reported as the source.
    if (!next || !visited.insert(*next).second) break;
    // The chain holds one cell more than it has links. With max_links 2 it may grow to three
    // cells; finding a fourth sets truncated and the fourth is not added.
    if (chain.size() > max_links) {
      truncated = true;
      break;
    }
    chain.push_back(*next);
  }
  JsonValue arrows = JsonValue::array();
  // These arrows lead into the source, so a truncated chain, which has none, gets no such arrows.
  if (!truncated) {
    for (const calc::SheetRange& p : graph.precedents_of(formula_key(wb, chain.back()))) {
      JsonValue arrow = JsonValue::object();
      arrow.set_ordered("from", range_link(wb, p.sheet, p.range));
      arrow.set_ordered("kind", "precedent");
      arrow.set_ordered("to", cell_link(wb, chain.back()));
      arrows.push_back(std::move(arrow));
    }
  }
  // Each pair of neighbours gives an arrow from the later cell to the earlier, the way the error
  // travels. The chain A1, B1, C1 gives B1 to A1 and C1 to B1; a single cell gives none.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    JsonValue arrow = JsonValue::object();
    const CellKey& from = chain[i + 1];
    arrow.set_ordered("from", range_link(wb, from.sheet, core::RangeRef::make(from.row, from.col, from.row, from.col)));
    arrow.set_ordered("kind", "error");
    arrow.set_ordered("to", cell_link(wb, chain[i]));
    arrows.push_back(std::move(arrow));
  }
  out.set_ordered("arrows", std::move(arrows));
  out.set_ordered("error", std::string(core::as_str(error)));
  out.set_ordered("source", truncated ? JsonValue() : cell_link(wb, chain.back()));
  out.set_ordered("truncated", truncated);
  return out;
}

JsonValue error_checking_json(const model::Workbook& wb, std::span<const CellKey> circular, std::size_t max_entries) {
  JsonValue errors = JsonValue::array();
  bool truncated = false;
  for (std::size_t s = 0; s < wb.sheet_count() && !truncated; ++s) {
    const model::Sheet& sheet = *wb.sheet(s);
    for (const model::CellEntry& e : sheet.cells.iter()) {
      if (!e.cell.value().is_error()) continue;
      // Tested only when a further error turns up, so exactly max_entries errors still count as a
      // complete list. Setting truncated ends the sheet loop too.
      if (errors.items().size() >= max_entries) {
        truncated = true;
        break;
      }
      JsonValue entry = JsonValue::object();
      entry.set_ordered("cell", e.pos.to_a1());
      entry.set_ordered("error", std::string(core::as_str(e.cell.value().error_value())));
      // A null formula marks an error held as a plain value.
      entry.set_ordered("formula", e.cell.has_formula() ? JsonValue("=" + e.cell.formula()->text()) : JsonValue());
      entry.set_ordered("sheet", sheet.name);
      errors.push_back(std::move(entry));
    }
  }
  JsonValue cycles = JsonValue::array();
  for (const CellKey& k : circular) {
    const model::Sheet* sheet = wb.sheet(k.sheet);
    cycles.push_back((sheet != nullptr ? sheet->name : std::string()) + "!" + core::CellRef{k.row, k.col}.to_a1());
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("circular", std::move(cycles));
  out.set_ordered("errors", std::move(errors));
  // The cap is reported: a list cut at 10,000 entries says so.
  if (truncated) out.set_ordered("truncated", true);
  return out;
}

}  // namespace tabloom::engine
