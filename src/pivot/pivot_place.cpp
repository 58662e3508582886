// Placing PivotTable reports: the collision checks, styled cells, column
// widths, the stored report, removal, and the synchronisation and
// re-placement run when a document is built.
#include "pivot/pivot_place.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "model/display.h"
#include "model/pivot_source.h"
#include "model/pivot_table.h"
#include "model/table.h"
#include "model/text_width.h"
#include "model/workbook.h"
#include "pivot/pivot_chart.h"
#include "pivot/pivot_render.h"
#include "pivot/pivot_source.h"

namespace tabloom::pivot {

using core::RangeRef;
using model::Color;

namespace {

// Renders a PivotTable, checks where its grid may go, writes it to the sheet and records what was
// written. place_pivot makes its refusals before the first change, then stores the range and the
// checksum that owned_report_range later uses to tell the report's own cells from other data.
// sync_pivot_reports goes the other way: it compares a fresh rendering with cells already on the
// sheet and attaches the report without writing cells. place_stale_pivots sends PivotTables with
// no cells back through place_pivot. recalc_all_with_pivots fixes the order: sync, recalculate,
// then place.
constexpr std::string_view kNoSuchPivot = "There's no such PivotTable.";

core::Error fail(std::string_view message) { return core::make_error(std::string(message)); }

// One stored entry is enough, even a cell that is not filled; spilled values are not looked at
// here.
bool has_stored_cell(const model::Sheet& sheet, const RangeRef& range) {
  return !sheet.cells.iter_range(range).cursor().done();
}

// The report's top-left cell: the page filters go above the anchor when there is room.
std::uint64_t report_top(core::CellRef anchor, std::uint32_t rows_above) {
  // With the anchor in row 10 and 3 rows above, the report starts in row 7. With the anchor in row
  // 2 the subtraction would wrap, so the report starts at the anchor itself and its filters push
  // the body down.
  return anchor.row >= rows_above ? anchor.row - rows_above : anchor.row;
}

// "There's already data in ..." for the first filled stored cell or spilled
// value inside the target that the PivotTable does not own.
std::optional<std::string> data_in_the_way(const model::Sheet& sheet, const RangeRef& target,
                                           const std::optional<RangeRef>& owned) {
  auto message = [&](core::CellRef at) {
    return "There's already data in " + quote_sheet_for_formula(sheet.name) + "!" + at.to_a1() +
           ". Do you want to replace it? (Run again with replace: true to overwrite.)";
  };
  // Cells inside `owned` are passed over because place_pivot erases them anyway. A stored cell
  // that is not filled does not block either.
  for (const model::CellEntry e : sheet.cells.iter_range(target)) {
    if (e.cell.is_filled() && !(owned && owned->contains(e.pos))) return message(e.pos);
  }
  // Spilled values live apart from the stored cells, so they need their own scan. The map is
  // ordered by position: the scan starts at the target's first cell and ends at the first row
  // below it. Positions in between can still lie left or right of the target, hence the contains
  // test.
  for (auto it = sheet.spill_values.lower_bound(target.start); it != sheet.spill_values.end(); ++it) {
    if (it->first.row > target.end.row) break;
    if (target.contains(it->first) && !(owned && owned->contains(it->first))) return message(it->first);
  }
  return std::nullopt;
}

// The previous report range when its cells are known to be the report's own:
// this program wrote them, or the stored report's checksum still matches
// them. Any other range (one read from a file) is never erased.
std::optional<RangeRef> owned_report_range(const model::Workbook& workbook, std::size_t sheet_index,
                                           const model::PivotTable& pivot) {
  if (!pivot.last_range) return std::nullopt;
  // place_pivot sets both ranges to the same target, so equality means the cells were written here
  // and no checksum is needed.
  if (pivot.written_range == pivot.last_range) return pivot.last_range;
  // A checksum says something only about the range it was taken over, so a report for another
  // range proves nothing about this one.
  if (!pivot.report || !(pivot.report->range == *pivot.last_range)) return std::nullopt;
  const std::optional<std::string> checksum =
      model::pivot_source_checksum(model::WorkbookPivotSource(workbook), sheet_index, *pivot.last_range);
  // If no checksum can be computed, the range counts as not owned and its cells stay.
  if (checksum && *checksum == pivot.report->checksum) return pivot.last_range;
  return std::nullopt;
}

// A cell held back until the whole grid has been styled and measured, so that the sheet is erased
// and filled in one go afterwards.
struct PlannedCell {
  core::CellRef at;
  model::Cell cell;
};

}  // namespace

// Splits the name into a family and a number, then turns the number into one of seven colour
// variants. "PivotStyleMedium9" gives Medium and 9, so d = (9 - 1) % 7 = 1 and the accent is theme
// colour 4.
PivotStylePalette pivot_style_palette(std::string_view name) {
  enum class Family { Light, Medium, Dark };
  // The prefix is optional: "Medium9" gives the same palette as the full name.
  if (name.starts_with("PivotStyle")) name.remove_prefix(10);
  Family family = Family::Light;
  std::uint32_t n = 16;
  std::string_view rest;
  bool matched = true;
  if (name.starts_with("Light")) {
    rest = name.substr(5);
  } else if (name.starts_with("Medium")) {
    family = Family::Medium;
    rest = name.substr(6);
  } else if (name.starts_with("Dark")) {
    family = Family::Dark;
    rest = name.substr(4);
  } else {
    matched = false;
  }
  // A known family with an unreadable number keeps its family and the number 16, so "Dark" and
  // "Dark2x" both read as Dark 16.
  if (matched) {
    std::uint32_t parsed = 0;
    const char* end = rest.data() + rest.size();
    const auto [ptr, ec] = std::from_chars(rest.data(), end, parsed);
    // The whole rest must be digits. A number too large for 32 bits sets an error code and leaves
    // n at 16.
    if (!rest.empty() && ec == std::errc() && ptr == end) n = parsed;
  }
  // Zero is caught first because n - 1 would wrap around to 4294967295 and pick variant 3 instead
  // of 0.
  const std::uint32_t d = n == 0 ? 0 : (n - 1) % 7;
  auto accent = [d](std::int16_t tint) {
    // Variant 0 uses theme colour 1; variants 1 to 6 use theme colours 4 to 9.
    return d >= 1 ? Color::theme(static_cast<std::uint8_t>(3 + d), tint) : Color::theme(1, tint);
  };
  switch (family) {
    case Family::Light:
      return PivotStylePalette{accent(800), Color::automatic(), accent(400), accent(800)};
    case Family::Medium:
      return PivotStylePalette{accent(0), Color::theme(0, 0), accent(0), accent(800)};
    case Family::Dark:
      return PivotStylePalette{Color::theme(1, 0), Color::theme(0, 0), accent(0), accent(600)};
  }
  return PivotStylePalette{accent(800), Color::automatic(), accent(400), accent(800)};
}

// The row kind sets font, fill and borders; the cell kind then sets the alignment. The result
// depends on nothing but the arguments, which lets place_pivot cache styles under a packed key.
// Anything new that is read here from the row or the cell must go into that key too, or cells will
// share the wrong style.
model::Style pivot_cell_style(const PivotStylePalette& palette, const PivotRowInfo& row,
                              const PivotCell& cell, std::optional<std::string_view> number_format,
                              bool flag) {
  model::Style style;
  const model::BorderLine rule{model::BorderStyle::Thin, palette.rule};
  switch (row.kind) {
    case PivotRowKind::PageFilter:
      style.fill = model::Fill::solid(palette.filter_fill);
      style.font.bold = flag;
      break;
    case PivotRowKind::Spacer:
      break;
    case PivotRowKind::Header:
      style.font.bold = true;
      style.fill = model::Fill::solid(palette.header_fill);
      style.font.color = palette.header_text;
      // Just the last header row gets the line, so a header of several rows is ruled off once,
      // above the body.
      if (flag) style.borders.bottom = rule;
      break;
    case PivotRowKind::Item:
      style.font.bold = row.outer;
      break;
    case PivotRowKind::Subtotal:
      style.font.bold = true;
      break;
    case PivotRowKind::GrandTotal:
      style.font.bold = true;
      style.borders.top = rule;
      break;
    case PivotRowKind::Placeholder:
      style.font.italic = true;
      style.font.color = Color::theme(1, 500);
      break;
  }
  const bool label = cell.kind == PivotCellKind::RowLabel || cell.kind == PivotCellKind::ColumnLabel;
  // In total rows the label and the figures carry the same cell kind, so the number test is what
  // separates text, set to the left, from figures, which keep their default alignment.
  const bool total_text = (cell.kind == PivotCellKind::Subtotal || cell.kind == PivotCellKind::GrandTotal) &&
                          !cell.value.is_number();
  if (label || total_text) style.align.h = model::HAlign::Left;
  // The indent is capped at 15, so deeper levels all look alike.
  style.align.indent = std::min<std::uint8_t>(cell.indent, 15);
  style.num_fmt = model::NumFmt(number_format ? *number_format : std::string_view("General"));
  return style;
}

core::Result<RangeRef> place_pivot(model::Workbook& workbook, std::size_t sheet_index,
                                   std::size_t pivot_index, bool replace) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || pivot_index >= sheet->pivots.size()) return fail(kNoSuchPivot);
  // A copy is changed and stored back near the end, so a refusal on the way leaves the sheet's
  // PivotTable as it was.
  model::PivotTable pivot = sheet->pivots[pivot_index];
  YXO_ASSIGN_OR_RETURN(const RenderedPivot rendered, render_pivot(workbook, pivot, sheet_index));

  // Height and width are at least 1, so the subtractions below cannot wrap and the target has at
  // least one cell.
  const std::uint64_t height = std::max<std::uint64_t>(rendered.grid.size(), 1);
  const std::uint64_t width = std::max<std::uint64_t>(rendered.width, 1);
  const std::uint64_t top = report_top(pivot.anchor, rendered.rows_above);
  const std::uint64_t left = pivot.anchor.col;
  // The sums are made in 64 bits and compared with the sheet limits before the casts to 32 bits,
  // so an anchor near the edge is refused instead of wrapping around.
  if (top + height - 1 > core::kLastRow || left + width - 1 > core::kLastCol) {
    return fail("The PivotTable report will not fit on the sheet. Choose a different location.");
  }
  const RangeRef target = RangeRef::make(static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(left),
                                         static_cast<std::uint32_t>(top + height - 1),
                                         static_cast<std::uint32_t>(left + width - 1));
  // The PivotTable's own old range is skipped, since a refresh normally lands on it. Others that
  // have no range yet cannot collide.
  for (std::size_t j = 0; j < sheet->pivots.size(); ++j) {
    const std::optional<RangeRef>& other = sheet->pivots[j].last_range;
    if (j != pivot_index && other && other->intersects(target)) {
      return fail("A PivotTable report cannot overlap another PivotTable report.");
    }
  }
  if (sheet->is_protected())
    return fail("The cell or chart you're trying to change is on a protected sheet.");
  // Only a source that resolves to this same sheet can overlap the target.
  if (const auto source = resolve_pivot_source(workbook, pivot.source, sheet_index);
      source.ok() && source->sheet == sheet_index && source->range.intersects(target)) {
    return fail("The PivotTable report can't overlap its source data. Choose a different location.");
  }
  for (const model::Table& table : sheet->tables) {
    const RangeRef r = RangeRef::make(table.range.start.row, table.range.start.col, table.range.end.row,
                                      table.range.end.col);
    if (r.intersects(target)) return fail("A PivotTable report cannot overlap a table.");
  }
  // Ownership has to be settled while the old cells are still there, because it may rest on a
  // checksum of them.
  const std::optional<RangeRef> owned = owned_report_range(workbook, sheet_index, pivot);
  // `replace` lifts this one check. The limits of the sheet, protection and overlaps with tables,
  // the source or other reports refuse in either case.
  if (!replace) {
    if (std::optional<std::string> problem = data_in_the_way(*sheet, target, owned)) {
      return core::make_error(std::move(*problem));
    }
  }

  // Every check has passed: from here on the workbook changes.
  const PivotStylePalette palette = pivot_style_palette(pivot.style);
  // The last header row is looked up beforehand because its cells get the `flag` that draws the
  // line below the header.
  std::optional<std::uint32_t> last_header;
  for (std::uint32_t r = 0; r < rendered.row_kinds.size() && r < rendered.grid.size(); ++r) {
    if (rendered.row_kinds[r].kind == PivotRowKind::Header) last_header = r;
  }
  // Each distinct look is built and interned once, however many cells share it.
  std::unordered_map<std::uint64_t, model::StyleId> style_ids;
  std::vector<PlannedCell> planned;
  std::vector<float> needed(width, 0.0f);
  for (std::uint32_t r = 0; r < rendered.grid.size(); ++r) {
    const PivotRowInfo info =
        r < rendered.row_kinds.size() ? rendered.row_kinds[r] : PivotRowInfo{PivotRowKind::Spacer, false};
    // Spacer rows write nothing, but they belong to the target, so their old cells are erased
    // below.
    if (info.kind == PivotRowKind::Spacer) continue;
    const std::vector<PivotCell>& row = rendered.grid[r];
    for (std::uint32_t c = 0; c < row.size() && c < width; ++c) {
      const PivotCell& cell = row[c];
      // Filter and placeholder rows are styled just where they hold a value. The remaining kinds
      // also style empty cells, so that fills and lines run across the full width.
      const bool sparse = info.kind == PivotRowKind::PageFilter || info.kind == PivotRowKind::Placeholder;
      if (sparse && cell.value.is_empty()) continue;
      const bool flag =
          (info.kind == PivotRowKind::PageFilter && c == 0) || (last_header && r == *last_header);
      // Packs every input of the style into separate bits: row kind from bit 60, outer at 59, cell
      // kind from 52, the number test at 51, flag at 50, indent from 40 and the format id at the
      // bottom. Indent 2 with format 3 adds (2 << 40) | 3. The cell kind has seven bits before it
      // would run into `outer`.
      const std::uint64_t key = (std::uint64_t{static_cast<std::uint8_t>(info.kind)} << 60) |
                                (std::uint64_t{info.outer} << 59) |
                                (std::uint64_t{static_cast<std::uint8_t>(cell.kind)} << 52) |
                                (std::uint64_t{cell.value.is_number()} << 51) | (std::uint64_t{flag} << 50) |
                                (std::uint64_t{cell.indent} << 40) | cell.format;
      auto [it, added] = style_ids.try_emplace(key, 0);
      if (added)
        it->second =
            workbook.styles.intern(pivot_cell_style(palette, info, cell, rendered.number_format(cell), flag));
      const model::StyleId id = it->second;
      // An empty cell with style id 0 is not stored at all.
      if (cell.value.is_empty() && id == 0) continue;
      if (!cell.value.is_empty()) {
        const model::Style& style = workbook.styles.get(id);
        const std::string text = format_cell_value(workbook, cell.value, style.num_fmt.code());
        // Each indent step adds 9 and the margin is 14: text estimated at 60 with indent 2 asks
        // for 60 + 18 + 14 = 92. One long text cannot push a column past kMaxPivotColumnWidth.
        const float w = model::estimate_text_width(text, style.font.size, style.font.bold) +
                        9.0f * static_cast<float>(style.align.indent) + 14.0f;
        needed[c] = std::max(needed[c], std::min(w, kMaxPivotColumnWidth));
      }
      planned.push_back(PlannedCell{
          core::CellRef{static_cast<std::uint32_t>(top + r), static_cast<std::uint32_t>(left + c)},
          model::Cell{cell.value, nullptr, id}});
    }
  }

  model::Sheet* out = workbook.sheet_mut(sheet_index);
  // The old report may be larger than the new one. If it shrinks from 20 rows to 12, erasing the
  // target alone would leave the last 8 rows behind.
  if (owned) out->remove_range(*owned);
  out->remove_range(target);
  for (PlannedCell& p : planned) out->set_cell(p.at.row, p.at.col, std::move(p.cell));
  for (std::uint64_t c = 0; c < width; ++c) {
    const auto col = static_cast<std::uint32_t>(left + c);
    // Columns are only ever widened. Hidden ones, and those without any text to show, keep their
    // size.
    if (needed[c] <= 0.0f || out->col_hidden(col)) continue;
    if (out->col_width(col) < needed[c]) out->cols[col].size = needed[c];
  }

  // Setting both ranges alike marks the cells as this report's own for the next placement or
  // removal.
  pivot.last_range = target;
  pivot.written_range = target;
  // The old report goes first, so if there is no new one or its checksum fails, none is left
  // describing cells that are gone.
  pivot.report = nullptr;
  if (rendered.report) {
    auto report = std::make_shared<model::PivotReport>(*rendered.report);
    report->range = target;
    // The checksum covers the cells as they now stand, so it has to follow the writing.
    const std::optional<std::string> checksum =
        model::pivot_source_checksum(model::WorkbookPivotSource(workbook), sheet_index, target);
    if (checksum) {
      report->checksum = *checksum;
      pivot.report = std::move(report);
    }
  }
  const std::string sheet_name = out->name;
  // Copied before `pivot` is moved from in the next line.
  const std::string pivot_name = pivot.name;
  out->pivots[pivot_index] = std::move(pivot);
  refresh_pivot_charts(workbook, sheet_name, pivot_name, target.start, rendered);
  return target;
}

void clear_pivot_report(model::Workbook& workbook, std::size_t sheet_index, std::size_t pivot_index) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || pivot_index >= sheet->pivots.size() || !sheet->pivots[pivot_index].last_range)
    return;
  // Ownership is decided before the ranges are reset, as it is read from them.
  const std::optional<RangeRef> owned =
      owned_report_range(workbook, sheet_index, workbook.sheet(sheet_index)->pivots[pivot_index]);
  model::Sheet* out = workbook.sheet_mut(sheet_index);
  model::PivotTable& pivot = out->pivots[pivot_index];
  if (owned) out->remove_range(*owned);
  // The range is forgotten even if the cells were left in place. With no last_range,
  // place_stale_pivots takes this PivotTable for one to place again.
  pivot.last_range.reset();
  pivot.written_range.reset();
  pivot.report = nullptr;
}

void sync_pivot_reports(model::Workbook& workbook) {
  std::uint64_t budget = kOpeningPivotBudget;
  std::size_t rendered_count = 0;
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    for (std::size_t i = 0; i < workbook.sheet(s)->pivots.size(); ++i) {
      const model::Sheet& sheet = *workbook.sheet(s);
      const model::PivotTable& pivot = sheet.pivots[i];
      if (pivot.report || !pivot.last_range || pivot.last_range->cell_count() > kMaxOpeningPivotCells)
        continue;
      const core::Result<ResolvedPivotSource> source = resolve_pivot_source(workbook, pivot.source, s);
      if (!source.ok() || source->range.cell_count() > kMaxOpeningPivotCells) continue;
      const std::uint64_t cost = source->range.cell_count() + pivot.last_range->cell_count();
      // Skips instead of stopping, so a smaller PivotTable further on can still use what is left.
      // A source of 60,000 cells with a report of 2,000 takes 62,000 from the budget.
      if (cost > budget || rendered_count >= kMaxOpeningPivots) continue;
      // Paid before rendering, so a rendering that fails still counts.
      budget -= cost;
      ++rendered_count;

      const core::Result<RenderedPivot> rendered = render_pivot(workbook, pivot, s);
      if (!rendered.ok()) continue;
      const RangeRef last = *pivot.last_range;
      // Position and size must match exactly before cells are compared; otherwise the offsets into
      // the grid would pair the wrong cells.
      if (report_top(pivot.anchor, rendered->rows_above) != last.start.row ||
          pivot.anchor.col != last.start.col || last.row_count() != rendered->grid.size() ||
          last.col_count() != rendered->width) {
        continue;
      }
      bool intact = true;
      for (const core::CellRef at : last.cells()) {
        const std::optional<model::CellView> cell = sheet.cell(at);
        // A formula disqualifies the range even when its result equals the rendered value, because
        // a report writes plain values.
        if ((cell && cell->has_formula()) ||
            !(sheet.value_at(at.row, at.col) ==
              rendered->grid_value(at.row - last.start.row, at.col - last.start.col))) {
          intact = false;
          break;
        }
      }
      if (!intact || !rendered->report) continue;
      auto report = std::make_shared<model::PivotReport>(*rendered->report);
      report->range = last;
      const std::optional<std::string> checksum =
          model::pivot_source_checksum(model::WorkbookPivotSource(workbook), s, last);
      if (!checksum) continue;
      report->checksum = *checksum;
      // The sheet is opened for writing only once everything matches; `sheet` and `pivot` are not
      // used after this.
      workbook.sheet_mut(s)->pivots[i].report = std::move(report);
    }
  }
}

StalePivotPlacements place_stale_pivots(model::Workbook& workbook) {
  StalePivotPlacements out;
  std::size_t counted = 0;
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    for (std::size_t i = 0; i < workbook.sheet(s)->pivots.size(); ++i) {
      // Attempts are counted, not successes, which bounds the work even when every placement
      // fails.
      if (counted >= kMaxOpeningPivots) return out;
      const model::Sheet& sheet = *workbook.sheet(s);
      const std::optional<RangeRef>& last = sheet.pivots[i].last_range;
      // A range over the cell limit is not searched and counts as present.
      const bool missing =
          !last || (last->cell_count() <= kMaxOpeningPivotCells && !has_stored_cell(sheet, *last));
      if (!missing) continue;
      ++counted;
      // `sheet` and `last` refer into the workbook that this call changes, so they must not be
      // read afterwards.
      const core::Result<RangeRef> placed = place_pivot(workbook, s, i, false);
      if (!placed.ok()) continue;
      out.placed.emplace_back(s, *placed);
      if (placed->cell_count() > kMaxOpeningPivotCells) out.large = true;
    }
  }
  return out;
}

void place_stale_pivots_and_recalc(model::Workbook& workbook, calc::CalcState& calc, bool opened) {
  const StalePivotPlacements stale = place_stale_pivots(workbook);
  if (stale.placed.empty()) return;
  if (!opened || stale.large) {
    calc.recalc_all(workbook);
    return;
  }
  std::vector<calc::CellKey> changed;
  for (const auto& [sheet, range] : stale.placed) {
    // Every cell of the range is listed, blank ones included, so formulas that refer to any part
    // of it are reached.
    for (const core::CellRef at : range.cells()) changed.push_back(calc::CellKey{sheet, at.row, at.col});
  }
  const model::CalcMode mode = workbook.calc.mode;
  // The mode is switched for this one call and put back right after it.
  workbook.calc.mode = model::CalcMode::Automatic;
  calc.recalc_changed(workbook, changed);
  workbook.calc.mode = mode;
}

// Reports are attached to intact cells before formulas run, and placement comes last so that it
// renders from recalculated source values. If something is placed, passing false leads to a second
// full recalculation.
void recalc_all_with_pivots(model::Workbook& workbook, calc::CalcState& calc) {
  sync_pivot_reports(workbook);
  calc.recalc_all(workbook);
  place_stale_pivots_and_recalc(workbook, calc, false);
}

}  // namespace tabloom::pivot
