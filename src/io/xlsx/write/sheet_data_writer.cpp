// The sheet's column and row records and its sheet data: `sheetFormatPr`,
// runs of equal column records, and one pass over the stored cells merged
// with the row records and the positions that only table headers, spilled
// values and in-cell pictures fill.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "io/xlsx/internal/ooxml_units.h"
#include "io/xlsx/write/internal/worksheet_elements.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

// Literal texts as views: appended without measuring them at run time.
using namespace std::string_view_literals;

namespace {

constexpr std::uint64_t kMaxSpilledCellsVisited = 1'000'000;
constexpr std::uint32_t kMaxWrittenOutlineLevel = 7;
constexpr std::size_t kReservedBytesPerPosition = 32;

std::uint32_t highest_outline(const model::LineMap& lines) {
  std::uint32_t level = 0;
  for (const auto& [index, info] : lines) level = std::max<std::uint32_t>(level, info.outline);
  return level;
}

void write_col_element(std::string& out, std::uint32_t first, std::uint32_t last, const model::LineInfo& info,
                       float default_width, std::size_t style_count) {
  out += "<col"sv;
  push_attr_u64(out, "min", std::uint64_t{first} + 1);
  push_attr_u64(out, "max", std::uint64_t{last} + 1);
  push_attr_number(out, "width", column_width_from_pixels(info.size.value_or(default_width)));
  if (info.style) push_attr_u64(out, "style", style_index_of(style_count, *info.style));
  if (info.hidden) out += " hidden=\"1\""sv;
  if (info.size) out += " customWidth=\"1\""sv;
  if (info.outline > 0)
    push_attr_u64(out, "outlineLevel", std::min<std::uint32_t>(info.outline, kMaxWrittenOutlineLevel));
  if (info.collapsed) out += " collapsed=\"1\""sv;
  out += "/>"sv;
}

void write_cols(std::string& out, const model::Sheet& sheet, std::size_t style_count) {
  const std::optional<std::uint32_t> to_end = sheet.file_default_cols_from;
  if (sheet.cols.empty() && !(to_end && *to_end <= core::kLastCol)) return;
  out += "<cols>"sv;
  const model::LineInfo* run = nullptr;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  // The columns from `begin` to `end` without records, where the file gave
  // them the default width explicitly, are written so again.
  model::LineInfo spelled_out;
  spelled_out.size = sheet.default_col_width;
  auto default_gap = [&](std::uint32_t begin, std::uint32_t end) {
    if (!to_end) return;
    begin = std::max(begin, *to_end);
    if (begin <= end) write_col_element(out, begin, end, spelled_out, sheet.default_col_width, style_count);
  };
  std::uint32_t next = 0;  // the first column after the records written
  for (const auto& [index, info] : sheet.cols) {
    if (index > core::kLastCol) continue;
    if (run != nullptr && index == last + 1 && info == *run) {
      last = index;
      next = index + 1;
      continue;
    }
    if (run != nullptr) write_col_element(out, first, last, *run, sheet.default_col_width, style_count);
    if (index > next) default_gap(next, index - 1);
    run = &info;
    first = last = index;
    next = index + 1;
  }
  if (run != nullptr) write_col_element(out, first, last, *run, sheet.default_col_width, style_count);
  if (next <= core::kLastCol) default_gap(next, core::kLastCol);
  out += "</cols>"sv;
}

void write_row_start(std::string& out, std::uint32_t row, const model::LineInfo& info,
                     std::size_t style_count) {
  out += "<row"sv;
  push_attr_u64(out, "r", std::uint64_t{row} + 1);
  if (info.style) {
    push_attr_u64(out, "s", style_index_of(style_count, *info.style));
    out += " customFormat=\"1\""sv;
  }
  if (info.size) {
    push_attr_number(out, "ht", points_from_pixels(*info.size));
    if (info.custom) out += " customHeight=\"1\""sv;
  }
  if (info.hidden) out += " hidden=\"1\""sv;
  if (info.outline > 0)
    push_attr_u64(out, "outlineLevel", std::min<std::uint32_t>(info.outline, kMaxWrittenOutlineLevel));
  if (info.collapsed) out += " collapsed=\"1\""sv;
}

bool position_before(const core::CellRef& a, const core::CellRef& b) { return model::CellOrder{}(a, b); }

// The positions that no stored cell accounts for alone, sorted, each once.
std::vector<core::CellRef> extra_positions(const model::Sheet& sheet, const SheetDataPlan& plan) {
  std::vector<core::CellRef> positions;
  positions.reserve(sheet.cell_pictures.size() + plan.spilled_values.size() + plan.header_texts.size());
  for (const auto& entry : sheet.cell_pictures) positions.push_back(entry.first);
  for (const auto& entry : plan.spilled_values) positions.push_back(entry.first);
  for (const auto& entry : plan.header_texts) positions.push_back(entry.first);
  std::sort(positions.begin(), positions.end(), position_before);
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

template <class T>
const T* find_in(const model::CellMap<T>& map, core::CellRef at) {
  if (map.empty()) return nullptr;
  const auto found = map.find(at);
  return found == map.end() ? nullptr : &found->second;
}

// The stored cells and the extra positions as one ascending stream. The
// position is worked out once per step: the writer asks for it several
// times per cell.
class PositionStream {
 public:
  PositionStream(const model::Sheet& sheet, std::vector<core::CellRef> extras)
      : cursor_(sheet.cells.iter().cursor()), extras_(std::move(extras)) {
    settle();
  }

  bool done() const { return cursor_.done() && next_extra_ == extras_.size(); }
  core::CellRef pos() const { return pos_; }
  // The stored cell at the current position, if any.
  std::optional<model::CellView> cell() const {
    if (at_stored_) return cursor_.cell();
    return std::nullopt;
  }
  void next() {
    if (at_stored_) cursor_.next();
    if (next_extra_ < extras_.size() && extras_[next_extra_] == pos_) ++next_extra_;
    settle();
  }

 private:
  void settle() {
    at_stored_ = false;
    if (cursor_.done()) {
      if (next_extra_ < extras_.size()) pos_ = extras_[next_extra_];
      return;
    }
    const core::CellRef stored = cursor_.pos();
    if (next_extra_ < extras_.size() && position_before(extras_[next_extra_], stored)) {
      pos_ = extras_[next_extra_];
      return;
    }
    pos_ = stored;
    at_stored_ = true;
  }

  model::CellCursor cursor_;
  std::vector<core::CellRef> extras_;
  std::size_t next_extra_ = 0;
  core::CellRef pos_{};
  bool at_stored_ = false;  // pos_ is the cursor's
};

SheetCellInput cell_input(const model::Sheet& sheet, const SheetDataPlan& plan, const PositionStream& stream,
                          const SheetCellContext& context, ArrayNameCache& array_cache) {
  const core::CellRef at = stream.pos();
  SheetCellInput input;
  input.row = at.row;
  input.col = at.col;
  input.cell = stream.cell();
  input.picture = find_in(sheet.cell_pictures.view(), at);
  input.header_text = find_in(plan.header_texts, at);
  input.spilled_value = find_in(plan.spilled_values, at);
  if (const core::RangeRef* anchor = find_in(plan.spill_anchors, at)) {
    input.array_range = *anchor;
  } else if (input.cell && input.cell->has_formula() && !input.cell->formula()->array() &&
             !input.cell->formula()->legacy_implicit() &&
             is_dynamic_array_formula(context.workbook, context.sheet_index, at.row, at.col,
                                      *input.cell->formula(), array_cache)) {
    input.array_range = core::RangeRef::from_cell(at);
  }
  return input;
}

void add_spilled_values(const model::Sheet& sheet, core::CellRef anchor, const core::RangeRef& range,
                        model::CellMap<core::Value>& out) {
  const std::uint64_t width = range.col_count();
  auto it = sheet.spill_values.lower_bound(range.start);
  for (; it != sheet.spill_values.end() && it->first.row <= range.end.row; ++it) {
    const core::CellRef at = it->first;
    if (!range.contains(at) || at == anchor) continue;
    const std::uint64_t ordinal =
        std::uint64_t{at.row - range.start.row} * width + (at.col - range.start.col);
    if (ordinal >= kMaxSpilledCellsVisited) break;
    const auto stored = sheet.cells.get(at);
    if (stored && (stored->has_formula() || !stored->value().is_empty())) continue;
    out.insert_or_assign(at, it->second);
  }
}

}  // namespace

SheetDataPlan plan_sheet_data(const model::Sheet& sheet, const std::vector<PreparedTable>& tables) {
  SheetDataPlan plan;
  for (const PreparedTable& prepared : tables) {
    if (prepared.table == nullptr || !prepared.table->header_row) continue;
    const core::RangeRef& range = prepared.table->range;
    const std::uint32_t count = std::min<std::uint32_t>(range.col_count(), prepared.column_names.size());
    for (std::uint32_t i = 0; i < count; ++i) {
      plan.header_texts.insert_or_assign(core::CellRef{range.start.row, range.start.col + i},
                                         prepared.column_names[i]);
    }
  }
  for (const auto& [anchor, range] : sheet.spill_ranges) {
    if (range.is_single_cell()) continue;
    add_spilled_values(sheet, anchor, range, plan.spilled_values);
    const auto stored = sheet.cells.get(anchor);
    if (stored && stored->has_formula() && !stored->formula()->array() && !stored->formula()->legacy_implicit())
      plan.spill_anchors.emplace(anchor, range);
  }
  return plan;
}

std::optional<core::RangeRef> written_dimension(const model::Sheet& sheet, const SheetDataPlan& plan) {
  std::optional<core::RangeRef> bounds = sheet.cells.bounds();
  const auto widen = [&](core::CellRef at) {
    if (!bounds) {
      bounds = core::RangeRef::from_cell(at);
      return;
    }
    bounds->start.row = std::min(bounds->start.row, at.row);
    bounds->start.col = std::min(bounds->start.col, at.col);
    bounds->end.row = std::max(bounds->end.row, at.row);
    bounds->end.col = std::max(bounds->end.col, at.col);
  };
  for (const auto& entry : plan.spilled_values) widen(entry.first);
  for (const auto& entry : plan.header_texts) widen(entry.first);
  return bounds;
}

void write_sheet_format_and_cols(std::string& out, const model::Sheet& sheet, std::size_t style_count) {
  out += "<sheetFormatPr"sv;
  // The base width the file was read with stays; the default width is
  // written only where it is not what the base width gives.
  const std::optional<double>& base = sheet.file_base_col_width;
  if (base) push_attr_number(out, "baseColWidth", *base);
  const float implied = base ? base_column_width_to_pixels(*base) : model::kDefaultColWidth;
  if (std::fabs(sheet.default_col_width - implied) > 0.01f) {
    push_attr_number(out, "defaultColWidth", column_width_from_pixels(sheet.default_col_width));
  }
  push_attr_number(out, "defaultRowHeight", points_from_pixels(sheet.default_row_height));
  if (std::fabs(sheet.default_row_height - model::kDefaultRowHeight) > 0.01f) out += " customHeight=\"1\""sv;
  if (const std::uint32_t level = highest_outline(sheet.rows); level > 0)
    push_attr_u64(out, "outlineLevelRow", level);
  if (const std::uint32_t level = highest_outline(sheet.cols); level > 0)
    push_attr_u64(out, "outlineLevelCol", level);
  out += "/>"sv;
  write_cols(out, sheet, style_count);
}

void write_sheet_data(PartStream& stream, const SheetDataPlan& plan, SheetCellContext& context,
                      ArrayNameCache& array_cache) {
  const model::Sheet& sheet = *context.workbook.sheet(context.sheet_index);
  PositionStream positions(sheet, extra_positions(sheet, plan));
  std::string& out = stream.text();
  const std::uint64_t positions_count =
      sheet.cells.len() + sheet.cell_pictures.size() + plan.spilled_values.size() + plan.header_texts.size();
  // Reserved for the whole sheet only when the text is kept whole; a
  // streamed text holds about one flush at a time.
  out.reserve(out.size() +
              kReservedBytesPerPosition *
                  (stream.streams() ? std::min<std::uint64_t>(positions_count, 65536) : positions_count));
  out += "<sheetData>"sv;
  auto record = sheet.rows.begin();
  const model::LineInfo default_record;
  while (!positions.done() || record != sheet.rows.end()) {
    std::uint32_t row = record != sheet.rows.end() ? record->first : core::kMaxRows;
    if (!positions.done()) row = std::min(row, positions.pos().row);
    const model::LineInfo* info = &default_record;
    if (record != sheet.rows.end() && record->first == row) {
      info = &record->second;
      ++record;
    }
    const bool has_cells = !positions.done() && positions.pos().row == row;
    if (!has_cells && *info == default_record) continue;
    write_row_start(out, row, *info, context.style_count);
    if (!has_cells) {
      out += "/>"sv;
      continue;
    }
    out += '>';
    while (!positions.done() && positions.pos().row == row) {
      write_sheet_cell(out, cell_input(sheet, plan, positions, context, array_cache), context);
      positions.next();
    }
    out += "</row>"sv;
    stream.flush();
  }
  out += "</sheetData>"sv;
}

}  // namespace tabloom::io::xlsx
