// data.consolidate: combines source ranges by position or by labels into
// one block of static values at a destination.
#include <algorithm>
#include <unordered_map>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/whatif/consolidate.h"
#include "engine/whatif/internal/static_value.h"
#include "engine/whatif/resolve.h"
#include "engine/whatif/whatif_handlers.h"
#include "model/display.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Combines several source ranges in two passes: the first maps each source row and column to a
// result index and feeds the values into one accumulator per result cell, the second writes labels
// and finished values in a single edit. Indexes come from labels or from offsets, and two KeySets
// shared by all sources make equal keys land on the same row or column. Since reading ends before
// writing starts, a destination that overlaps a source doesn't disturb the totals.
constexpr std::string_view kConsolidate = "data.consolidate";
// The error message below spells this number out, as another does for the consolidated cell limit;
// change them together.
constexpr std::size_t kMaxSources = 255;
// Applies to the sum over all sources, label cells included; a range given twice counts twice.
constexpr std::uint64_t kMaxSourceCells = 5'000'000;
constexpr std::uint64_t kMaxConsolidatedCells = 5'000'000;

// A result row or column: a lower-cased label, or an offset inside its
// source (kept apart by a leading byte so that a label never equals an offset).
std::string label_key(std::string_view label) { return "L" + core::to_lower_full(label); }
// For example, offset 3 gives "P3" while a column labelled "3" gives "L3".
std::string position_key(std::uint32_t offset) { return "P" + std::to_string(offset); }

// Keys in order of first appearance, with the label text first seen.
struct KeySet {
  // Maps a key to its position in texts, so both members must grow together, through find_or_add.
  std::unordered_map<std::string, std::uint32_t> index;
  std::vector<std::string> texts;
  std::uint32_t find_or_add(std::string key, std::string_view text) {
    // The current size is the next free index and is stored only if the key is new. "North"
    // followed by "NORTH" yields the same index twice, and the label shown stays "North".
    auto [it, added] = index.try_emplace(std::move(key), static_cast<std::uint32_t>(texts.size()));
    if (added) texts.emplace_back(text);
    return it->second;
  }
  std::size_t size() const { return texts.size(); }
};

// Accepts an array of strings, whose other items are skipped, or one string split at semicolons.
// Anything else gives an empty list, which the caller rejects.
std::vector<std::string> source_texts(const JsonValue& params) {
  std::vector<std::string> out;
  const JsonValue* sources = param_member(params, "sources");
  if (sources == nullptr) return out;
  if (sources->is_array()) {
    for (const JsonValue& item : sources->items()) {
      if (item.is_string()) out.push_back(item.as_string());
    }
  } else if (sources->is_string()) {
    std::string_view text = sources->as_string();
    // The last piece is added before the loop ends, so "A1:B2;D1:E2" gives two texts and a
    // trailing semicolon adds an empty one.
    while (true) {
      const std::size_t semicolon = text.find(';');
      out.emplace_back(text.substr(0, semicolon));
      if (semicolon == std::string_view::npos) break;
      text.remove_prefix(semicolon + 1);
    }
  }
  return out;
}

// Packs the row into the upper 32 bits and the column into the lower 32, so distinct cells can't
// share a key; the write loop unpacks it the same way.
std::uint64_t result_slot(std::uint32_t row, std::uint32_t col) { return (std::uint64_t{row} << 32) | col; }

}  // namespace

void ConsolidateAcc::add(const core::Value& value) {
  if (value.is_empty()) return;
  ++count;
  if (!value.is_number()) return;
  const double x = value.number_value();
  // The first number seeds min, max and product, because their initial zeros would otherwise win
  // or wipe out the product. The test uses count_nums since texts may have raised count already:
  // after "x" and 5, count is 2 and min is 5.
  if (count_nums == 0) {
    min = max = x;
    product = 1;
  }
  ++count_nums;
  sum += x;
  product *= x;
  min = std::min(min, x);
  max = std::max(max, x);
}

// An unknown name falls through to the sum, so names must pass is_consolidate_function first.
core::Value ConsolidateAcc::finish(std::string_view function) const {
  if (function == "count") return core::Value::number(static_cast<double>(count));
  if (function == "countNums" || function == "countnums") return core::Value::number(static_cast<double>(count_nums));
  if (function == "average") {
    // Happens when a result cell received only non-numeric values; max, min and product give 0 in
    // that case.
    if (count_nums == 0) return core::Value::error(core::CellError::Div0);
    return core::Value::number(sum / static_cast<double>(count_nums));
  }
  if (function == "max") return core::Value::number(count_nums > 0 ? max : 0);
  if (function == "min") return core::Value::number(count_nums > 0 ? min : 0);
  if (function == "product") return core::Value::number(count_nums > 0 ? product : 0);
  return core::Value::number(sum);
}

// Must list the names that finish tells apart. Case matters, so "Sum" is refused, though two
// spellings of countNums are accepted.
bool is_consolidate_function(std::string_view name) {
  for (std::string_view f : {"sum", "count", "countNums", "countnums", "average", "max", "min", "product"}) {
    if (name == f) return true;
  }
  return false;
}

CommandResult<JsonValue> consolidate(Engine& engine, const JsonValue& params) {
  const std::string function = arg_str(params, "function").value_or("sum");
  if (!is_consolidate_function(function)) {
    return CommandError::invalid_params(kConsolidate, "unknown function `" + function + "`");
  }
  const bool top_row = arg_bool(params, "topRow").value_or(false);
  const bool left_column = arg_bool(params, "leftColumn").value_or(false);
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const std::vector<std::string> sources = source_texts(params);
  if (sources.empty()) return CommandError::invalid_params(kConsolidate, "give at least one source range in `sources`");
  if (sources.size() > kMaxSources) return CommandError::invalid_params(kConsolidate, "too many sources (255 max)");
  SheetCell destination{active_sheet_index(wb), doc->selection.active};
  if (std::optional<std::string> text = arg_str(params, "destination")) {
    YXO_CMD_ASSIGN_OR_RETURN(const SheetRange d, resolve_range_text(wb, *text, kConsolidate));
    // Only the top left cell of a destination range counts; the result's size follows from the
    // sources.
    destination = SheetCell{d.sheet, d.range.start};
  }

  KeySet rows;
  KeySet cols;
  // Holds an entry only for result cells that received a value; a missing key later means that the
  // cell is to be emptied.
  std::unordered_map<std::uint64_t, ConsolidateAcc> accs;
  std::uint64_t total = 0;
  for (const std::string& text : sources) {
    YXO_CMD_ASSIGN_OR_RETURN(const SheetRange source, resolve_range_text(wb, text, kConsolidate));
    total += source.range.cell_count();
    if (total > kMaxSourceCells) return CommandError::invalid_params(kConsolidate, "the sources are too large");
    const model::Sheet* sheet = wb.sheet(source.sheet);
    if (sheet == nullptr) continue;
    const core::RangeRef& r = source.range;
    const std::uint64_t first_row = std::uint64_t{r.start.row} + (top_row ? 1 : 0);
    const std::uint64_t first_col = std::uint64_t{r.start.col} + (left_column ? 1 : 0);
    // A source with nothing beyond its label row or column is skipped before its labels are read,
    // so it adds no result row or column.
    if (first_row > r.end.row || first_col > r.end.col) continue;
    // Worked out once per source and reused for each of its rows. Two columns with the same label
    // share a result column, so their values are combined.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> columns;  // (source column, result column)
    for (std::uint32_t c = static_cast<std::uint32_t>(first_col); c <= r.end.col; ++c) {
      if (top_row) {
        const std::string shown = display_text_with_formulas(wb, *sheet, r.start.row, c);
        const std::string_view label = core::trim_white_space(shown);
        // A column without a label has no place in the result and is left out; rows without a
        // label are treated likewise.
        if (label.empty()) continue;
        columns.emplace_back(c, cols.find_or_add(label_key(label), label));
      } else {
        // The offset counts from the source's own first data column, which lines up sources that
        // lie in different places.
        columns.emplace_back(c, cols.find_or_add(position_key(c - static_cast<std::uint32_t>(first_col)), {}));
      }
    }
    for (std::uint32_t row = static_cast<std::uint32_t>(first_row); row <= r.end.row; ++row) {
      std::uint32_t index = 0;
      if (left_column) {
        const std::string shown = display_text_with_formulas(wb, *sheet, row, r.start.col);
        const std::string_view label = core::trim_white_space(shown);
        if (label.empty()) continue;
        index = rows.find_or_add(label_key(label), label);
      } else {
        index = rows.find_or_add(position_key(row - static_cast<std::uint32_t>(first_row)), {});
      }
      for (const auto& [c, j] : columns) {
        const core::Value v = sheet->value_at(row, c);
        // Indexing creates the accumulator, so empty values are held back here; otherwise a blank
        // cell would produce a 0 or an error in the result.
        if (!v.is_empty()) accs[result_slot(index, j)].add(v);
      }
    }
  }

  const core::CellRef at = destination.cell;
  const std::uint64_t first_row = std::uint64_t{at.row} + (top_row ? 1 : 0);
  const std::uint64_t first_col = std::uint64_t{at.col} + (left_column ? 1 : 0);
  // The sums are exclusive ends, so a block that finishes exactly on the last row or column still
  // fits.
  if (first_row + rows.size() > core::kMaxRows || first_col + cols.size() > core::kMaxCols) {
    return CommandError::failed("The consolidated data doesn't fit below and right of the destination.");
  }
  if (std::uint64_t{rows.size()} * cols.size() > kMaxConsolidatedCells) {
    return CommandError::failed("The consolidated block would hold " + std::to_string(rows.size() * cols.size()) +
                                " cells; at most 5,000,000 can be written.");
  }
  const std::uint32_t r0 = static_cast<std::uint32_t>(first_row);
  const std::uint32_t c0 = static_cast<std::uint32_t>(first_col);
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, destination.sheet));
    const auto put = [&](std::uint32_t row, std::uint32_t col, core::Value v) {
      write_static_value(*target, row, col, std::move(v));
      ctx.note_changed_cell(destination.sheet, row, col);
    };
    // Labels start beside the corner cell, which is left untouched when both label options are on.
    if (top_row) {
      for (std::uint32_t j = 0; j < cols.size(); ++j) put(at.row, c0 + j, core::Value::text(cols.texts[j]));
    }
    if (left_column) {
      for (std::uint32_t i = 0; i < rows.size(); ++i) put(r0 + i, at.col, core::Value::text(rows.texts[i]));
    }
    // Without this exit the subtraction of 1 below would wrap for an empty block.
    if (rows.size() == 0 || cols.size() == 0) return JsonValue();
    // Positions without a result are emptied; only cells stored there are
    // visited, so a large sparse block costs what it holds.
    const core::RangeRef area = core::RangeRef::make(r0, c0, r0 + static_cast<std::uint32_t>(rows.size()) - 1,
                                                     c0 + static_cast<std::uint32_t>(cols.size()) - 1);
    // Positions are collected first because emptying a cell inside the loop would change the store
    // being iterated.
    std::vector<core::CellRef> stale;
    for (const model::CellEntry& e : target->cells.iter_range(area)) {
      auto it = accs.find(result_slot(e.pos.row - r0, e.pos.col - c0));
      if (it == accs.end()) stale.push_back(e.pos);
    }
    for (const core::CellRef& p : stale) put(p.row, p.col, core::Value());
    // The map has no order, which does no harm as each key writes a different cell.
    for (const auto& [key, acc] : accs) {
      put(r0 + static_cast<std::uint32_t>(key >> 32), c0 + static_cast<std::uint32_t>(key & 0xFFFFFFFFu),
          acc.finish(function));
    }
    return JsonValue();
  }));
  const std::uint32_t last_row = rows.size() == 0 ? at.row : r0 + static_cast<std::uint32_t>(rows.size()) - 1;
  const std::uint32_t last_col = cols.size() == 0 ? at.col : c0 + static_cast<std::uint32_t>(cols.size()) - 1;
  JsonValue out = JsonValue::object();
  out.set_ordered("columns", std::uint64_t{cols.size()});
  // The range includes the label row and column, while the two counts leave them out: at B2 with
  // both labels, 3 rows and 2 columns give B2:D5.
  out.set_ordered("range", core::RangeRef::make(at.row, at.col, std::max(at.row, last_row), std::max(at.col, last_col)).to_a1());
  out.set_ordered("rows", std::uint64_t{rows.size()});
  return out;
}

}  // namespace tabloom::engine
