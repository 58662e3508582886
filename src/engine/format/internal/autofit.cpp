// Column autofit over stored cells and spilled values.
#include "engine/format/internal/autofit.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/display.h"
#include "model/sheet.h"
#include "model/text_width.h"
#include "model/workbook.h"
#include "numfmt/format_cache.h"
#include "numfmt/number_format.h"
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

// The widest lines of stored cells met so far in one fit, kept per style:
// the style's compiled number format and padding, and the widths of the
// lines already measured in its font. A text or a number is formatted into
// one reused buffer, and each distinct line is measured once per style.
// Where the style's font has digits of one width, a line's digits 1 to 9
// are read as zeros first (its shape), so that numbers, mostly distinct,
// and texts such as codes with running numbers cost one measurement a
// shape; before the font's digits are looked at (the first lines with such
// digits of a style) lines are measured as they are.
class StoredTextWidths {
 public:
  explicit StoredTextWidths(const model::Workbook& workbook) : workbook_(workbook) {}

  // The cell's widest line plus its style's padding and indent; none when
  // it shows no line.
  std::optional<float> padded_widest(const model::Sheet& sheet, const model::CellEntry& entry) {
    const model::CellView& cell = entry.cell;
    StyleFit& fit = style_fit(cell.style());
    const bool shows_formula = sheet.show_formulas && cell.has_formula();
    std::optional<float> widest;
    if (shows_formula || !(cell.value().is_number() || cell.value().is_text())) {
      const std::string text = shows_formula
                                   ? model::display_text_with_formulas(workbook_, sheet, entry.pos.row, entry.pos.col)
                                   : model::format_cell_value(workbook_, cell.value(), fit.style->num_fmt.code());
      widest = measured_widest_line(text, fit.style->font);
    } else {
      widest = widest_line(formatted(fit, cell.value()), [&](std::string_view line) { return line_width(fit, line); });
    }
    if (!widest) return std::nullopt;
    return *widest + 6.0f + fit.indent;
  }

 private:
  // Lines with digits 1 to 9 of one style met before their font's digits
  // are looked at: a fit of a few cells measures them as they are.
  static constexpr std::size_t kLinesBeforeShapes = 64;
  struct StyleFit {
    const model::Style* style = nullptr;
    numfmt::NumberFormat format;
    float indent = 0.0f;  // the indent's width
    std::size_t digit_lines = 0;
    std::optional<bool> uniform;  // the font's digits are of one width
    std::unordered_map<std::string, float, TextHash, std::equal_to<>> widths;
  };

  StyleFit& style_fit(model::StyleId id) {
    if (last_ != nullptr && last_id_ == id) return *last_;
    auto [it, added] = fits_.try_emplace(id);
    StyleFit& fit = it->second;
    if (added) {
      fit.style = &workbook_.styles.get(id);
      fit.format = numfmt::cached_number_format(fit.style->num_fmt.code());
      fit.indent = 9.0f * static_cast<float>(fit.style->align.indent);
    }
    last_id_ = id;
    last_ = &fit;
    return fit;
  }

  // The value as the grid shows it without a column width: a repeat fill
  // shows as one space where it stands (as model::format_cell_value gives it).
  std::string_view formatted(const StyleFit& fit, const core::Value& value) {
    numfmt::format_value_into(value, fit.format, workbook_.date_system, core::Region::EnUS, shown_);
    std::string& text = shown_.text;
    if (shown_.fill && shown_.fill_position <= text.size() &&
        (shown_.fill_position == text.size() || (static_cast<unsigned char>(text[shown_.fill_position]) & 0xC0) != 0x80))
      text.insert(shown_.fill_position, 1, ' ');
    return text;
  }

  float line_width(StyleFit& fit, std::string_view line) {
    const auto nonzero_digit = [](char c) { return c >= '1' && c <= '9'; };
    if (std::any_of(line.begin(), line.end(), nonzero_digit)) {
      if (!fit.uniform && ++fit.digit_lines > kLinesBeforeShapes) fit.uniform = digits_of_one_width(fit.style->font);
      if (!fit.uniform.value_or(false)) return text_measure()(line, fit.style->font);
      shape_.assign(line);
      std::replace_if(shape_.begin(), shape_.end(), nonzero_digit, '0');
      line = shape_;
    }
    if (const auto it = fit.widths.find(line); it != fit.widths.end()) return it->second;
    const float measured = text_measure()(line, fit.style->font);
    fit.widths.emplace(std::string(line), measured);
    return measured;
  }

  const model::Workbook& workbook_;
  std::unordered_map<model::StyleId, StyleFit> fits_;
  model::StyleId last_id_ = 0;
  StyleFit* last_ = nullptr;
  numfmt::FormattedText shown_;
  std::string shape_;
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
  // The widest candidate of each column of the used range so far.
  std::vector<float> widest(used->end.col - used->start.col + 1, 0.0f);
  auto raise = [&](std::uint32_t col, float w) {
    float& slot = widest[col - used->start.col];
    slot = std::max(slot, w);
  };
  StoredTextWidths stored(workbook);
  const bool merged = !sheet.merges.empty();
  const auto fit_stored = [&](const model::CellEntry& e) {
    if (merged && sheet.merge_at(e.pos.row, e.pos.col)) return;
    if (const std::optional<float> w = stored.padded_widest(sheet, e))
      raise(e.pos.col, *w + sheet.filter_button_width(e.pos.row, e.pos.col));
  };
  for (const auto& [first, last] : spans) {
    const std::uint32_t from = std::max(first, used->start.col);
    const std::uint32_t to = std::min(last, used->end.col);
    if (from > to) continue;
    if (from == used->start.col && to == used->end.col) {
      // Every stored cell, in the store's own order.
      sheet.cells.for_each_cell_while([&](const model::CellEntry& e) {
        fit_stored(e);
        return true;
      });
      continue;
    }
    for (const model::CellEntry e : sheet.cells.iter_range(core::RangeRef::make(used->start.row, from, used->end.row, to)))
      fit_stored(e);
  }
  for (const auto& spilled : sheet.spill_values) {
    const core::CellRef pos = spilled.first;
    const bool in_span = std::any_of(spans.begin(), spans.end(),
                                     [&](const auto& s) { return s.first <= pos.col && pos.col <= s.second; });
    if (!in_span || sheet.cell(pos) || sheet.merge_at(pos.row, pos.col)) continue;
    widths[pos.col] = std::max(widths[pos.col], position_candidate(workbook, sheet, pos.row, pos.col));
  }
  for (std::size_t i = 0; i < widest.size(); ++i) {
    if (widest[i] <= 0.0f) continue;
    float& slot = widths[used->start.col + static_cast<std::uint32_t>(i)];
    slot = std::max(slot, widest[i]);
  }
  std::erase_if(widths, [](const auto& entry) { return entry.second <= 0.0f; });
  return widths;
}

}  // namespace tabloom::engine
