// Where an analysis report goes (an output cell or a new sheet), the checks
// made before anything changes (size, fit, occupied cells, spills), and the
// one edit transaction that writes the report with its percent styles.
#include <algorithm>
#include <unordered_map>

#include "engine/analysis/internal/analysis.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/progress.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// The destination, settled before the edit and read again inside it. When new_sheet is set, sheet
// is the index the new sheet will have, so it finds nothing in the workbook until the edit has
// pushed that sheet; code that runs earlier must test new_sheet first.
struct Target {
  std::uint64_t sheet = 0;
  core::CellRef top_left;
  std::optional<std::string> new_sheet;
};

// Only ASCII letters are folded, so "NewSheet" matches "newsheet" while other bytes, spaces
// included, stay as given. An absent parameter stays absent, which choose_target treats
// differently from a known word.
std::optional<std::string> lower_raw(const JsonValue& params, std::string_view key) {
  std::optional<std::string> s = arg_str(params, key);
  if (s) {
    for (char& c : *s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return s;
}

// Picks the destination without changing the workbook. "newsheet" wins over any output range given
// with it, "range" insists on one, and a missing or different word uses the output range if there
// is one and a new sheet otherwise.
CommandResult<Target> choose_target(const Engine& engine, const JsonValue& params, const model::Workbook& wb) {
  const std::optional<std::string> output_to = lower_raw(params, "outputTo");
  static constexpr std::string_view kOutputKeys[] = {"output", "outputRange"};
  std::optional<std::string> output;
  if (output_to != std::optional<std::string>("newsheet")) {
    output = text_param(params, kOutputKeys);
    if (!output && output_to == std::optional<std::string>("range")) {
      return CommandError::invalid_params(kAnalysisCommand, "missing `output` (the output range)");
    }
  }
  if (output) {
    YXO_CMD_ASSIGN_OR_RETURN(InputRange where, resolve_analysis_range(engine, *output));
    // Only the first cell of the range counts: for B3:D9 the report starts at B3 and may run past
    // D9, so its real extent is checked by the caller.
    return Target{where.sheet, where.range.start, std::nullopt};
  }
  if (wb.protected_structure) return CommandError::failed("The workbook is protected and cannot be changed.");
  std::string name = wb.unused_sheet_name();
  if (std::optional<std::string> given = text_param(params, "newSheet")) name = std::move(*given);
  // A name from the parameters may be invalid or already taken, so it is tested here, while a
  // failure still leaves the workbook untouched.
  if (core::Status s = wb.check_sheet_name(name, std::nullopt); !s.ok()) return CommandError::failed(s.error());
  // The pushed sheet goes after the existing ones, so the current count is its index: with three
  // sheets, 0 to 2, it becomes 3.
  return Target{wb.sheet_count(), core::CellRef{0, 0}, std::move(name)};
}

// Stored cells of the rectangle that hold data, row by row; the top-left
// alone when only a spilled result reaches into it.
std::vector<core::CellRef> occupied_cells(const model::Sheet& sheet, const core::RangeRef& rect) {
  std::vector<core::CellRef> out;
  for (std::uint32_t row = rect.start.row; row <= rect.end.row; ++row) {
    for (const model::CellEntry& e : sheet.cells.iter_row(row, rect.start.col, rect.end.col)) {
      // A stored cell that is not filled does not block the report.
      if (e.cell.is_filled()) out.push_back(e.pos);
    }
  }
  // Spills matter only when no filled cell was found. Their results need not be stored as cells
  // here, so one intersecting spill returns the top-left cell as a marker that makes the list
  // non-empty and triggers the caller's overwrite check.
  if (!out.empty()) return out;
  for (const auto& [anchor, spill] : sheet.spill_ranges) {
    (void)anchor;
    if (spill.intersects(rect)) return {rect.start};
  }
  return out;
}

}  // namespace

// Everything that can be refused up front is checked before run_edit, so those failures change
// nothing. The returned range is the report's full rectangle, including cells the report leaves
// blank.
CommandResult<JsonValue> place_analysis_report(Engine& engine, const JsonValue& params, std::string_view tool_id,
                                               const AnalysisReport& report) {
  auto [report_rows, report_cols] = report.size();
  // An empty report counts as one cell, which keeps the subtraction of 1 below from going under
  // the start cell. The 64-bit type keeps the area and the end positions from wrapping.
  const std::uint64_t rows = std::max<std::uint32_t>(report_rows, 1);
  const std::uint64_t cols = std::max<std::uint32_t>(report_cols, 1);
  // The limit applies to the bounding rectangle, not to the stored cells: 2000 by 2000 passes,
  // 2001 by 2000 does not.
  if (rows * cols > kMaxAnalysisReportCells) {
    return CommandError::invalid_params(kAnalysisCommand, "the report is too large");
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  YXO_CMD_ASSIGN_OR_RETURN(Target target, choose_target(engine, params, wb));
  // The end is inclusive: three rows from row index 4 end at 6.
  const std::uint64_t last_row = target.top_left.row + rows - 1;
  const std::uint64_t last_col = target.top_left.col + cols - 1;
  if (last_row > core::kLastRow || last_col > core::kLastCol) {
    return CommandError::failed("The report doesn't fit on the sheet below and right of the output cell.");
  }
  const core::RangeRef rect{target.top_left,
                            core::CellRef{static_cast<std::uint32_t>(last_row), static_cast<std::uint32_t>(last_col)}};
  std::vector<core::CellRef> occupied;
  // A new sheet has no cells yet and cannot be looked up, so occupied stays empty for it.
  if (!target.new_sheet) {
    const model::Sheet* sheet = wb.sheet(target.sheet);
    if (sheet == nullptr) return CommandError::no_workbook();
    occupied = occupied_cells(*sheet, rect);
    if (!occupied.empty() && !flag_param(params, "overwrite")) {
      return CommandError::failed("The output range " + rect.to_a1() +
                                  " already holds data; pass overwrite: true to replace it.");
    }
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    model::Workbook& w = ctx.workbook;
    if (target.new_sheet) {
      // This must come before the lookup of target.sheet, which is the index this push creates.
      w.push_sheet(model::Sheet::new_named(*target.new_sheet));
      ctx.structure_changed = true;
    }
    const model::Sheet* current = w.sheet(target.sheet);
    if (current == nullptr) return CommandError::no_workbook();
    // Percent styles are worked out from the styles the destination has now, so only the number
    // format changes. The key holds the row in the upper 32 bits and the column in the lower,
    // which keeps (1, 2) and (2, 1) apart.
    std::unordered_map<std::uint64_t, model::StyleId> percent_style;
    for (const auto& [r, c] : report.percent_cells()) {
      // A percent mark on a position without a value would never be written, so no style is made
      // for it.
      if (report.at(r, c) == nullptr) continue;
      const std::uint32_t row = target.top_left.row + r;
      const std::uint32_t col = target.top_left.col + c;
      model::Style style = w.styles.get(current->style_at(row, col));
      style.num_fmt = model::NumFmt("0.00%");
      percent_style[(std::uint64_t{row} << 32) | col] = w.styles.intern(std::move(style));
    }
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(w, target.sheet));
    // Old contents go first, because the report may have gaps where they would otherwise show
    // through. Each cell keeps its style, which the report's cells then pick up.
    for (const core::CellRef& pos : occupied) {
      model::Cell blank;
      blank.style = sheet->style_at(pos.row, pos.col);
      sheet->set_cell(pos.row, pos.col, std::move(blank));
      ctx.note_changed_cell(target.sheet, pos.row, pos.col);
    }
    ProgressTracker progress(engine, "Writing the report", report.cells().size());
    // The hook is polled at the first cell and then once every 65,536 cells.
    std::uint64_t written = 0;
    for (const auto& [pos, value] : report.cells()) {
      // A stop fails the transaction, so nothing of the report is installed.
      if ((written++ & 0xFFFF) == 0 && !progress.update(written)) return analysis_stopped();
      const std::uint32_t row = target.top_left.row + pos.first;
      const std::uint32_t col = target.top_left.col + pos.second;
      model::Cell cell = model::Cell::from_value(value);
      auto it = percent_style.find((std::uint64_t{row} << 32) | col);
      cell.style = it != percent_style.end() ? it->second : sheet->style_at(row, col);
      sheet->set_cell(row, col, std::move(cell));
      ctx.note_changed_cell(target.sheet, row, col);
    }
    return ok_null();
  }));
  // The document is fetched again after the edit. If there is none, the sheet name is returned
  // blank rather than as a failure, since the report has been written by then.
  Document* changed = engine.active_document_mut();
  if (target.new_sheet && changed != nullptr) changed->activate_sheet(target.sheet);
  const model::Sheet* written = changed != nullptr ? changed->workbook->sheet(target.sheet) : nullptr;
  JsonValue out = JsonValue::object();
  out.set_ordered("cols", cols);
  out.set_ordered("range", rect.to_a1());
  out.set_ordered("rows", rows);
  out.set_ordered("sheet", written != nullptr ? written->name : std::string());
  out.set_ordered("tool", std::string(tool_id));
  return out;
}

}  // namespace tabloom::engine
