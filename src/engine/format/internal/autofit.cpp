// Column autofit over stored cells and spilled values.
#include "engine/format/internal/autofit.h"

#include <algorithm>

#include "model/display.h"
#include "model/sheet.h"
#include "model/text_width.h"
#include "model/workbook.h"
#include "platform/font_metrics.h"

namespace tabloom::engine {

namespace {

thread_local TextMeasure installed_measure;

// The system font's advances, else the estimate (no font found).
float system_text_width(std::string_view line, const model::Font& font) {
  const platform::FontRequest request{font.name, font.size, font.bold, font.italic};
  if (std::optional<float> w = platform::measure_text_width(line, request)) return *w;
  return estimated_text_width(line, font);
}

const TextMeasure& default_measure() {
  static const TextMeasure kSystem = system_text_width;
  return kSystem;
}

// The widest line of the text, padded for the cell.
float cell_candidate(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                     std::uint32_t col) {
  const model::Style& style = workbook.styles.get(sheet.style_at(row, col));
  const std::string text = model::display_text_with_formulas(workbook, sheet, row, col);
  const TextMeasure& measure = text_measure();
  float widest = 0.0f;
  bool any = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    widest = std::max(widest, measure(line, style.font));
    any = true;
    start = end + 1;
  }
  if (!any) return 0.0f;
  return widest + 6.0f + 9.0f * static_cast<float>(style.align.indent) + sheet.filter_button_width(row, col);
}

}  // namespace

float estimated_text_width(std::string_view line, const model::Font& font) {
  return model::estimate_text_width(line, font.size, font.bold);
}

ScopedTextMeasure::ScopedTextMeasure(TextMeasure measure) : previous_(std::move(installed_measure)) {
  installed_measure = std::move(measure);
}

ScopedTextMeasure::~ScopedTextMeasure() { installed_measure = std::move(previous_); }

const TextMeasure& text_measure() { return installed_measure ? installed_measure : default_measure(); }

std::map<std::uint32_t, float> fitted_column_widths(const model::Workbook& workbook, const model::Sheet& sheet,
                                                    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& spans) {
  std::map<std::uint32_t, float> widths;
  const std::optional<core::RangeRef> used = sheet.used_range();
  if (!used) return widths;
  auto raise = [&](std::uint32_t col, float w) {
    if (w <= 0.0f) return;
    float& slot = widths[col];
    slot = std::max(slot, w);
  };
  for (const auto& [first, last] : spans) {
    const std::uint32_t from = std::max(first, used->start.col);
    const std::uint32_t to = std::min(last, used->end.col);
    if (from > to) continue;
    for (const model::CellEntry e : sheet.cells.iter_range(core::RangeRef::make(used->start.row, from, used->end.row, to))) {
      if (sheet.merge_at(e.pos.row, e.pos.col)) continue;
      raise(e.pos.col, cell_candidate(workbook, sheet, e.pos.row, e.pos.col));
    }
  }
  for (const auto& spilled : sheet.spill_values) {
    const core::CellRef pos = spilled.first;
    const bool in_span = std::any_of(spans.begin(), spans.end(),
                                     [&](const auto& s) { return s.first <= pos.col && pos.col <= s.second; });
    if (!in_span || sheet.cell(pos) || sheet.merge_at(pos.row, pos.col)) continue;
    raise(pos.col, cell_candidate(workbook, sheet, pos.row, pos.col));
  }
  return widths;
}

}  // namespace tabloom::engine
