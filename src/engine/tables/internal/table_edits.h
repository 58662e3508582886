// The edit bodies of the table commands: a range made a table (header row
// found, made or inserted), the table options (total row, header row,
// banding, emphasis, filter button), totals functions and the total row,
// style, rename and conversion back to a range. Each runs on the working
// copy of the edit transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "engine/edit/internal/edit.h"
#include "model/table.h"

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

struct NewTable {
  std::uint64_t sheet = 0;
  core::RangeRef range;
  bool header = true;
  std::string name;
  std::string style;
  std::uint32_t id = 0;
};

// Gives the table's final range.
CommandResult<core::RangeRef> insert_table_edit(EditContext& ctx, const NewTable& table);

// "totals", "bandedRows", "bandedCols", "header", "filterButton",
// "firstCol", "lastCol"; `on` none toggles.
EditResult table_option_edit(EditContext& ctx, std::uint64_t sheet, std::size_t table,
                             std::string_view option, std::optional<bool> on);
// The total row's cells: SUBTOTAL formulas, labels, or nothing.
void write_total_row(model::Sheet& sheet, std::size_t table);
EditResult rename_table_edit(EditContext& ctx, std::uint64_t sheet, std::size_t table,
                             const std::string& name);
// The table's look baked into its cells, and every structured reference to
// it rewritten as a plain reference to the same cells.
EditResult convert_table_edit(EditContext& ctx, std::uint64_t sheet, std::size_t table);

// A structured reference to `table` (on sheet `table_sheet`) as the plain
// reference to the same cells, for a formula at `site_sheet` / `site_cell`;
// none when it covers no cell (then it stands for #REF!).
std::optional<formula::RefExpr> structured_to_plain(const formula::StructuredRef& ref,
                                                    const model::Table& table, std::string_view table_sheet,
                                                    std::string_view site_sheet,
                                                    std::optional<core::CellRef> site_cell);

}  // namespace tabloom::engine
