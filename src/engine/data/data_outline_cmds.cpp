// The outline commands: grouping and ungrouping rows or columns, hiding and
// showing the detail of groups, showing the outline down to a level,
// clearing the outline of a range or a sheet, and subtotals, which insert
// total rows and group the detail under them.
#include <algorithm>
#include <set>
#include <string>

#include "core/addr.h"
#include "engine/data/internal/data_args.h"
#include "engine/data/internal/data_handlers.h"
#include "engine/data/internal/outline.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

// Changes the outline levels, hidden flags and collapsed marks that rows and columns keep in
// sparse line maps, one record per touched line. Groups are not stored: sheet_outline_groups works
// them out from those records each time, so anything needed from a group must be read before its
// levels change. Most handlers first check the current sheet through const access and refuse
// there, then redo the work on a mutable sheet inside run_edit. Rows need extra care because the
// AutoFilter can hide them as well. Subtotals take another path and run whole commands on a copy
// of the engine.
constexpr std::string_view kProtected = "The cell or chart you're trying to change is on a protected sheet.";
// The most lines one group or ungroup call touches; group_lines cuts a longer span to this length.
constexpr std::uint32_t kMaxSpanLines = 1'048'576;

// The state before an edit, for checks only. Inside the edit the sheet is fetched again through
// `index`.
struct OutlineSheet {
  const model::Workbook* workbook;
  const model::Sheet* sheet;
  std::uint64_t index;
};

// Lets the same code serve both directions: true picks the row records, false the column records.
model::LineMap& axis_lines(model::Sheet& sheet, bool rows) { return rows ? sheet.rows : sheet.cols; }
const model::LineMap& axis_lines(const model::Sheet& sheet, bool rows) {
  return rows ? sheet.rows : sheet.cols;
}

// Changing the outline changes row heights or column widths, which a
// protected sheet allows only with the matching format permission.
CommandStatus check_axis_protection(const model::Sheet& sheet, bool rows) {
  if (!sheet.protection) return CommandOk{};
  const bool allowed = rows ? sheet.protection->format_rows : sheet.protection->format_columns;
  if (!allowed) return CommandError::failed(std::string(kProtected));
  return CommandOk{};
}

CommandResult<OutlineSheet> active_outline_sheet(const Engine& engine) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  return OutlineSheet{doc->workbook.get(), sheet, doc->workbook->active_sheet};
}

bool overlaps(const OutlineGroup& g, std::uint32_t first, std::uint32_t last) {
  return g.start <= last && g.end >= first;
}

// A line of the group that an earlier program hid without saying why.
bool holds_ambiguous_line(const model::LineMap& lines, const OutlineGroup& g) {
  // Visits only lines that have a record, so the cost follows the records and not the width of the
  // group.
  for (auto it = lines.lower_bound(g.start); it != lines.end() && it->first <= g.end; ++it) {
    if (hidden_state_ambiguous(it->second)) return true;
  }
  return false;
}

bool summary_collapsed(const model::LineMap& lines, const OutlineGroup& g) {
  // The collapsed mark sits on the summary line, not on the detail. A group without a summary
  // line, or whose summary has no record, counts as open.
  if (!g.summary) return false;
  const auto it = lines.find(*g.summary);
  return it != lines.end() && it->second.collapsed;
}

// The rows that have a record and that the AutoFilter hides, read before a change.
std::set<std::uint32_t> filter_hidden_rows(const model::Workbook& workbook, std::uint64_t index,
                                           const model::Sheet& sheet) {
  std::set<std::uint32_t> out;
  // A filter without criteria hides nothing, so the row-by-row test is skipped.
  if (!sheet.autofilter || sheet.autofilter->criteria.empty()) return out;
  for (const auto& entry : sheet.rows) {
    if (filter_hides_row(workbook, index, entry.first)) out.insert(entry.first);
  }
  return out;
}

std::optional<std::uint8_t> level_arg(const JsonValue& params, std::string_view key, std::uint8_t lowest,
                                      std::uint8_t highest) {
  const std::optional<std::uint32_t> value = arg_u32(params, key);
  if (!value) return std::nullopt;
  // Values out of range are moved to the nearest limit, not refused: 12 with a highest level of 8
  // becomes 8. Clamping comes before the narrowing to 8 bits, which would otherwise turn 256 into
  // 0.
  return static_cast<std::uint8_t>(std::clamp<std::uint32_t>(*value, lowest, highest));
}

// Raises or lowers the level of each line in the span by one. Grouping stops at the deepest level
// and reports how many lines were already there. Ungrouping also shows lines that leave the
// outline and clears collapsed marks that no longer belong to a group.
CommandResult<JsonValue> group_lines(Engine& engine, const JsonValue& params, bool group) {
  const std::string_view id = group ? "data.group" : "data.ungroup";
  YXO_CMD_ASSIGN_OR_RETURN(OutlineSheet at, active_outline_sheet(engine));
  YXO_CMD_ASSIGN_OR_RETURN(OutlineSpan span, outline_span(engine, params));
  YXO_CMD_TRY(check_axis_protection(*at.sheet, span.is_rows));
  // The subtraction keeps the inclusive span at exactly kMaxSpanLines lines.
  span.end = std::min(span.end, span.start + (kMaxSpanLines - 1));
  const model::LineMap& lines = axis_lines(*at.sheet, span.is_rows);
  if (!group) {
    for (const OutlineGroup& g : sheet_outline_groups(*at.sheet, span.is_rows)) {
      // Lowering levels can reveal lines, so ungrouping is refused before any change if a hidden
      // group in reach has a line whose hidden state has no known cause.
      if (g.hidden && overlaps(g, span.start, span.end) && holds_ambiguous_line(lines, g)) {
        return CommandError::invalid_params(
            id, "cannot remove this imported outline safely because hidden detail visibility is ambiguous");
      }
    }
  }
  std::uint32_t at_limit = 0;
  if (group) {
    // Lines without a record have level 0 and cannot be at the limit, so looking at the records is
    // enough.
    for (auto it = lines.lower_bound(span.start); it != lines.end() && it->first <= span.end; ++it) {
      if (it->second.outline >= kMaxOutlineLevel) ++at_limit;
    }
  }
  // Nothing can be raised: report the limit without an edit or undo step.
  const bool all_at_limit = group && std::uint64_t{at_limit} == std::uint64_t{span.end} - span.start + 1;
  CommandResult<JsonValue> done =
      all_at_limit ? ok_null() : run_edit(engine, [&](EditContext& ctx) -> EditResult {
        YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.index));
        // Both collections describe the sheet before the levels drop, and the steps after the loop
        // depend on that.
        std::set<std::uint32_t> filtered;
        std::vector<std::uint32_t> summaries;
        if (!group) {
          if (span.is_rows) {
            // The 64-bit counter lets the loop end even if the span ends at the largest 32-bit
            // value.
            for (std::uint64_t row = span.start; row <= span.end; ++row) {
              const auto r = static_cast<std::uint32_t>(row);
              if (filter_hides_row(ctx.workbook, at.index, r)) filtered.insert(r);
            }
          }
          for (const OutlineGroup& g : sheet_outline_groups(*sheet, span.is_rows)) {
            // Only groups that end where the span ends are considered, as their summary line may
            // lose its group by this change.
            if (g.end == span.end && g.summary) summaries.push_back(*g.summary);
          }
        }
        model::LineMap::Map& map = axis_lines(*sheet, span.is_rows).mut();
        // The count is taken again from the lines actually edited; without the reset they would be
        // added to the first count.
        at_limit = 0;
        for (std::uint64_t i = span.start; i <= span.end; ++i) {
          const auto line_index = static_cast<std::uint32_t>(i);
          // operator[] creates the record of a line that has none, which then starts at level 0.
          model::LineInfo& line = map[line_index];
          if (group) {
            if (line.outline >= kMaxOutlineLevel) {
              ++at_limit;
            } else {
              ++line.outline;
            }
          } else if (line.outline > 0) {
            --line.outline;
            // A line that drops from 2 to 1 is still in a group and keeps its visibility. At 0 no
            // group can hide it any more, so it is shown, with the filter's claim on the row
            // passed along.
            if (line.outline == 0) {
              set_outline_hidden(line, OutlineVisibility::Show, filtered.contains(line_index));
            }
          } else {
            set_outline_hidden(line, OutlineVisibility::Show, filtered.contains(line_index));
          }
        }
        if (!group) {
          // The groups are worked out again from the lowered levels. A summary line that still
          // serves a group keeps its collapsed mark, the others lose it.
          std::set<std::uint32_t> still;
          for (const OutlineGroup& g : sheet_outline_groups(*sheet, span.is_rows)) {
            if (g.summary) still.insert(*g.summary);
          }
          for (const std::uint32_t s : summaries) {
            const auto it = map.find(s);
            if (!still.contains(s) && it != map.end()) it->second.collapsed = false;
          }
        }
        return JsonValue();
      });
  // This also covers the case without an edit: `done` is then a null success and at_limit is above
  // 0, so the counts below are returned.
  if (!done.ok() || at_limit == 0) return done;
  // Seven levels is the deepest outline; lines already there stay, and the
  // caller learns how many.
  JsonValue out = JsonValue::object();
  out.set("linesAtMaxLevel", static_cast<std::uint64_t>(at_limit));
  out.set("maxLevel", static_cast<std::uint64_t>(kMaxOutlineLevel));
  return out;
}

// Collapses or expands the groups that outline_targets picks for the span and the optional level.
// The first pass only looks for lines it must refuse, so a refusal leaves the sheet untouched; the
// edit then applies the change and updates the summary lines.
CommandResult<JsonValue> outline_detail(Engine& engine, const JsonValue& params, bool hide) {
  const std::string_view id = hide ? "data.hideDetail" : "data.showDetail";
  YXO_CMD_ASSIGN_OR_RETURN(OutlineSheet at, active_outline_sheet(engine));
  YXO_CMD_ASSIGN_OR_RETURN(OutlineSpan span, outline_span(engine, params));
  const std::optional<std::uint8_t> level = level_arg(params, "level", 0, kMaxOutlineLevel);
  const model::LineMap& lines = axis_lines(*at.sheet, span.is_rows);
  const std::vector<OutlineGroup> targets =
      outline_targets(sheet_outline_groups(*at.sheet, span.is_rows), span.start, span.end, level);
  // No matching group is a success without an edit, and it is answered before the protection
  // check.
  if (targets.empty()) return ok_null();
  YXO_CMD_TRY(check_axis_protection(*at.sheet, span.is_rows));
  for (const OutlineGroup& t : targets) {
    const bool collapsed = summary_collapsed(lines, t);
    for (std::uint64_t i = t.start; i <= t.end; ++i) {
      const auto index = static_cast<std::uint32_t>(i);
      const auto it = lines.find(index);
      // A line without a record is judged as a default one.
      const model::LineInfo line = it == lines.end() ? model::LineInfo{} : it->second;
      // The row is already hidden and the filter hides it too, so its flag does not tell whether
      // it would stay hidden without the filter.
      if (hide && span.is_rows && line.hidden && filter_hides_row(*at.workbook, at.index, index)) {
        return CommandError::invalid_params(
            id, "cannot collapse a row whose hidden state is ambiguous under the active filter");
      }
      if (!hide && collapsed && hidden_state_ambiguous(line)) {
        return CommandError::invalid_params(
            id, "cannot reveal this imported outline safely because hidden detail visibility is ambiguous");
      }
    }
  }
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.index));
    // Groups and targets are worked out anew on the sheet being edited. They are read before the
    // loop below changes any collapsed mark.
    const std::vector<OutlineGroup> groups = sheet_outline_groups(*sheet, span.is_rows);
    const std::vector<OutlineGroup> now = outline_targets(groups, span.start, span.end, level);
    model::LineMap& lines = axis_lines(*sheet, span.is_rows);
    model::LineMap::Map& map = lines.mut();
    std::set<std::uint32_t> filtered;
    if (span.is_rows) {
      for (const auto& [index, line] : map) {
        const bool inside = std::any_of(now.begin(), now.end(), [index = index](const OutlineGroup& t) {
          return t.start <= index && index <= t.end;
        });
        // Remembers the rows that the outline hides and the filter hides as well, so that
        // expanding the group does not show them against the filter.
        if (line.outline_hidden && inside && filter_hides_row(ctx.workbook, at.index, index))
          filtered.insert(index);
      }
    }
    for (const OutlineGroup& t : now) {
      std::vector<OutlineGroup> nested;
      for (const OutlineGroup& g : groups) {
        // Collects deeper groups inside the target that were collapsed on their own. A group that
        // shares the target's summary line is left out, because that one mark stands for both and
        // both open together.
        if (g.level > t.level && g.start >= t.start && g.end <= t.end && g.summary != t.summary &&
            summary_collapsed(lines, g)) {
          nested.push_back(g);
        }
      }
      // Lines in a group have a level and therefore a record, so walking the existing records
      // reaches them all.
      for (auto it = map.lower_bound(t.start); it != map.end() && it->first <= t.end; ++it) {
        const std::uint32_t index = it->first;
        const bool in_collapsed = std::any_of(nested.begin(), nested.end(), [index](const OutlineGroup& g) {
          return g.start <= index && index <= g.end;
        });
        // Expanding rows 2 to 10 while a nested group on rows 3 to 5 is collapsed shows row 2 and
        // rows 6 to 10, and leaves 3 to 5 hidden.
        const OutlineVisibility v = hide || in_collapsed ? OutlineVisibility::Hide : OutlineVisibility::Show;
        set_outline_hidden(it->second, v, filtered.contains(index));
      }
      if (t.summary) {
        if (hide) {
          // Collapsing may have to create the summary line's record to hold the mark. Expanding
          // only clears a mark that exists and creates nothing.
          map[*t.summary].collapsed = true;
        } else if (const auto it = map.find(*t.summary); it != map.end()) {
          it->second.collapsed = false;
        }
      }
    }
    return JsonValue();
  });
}

// One run of detail rows, zero-based with both ends included, and the text its rows share in the
// group-by column.
struct SubtotalGroup {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::string key;
};

// The function number that SUBTOTAL takes as its first argument, and the word put after the
// group's key in the label.
struct SubtotalFunction {
  int number;
  std::string_view label;
};

// A missing or unknown name falls through to the sum. Number 3 counts non-empty cells, so "count"
// includes text as well as numbers.
SubtotalFunction subtotal_function(const std::optional<std::string>& name) {
  if (name == "count") return {3, "Count"};
  if (name == "average") return {1, "Average"};
  if (name == "max") return {4, "Max"};
  if (name == "min") return {5, "Min"};
  if (name == "product") return {6, "Product"};
  return {9, "Total"};
}

std::string rows_text(std::uint32_t first, std::uint32_t last) {
  // Turns zero-based rows into the one-based text that the row commands read: 4 and 6 give "5:7".
  return std::to_string(first + 1) + ":" + std::to_string(last + 1);
}

// "C2:C5", or "C2" for one row.
std::string column_span_text(std::uint32_t col, std::uint32_t first, std::uint32_t last) {
  const std::string top = core::CellRef{first, col}.to_a1();
  return first == last ? top : top + ":" + core::CellRef{last, col}.to_a1();
}

// Maximal runs of rows below the header whose group-by cells read alike.
std::vector<SubtotalGroup> subtotal_groups(const model::Sheet& sheet, const core::RangeRef& block,
                                           std::uint32_t by) {
  // Needs at least one row below the header, which subtotal ensures. Only neighbouring rows are
  // joined: the keys A, A, B, B, A in rows 1 to 5 give the groups 1-2, 3-4 and 5-5, so unsorted
  // data can have several groups with one key.
  std::vector<SubtotalGroup> groups;
  std::uint32_t start = block.start.row + 1;
  std::string key = sheet.value_at(start, by).to_text();
  // Runs one row past the block so that the last run is closed by the same code as the others.
  for (std::uint64_t r = std::uint64_t{start} + 1; r <= std::uint64_t{block.end.row} + 1; ++r) {
    const auto row = static_cast<std::uint32_t>(r);
    std::string text = row > block.end.row ? std::string() : sheet.value_at(row, by).to_text();
    // The row test is needed beside the text test: the text past the end is empty and would match
    // a last group whose key is empty too.
    if (row > block.end.row || text != key) {
      groups.push_back({start, row - 1, key});
      start = row;
      key = std::move(text);
    }
  }
  return groups;
}

// Runs one command on the engine copy with string-valued parameters.
CommandStatus run_on(Engine& copy, std::string_view id,
                     std::initializer_list<std::pair<std::string_view, std::string>> args,
                     bool bold = false) {
  JsonValue params = JsonValue::object();
  for (const auto& [key, value] : args) params.set(std::string(key), value);
  // The switch parameter is a boolean and so cannot go through the string pairs.
  if (bold) params.set("on", true);
  CommandResult<JsonValue> r = dispatch_command(copy, id, std::move(params));
  if (!r.ok()) return r.error();
  return CommandOk{};
}

}  // namespace

// Inserts a total row under each run of equal keys and a grand total below the block, and groups
// the detail. The steps are ordinary commands on a cloned engine, and the first one that fails
// returns its error and drops the clone with its partial result.
CommandResult<JsonValue> subtotal(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const core::RangeRef block, resolve_data_range(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(OutlineSheet at, active_outline_sheet(engine));
  // A header row alone has no detail to total: its formula would cover the
  // header and the total row itself.
  if (block.start.row == block.end.row) {
    return CommandError::invalid_params("data.subtotal", "the range has no data rows below its header row");
  }
  // A missing or unreadable `groupBy` falls back to the first column of the block.
  const std::uint32_t by =
      column_arg(param_value(params, "groupBy"), block.start.col).value_or(block.start.col);
  const SubtotalFunction fn = subtotal_function(arg_str(params, "function"));
  std::vector<std::uint32_t> columns;
  if (const JsonValue* list = param_value(params, "columns"); list != nullptr && list->is_array()) {
    for (const JsonValue& entry : list->items()) {
      // Entries that do not name a column are skipped. Only when `columns` is missing or not a
      // list does the last column of the block stand in.
      if (const std::optional<std::uint32_t> col = column_arg(&entry, block.start.col))
        columns.push_back(*col);
    }
  } else {
    columns.push_back(block.end.col);
  }
  const std::vector<SubtotalGroup> groups = subtotal_groups(*at.sheet, block, by);
  auto formula = [&](std::uint32_t col, std::uint32_t first, std::uint32_t last) {
    return "=SUBTOTAL(" + std::to_string(fn.number) + "," + column_span_text(col, first, last) + ")";
  };
  // Every inner command runs on a copy, which replaces the engine only when
  // all of them succeeded; the copy is nested in this command, so they leave
  // no journal entries or undo steps of their own.
  Engine copy = engine.clone();
  // Works from the bottom up, because each inserted row pushes down what lies below it. With
  // groups at rows 1-2 and 3-4, the row at 5 goes in first and the one at 3 after it, so the
  // stored numbers still hold when they are used.
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
    // The total row goes directly below the group's last detail row.
    const std::uint32_t s = g->end + 1;
    YXO_CMD_TRY(run_on(copy, "home.insertRows", {{"rows", rows_text(s, s)}}));
    YXO_CMD_TRY(
        run_on(copy, "cell.set",
               {{"cell", core::CellRef{s, by}.to_a1()}, {"input", g->key + " " + std::string(fn.label)}}));
    for (const std::uint32_t col : columns) {
      YXO_CMD_TRY(
          run_on(copy, "cell.set",
                 {{"cell", core::CellRef{s, col}.to_a1()}, {"input", formula(col, g->start, g->end)}}));
    }
    const core::RangeRef label_row{{s, block.start.col}, {s, block.end.col}};
    YXO_CMD_TRY(run_on(copy, "home.bold", {{"range", label_row.to_a1()}}, true));
    // Grouped after the insertion, so that the total row itself stays outside the detail group.
    YXO_CMD_TRY(run_on(copy, "data.group", {{"rows", rows_text(g->start, g->end)}}));
  }
  const auto count = static_cast<std::uint32_t>(groups.size());
  // Each group added one row above this point. A block ending at row 5 with 3 groups now ends at
  // row 8, and the grand total goes to 5 + 3 + 1 = 9.
  const std::uint32_t grand = block.end.row + count + 1;
  YXO_CMD_TRY(run_on(copy, "home.insertRows", {{"rows", rows_text(grand, grand)}}));
  YXO_CMD_TRY(
      run_on(copy, "cell.set",
             {{"cell", core::CellRef{grand, by}.to_a1()}, {"input", "Grand " + std::string(fn.label)}}));
  // The range takes in the group totals as well. SUBTOTAL leaves out cells that hold SUBTOTAL
  // formulas themselves, so no value is counted twice.
  for (const std::uint32_t col : columns) {
    YXO_CMD_TRY(run_on(copy, "cell.set",
                       {{"cell", core::CellRef{grand, col}.to_a1()},
                        {"input", formula(col, block.start.row + 1, grand - 1)}}));
  }
  if (count > 0)
    YXO_CMD_TRY(run_on(copy, "data.group", {{"rows", rows_text(block.start.row + 1, grand - 1)}}));
  // The only place where the caller's engine changes, reached once every inner command has
  // succeeded.
  engine = std::move(copy);
  JsonValue out = JsonValue::object();
  out.set("groups", static_cast<std::uint64_t>(count));
  return out;
}

// Builds an outline from summary formulas. It picks the direction and the side on which summaries
// lie, nests the ranges they cover into levels, and prepares complete new line records next to the
// old ones. The sheet is edited only if those records or the summary side differ from what is
// there.
CommandResult<JsonValue> auto_outline(Engine& engine, const JsonValue& params) {
  constexpr std::string_view id = "data.autoOutline";
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t index, resolve_sheet(engine, params));
  core::RangeRef scope;
  if (param_value(params, "range") != nullptr || param_value(params, "cell") != nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(scope, resolve_range(engine, params));
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(scope, resolve_data_range(engine, params));
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& workbook = *doc->workbook;
  const model::Sheet* sheet = workbook.sheet(index);
  if (sheet == nullptr) return CommandError::no_workbook();
  // Any protection refuses this command, whatever row or column permissions it grants, unlike
  // check_axis_protection.
  if (sheet->protection)
    return CommandError::invalid_params(id, "cannot create an outline on a protected worksheet");
  YXO_CMD_ASSIGN_OR_RETURN(const SummaryCandidates found, find_summary_candidates(workbook, index, scope));
  // Counts formula cells and not candidates, so a cell that appears in several candidates has one
  // vote. An empty `after` counts both sides.
  auto distinct_cells = [](const std::vector<SummaryCandidate>& list, std::optional<bool> after) {
    std::set<std::pair<std::uint32_t, std::uint32_t>> cells;
    for (const SummaryCandidate& c : list) {
      if (!after || c.summary_after == *after) cells.insert({c.row, c.col});
    }
    return cells.size();
  };
  bool rows = true;
  if (const std::optional<std::string> by = arg_str(params, "by")) {
    if (*by == "cols" || *by == "columns") {
      rows = false;
    } else if (*by != "rows") {
      return CommandError::invalid_params(id, "unknown orientation `" + *by + "` (rows|cols)");
    }
  } else {
    const std::size_t rn = distinct_cells(found.rows, std::nullopt);
    const std::size_t cn = distinct_cells(found.cols, std::nullopt);
    // The direction with more summary cells wins. A tie goes to rows, except when the scope is
    // whole columns only, such as B:D, where it goes to columns.
    rows = rn != cn ? rn > cn : !(scope.is_whole_columns() && !scope.is_whole_rows());
  }
  const std::vector<SummaryCandidate>& list = rows ? found.rows : found.cols;
  const std::size_t after_count = distinct_cells(list, true);
  const std::size_t before_count = distinct_cells(list, false);
  const bool current = rows ? sheet->summary_below : sheet->summary_right;
  // The side with more summary cells wins, and a tie keeps the sheet's present setting.
  const bool after = after_count == before_count ? current : after_count > before_count;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  for (const SummaryCandidate& c : list) {
    // Candidates on the losing side are dropped, since a sheet has one summary side per direction.
    if (c.summary_after == after) ranges.emplace_back(c.start, c.end);
  }
  // Sorting brings equal ranges together for unique. Formulas in C6, D6 and E6 over the same rows
  // 2 to 5 leave a single range.
  std::sort(ranges.begin(), ranges.end());
  ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
  if (ranges.empty()) {
    return CommandError::invalid_params(id, "no adjacent summary formulas were found in the selected scope");
  }
  const std::map<std::uint32_t, std::uint8_t> levels = nest_levels(ranges);
  const std::uint32_t first = rows ? scope.start.row : scope.start.col;
  const std::uint32_t last = rows ? scope.end.row : scope.end.col;
  const model::LineMap& lines = axis_lines(*sheet, rows);
  const std::vector<OutlineGroup> groups = sheet_outline_groups(*sheet, rows);
  for (const OutlineGroup& g : groups) {
    if (!g.hidden || !overlaps(g, first, last)) continue;
    // A collapsed group that reaches outside the scope would lose only part of its levels, so it
    // is refused. An open group may be cut.
    if (g.start < first || g.end > last) {
      return CommandError::invalid_params(id, "cannot replace only part of a collapsed outline safely");
    }
    if (holds_ambiguous_line(lines, g)) {
      return CommandError::invalid_params(
          id, "cannot replace this outline safely because hidden detail visibility is ambiguous");
    }
  }
  std::set<std::uint32_t> summaries;
  for (const OutlineGroup& g : groups) {
    if (g.summary) summaries.insert(*g.summary);
  }
  // Holds only the lines to be written. It is filled in two steps, first with the old outline
  // removed, then with the new levels.
  model::LineMap::Map fresh;
  for (auto it = lines.lower_bound(first); it != lines.end() && it->first <= last; ++it) {
    const model::LineInfo& old = it->second;
    // A hidden line of size zero is treated below like one the outline hid.
    const bool zero = old.hidden && old.size && *old.size == 0.0F;
    const bool summary = summaries.contains(it->first);
    // Lines without any trace of an outline stay out of the map and so are not written.
    if (old.outline == 0 && !old.outline_hidden && !zero && !(summary && old.collapsed)) continue;
    model::LineInfo copy = old;
    copy.outline = 0;
    if (summary) copy.collapsed = false;
    if (old.outline_hidden || zero) {
      // Once the outline no longer hides the line, it stays hidden only if it was hidden by hand
      // before or if the filter hides the row.
      copy.hidden = old.outline_hidden_was_manual || (rows && filter_hides_row(workbook, index, it->first));
      copy.outline_hidden = false;
      copy.outline_hidden_was_manual = false;
      // A line that is shown again must not keep size zero, or it would still be invisible.
      if (!copy.hidden && zero) copy.size.reset();
    }
    fresh[it->first] = copy;
  }
  for (const auto& [line, level] : levels) {
    auto [slot, inserted] = fresh.try_emplace(line);
    // A line not handled above starts from its present record, so that setting the level does not
    // lose its size or other settings.
    if (inserted) {
      if (const auto present = lines.find(line); present != lines.end()) slot->second = present->second;
    }
    slot->second.outline = level;
  }
  bool changed = after != current;
  for (const auto& [line, info] : fresh) {
    const auto present = lines.find(line);
    // A line without a record is compared with a default one, so a record equal to the default
    // does not count as a change.
    if ((present == lines.end() ? model::LineInfo{} : present->second) != info) changed = true;
  }
  auto result = [&](bool did) {
    JsonValue out = JsonValue::object();
    out.set("changed", did);
    out.set("groups", static_cast<std::uint64_t>(ranges.size()));
    out.set("by", std::string(rows ? "rows" : "cols"));
    return out;
  };
  // Running the command again on an outline that already fits returns here without an edit.
  if (!changed) return result(false);
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, index));
    (rows ? target->summary_below : target->summary_right) = after;
    model::LineMap::Map& map = axis_lines(*target, rows).mut();
    for (const auto& [line, info] : fresh) map[line] = info;
    return result(true);
  });
}

CommandResult<JsonValue> group_outline(Engine& engine, const JsonValue& params) {
  return group_lines(engine, params, true);
}
CommandResult<JsonValue> ungroup_outline(Engine& engine, const JsonValue& params) {
  return group_lines(engine, params, false);
}
CommandResult<JsonValue> hide_outline_detail(Engine& engine, const JsonValue& params) {
  return outline_detail(engine, params, true);
}
CommandResult<JsonValue> show_outline_detail(Engine& engine, const JsonValue& params) {
  return outline_detail(engine, params, false);
}

// Level n shows the lines whose outline level is below n and hides the rest: 2 shows levels 0 and
// 1 and hides 2 and deeper. Both directions are checked before the edit, so a refusal for the
// columns does not leave the rows changed.
CommandResult<JsonValue> show_levels(Engine& engine, const JsonValue& params) {
  constexpr std::string_view id = "data.showLevels";
  YXO_CMD_ASSIGN_OR_RETURN(OutlineSheet at, active_outline_sheet(engine));
  // The upper limit is one above the deepest outline level, so 8 hides nothing and shows every
  // level.
  const std::optional<std::uint8_t> row_level = level_arg(params, "rows", 1, 8);
  const std::optional<std::uint8_t> col_level = level_arg(params, "cols", 1, 8);
  if (!row_level && !col_level) {
    return CommandError::invalid_params(
        id, "give `rows` or `cols`: the outline level to show (1 = top-level summaries only)");
  }
  for (const bool rows : {true, false}) {
    const std::optional<std::uint8_t> level = rows ? row_level : col_level;
    if (!level) continue;
    YXO_CMD_TRY(check_axis_protection(*at.sheet, rows));
    const model::LineMap& lines = axis_lines(*at.sheet, rows);
    for (const OutlineGroup& g : sheet_outline_groups(*at.sheet, rows)) {
      // Only groups that this level would open matter here; those that stay collapsed reveal
      // nothing.
      if (g.hidden && g.level < *level && holds_ambiguous_line(lines, g)) {
        return CommandError::invalid_params(
            id, "cannot expand this imported outline safely because hidden detail visibility is ambiguous");
      }
    }
    // The AutoFilter hides rows only, so the check below does not apply to columns.
    if (!rows) continue;
    for (const auto& [index, line] : lines) {
      if (line.outline != 0 && line.outline >= *level && line.hidden &&
          filter_hides_row(*at.workbook, at.index, index)) {
        return CommandError::invalid_params(
            id, "cannot collapse rows whose hidden state is ambiguous under the active filter");
      }
    }
  }
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.index));
    // Read before any line changes, so that showing a level does not reveal rows the filter hides.
    const std::set<std::uint32_t> filtered = filter_hidden_rows(ctx.workbook, at.index, *sheet);
    for (const bool rows : {true, false}) {
      const std::optional<std::uint8_t> level = rows ? row_level : col_level;
      if (!level) continue;
      const std::vector<OutlineGroup> groups = sheet_outline_groups(*sheet, rows);
      model::LineMap::Map& map = axis_lines(*sheet, rows).mut();
      for (auto& [index, line] : map) {
        const OutlineVisibility v =
            line.outline >= *level ? OutlineVisibility::Hide : OutlineVisibility::Show;
        set_outline_hidden(line, v, rows && filtered.contains(index));
      }
      for (const OutlineGroup& g : groups) {
        // Brings the marks in line with what is shown. At level 2 the groups of level 1 are marked
        // open and those of level 2 and deeper collapsed.
        if (g.summary) map[*g.summary].collapsed = g.level >= *level;
      }
    }
    return JsonValue();
  });
}

// Removes levels, outline hiding and collapsed marks in both directions. It first looks for any
// trace of an outline, then checks protection and ambiguous lines, and only then edits.
CommandResult<JsonValue> clear_outline(Engine& engine, const JsonValue& params) {
  constexpr std::string_view id = "data.clearOutline";
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  core::RangeRef range = doc->selection.primary_range();
  if (param_value(params, "range") != nullptr || param_value(params, "cell") != nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(range, resolve_range(engine, params));
  }
  // A single cell, selected or given as a parameter, stands for the whole sheet.
  if (range.start == range.end) range = core::RangeRef{{0, 0}, {core::kLastRow, core::kLastCol}};
  const model::Sheet* sheet = doc->workbook->sheet(index);
  if (sheet == nullptr) return CommandError::no_workbook();
  auto span_of = [&](bool rows) {
    return rows ? std::pair{range.start.row, range.end.row} : std::pair{range.start.col, range.end.col};
  };
  bool anything = false;
  for (const bool rows : {true, false}) {
    const auto [first, last] = span_of(rows);
    const model::LineMap& lines = axis_lines(*sheet, rows);
    for (auto it = lines.lower_bound(first); it != lines.end() && it->first <= last; ++it) {
      const model::LineInfo& l = it->second;
      if (l.outline != 0 || l.outline_hidden || l.outline_hidden_was_manual) anything = true;
    }
    for (const OutlineGroup& g : sheet_outline_groups(*sheet, rows)) {
      if (overlaps(g, first, last) && summary_collapsed(lines, g)) anything = true;
    }
  }
  // Comes before the protection check, so clearing a protected sheet that has no outline succeeds
  // and does nothing.
  if (!anything) return ok_null();
  for (const bool rows : {true, false}) {
    const auto [first, last] = span_of(rows);
    const model::LineMap& lines = axis_lines(*sheet, rows);
    YXO_CMD_TRY(check_axis_protection(*sheet, rows));
    for (const OutlineGroup& g : sheet_outline_groups(*sheet, rows)) {
      if (g.hidden && overlaps(g, first, last) && summary_collapsed(lines, g) &&
          holds_ambiguous_line(lines, g)) {
        return CommandError::invalid_params(
            id, "cannot clear this imported outline safely because hidden detail visibility is ambiguous");
      }
    }
  }
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, index));
    const std::set<std::uint32_t> filtered = filter_hidden_rows(ctx.workbook, index, *target);
    for (const bool rows : {true, false}) {
      const auto [first, last] = span_of(rows);
      model::LineMap::Map& map = axis_lines(*target, rows).mut();
      for (const OutlineGroup& g : sheet_outline_groups(*target, rows)) {
        // Must run before the levels are cleared below, since the groups are derived from them. It
        // also reaches a summary line outside the range: for rows 3 to 5 with the summary on row
        // 6, the mark on row 6 is cleared.
        if (!overlaps(g, first, last) || !g.summary) continue;
        if (const auto it = map.find(*g.summary); it != map.end()) it->second.collapsed = false;
      }
      for (auto it = map.lower_bound(first); it != map.end() && it->first <= last; ++it) {
        model::LineInfo& l = it->second;
        const bool zero = l.hidden && l.size && *l.size == 0.0F;
        // Leaves alone a line hidden by hand that has neither a level nor size zero.
        if (l.outline == 0 && !l.outline_hidden && !zero) continue;
        l.outline = 0;
        l.collapsed = false;
        if (l.outline_hidden || zero) {
          // Same rule as in auto_outline: hiding by hand or by the filter outlasts the outline.
          // The manual flag is read here before the lines below reset it.
          l.hidden = l.outline_hidden_was_manual || (rows && filtered.contains(it->first));
          l.outline_hidden = false;
          l.outline_hidden_was_manual = false;
          if (!l.hidden && zero) l.size.reset();
        }
      }
    }
    return JsonValue();
  });
}

}  // namespace tabloom::engine
