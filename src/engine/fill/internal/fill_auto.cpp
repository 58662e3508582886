// Auto-fill over a working copy: per line, the source cells are read, a
// pattern is chosen by mode, and each target position gets the series
// value, the repeated cell or the moved formula.
#include "engine/fill/internal/fill_auto.h"

#include <memory>
#include <vector>

#include "engine/internal/args.h"
#include "engine/edit/internal/edit.h"
#include "formula/adjust.h"
#include "formula/ast.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::Value;
using model::Cell;

namespace {

// The line patterns a mode uses: one for the whole line, or one per source
// cell when the line as a whole is no pattern.
struct LinePatterns {
  SeriesPattern line;
  // Empty, or one entry per source cell in the order of read_line, so the index from source_index
  // fits both. While it is empty, fill_line uses `line` instead.
  std::vector<SeriesPattern> per_cell;
};

// Alternate is left out: line_patterns handles it on its own path, without the per-cell fallback.
bool is_series_mode(FillMode mode) {
  return mode == FillMode::Series || mode == FillMode::ExplicitSeries || mode == FillMode::SeriesNoFormats;
}

// An absent source cell is read as style 0, the same default fill_line gives to a cell it makes
// from nothing.
std::string_view own_format(const model::Workbook& wb, const FillSourceCell& c) {
  return wb.styles.get(c.cell ? c.cell->style : 0).num_fmt.code();
}

// Chooses how a line continues. The line must hold at least one cell, since front() is read for
// the number format.
LinePatterns line_patterns(const model::Workbook& wb, std::span<const FillSourceCell> line, FillMode mode,
                           const FillLists& lists) {
  LinePatterns out;
  // Copy, Formats and Values leave with no pattern detected, so their targets take what the source
  // cell holds.
  if (!is_series_mode(mode) && mode != FillMode::Alternate) return out;
  out.line = detect_series_pattern(line, lists, wb.date_system, own_format(wb, line.front()));
  // Returning here keeps per_cell empty, so an alternate fill is driven by the line pattern alone.
  if (mode == FillMode::Alternate) {
    out.line = alternate_pattern(out.line, line);
    return out;
  }
  // A lone number in these two modes replaces whatever was detected: a single 5 becomes
  // LinearPattern{5, 5, 1.0}. Plain Series keeps the detected result for the same cell.
  if ((mode == FillMode::ExplicitSeries || mode == FillMode::SeriesNoFormats) && line.size() == 1 &&
      line[0].cell && line[0].cell->value.is_number()) {
    const double v = line[0].cell->value.number_value();
    out.line = LinearPattern{v, v, 1.0};
  }
  // The fallback needs two cells or more: for one cell it would repeat the detection above with
  // the same arguments.
  if (is_none(out.line) && line.size() >= 2) {
    out.per_cell.reserve(line.size());
    for (const FillSourceCell& c : line) {
      // Each cell is detected as a line of its own and with its own number format, not that of the
      // first cell.
      out.per_cell.push_back(detect_series_pattern(std::span<const FillSourceCell>(&c, 1), lists,
                                                   wb.date_system, own_format(wb, c)));
    }
  }
  return out;
}

// The cell position of line `line` at place `along` of the fill axis.
CellRef position(const FillGeometry& g, std::uint32_t line, std::uint32_t along) {
  return g.vertical ? CellRef{along, line} : CellRef{line, along};
}

// Offset 0 is the position next to the source. A backward fill from first_position 4 visits 4, 3,
// 2; position_count ends it at the target's first position, so the unsigned subtraction does not
// pass zero.
std::uint32_t position_along(const FillGeometry& g, std::uint32_t o) {
  return g.forward ? g.first_position + o : g.first_position - o;
}

// Copies the source cells of one line in sheet order, top to bottom or left to right, whatever the
// fill direction. Turning the order round for a backward fill is left to source_index.
std::vector<FillSourceCell> read_line(const model::Sheet& sheet, const RangeRef& source,
                                      const FillGeometry& g, std::uint32_t line) {
  std::vector<FillSourceCell> out;
  out.reserve(g.line_length);
  const std::uint32_t start = g.vertical ? source.start.row : source.start.col;
  for (std::uint32_t k = 0; k < g.line_length; ++k) {
    const CellRef pos = position(g, line, start + k);
    FillSourceCell c{pos.row, pos.col, std::nullopt};
    // An absent cell stays nullopt, which later code treats as style 0 with an empty value. It
    // still takes its place in the line, so indexes match source positions.
    if (std::optional<model::CellView> view = sheet.cell(pos)) c.cell = view->to_cell();
    out.push_back(std::move(c));
  }
  return out;
}

// Maps a target offset to the source cell it repeats. With three source cells, offsets 0 to 4 give
// 0, 1, 2, 0, 1 forward and 2, 1, 0, 2, 1 backward, so the block repeats in sheet order either
// way. line_length must not be zero.
std::uint64_t source_index(const FillGeometry& g, std::uint64_t o) {
  const std::uint64_t i = o % g.line_length;
  return g.forward ? i : g.line_length - 1 - i;
}

// A source cell's formula moved to other positions; a formula without
// relative parts is rebuilt once and shared by every target, one with them
// shares the source's tree (moved to each target) where no reference
// leaves the sheet.
class FormulaMover {
 public:
  // The formula must not be null, as its tree is read at once. The tree may be null; parses()
  // reports that.
  explicit FormulaMover(const model::FormulaRef& formula) : formula_(formula), tree_(formula->expr_view()) {
    if (tree_ && !formula::formula_has_relative_refs(*tree_)) {
      fixed_ = std::make_shared<const model::SavedFormula>(model::SavedFormula::with_expr(*formula_, *tree_));
    }
    // The shared body keeps the source's flags and prefixes, which a
    // rebuilt formula does not carry over.
    share_ = !formula_->array() && !formula_->legacy_implicit() && formula_->file_functions().empty();
  }
  // When this is false, fill_line leaves the copied cell as it is, with the source's formula and
  // value.
  bool parses() const { return tree_ != nullptr; }
  // Call only when parses() is true, because the rebuild dereferences the tree. The arguments are
  // target minus source, negative for a fill up or to the left.
  model::FormulaRef moved(std::int64_t rows, std::int64_t cols) const {
    if (fixed_) return fixed_;
    if (share_) {
      // When moved_by yields nothing, control falls through to the rebuild below, so a formula
      // results either way.
      if (std::optional<model::SavedFormula> moved = formula_->moved_by(rows, cols))
        return std::make_shared<const model::SavedFormula>(std::move(*moved));
    }
    return std::make_shared<const model::SavedFormula>(
        model::SavedFormula::with_expr(*formula_, formula::offset_relative_refs(*tree_, rows, cols)));
  }

 private:
  model::FormulaRef formula_;
  model::ExprRef tree_;
  model::FormulaRef fixed_;
  bool share_ = false;
};

// Fills one line in two stages: everything needed from the source is gathered first, then the
// targets are written from the nearest outwards.
void fill_line(EditContext& ctx, model::Sheet& sheet, std::uint64_t sheet_index, const RangeRef& source,
               const FillGeometry& g, std::uint32_t line, FillMode mode) {
  const std::vector<FillSourceCell> cells = read_line(sheet, source, g, line);
  const LinePatterns patterns = line_patterns(ctx.workbook, cells, mode, ctx.custom_lists);
  std::vector<std::optional<FormulaMover>> movers(cells.size());
  // Pictures are copied out first: the map changes while targets are written.
  std::vector<std::optional<model::CellPicture>> picture_copies(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // One mover per source cell serves all its repetitions, so the relative-reference test runs
    // once per formula and not once per target. Cells without a formula keep an empty slot, which
    // the loop below tests.
    if (cells[i].cell && cells[i].cell->formula) movers[i].emplace(cells[i].cell->formula);
    auto pic = sheet.cell_pictures.find(CellRef{cells[i].row, cells[i].col});
    if (pic != sheet.cell_pictures.end()) picture_copies[i] = pic->second;
  }

  const bool keep_target_style = mode == FillMode::SeriesNoFormats || mode == FillMode::Values;
  for (std::uint32_t o = 0; o < g.position_count; ++o) {
    const CellRef at = position(g, line, position_along(g, o));
    const std::size_t i = source_index(g, o);
    const FillSourceCell& src = cells[i];
    const bool reads_target = mode == FillMode::Formats || keep_target_style;
    // Looked up before the write, and only in modes that keep some part of the target cell.
    const std::optional<model::CellView> existing = reads_target ? sheet.cell(at) : std::nullopt;
    ctx.note_changed_cell(sheet_index, at.row, at.col);

    // Only the style changes here: the target's own value and formula are kept, and an absent
    // source cell resets the style to 0. The `continue` also skips the picture copy.
    if (mode == FillMode::Formats) {
      Cell kept = existing ? existing->to_cell() : Cell{};
      kept.style = src.cell ? src.cell->style : 0;
      sheet.cells.insert(at.row, at.col, std::move(kept));
      continue;
    }
    // Starts as a full copy of the source cell, so whatever is not replaced below is simply
    // repeated.
    Cell made = src.cell ? *src.cell : Cell{};
    if (keep_target_style) made.style = existing ? existing->style() : 0;
    if (movers[i] && movers[i]->parses()) {
      // Widened before subtracting, since the row and column numbers are unsigned: filling up from
      // row 5 to row 2 must give -3.
      made.formula = movers[i]->moved(static_cast<std::int64_t>(at.row) - src.row,
                                      static_cast<std::int64_t>(at.col) - src.col);
      // The copied value was the formula's result at the source position, so it is cleared for the
      // moved formula.
      made.value = Value();
    } else if (!movers[i]) {
      std::optional<Value> v;
      if (!patterns.per_cell.empty()) {
        // A per-cell series advances once per repetition of the block: with three source cells,
        // offset 4 falls on cell 1 in its second repetition, 4 / 3 + 1 = 2.
        v = series_value(patterns.per_cell[i], ctx.workbook.date_system, o / g.line_length + 1, g.forward);
      } else {
        // A whole-line series advances at every position, counted from 1 just outside the source.
        v = series_value(patterns.line, ctx.workbook.date_system, std::uint64_t{o} + 1, g.forward);
      }
      // Without a series value the copied source value stands.
      if (v) made.value = std::move(*v);
    }
    // Filling from blank cells therefore clears the targets.
    if (made.is_blank()) {
      sheet.remove_cell(at.row, at.col);
    } else {
      sheet.set_cell(at.row, at.col, std::move(made));
    }
    if (picture_copies[i]) sheet.cell_pictures.insert_or_assign(at, *picture_copies[i]);
  }
}

}  // namespace

FillMode fill_mode_from_text(std::string_view text) {
  if (text == "explicitSeries") return FillMode::ExplicitSeries;
  if (text == "seriesNoFormats") return FillMode::SeriesNoFormats;
  if (text == "alternate") return FillMode::Alternate;
  if (text == "copy") return FillMode::Copy;
  if (text == "formats") return FillMode::Formats;
  if (text == "values") return FillMode::Values;
  return FillMode::Series;
}

FillGeometry fill_geometry(const RangeRef& source, const RangeRef& target) {
  FillGeometry g;
  // A fill is horizontal only when the row counts agree and the column counts differ. If both
  // differ, it runs vertically.
  g.vertical = source.row_count() != target.row_count() || source.col_count() == target.col_count();
  const std::uint32_t s_first = g.vertical ? source.start.row : source.start.col;
  const std::uint32_t s_last = g.vertical ? source.end.row : source.end.col;
  const std::uint32_t t_first = g.vertical ? target.start.row : target.start.col;
  const std::uint32_t t_last = g.vertical ? target.end.row : target.end.col;
  // For source rows 4 to 5, target 4 to 9 runs forward and target 1 to 5 backward. A target
  // reaching past both ends counts as forward, so only the part after the source is filled.
  g.forward = s_last < t_last || t_first == s_first;
  g.first_line = g.vertical ? source.start.col : source.start.row;
  g.line_count = g.vertical ? source.col_count() : source.row_count();
  g.line_length = s_last - s_first + 1;
  if (g.forward) {
    g.first_position = s_last + 1;
    // Source rows 0 to 1 with target rows 0 to 9 give first_position 2 and position_count 8.
    g.position_count = t_last > s_last ? t_last - s_last : 0;
  } else {
    // Wraps round when the source starts at 0, but then position_count is 0 and the position goes
    // unused.
    g.first_position = s_first - 1;
    g.position_count = t_first < s_first ? s_first - t_first : 0;
  }
  return g;
}

std::uint64_t fill_written_cells(const FillGeometry& g) {
  // Widened first, as the product of two 32-bit counts can exceed 32 bits.
  return std::uint64_t{g.line_count} * g.position_count;
}

CommandStatus auto_fill(EditContext& ctx, std::uint64_t sheet_index, const RangeRef& source,
                        const RangeRef& target, FillMode mode) {
  // A missing sheet counts as success with nothing done, so it is tested before sheet_mut_checked
  // can return an error.
  if (ctx.workbook.sheet(sheet_index) == nullptr) return CommandOk{};
  const FillGeometry g = fill_geometry(source, target);
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
  if (g.position_count == 0) return CommandOk{};
  // Lines come from the source range alone, and each reads and writes only its own column or row,
  // so one line's writes cannot alter the source of a later one.
  for (std::uint32_t k = 0; k < g.line_count; ++k)
    fill_line(ctx, *sheet, sheet_index, source, g, g.first_line + k, mode);
  return CommandOk{};
}

std::optional<std::pair<CellRef, Value>> fill_preview(const model::Workbook& workbook,
                                                      std::uint64_t sheet_index, const RangeRef& source,
                                                      const RangeRef& target, FillMode mode,
                                                      const FillLists& custom_lists) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::nullopt;
  const FillGeometry g = fill_geometry(source, target);
  // Lies in the first source line, the only one the preview reads; the target supplies just the
  // position along the fill axis.
  const CellRef tip = g.vertical ? CellRef{g.forward ? target.end.row : target.start.row, source.start.col}
                                 : CellRef{source.start.row, g.forward ? target.end.col : target.start.col};
  // A zero length would break front() in line_patterns and the division in source_index.
  if (g.line_length == 0 || g.line_length > 4096) return std::nullopt;
  const std::vector<FillSourceCell> cells = read_line(*sheet, source, g, g.first_line);
  const LinePatterns patterns = line_patterns(workbook, cells, mode, custom_lists);

  const std::int64_t tip_along = g.vertical ? tip.row : tip.col;
  const std::int64_t s_first = g.vertical ? source.start.row : source.start.col;
  const std::int64_t s_last = g.vertical ? source.end.row : source.end.col;
  // Steps from the source's edge to the tip: source rows 2 to 4 dragged to row 9 give 5. This is
  // fill_line's offset plus one, hence h - 1 below.
  const std::int64_t h = g.forward ? tip_along - s_last : s_first - tip_along;
  if (h <= 0) return std::nullopt;
  const std::uint64_t i = source_index(g, static_cast<std::uint64_t>(h - 1));
  const FillSourceCell& src = cells[i];
  // auto_fill writes a moved formula with its value cleared, so there is no value to show.
  if (src.cell && src.cell->formula) return std::nullopt;
  std::optional<Value> v;
  if (!patterns.per_cell.empty()) {
    // Must count repetitions as fill_line does, or the tip would differ from the filled cell.
    v = series_value(patterns.per_cell[i], workbook.date_system,
                     static_cast<std::uint64_t>(h - 1) / g.line_length + 1, g.forward);
  }
  if (!v) v = series_value(patterns.line, workbook.date_system, static_cast<std::uint64_t>(h), g.forward);
  if (!v) v = src.cell ? src.cell->value : Value();
  return std::make_pair(tip, std::move(*v));
}

}  // namespace tabloom::engine
