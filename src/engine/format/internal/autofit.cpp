// Column autofit over stored cells and spilled values.
#include "engine/format/internal/autofit.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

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

// The widest line of the text, unpadded, each line measured by `measure`;
// none when the text has no line.
template <typename Measure>
std::optional<float> widest_line(std::string_view text, Measure&& measure) {
  float widest = 0.0f;
  bool any = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    widest = std::max(widest, measure(line));
    any = true;
    start = end + 1;
  }
  if (!any) return std::nullopt;
  return widest;
}

std::optional<float> measured_widest_line(std::string_view text, const model::Font& font) {
  const TextMeasure& measure = text_measure();
  return widest_line(text, [&](std::string_view line) { return measure(line, font); });
}

// The padded width of a text in a cell of the style, plus the cell's filter button.
float padded(std::optional<float> widest, const model::Style& style, const model::Sheet& sheet, std::uint32_t row,
             std::uint32_t col) {
  if (!widest) return 0.0f;
  return *widest + 6.0f + 9.0f * static_cast<float>(style.align.indent) + sheet.filter_button_width(row, col);
}

// A position without a stored cell (a spilled value): its display text, measured.
float position_candidate(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                         std::uint32_t col) {
  const model::Style& style = workbook.styles.get(sheet.style_at(row, col));
  return padded(measured_widest_line(model::display_text_with_formulas(workbook, sheet, row, col), style.font),
                style, sheet, row, col);
}

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Whether every digit is as wide as "0", alone and beside any other digit,
// in the font: a line's width is then the same whatever its digits are (both
// the system fonts' widths and the estimate add up their characters' widths).
bool digits_of_one_width(const model::Font& font) {
  const TextMeasure& measure = text_measure();
  const float one = measure("0", font);
  const float two = measure("00", font);
  for (char a = '0'; a <= '9'; ++a) {
    if (measure(std::string_view(&a, 1), font) != one) return false;
    for (char b = '0'; b <= '9'; ++b) {
      const char pair[2] = {a, b};
      if (measure(std::string_view(pair, 2), font) != two) return false;
    }
  }
  return true;
}

// The widest lines of stored cells met so far in one fit. A stored text is
// formatted once per style, and each line of such texts is measured once per
// style: a column of repeated words costs one measurement a word. Numbers,
// mostly distinct, are formatted cell by cell; where the style's font has
// digits of one width, each shape of their texts (the digits' places) is
// measured once per style, else each text is. The stored texts are the
// sheet's own, unchanged while the fit runs.
class StoredTextWidths {
 public:
  std::optional<float> widest(const model::Workbook& workbook, const model::Sheet& sheet,
                              const model::CellEntry& entry) {
    const model::CellView& cell = entry.cell;
    const model::Style& style = workbook.styles.get(cell.style());
    const bool shows_formula = sheet.show_formulas && cell.has_formula();
    if (!shows_formula && cell.value().is_number()) {
      return number_widest(model::format_cell_value(workbook, cell.value(), style.num_fmt.code()), cell.style(),
                           style.font);
    }
    if (shows_formula || !cell.value().is_text()) {
      const std::string text = shows_formula
                                   ? model::display_text_with_formulas(workbook, sheet, entry.pos.row, entry.pos.col)
                                   : model::format_cell_value(workbook, cell.value(), style.num_fmt.code());
      return measured_widest_line(text, style.font);
    }
    const Key key{cell.style(), cell.value().text_value()};
    if (const auto it = texts_.find(key); it != texts_.end()) return it->second;
    auto& lines = lines_[cell.style()];
    const TextMeasure& measure = text_measure();
    const std::optional<float> w = widest_line(
        model::format_cell_value(workbook, cell.value(), style.num_fmt.code()), [&](std::string_view line) {
          if (const auto it = lines.find(line); it != lines.end()) return it->second;
          const float measured = measure(line, style.font);
          lines.emplace(std::string(line), measured);
          return measured;
        });
    texts_.emplace(key, w);
    return w;
  }

 private:
  // Numbers of one style met before their font's digits are looked at: a
  // fit of a few numbers measures them as they are.
  static constexpr std::size_t kNumbersBeforeShapes = 64;
  struct NumberShapes {
    std::size_t seen = 0;
    std::optional<bool> uniform;  // the font's digits are of one width
    std::unordered_map<std::string, std::optional<float>, TextHash, std::equal_to<>> widths;
  };

  std::optional<float> number_widest(std::string text, model::StyleId style_id, const model::Font& font) {
    NumberShapes& shapes = numbers_[style_id];
    if (!shapes.uniform && ++shapes.seen > kNumbersBeforeShapes) shapes.uniform = digits_of_one_width(font);
    if (!shapes.uniform.value_or(false)) return measured_widest_line(text, font);
    std::replace_if(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; }, '0');
    if (const auto it = shapes.widths.find(text); it != shapes.widths.end()) return it->second;
    const std::optional<float> w = measured_widest_line(text, font);
    shapes.widths.emplace(std::move(text), w);
    return w;
  }

  struct Key {
    model::StyleId style;
    std::string_view text;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::string_view>()(k.text) ^ (static_cast<std::size_t>(k.style) * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_map<Key, std::optional<float>, KeyHash> texts_;
  std::unordered_map<model::StyleId, std::unordered_map<std::string, float, TextHash, std::equal_to<>>> lines_;
  std::unordered_map<model::StyleId, NumberShapes> numbers_;
};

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
  StoredTextWidths stored;
  for (const auto& [first, last] : spans) {
    const std::uint32_t from = std::max(first, used->start.col);
    const std::uint32_t to = std::min(last, used->end.col);
    if (from > to) continue;
    for (const model::CellEntry e : sheet.cells.iter_range(core::RangeRef::make(used->start.row, from, used->end.row, to))) {
      if (sheet.merge_at(e.pos.row, e.pos.col)) continue;
      const std::optional<float> widest = stored.widest(workbook, sheet, e);
      raise(e.pos.col, padded(widest, workbook.styles.get(e.cell.style()), sheet, e.pos.row, e.pos.col));
    }
  }
  for (const auto& spilled : sheet.spill_values) {
    const core::CellRef pos = spilled.first;
    const bool in_span = std::any_of(spans.begin(), spans.end(),
                                     [&](const auto& s) { return s.first <= pos.col && pos.col <= s.second; });
    if (!in_span || sheet.cell(pos) || sheet.merge_at(pos.row, pos.col)) continue;
    raise(pos.col, position_candidate(workbook, sheet, pos.row, pos.col));
  }
  return widths;
}

}  // namespace tabloom::engine
