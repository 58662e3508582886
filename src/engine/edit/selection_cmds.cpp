// The selection and go-to commands: selecting areas, arrow-key moves with
// Shift and Ctrl, Enter/Tab inside a selection, select all, the current
// region, whole rows and columns, Go To and Go To Special, and the request
// to edit the active cell. They change only the active document's selection
// (and, for a selection in another sheet, its active sheet).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/edit/internal/edit_handlers.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/validation.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::CellRef;
using core::kLastCol;
using core::kLastRow;
using core::RangeRef;
using core::json::JsonValue;
using core::json::Number;

constexpr int kMaxHiddenSkip = 100'000;
constexpr std::uint64_t kMaxNextSteps = 1'048'576;
constexpr std::uint64_t kMaxSpecialScan = 4'000'000;
constexpr std::size_t kMaxSpecialAreas = 2'000;

using Handler = CommandResult<JsonValue>;

// The active sheet, for the commands that read cells or merges.
CommandResult<const model::Sheet*> active_sheet_of(const Document& doc) {
  const model::Sheet* sheet = doc.workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  return sheet;
}

// A JSON integer; anything else is 0. Bounded to the sheet's reach, which
// keeps every later sum in range and moves as far as any larger step would.
std::int64_t arg_step(const JsonValue& params, std::string_view key) {
  const JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  if (v == nullptr || !v->is_number()) return 0;
  constexpr std::int64_t kReach = std::int64_t{core::kMaxRows};
  const Number& n = v->as_number();
  if (n.kind == Number::Kind::U64) return static_cast<std::int64_t>(std::min<std::uint64_t>(n.u, kReach));
  if (n.kind == Number::Kind::I64) return std::clamp<std::int64_t>(n.i, -kReach, kReach);
  return 0;
}

int sign(std::int64_t x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

std::uint32_t clamp_row(std::int64_t r) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(r, 0, kLastRow));
}
std::uint32_t clamp_col(std::int64_t c) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(c, 0, kLastCol));
}

JsonValue selection_result(const Selection& s) {
  JsonValue out = JsonValue::object();
  out.set_ordered("selection", s.to_a1_text());
  return out;
}

JsonValue selection_and_active(const Selection& s) {
  JsonValue out = selection_result(s);
  out.set_ordered("active", s.active.to_a1());
  return out;
}

}  // namespace

// ---- selection.set ----

Handler selection_set(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  // `sheet` decides, else the prefix of `range` or `cell`; the switch stays
  // even when a later step fails.
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  doc->activate_sheet(sheet);
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<RangeRef> areas, resolve_selection(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> given,
                           resolve_cell_on_active_sheet(engine, params, "active"));
  Selection next;
  next.active = given ? *given : (areas.empty() ? CellRef{0, 0} : areas.back().start);
  next.anchor = areas.empty() ? next.active : areas.back().start;
  next.ranges = std::move(areas);
  if (const model::Sheet* s = doc->workbook->active()) next.expand_to_merges(*s);
  doc->selection = std::move(next);
  return selection_and_active(doc->selection);
}

namespace {

// ---- selection.move ----

bool line_hidden(const model::Sheet& sheet, CellRef c) {
  return sheet.row_hidden(c.row) || sheet.col_hidden(c.col);
}

// The arrow-key step (Shift extends, Ctrl jumps to the data edge).
Selection moved(const model::Sheet& sheet, Selection sel, std::int64_t dr, std::int64_t dc, bool extend,
                bool jump) {
  if (extend && !jump) {
    sel.extend_by(sheet, static_cast<int>(dr), static_cast<int>(dc));
    return sel;
  }
  CellRef p = extend ? sel.far_corner() : sel.active;
  // Ctrl+Shift on whole columns (rows) keeps the columns (rows) spanned and
  // measures the jump from the active cell.
  std::optional<std::uint32_t> kept_col;
  std::optional<std::uint32_t> kept_row;
  if (extend && jump) {
    const RangeRef r = sel.primary_range();
    if (r.is_whole_columns() && dr != 0) {
      kept_col = p.col;
      p = sel.active;
      sel.anchor.row = sel.active.row;
    } else if (r.is_whole_rows() && dc != 0) {
      kept_row = p.row;
      p = sel.active;
      sel.anchor.col = sel.active.col;
    }
  }
  CellRef t;
  if (jump) {
    t = jump_target(sheet, p, sign(dr), sign(dc));
  } else {
    t = p.offset_clamped(dr, dc);
    for (int i = 0; i < kMaxHiddenSkip && line_hidden(sheet, t); ++i) {
      const CellRef further = t.offset_clamped(sign(dr), sign(dc));
      if (further == t) break;
      t = further;
    }
    // Leaving a merged cell down or right starts past its far edge.
    if (!extend) {
      if (const std::optional<RangeRef> m = sheet.merge_at(sel.active.row, sel.active.col)) {
        if (dr > 0) {
          t = CellRef{clamp_row(std::int64_t{m->end.row} + dr), sel.active.col};
        } else if (dc > 0) {
          t = CellRef{sel.active.row, clamp_col(std::int64_t{m->end.col} + dc)};
        }
      }
    }
  }
  if (kept_col) t.col = *kept_col;
  if (kept_row) t.row = *kept_row;
  if (extend) {
    sel.extend_to(t.row, t.col);
    sel.expand_to_merges(sheet);
    return sel;
  }
  const std::optional<RangeRef> landed = sheet.merge_at(t.row, t.col);
  if (!landed) return Selection::at_cell(t.row, t.col);
  Selection out = Selection::at_cell(landed->start.row, landed->start.col);
  out.ranges = {*landed};
  return out;
}

}  // namespace

Handler selection_move(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const model::Sheet* sheet, active_sheet_of(*doc));
  doc->selection =
      moved(*sheet, doc->selection, arg_step(params, "dr"), arg_step(params, "dc"),
            arg_bool(params, "extend").value_or(false), arg_bool(params, "jump").value_or(false));
  return selection_and_active(doc->selection);
}

namespace {

// ---- selection.next ----

// The merged ranges meeting one range, for many "which merge covers this
// cell" questions: sorted by first row, with the running maximum of the
// last rows, so a question looks only at merges that can reach its row.
class MergeIndex {
 public:
  MergeIndex(const model::Sheet& sheet, const RangeRef& within) {
    for (std::size_t i = 0; i < sheet.merges.size(); ++i) {
      if (sheet.merges[i].intersects(within)) entries_.push_back(Entry{sheet.merges[i], i, 0});
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.range.start.row < b.range.start.row; });
    std::uint32_t reach = 0;
    for (Entry& e : entries_) {
      reach = std::max(reach, e.range.end.row);
      e.reach = reach;
    }
  }

  // The merge covering the cell that comes first in the sheet's list, as
  // Sheet::merge_at answers.
  std::optional<RangeRef> covering(CellRef c) const {
    auto it = std::upper_bound(entries_.begin(), entries_.end(), c.row,
                               [](std::uint32_t row, const Entry& e) { return row < e.range.start.row; });
    const Entry* best = nullptr;
    while (it != entries_.begin()) {
      --it;
      if (it->reach < c.row) break;
      if (it->range.contains(c) && (best == nullptr || it->order < best->order)) best = &*it;
    }
    if (best == nullptr) return std::nullopt;
    return best->range;
  }

 private:
  struct Entry {
    RangeRef range;
    std::size_t order;    // position in the sheet's list
    std::uint32_t reach;  // the largest last row of this and every earlier entry
  };
  std::vector<Entry> entries_;
};

}  // namespace

Handler selection_next(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const model::Sheet* sheet, active_sheet_of(*doc));
  const bool forward = arg_bool(params, "forward").value_or(true);
  const bool by_row = arg_bool(params, "byRow").value_or(false);
  const Selection& current = doc->selection;
  const RangeRef primary = current.primary_range();
  // A lone merged cell: Enter and Tab leave it like the arrow keys.
  if (current.ranges.size() == 1) {
    const std::optional<RangeRef> m = sheet->merge_at(current.active.row, current.active.col);
    if (m && *m == primary) {
      const int s = forward ? 1 : -1;
      doc->selection = moved(*sheet, current, by_row ? 0 : s, by_row ? s : 0, false, false);
      JsonValue out = JsonValue::object();
      out.set_ordered("active", doc->selection.active.to_a1());
      return out;
    }
  }
  // Every stepped position lies inside the primary range, so only merges
  // meeting it can cover one.
  const MergeIndex merges(*sheet, primary);
  const std::uint64_t tries = std::min(primary.cell_count(), kMaxNextSteps);
  Selection stepped = current;
  for (std::uint64_t i = 0; i < tries; ++i) {
    stepped.step_within(forward, by_row);
    const std::optional<RangeRef> m = merges.covering(stepped.active);
    if (!m || m->start == stepped.active) {
      doc->selection = stepped;
      break;
    }
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("active", doc->selection.active.to_a1());
  return out;
}

namespace {

// ---- select all, current region, whole rows and columns ----

void select_one_area(Selection& sel, const RangeRef& area) {
  sel.ranges = {area};
  sel.anchor = area.start;
}

}  // namespace

Handler select_all(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const model::Sheet* sheet, active_sheet_of(*doc));
  const RangeRef region = current_region(*sheet, doc->selection.active.row, doc->selection.active.col);
  const bool whole = region.is_single_cell() || doc->selection.primary_range() == region;
  select_one_area(doc->selection, whole ? RangeRef::whole_sheet() : region);
  return selection_result(doc->selection);
}

Handler select_current_region(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const model::Sheet* sheet, active_sheet_of(*doc));
  select_one_area(doc->selection,
                  current_region(*sheet, doc->selection.active.row, doc->selection.active.col));
  return selection_result(doc->selection);
}

Handler select_rows(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  const RangeRef p = doc->selection.primary_range();
  doc->selection.ranges = {RangeRef::whole_rows(p.start.row, p.end.row)};
  doc->selection.anchor = CellRef{p.start.row, 0};
  return selection_result(doc->selection);
}

Handler select_columns(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  const RangeRef p = doc->selection.primary_range();
  doc->selection.ranges = {RangeRef::whole_columns(p.start.col, p.end.col)};
  doc->selection.anchor = CellRef{0, p.start.col};
  return selection_result(doc->selection);
}

namespace {

// ---- edit.goTo ----

std::string quoted_sheet_prefix(std::string_view name) {
  std::string out = "'";
  for (char ch : name) {
    out += ch;
    if (ch == '\'') out += '\'';
  }
  return out + "'!";
}

Handler select_area_text(Engine& engine, std::string_view key, std::string text) {
  JsonValue params = JsonValue::object();
  params.set_ordered(std::string(key), std::move(text));
  return selection_set(engine, params);
}

}  // namespace

Handler go_to(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  std::optional<std::string> text = arg_str(params, "reference");
  if (!text) text = arg_str(params, "range");
  if (!text) return CommandError::invalid_params("edit.goTo", "missing `reference`");
  std::string target;
  if (RangeRef::parse_a1(split_sheet_prefix(*text).second)) {
    target = *text;
  } else if (const model::DefinedName* name =
                 doc->workbook->defined_name(*text, doc->workbook->active_sheet)) {
    // A stored definition may keep its leading "=", which is not part of the reference.
    std::string_view formula = name->formula;
    if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
    target = std::string(formula);
  } else if (const auto found = doc->workbook->table_by_name(*text)) {
    const model::Sheet& sheet = *doc->workbook->sheet(found->first);
    const model::Table& table = sheet.tables[found->second];
    target = quoted_sheet_prefix(sheet.name) + table.data_range().value_or(table.range).to_a1();
  } else {
    return CommandError::failed("Reference isn't valid.");
  }
  std::erase(target, '$');
  return select_area_text(engine, "range", std::move(target));
}

namespace {

// ---- edit.goToSpecial ----

enum class SpecialKind : std::uint8_t {
  Blanks,
  Constants,
  Formulas,
  Comments,
  Errors,
  Numbers,
  Text,
  Visible,
  ConditionalFormats,
  DataValidation
};

std::optional<SpecialKind> special_kind(std::string_view kind) {
  static constexpr std::pair<std::string_view, SpecialKind> kKinds[] = {
      {"blanks", SpecialKind::Blanks},
      {"constants", SpecialKind::Constants},
      {"formulas", SpecialKind::Formulas},
      {"comments", SpecialKind::Comments},
      {"notes", SpecialKind::Comments},
      {"errors", SpecialKind::Errors},
      {"numbers", SpecialKind::Numbers},
      {"text", SpecialKind::Text},
      {"visible", SpecialKind::Visible},
      {"conditionalFormats", SpecialKind::ConditionalFormats},
      {"dataValidation", SpecialKind::DataValidation},
  };
  for (const auto& [name, k] : kKinds) {
    if (name == kind) return k;
  }
  return std::nullopt;
}

// The cell test of one kind over one sheet.
class SpecialTest {
 public:
  SpecialTest(const model::Sheet& sheet, SpecialKind kind, const RangeRef& scope)
      : sheet_(sheet), kind_(kind) {
    // Only the feature ranges that meet the scope can hold a visited cell.
    if (kind == SpecialKind::ConditionalFormats) {
      for (const model::CondFormat& cf : sheet.cond_formats) keep_meeting(cf.ranges, scope);
    } else if (kind == SpecialKind::DataValidation) {
      for (const model::Validation& v : sheet.validations) keep_meeting(v.ranges, scope);
    }
  }

  bool matches(std::uint32_t row, std::uint32_t col) const {
    switch (kind_) {
      case SpecialKind::Blanks:
        return value(row, col).is_empty();
      case SpecialKind::Constants: {
        const std::optional<model::CellView> cell = sheet_.cell(row, col);
        return cell && !cell->has_formula() && !cell->value().is_empty();
      }
      case SpecialKind::Formulas: {
        const std::optional<model::CellView> cell = sheet_.cell(row, col);
        return cell && cell->has_formula();
      }
      case SpecialKind::Comments:
        return sheet_.comments.contains(CellRef{row, col});
      case SpecialKind::Errors:
        return value(row, col).is_error();
      case SpecialKind::Numbers:
        return value(row, col).is_number();
      case SpecialKind::Text:
        return value(row, col).is_text();
      case SpecialKind::Visible:
        return !sheet_.row_hidden(row) && !sheet_.col_hidden(col);
      case SpecialKind::ConditionalFormats:
      case SpecialKind::DataValidation:
        return std::any_of(ranges_.begin(), ranges_.end(),
                           [&](const RangeRef& r) { return r.contains(row, col); });
    }
    return false;
  }

 private:
  const core::Value& value(std::uint32_t row, std::uint32_t col) const {
    static const core::Value kEmpty;
    const core::Value* v = sheet_.value_ref(row, col);
    return v != nullptr ? *v : kEmpty;
  }
  void keep_meeting(const std::vector<RangeRef>& ranges, const RangeRef& scope) {
    for (const RangeRef& r : ranges) {
      if (r.intersects(scope)) ranges_.push_back(r);
    }
  }

  const model::Sheet& sheet_;
  SpecialKind kind_;
  std::vector<RangeRef> ranges_;
};

struct SpecialMatches {
  std::uint64_t count = 0;
  std::optional<CellRef> first;  // in row-by-row order
  std::vector<RangeRef> areas;   // runs down each column, column by column
};

// Visits the scope column by column, which builds the column runs directly;
// the first match row by row is the smallest (row, column) met.
SpecialMatches scan_special(const SpecialTest& test, const RangeRef& scope) {
  SpecialMatches out;
  bool areas_full = false;
  for (std::uint32_t col = scope.start.col;; ++col) {
    for (std::uint32_t row = scope.start.row;; ++row) {
      if (test.matches(row, col)) {
        ++out.count;
        if (!out.first || row < out.first->row || (row == out.first->row && col < out.first->col)) {
          out.first = CellRef{row, col};
        }
        if (!areas_full) {
          RangeRef* last = out.areas.empty() ? nullptr : &out.areas.back();
          if (last != nullptr && last->start.col == col && last->end.col == col && last->end.row + 1 == row) {
            last->end.row = row;
          } else if (out.areas.size() < kMaxSpecialAreas) {
            out.areas.push_back(RangeRef::from_cell(CellRef{row, col}));
          } else {
            areas_full = true;  // later areas are dropped; the kept ones are complete
          }
        }
      }
      if (row == scope.end.row) break;
    }
    if (col == scope.end.col) break;
  }
  return out;
}

}  // namespace

Handler go_to_special(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const model::Sheet* sheet, active_sheet_of(*doc));
  const std::string kind = arg_str(params, "kind").value_or("blanks");
  const std::optional<RangeRef> used = sheet->used_range();
  if (kind == "lastCell") {
    return select_area_text(engine, "cell", used ? used->end.to_a1() : std::string("A1"));
  }
  if (kind == "currentRegion") return select_current_region(engine, JsonValue::object());
  const RangeRef scope = doc->selection.is_single_cell()
                             ? used.value_or(RangeRef::from_cell(doc->selection.active))
                             : doc->selection.bounding_range();
  if (scope.cell_count() > kMaxSpecialScan) {
    return CommandError::invalid_params("edit.goToSpecial", "range too large");
  }
  const std::optional<SpecialKind> k = special_kind(kind);
  if (!k) return CommandError::invalid_params("edit.goToSpecial", "unknown kind `" + kind + "`");
  SpecialMatches found = scan_special(SpecialTest(*sheet, *k, scope), scope);
  if (found.count == 0) return CommandError::failed("No cells were found.");
  doc->selection.ranges = std::move(found.areas);
  doc->selection.active = *found.first;
  doc->selection.anchor = *found.first;
  JsonValue out = selection_result(doc->selection);
  out.set_ordered("count", found.count);
  return out;
}

// ---- edit.beginEdit ----

Handler begin_edit_command(Engine& engine, const JsonValue&) {
  engine.push_host_request(HostRequest::begin_edit(std::nullopt));
  return ok_null();
}

}  // namespace tabloom::engine
