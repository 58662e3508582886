// data.advancedFilter: keeps the records of a list that meet a criteria range
// (rows OR'ed, cells of a row AND'ed, computed criteria evaluated per row),
// hiding the others in place or copying the kept records elsewhere.
#include <cmath>
#include <unordered_set>
#include <variant>

#include "calc/once.h"
#include "core/general_number.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/find/find_match.h"
#include "engine/internal/args.h"
#include "engine/progress.h"
#include "engine/selection.h"
#include "engine/whatif/advanced_filter.h"
#include "engine/whatif/resolve.h"
#include "engine/whatif/whatif_handlers.h"
#include "formula/adjust.h"
#include "formula/lexer.h"
#include "model/display.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;
using core::Ordering;

namespace {

// Filters a list in three stages: the criteria range is turned into rows of conditions, the list
// rows are tested into a vector of kept flags, and one edit then hides rows or copies the kept
// ones. Ranges, overlaps and existing data are checked before the scan, and the scan ends before
// the edit begins, so an early failure or a stop leaves the workbook as it was. Plain criteria
// compare a cell's value and shown text; computed criteria shift a formula to the row under test
// and evaluate it there.
constexpr std::string_view kFilter = "data.advancedFilter";
constexpr std::uint64_t kMaxListCells = 50'000'000;
constexpr std::uint32_t kMaxCriteriaCols = 1024;
// Counts the label row too, so at most 9,999 rows of conditions fit.
constexpr std::uint32_t kMaxCriteriaRows = 10'000;

// The tolerance is relative for large criteria and absolute below 1: 1e-9 around 1000, but 1e-12
// around 0, where a purely relative one would shrink to nothing.
bool criterion_near(double v, double c) { return std::fabs(v - c) <= 1e-12 * std::max(std::fabs(c), 1.0); }

// A criterion under a label that names a list column. The criterion keeps its raw value; operators
// in its text are split off again for each cell tested.
struct FieldCondition {
  std::uint32_t column;  // offset from the list's left column
  core::Value criterion;
};
// A formula under a label that names no list column. The row and column are those of the criteria
// cell, which stays the place of evaluation while the references move.
struct ComputedCondition {
  formula::Expr expr;
  std::uint32_t row;
  std::uint32_t col;
};
using Condition = std::variant<FieldCondition, ComputedCondition>;

// Both the list headers and the criteria labels go through here, so " Region " and "REGION"
// compare equal. It uses the shown text, not the stored value.
std::string criteria_label_of(const model::Workbook& wb, const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  return core::to_lower_full(core::trim_white_space(display_text_with_formulas(wb, sheet, row, col)));
}

}  // namespace

// The second view points into the argument, so the caller's text must outlive the result.
std::pair<std::string_view, std::string_view> split_criterion_operator(std::string_view text) {
  // Two-character operators come first: if ">" were tried before ">=", the text ">=5" would split
  // into ">" and "=5".
  for (std::string_view op : {"<>", ">=", "<=", "=", ">", "<"}) {
    if (text.starts_with(op)) return {op, text.substr(op.size())};
  }
  return {"begins", text};
}

bool filter_criterion_matches(const core::Value& value, std::string_view display, const core::Value& criterion) {
  switch (criterion.kind()) {
    // Reached when a formula under a matching label yields an empty value; cells that are empty
    // without a formula are skipped earlier.
    case core::ValueKind::Empty: return true;
    // A numeric criterion meets numbers only, so a cell holding the text "5" fails against the
    // number 5.
    case core::ValueKind::Number: return value.is_number() && criterion_near(value.number_value(), criterion.number_value());
    case core::ValueKind::Bool: return value.is_bool() && value.bool_value() == criterion.bool_value();
    case core::ValueKind::Error: return value.is_error() && value.error_value() == criterion.error_value();
    case core::ValueKind::Array: return false;
    case core::ValueKind::Text: break;
  }
  const auto [op, operand] = split_criterion_operator(criterion.text_value());
  // An operator alone tests for blanks: "=" finds them and "<>" finds the rest. Any other bare
  // operator, or an empty text, accepts every cell. A cell whose shown text is empty counts as
  // blank even if it holds a value.
  if (operand.empty()) {
    const bool blank = value.is_empty() || display.empty();
    if (op == "=") return blank;
    if (op == "<>") return !blank;
    return true;
  }
  const std::optional<double> n = core::parse_numeric_text_default(operand);
  const std::string t = core::to_lower_full(display);
  const std::string p = core::to_lower_full(operand);
  // Stays unset when the two sides can't be ordered, such as a number against ">abc" or an empty
  // cell against "<5". An unset optional equals no Ordering, so all four order tests then fail,
  // while "<>5" accepts an empty cell.
  std::optional<Ordering> cmp;
  if (value.is_number()) {
    if (n) cmp = core::compare_numbers(value.number_value(), *n);
  } else if (!value.is_empty() && !(n && op == "begins")) {
    cmp = core::compare_text_ci(display, operand);
  }
  // A numeric operand relies on cmp, so a text cell "5" also meets "=5", by text comparison. Other
  // operands test the whole shown text, as a pattern if they hold * or ?, which means that "=nor"
  // does not accept "North".
  const auto equals = [&] {
    if (!n) {
      if (p.find_first_of("*?") != std::string::npos) return wildcard_match(t, p);
      return t == p;
    }
    return cmp == Ordering::Equal;
  };
  if (op == "=") return equals();
  if (op == "<>") return !equals();
  if (op == ">") return cmp == Ordering::Greater;
  if (op == "<") return cmp == Ordering::Less;
  if (op == ">=") return cmp == Ordering::Greater || cmp == Ordering::Equal;
  if (op == "<=") return cmp == Ordering::Less || cmp == Ordering::Equal;
  // begins
  if (value.is_number() && n) return criterion_near(value.number_value(), *n);
  if (value.is_empty()) return false;
  // The added star makes it a prefix test, so "nor" accepts "North".
  return wildcard_match(t, p + "*");
}

// Without copyTo the rows are hidden in place; with it, the header and the kept records are
// written to the destination as values and styles.
CommandResult<JsonValue> advanced_filter(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  SheetRange list{active_sheet_index(wb), {}};
  if (std::optional<std::string> text = arg_str(params, "range")) {
    YXO_CMD_ASSIGN_OR_RETURN(list, resolve_range_text(wb, *text, kFilter));
  } else {
    const model::Sheet* active = wb.sheet(list.sheet);
    if (active == nullptr) return CommandError::failed("no such sheet");
    list.range = current_region(*active, doc->selection.active.row, doc->selection.active.col);
  }
  YXO_CMD_ASSIGN_OR_RETURN(const SheetRange criteria, resolve_range_argument(engine, params, "criteria", kFilter));
  if (list.range.cell_count() > kMaxListCells) return CommandError::invalid_params(kFilter, "the list range is too large");
  if (criteria.range.col_count() > kMaxCriteriaCols || criteria.range.row_count() > kMaxCriteriaRows) {
    return CommandError::invalid_params(kFilter, "the criteria range is too large");
  }
  const model::Sheet* sheet = wb.sheet(list.sheet);
  const model::Sheet* criteria_sheet = wb.sheet(criteria.sheet);
  if (sheet == nullptr || criteria_sheet == nullptr) return CommandError::failed("no such sheet");
  const core::RangeRef& l = list.range;
  std::vector<std::string> fields;
  for (std::uint32_t c = l.start.col; c <= l.end.col; ++c) fields.push_back(criteria_label_of(wb, *sheet, l.start.row, c));

  const core::RangeRef& q = criteria.range;
  // Runs parallel to labels, with one entry per criteria column; no value means that the label
  // matches no list header.
  std::vector<std::optional<std::uint32_t>> label_field;
  std::vector<std::string> labels;
  for (std::uint32_t c = q.start.col; c <= q.end.col; ++c) {
    labels.push_back(criteria_label_of(wb, *criteria_sheet, q.start.row, c));
    std::optional<std::uint32_t> field;
    // An empty label is never looked up, or it would match a list column with a blank header.
    // Among duplicate headers the leftmost wins.
    for (std::uint32_t i = 0; i < fields.size() && !labels.back().empty(); ++i) {
      if (fields[i] == labels.back()) {
        field = i;
        break;
      }
    }
    label_field.push_back(field);
  }
  std::vector<std::vector<Condition>> criteria_rows;
  for (std::uint32_t r = q.start.row + 1; r <= q.end.row && q.end.row > q.start.row; ++r) {
    std::vector<Condition> row;
    for (std::uint32_t c = q.start.col; c <= q.end.col; ++c) {
      const core::Value v = criteria_sheet->value_at(r, c);
      const std::optional<model::CellView> cell = criteria_sheet->cell(r, c);
      const bool has_formula = cell && cell->has_formula();
      if (v.is_empty() && !has_formula) continue;
      const std::uint32_t k = c - q.start.col;
      // Under a matching label a formula counts by its current result, which is the same for every
      // list row. Only under other labels is it evaluated per row.
      if (label_field[k]) {
        row.push_back(FieldCondition{*label_field[k], v});
      } else if (has_formula) {
        formula::ParseResult<formula::Expr> expr = cell->formula()->expr();
        if (!expr.ok()) {
          // A formula that no longer reads matches nothing, as an array criterion does.
          row.push_back(FieldCondition{0, core::Value::from_array(core::Array::from_value(core::Value()))});
        } else {
          row.push_back(ComputedCondition{std::move(expr).value(), r, c});
        }
      } else {
        return CommandError::failed("The criteria label `" + labels[k] + "` doesn't match a column of the list.");
      }
    }
    // A blank row is kept on purpose of the OR: it has no condition to fail, so it lets every
    // record through.
    criteria_rows.push_back(std::move(row));
  }
  const bool unique = arg_bool(params, "unique").value_or(false);
  const bool overwrite = arg_bool(params, "overwrite").value_or(false);

  std::optional<SheetCell> destination;
  core::RangeRef extract;
  if (std::optional<std::string> text = arg_str(params, "copyTo")) {
    YXO_CMD_ASSIGN_OR_RETURN(const SheetRange d, resolve_range_text(wb, *text, kFilter));
    destination = SheetCell{d.sheet, d.range.start};
    // The block is sized for the case that every record is kept, since the matches aren't known
    // yet, and is clipped at the sheet's edges. The sums are 64-bit so that they can't wrap before
    // the clipping. A list of 5 rows and 3 columns sent to D1 gives D1:F5.
    extract = core::RangeRef::make(
        d.range.start.row, d.range.start.col,
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{d.range.start.row} + l.row_count() - 1, core::kLastRow)),
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{d.range.start.col} + l.col_count() - 1, core::kLastCol)));
    if (d.sheet == list.sheet && extract.intersects(l)) {
      return CommandError::failed("The extract range can't overlap the list range.");
    }
    if (d.sheet == criteria.sheet && extract.intersects(q)) {
      return CommandError::failed("The extract range can't overlap the criteria range.");
    }
    const model::Sheet* target = wb.sheet(d.sheet);
    if (target == nullptr) return CommandError::failed("no such sheet");
    if (!overwrite) {
      bool holds_data = false;
      for (const model::CellEntry& e : target->cells.iter_range(extract)) {
        if (e.cell.is_filled()) {
          holds_data = true;
          break;
        }
      }
      if (holds_data) {
        return CommandError::failed("The extract range " + extract.to_a1() +
                                    " already holds data; pass overwrite: true to replace it.");
      }
    }
  } else if (sheet->protection && !sheet->protection->autofilter) {
    // Applies to filtering in place, where the list's own sheet changes; a protected sheet passes
    // if its protection permits autofilter.
    return CommandError::failed("The cell or chart you're trying to change is on a protected sheet.");
  }

  // ---- selection ----
  const std::uint32_t data_rows = l.row_count() - 1;
  ProgressTracker tracker(engine, "Advanced filter", data_rows);
  std::vector<bool> kept(data_rows, false);
  std::uint64_t matched = 0;
  std::unordered_set<std::string> seen;
  const auto condition_holds = [&](const Condition& condition, std::uint32_t row) {
    if (const FieldCondition* f = std::get_if<FieldCondition>(&condition)) {
      const std::uint32_t col = l.start.col + f->column;
      return filter_criterion_matches(sheet->value_at(row, col), display_text_with_formulas(wb, *sheet, row, col),
                                      f->criterion);
    }
    const ComputedCondition& computed = std::get<ComputedCondition>(condition);
    // The formula is written as if for the first record, so the shift is the distance from that
    // row. With headers in row 1, =B2>10 becomes =B5>10 for the record in row 5. Columns don't
    // move.
    const formula::Expr shifted =
        formula::offset_relative_refs(computed.expr, std::int64_t{row} - (std::int64_t{l.start.row} + 1), 0);
    const core::Value result =
        calc::evaluate_formula_once(wb, criteria.sheet, computed.row, computed.col, shifted).to_scalar();
    // A result that can't be read as a boolean, such as an error, rejects the record and does not
    // stop the command.
    const core::CellResult<bool> truth = result.to_bool();
    return truth.ok() && truth.value();
  };
  for (std::uint32_t k = 0; k < data_rows; ++k) {
    const std::uint32_t row = l.start.row + 1 + k;
    // Without condition rows, as with a criteria range of labels only, every record matches.
    bool match = criteria_rows.empty();
    for (const std::vector<Condition>& conditions : criteria_rows) {
      bool all = true;
      for (const Condition& condition : conditions) {
        if (!condition_holds(condition, row)) {
          all = false;
          break;
        }
      }
      if (all) {
        match = true;
        break;
      }
    }
    // Only matching records enter the set, so a rejected row can't displace a later one; the first
    // of equal records is kept.
    if (match && unique) {
      std::string record;
      for (std::uint32_t c = l.start.col; c <= l.end.col; ++c) {
        const std::string shown = core::to_lower_full(display_text_with_formulas(wb, *sheet, row, c));
        // The length prefix keeps cell borders apart: "ab","c" gives "2:ab1:c" while "a","bc"
        // gives "1:a2:bc".
        record += std::to_string(shown.size());
        record += ':';
        record += shown;
      }
      match = seen.insert(std::move(record)).second;
    }
    kept[k] = match;
    matched += match ? 1 : 0;
    // Progress is reported, and a stop noticed, once per 1024 rows.
    if ((k & 1023) == 0 && !tracker.update(k)) {
      return CommandError::failed("The advanced filter was stopped; nothing was changed.");
    }
  }
  if (!tracker.update(data_rows)) return CommandError::failed("The advanced filter was stopped; nothing was changed.");

  JsonValue out = JsonValue::object();
  if (!destination) {
    YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
      YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, list.sheet));
      for (std::uint32_t k = 0; k < data_rows; ++k) {
        const std::uint32_t row = l.start.row + 1 + k;
        if (kept[k]) {
          auto it = target->rows.find(row);
          // Rows without an entry are visible, so there is nothing to undo for them.
          if (it == target->rows.end() || !it->second.hidden) continue;
          model::LineInfo info = it->second;
          info.hidden = false;
          // An entry that says nothing beyond the defaults is dropped; a custom height or other
          // setting keeps it.
          if (info == model::LineInfo{}) {
            target->rows.erase(row);
          } else {
            target->rows[row] = info;
          }
        } else if (auto it = target->rows.find(row); it == target->rows.end() || !it->second.hidden) {
          target->rows[row].hidden = true;
        }
      }
      ctx.full_recalc = true;
      return JsonValue();
    }));
    // Counts every rejected record, including rows that were hidden already and duplicates dropped
    // by unique.
    out.set_ordered("hiddenRows", std::uint64_t{data_rows} - matched);
    out.set_ordered("matched", matched);
    return out;
  }

  const core::CellRef d = destination->cell;
  std::uint32_t copied_rows = 0;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, destination->sheet));
    // Clears the whole worst-case block, not just the rows about to be written, so old data can't
    // remain below a shorter result.
    for (const auto& [pos, cell] : target->remove_range(extract)) ctx.note_changed_cell(destination->sheet, pos.row, pos.col);
    // The counter advances even for rows beyond the sheet's end, which are skipped, so the
    // reported range needs clipping again below.
    const auto copy_row = [&](std::uint32_t source_row) {
      const std::uint64_t out_row = std::uint64_t{d.row} + copied_rows++;
      if (out_row > core::kLastRow) return;
      for (std::uint32_t c = l.start.col; c <= l.end.col; ++c) {
        const std::uint64_t out_col = std::uint64_t{d.col} + (c - l.start.col);
        if (out_col > core::kLastCol) break;
        core::Value v = sheet->value_at(source_row, c);
        const model::StyleId style = sheet->style_at(source_row, c);
        if (!v.is_empty() || style != 0) {
          // Only the value and style are passed on; a formula in the list arrives as its result.
          target->set_cell(static_cast<std::uint32_t>(out_row), static_cast<std::uint32_t>(out_col),
                           model::Cell{std::move(v), nullptr, style});
        }
        ctx.note_changed_cell(destination->sheet, static_cast<std::uint32_t>(out_row), static_cast<std::uint32_t>(out_col));
      }
    };
    copy_row(l.start.row);
    for (std::uint32_t k = 0; k < data_rows; ++k) {
      if (kept[k]) copy_row(l.start.row + 1 + k);
    }
    return JsonValue();
  }));
  // The header was copied, so copied_rows is at least 1 and the subtraction can't wrap.
  const core::RangeRef block = core::RangeRef::make(
      d.row, d.col, static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{d.row} + copied_rows - 1, core::kLastRow)),
      extract.end.col);
  out.set_ordered("matched", matched);
  out.set_ordered("range", block.to_a1());
  return out;
}

}  // namespace tabloom::engine
