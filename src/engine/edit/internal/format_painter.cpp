// The format painter's apply step.
#include "engine/edit/internal/format_painter.h"

#include <set>
#include <unordered_map>

#include "engine/internal/args.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

namespace {

// The id a source style takes in the working workbook.
class StyleMapper {
 public:
  StyleMapper(const model::Workbook& source, model::Workbook& target, bool same_styles)
      : source_(source), target_(target), same_styles_(same_styles) {}

  // Looks the style up through `copied_`, so each distinct source id is interned into the target
  // table once per paint, however many cells carry it. When the two style tables agree, the id
  // already means the same style and passes through untouched.
  model::StyleId map(model::StyleId id) {
    if (same_styles_) return id;
    auto it = copied_.find(id);
    if (it == copied_.end()) it = copied_.emplace(id, target_.styles.intern(source_.styles.get(id))).first;
    return it->second;
  }

 private:
  const model::Workbook& source_;
  model::Workbook& target_;
  bool same_styles_;
  std::unordered_map<model::StyleId, model::StyleId> copied_;
};

}  // namespace

// A range of more than one cell is used as given, even when it is smaller than the source. For
// example, a source of 2 rows and 3 columns applied at C5 gives C5:E6.
RangeRef paint_target(const RangeRef& apply, const RangeRef& source) {
  if (!apply.is_single_cell()) return apply;
  const CellRef end = apply.start.offset_clamped(std::int64_t{source.row_count()} - 1,
                                                 std::int64_t{source.col_count()} - 1);
  return RangeRef{apply.start, end};
}

CommandStatus paint_formats(EditContext& ctx, const FormatPainterState& state, const RangeRef& apply,
                            bool same_styles) {
  const model::Workbook& source_book = *state.workbook;
  const model::Sheet* source_sheet = source_book.sheet(state.sheet);
  if (source_sheet == nullptr) return CommandOk{};
  const std::uint64_t target_index = ctx.workbook.active_sheet;
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, target_index));
  const std::set<std::uint32_t> filtered = target->row_infos();

  const RangeRef& src = state.source;
  const RangeRef t = paint_target(apply, src);
  const std::uint32_t src_rows = src.row_count();
  const std::uint32_t src_cols = src.col_count();
  StyleMapper mapper(source_book, ctx.workbook, same_styles);
  std::uint64_t visited = 0;
  for (std::uint32_t r = t.start.row; r <= t.end.row && visited < kMaxPaintedCells; ++r) {
    // The loop condition keeps `left` at 1 or more, so the subtraction below cannot wrap. The last
    // row may be painted in part: with 3 columns, 666,666 rows use 1,999,998 cells, `left` is 2,
    // and the next row stops at its second column.
    const std::uint64_t left = kMaxPaintedCells - visited;
    const std::uint32_t last_col =
        left < t.col_count() ? t.start.col + static_cast<std::uint32_t>(left) - 1 : t.end.col;
    visited += last_col - t.start.col + 1;
    if (filtered.count(r) != 0) continue;
    // Offsets from the target's corner wrap round the source size: with a source of 2 rows
    // starting at row 4 and a target starting at row 10, row 13 reads row 4 + 3 % 2 = 5.
    const std::uint32_t source_row = src.start.row + (r - t.start.row) % src_rows;
    for (std::uint32_t c = t.start.col; c <= last_col; ++c) {
      const std::uint32_t source_col = src.start.col + (c - t.start.col) % src_cols;
      target->set_style_at(r, c, mapper.map(source_sheet->style_at(source_row, source_col)));
      ctx.note_changed_cell(target_index, r, c);
    }
  }
  ctx.selection = Selection::from_range(t);
  return CommandOk{};
}

}  // namespace tabloom::engine
