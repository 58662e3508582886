// Row-height fitting of the edit transaction and the table upkeep entry
// without changed cells. The AutoFilter services live in autofilter.cpp.
#include "engine/edit/edit_upkeep.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/edit/internal/tables_upkeep.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/text_width.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

// Default text size in points; smaller plain cells never need a taller row.
constexpr float kPlainFontSize = 11.0f;

bool has_line_break(const core::Value& value) {
  return value.is_text() && value.text_value().find('\n') != std::string_view::npos;
}

bool is_plain_style(const model::Style& style) { return style.font.size <= kPlainFontSize && !style.align.wrap; }

bool is_plain(const model::Style& style, const core::Value& value) {
  return is_plain_style(style) && !has_line_break(value);
}

// Lines the cell's text takes: one per piece between line feeds, or, when
// the text wraps, the wrapped lines of each piece at the available width.
double text_lines(std::string_view text, const model::Style& style, double available) {
  double lines = 0.0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view piece =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    if (style.align.wrap) {
      const double w = model::estimate_text_width(piece, style.font.size, style.font.bold);
      lines += std::max(1.0, std::ceil(w / available));
    } else {
      lines += 1.0;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::max(lines, 1.0);
}

// Gives the row's record that size (created when missing) and drops a
// record left at its defaults; the sheet is written only when that changes it.
void set_row_size(model::Workbook& workbook, std::uint64_t sheet_index, std::uint32_t row,
                  std::optional<float> size) {
  const model::LineMap& rows = workbook.sheet(sheet_index)->rows;
  const auto current = rows.find(row);
  model::LineInfo next = current == rows.end() ? model::LineInfo{} : current->second;
  next.size = size;
  const bool keep = next != model::LineInfo{};
  if (current == rows.end() ? !keep : (keep && current->second == next)) return;
  model::LineMap& out = workbook.sheet_mut(sheet_index)->rows;
  if (keep) {
    out[row] = next;
  } else {
    out.erase(row);
  }
}

}  // namespace

void sync_tables(model::Workbook& workbook) {
  bool structure_changed = true;
  sync_tables(workbook, {}, structure_changed);
}

void fit_row_height(model::Workbook& workbook, std::uint64_t sheet_index, std::uint32_t row) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || row >= core::kMaxRows) return;
  if (auto it = sheet->rows.find(row); it != sheet->rows.end() && it->second.custom) return;

  const model::CellRange cells = sheet->cells.iter_row(row, 0, core::kMaxCols - 1);
  bool all_plain = true;
  for (const model::CellEntry& e : cells) {
    if (!is_plain(workbook.styles.get(e.cell.style()), e.cell.value())) {
      all_plain = false;
      break;
    }
  }
  if (all_plain) {
    const auto it = sheet->rows.find(row);
    if (it != sheet->rows.end() && it->second.size) set_row_size(workbook, sheet_index, row, std::nullopt);
    return;
  }

  const double d = sheet->default_row_height;
  double h = d;
  for (const model::CellEntry& e : cells) {
    const model::Style& style = workbook.styles.get(e.cell.style());
    const double s = style.font.size;
    const bool blank = !e.cell.is_filled();
    if (blank && s <= kPlainFontSize) continue;
    double lines = 1.0;
    if (!blank) {
      const double width = std::max(static_cast<double>(sheet->col_width(e.pos.col)), 1.0);
      const double available = std::max(width - 6.0, 1.0);
      lines =
          text_lines(display_text_with_formulas(workbook, *sheet, e.pos.row, e.pos.col), style, available);
    }
    const double base = std::max(std::round(1.8 * s), d * s / 11.0);
    const double cell_height = lines > 1.0 ? std::ceil(96.0 * s / 72.0 * 1.22 * lines + 5.0) : base;
    h = std::max(h, std::min(cell_height, kMaxFittedRowHeight));
  }
  const std::optional<float> size =
      std::abs(h - d) < 0.5 ? std::nullopt : std::optional<float>(static_cast<float>(h));
  set_row_size(workbook, sheet_index, row, size);
}

std::vector<std::uint32_t> rows_with_cells_to_measure(const model::Workbook& workbook, std::uint64_t sheet_index) {
  std::vector<std::uint32_t> rows;
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return rows;
  // Judged once per style instead of once per cell: most sheets use a few
  // styles over many cells.
  const model::StyleTable& styles = workbook.styles;
  std::vector<std::uint8_t> plain_style(styles.size());
  for (std::size_t id = 0; id < styles.size(); ++id) {
    plain_style[id] = is_plain_style(styles.get(static_cast<model::StyleId>(id))) ? 1 : 0;
  }
  sheet->cells.for_each_cell_while([&](const model::CellEntry& e) {
    // The cells are met row by row: the rest of a row already taken is skipped.
    if (!rows.empty() && rows.back() == e.pos.row) return true;
    const model::StyleId id = e.cell.style();
    const bool plain = id < plain_style.size() ? plain_style[id] != 0 : is_plain_style(styles.get(id));
    if (!plain || has_line_break(e.cell.value())) rows.push_back(e.pos.row);
    return true;
  });
  return rows;
}

}  // namespace tabloom::engine
