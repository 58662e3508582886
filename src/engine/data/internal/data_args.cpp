// The data range, column and header arguments shared by the data commands.
#include "engine/data/internal/data_args.h"

#include <limits>

#include "engine/document.h"
#include "engine/internal/args.h"
#include "engine/engine.h"
#include "engine/selection.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::RangeRef;
using core::json::JsonValue;
using core::json::Number;

// Settles which cells a data command works on, which column it means and whether the first row is
// a header. resolve_data_range tries an explicit range, then a table, then the selection, while
// column_arg and detect_header work from what the caller passes in. The functions change nothing,
// and column_arg reports unusable input as an empty result, not an error.
CommandResult<RangeRef> resolve_data_range(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  if (params.is_object() && params.find("range") != nullptr) return resolve_range(engine, params);
  const core::CellRef active = doc->selection.active;
  if (const model::Table* table = sheet->table_at(active.row, active.col)) {
    // A table without a data range falls back to its whole range.
    if (const std::optional<RangeRef> data = table->data_range()) {
      return RangeRef{table->range.start, data->end};
    }
    return table->range;
  }
  const RangeRef primary = doc->selection.primary_range();
  if (primary.is_single_cell()) return current_region(*sheet, active.row, active.col);
  const std::optional<RangeRef> used = sheet->used_range();
  // On an empty sheet a multi-cell selection shrinks to the active cell.
  if (!used) return RangeRef::from_cell(active);
  // Selecting A1:A1000 with A1:D20 in use gives A1:A20; a selection wholly outside the used range
  // is kept unclipped.
  return primary.intersection(*used).value_or(primary);
}

const JsonValue* param_value(const JsonValue& params, std::string_view key) {
  return params.is_object() ? params.find(key) : nullptr;
}

std::optional<std::uint32_t> column_arg(const JsonValue* value, std::uint32_t base) {
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) {
    std::string_view text = value->as_string();
    while (!text.empty() && text.front() == '$') text.remove_prefix(1);
    return core::parse_column_letters(text);
  }
  if (!value->is_number() || value->as_number().kind != Number::Kind::U64) return std::nullopt;
  const std::uint64_t sum = std::uint64_t{base} + value->as_number().u;
  // The value is checked on its own as well as in the sum, because a huge 64-bit value could wrap
  // the addition: base 1 plus the largest value gives 0.
  if (value->as_number().u > std::numeric_limits<std::uint32_t>::max() ||
      sum > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(sum);
}

bool detect_header(const model::Workbook& workbook, const model::Sheet& sheet, const RangeRef& range) {
  if (const model::Table* table = sheet.table_at(range.start.row, range.start.col)) return table->header_row;
  // The comparison reads the row below the first, so a single row cannot show a header.
  if (range.row_count() < 2) return false;
  const std::uint32_t r0 = range.start.row;
  int score = 0;
  for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
    const core::Value first = sheet.value_at(r0, c);
    const core::Value second = sheet.value_at(r0 + 1, c);
    if (first.is_text() && !second.is_text() && !second.is_empty()) ++score;
    const bool bold_first = workbook.styles.get(sheet.style_at(r0, c)).font.bold;
    const bool bold_second = workbook.styles.get(sheet.style_at(r0 + 1, c)).font.bold;
    if (bold_first != bold_second) ++score;
    // One matching column is enough, so the scan stops at the first hit.
    if (score > 0) return true;
    // Leaving here avoids stepping c past the last column, which would wrap if that were the
    // largest 32-bit value.
    if (c == range.end.col) break;
  }
  return false;
}

}  // namespace tabloom::engine
