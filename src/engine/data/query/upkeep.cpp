// Saved local queries kept true to their cells when the sheets change: a
// structural edit moves the source block, the output anchor and the block
// the last refresh wrote; a rename follows the sheet; a deleted sheet's
// blocks are forgotten. A recorded block that an edit would reshape, split
// or carry away is forgotten too, so that a refresh never clears cells its
// query did not write (it then finds them occupied and says so).
#include <utility>

#include "core/unicode.h"
#include "engine/data/query/internal/query.h"
#include "formula/adjust.h"
#include "model/workbook.h"

namespace tabloom::engine {

using model::local_query::Definition;

namespace {

// Runs `change` on each decodable saved query of the workbook and stores
// back the ones it changed. The stored text is written without the size
// limit of a save: the texts an edit shifts may grow by a few bytes, and
// keeping the query (well under the reading limit) beats losing it.
template <class Change>
void change_saved_queries(model::Workbook& workbook, Change&& change) {
  for (model::DefinedName& name : workbook.names) {
    if (!name.name.starts_with(kSavedQueryPrefix)) continue;
    CommandResult<Definition> decoded = decode_saved_query_formula(name.formula);
    if (!decoded.ok()) continue;
    Definition d = std::move(decoded).value();
    if (!change(d)) continue;
    name.formula = saved_query_formula(d);
  }
}

bool same_sheet(std::string_view a, std::string_view b) { return core::to_lower_full(a) == core::to_lower_full(b); }

std::optional<core::RangeRef> parsed_range(std::string_view text) { return core::RangeRef::parse_a1(text); }

}  // namespace

void adjust_saved_queries_for_edit(model::Workbook& workbook, std::string_view sheet_name,
                                   const formula::RefEdit& edit) {
  const bool moves_cells =
      std::holds_alternative<formula::MoveRange>(edit) || std::holds_alternative<formula::MoveToSheet>(edit);
  change_saved_queries(workbook, [&](Definition& d) {
    bool changed = false;
    if (same_sheet(d.source_sheet, sheet_name) && !moves_cells) {
      if (const std::optional<core::RangeRef> source = parsed_range(d.range)) {
        const std::optional<core::RangeRef> moved = formula::adjust_range(*source, edit);
        if (moved && *moved != *source) {
          d.range = moved->to_a1();
          changed = true;
        }
      }
    }
    if (!same_sheet(d.destination_sheet, sheet_name)) return changed;
    const std::optional<core::CellRef> anchor = core::CellRef::parse_a1(d.at);
    const std::optional<core::RangeRef> block = d.output_range ? parsed_range(*d.output_range) : std::nullopt;
    if (moves_cells) {
      const core::RangeRef from = std::holds_alternative<formula::MoveRange>(edit)
                                      ? std::get<formula::MoveRange>(edit).from
                                      : std::get<formula::MoveToSheet>(edit).from;
      const core::CellRef to = std::holds_alternative<formula::MoveRange>(edit)
                                   ? std::get<formula::MoveRange>(edit).to
                                   : std::get<formula::MoveToSheet>(edit).to;
      const core::RangeRef landing = core::RangeRef::make(
          to.row, to.col, to.row + (from.end.row - from.start.row), to.col + (from.end.col - from.start.col));
      // Cells moved to another sheet land where this block is not.
      const bool lands_here = std::holds_alternative<formula::MoveRange>(edit);
      if (block && (block->intersects(from) || (lands_here && block->intersects(landing)))) {
        d.output_range.reset();
        changed = true;
      }
      return changed;
    }
    std::optional<core::CellRef> new_anchor;
    if (anchor) {
      if (const std::optional<core::RangeRef> a = formula::adjust_range(core::RangeRef::from_cell(*anchor), edit))
        new_anchor = a->start;
    }
    if (block) {
      const std::optional<core::RangeRef> moved = formula::adjust_range(*block, edit);
      const bool kept_whole = moved && new_anchor && moved->start == *new_anchor &&
                              moved->row_count() == block->row_count() && moved->col_count() == block->col_count();
      if (!kept_whole) {
        d.output_range.reset();
        changed = true;
      } else if (*moved != *block) {
        d.output_range = moved->to_a1();
        changed = true;
      }
    }
    if (new_anchor && anchor && *new_anchor != *anchor) {
      d.at = core::RangeRef::from_cell(*new_anchor).to_a1();
      changed = true;
    }
    return changed;
  });
}

void rename_sheet_in_saved_queries(model::Workbook& workbook, std::string_view old_name, std::string_view new_name) {
  change_saved_queries(workbook, [&](Definition& d) {
    bool changed = false;
    if (same_sheet(d.source_sheet, old_name)) {
      d.source_sheet = std::string(new_name);
      changed = true;
    }
    if (same_sheet(d.destination_sheet, old_name)) {
      d.destination_sheet = std::string(new_name);
      changed = true;
    }
    return changed;
  });
}

void forget_saved_query_outputs_on_sheet(model::Workbook& workbook, std::string_view deleted_sheet) {
  change_saved_queries(workbook, [&](Definition& d) {
    if (!d.output_range || !same_sheet(d.destination_sheet, deleted_sheet)) return false;
    d.output_range.reset();
    return true;
  });
}

}  // namespace tabloom::engine
