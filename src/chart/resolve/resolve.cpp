// resolve_chart: series texts turned into values, names, categories,
// colours and kinds, with the trend-line and error-bar settings.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "chart/resolve.h"
#include "chart/resolve/internal/resolve_refs.h"
#include "core/general_number.h"
#include "core/unicode.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"

namespace tabloom::chart {

namespace {

using detail::CellValue;
using detail::RefReader;
using detail::trim_text;
using model::ChartKind;

// Turns the reference and formula texts stored in a chart into plain data that a renderer can use
// without the workbook. One Resolver, bound to the chart's sheet, reads the cells for every
// series, while the colour helpers work from the theme and the chart's style number. The main loop
// goes through the series in stored order, and three things carry over between rounds: the
// error-value budget, the trend-line budget and the first usable category list. Default categories
// and point colours come after the loop, because they depend on the longest series that was kept.
constexpr std::size_t kMaxNameCells = 8;
constexpr std::size_t kMaxFormatCodeBytes = 255;

// to_chars writes no terminator, so the returned end pointer bounds the string. The 24 bytes hold
// the 20 digits of the largest 64-bit value, which is why the error code is not read.
std::string decimal(std::size_t n) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

Rgba opaque(model::RgbTriple c) { return Rgba{c.r, c.g, c.b, 255}; }

// An empty result means either that no colour was set or that the theme could not resolve it, so
// one value_or at the caller covers both cases.
std::optional<Rgba> resolve_colour(const std::optional<model::Color>& c, const model::Theme& theme) {
  if (!c) return std::nullopt;
  const auto rgb = c->resolve(theme);
  if (!rgb) return std::nullopt;
  return opaque(*rgb);
}

// Anything but a finite number becomes an empty point rather than being dropped, so later points
// keep their positions.
std::optional<double> value_as_point(const core::Value& v) {
  if (v.is_number() && std::isfinite(v.number_value())) return v.number_value();
  return std::nullopt;
}

std::string value_plain_text(const core::Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Number: return core::format_general_number(v.number_value());
    case core::ValueKind::Text: return std::string(v.text_value());
    case core::ValueKind::Bool: return v.bool_value() ? "TRUE" : "FALSE";
    case core::ValueKind::Error: return std::string(core::as_str(v.error_value()));
    // An array is shown by its first element, through a recursive call; an array without one gives
    // an empty text.
    case core::ValueKind::Array: {
      const core::Value* first = v.array_value().first();
      return first ? value_plain_text(*first) : std::string();
    }
    default: return {};
  }
}

// The number-format code in force at a cell.
std::string_view format_code_at(const model::Workbook& wb, const detail::CellPos& pos) {
  const model::Sheet* sheet = wb.sheet(pos.sheet);
  if (sheet == nullptr) return "General";
  // The result is a view, so callers that keep the code copy it into a string.
  return wb.styles.get(sheet->style_at(pos.cell.row, pos.cell.col)).num_fmt.code();
}

bool is_category_kind(ChartKind k) {
  // The first test relies on the declaration order of ChartKind: every kind declared up to
  // LineStacked100 counts as a category kind, so adding or moving an enumerator there changes the
  // answer.
  return k <= ChartKind::LineStacked100 || k == ChartKind::Area || k == ChartKind::AreaStacked ||
         k == ChartKind::AreaStacked100;
}

bool is_xy_kind(ChartKind k) {
  return k == ChartKind::Scatter || k == ChartKind::ScatterLines || k == ChartKind::Bubble;
}

// Holds references to the workbook and the chart, so both must outlive it. The reader is built
// once, with the formula-cell limit, and serves all texts of the chart.
class Resolver {
 public:
  Resolver(const model::Workbook& wb, std::size_t sheet, const model::Chart& chart)
      : wb_(wb), chart_(chart), reader_(wb, sheet, kMaxChartFormulaCells) {}

  std::vector<std::optional<double>> series_values(std::string_view text, std::size_t cap, bool show_hidden) {
    std::vector<std::optional<double>> out;
    for (const CellValue& c : reader_.resolve_cells(text, cap, show_hidden)) out.push_back(value_as_point(c.value));
    return out;
  }

  // Tries three readings in order: a quoted literal, a bare literal, then a reference whose cell
  // values are joined. The order matters, because quoted text must not reach the reference parser.
  std::string series_name(std::string_view text) {
    text = trim_text(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
      std::string out;
      const std::string_view inner = text.substr(1, text.size() - 2);
      for (std::size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        // A doubled quote inside the literal stands for one: 5"" pipe gives 5" pipe, because the
        // second mark is skipped once the first is copied.
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
      }
      return out;
    }
    const bool plain_ref = reader_.parse_chart_reference(text).has_value();
    const bool has_bang = text.find('!') != std::string_view::npos;
    // A bare text such as Q1 stays a name although it reads as a cell address; it needs a leading
    // '=' or a sheet prefix to be evaluated. Text that is a defined name in scope is evaluated
    // too.
    if (!text.empty() && text.front() != '=' && (!plain_ref || !has_bang) && !names_defined_name(text)) {
      return std::string(text);
    }
    const auto values = reader_.evaluate_reference_values(text, kMaxReferenceValues);
    std::string out;
    // Only the first kMaxNameCells values are joined, so a reference to ten cells gives a name
    // from eight. An empty value still gets its separator: A, empty, B gives two spaces between
    // the letters.
    for (std::size_t i = 0; i < values.size() && i < kMaxNameCells; ++i) {
      if (i > 0) out += ' ';
      out += value_plain_text(values[i]);
    }
    return out;
  }

  std::vector<std::string> category_labels(std::string_view text, std::size_t cap, bool show_hidden) {
    std::vector<std::string> out;
    for (const CellValue& c : reader_.resolve_cells(text, cap, show_hidden)) out.push_back(cell_label_text(c));
    return out;
  }

  // The entries are number-format codes, one per cell in cell order, not finished label texts. A
  // text that is not a plain reference, such as a computed formula, gives an empty list.
  std::vector<std::optional<std::string>> label_texts(std::string_view text, std::size_t limit) {
    std::vector<std::optional<std::string>> out;
    if (!reader_.parse_chart_reference(text)) return out;
    for (const CellValue& c : reader_.resolve_cells(text, limit, chart_.show_hidden_data)) {
      std::optional<std::string> code;
      if (c.pos && wb_.sheet(c.pos->sheet) != nullptr) {
        const std::string_view f = format_code_at(wb_, *c.pos);
        // A code over the length limit leaves the entry empty, but the entry is still added so
        // that indexes keep matching the cells.
        if (f.size() <= kMaxFormatCodeBytes) code = std::string(f);
      }
      out.push_back(std::move(code));
      if (out.size() >= limit) break;
    }
    return out;
  }

  // Uses the cell at the start of the range for the whole series, even when that cell is hidden.
  // Without a plain reference to an existing sheet the answer is General.
  std::string source_format(std::string_view values_text) {
    const auto ref = reader_.parse_chart_reference(values_text);
    if (!ref || wb_.sheet(ref->sheet) == nullptr) return "General";
    return std::string(format_code_at(wb_, detail::CellPos{ref->sheet, ref->range.start}));
  }

  RefReader& reader() { return reader_; }

 private:
  // A bare identifier that names a defined name in scope is a reference to
  // that name's value, not a literal series name.
  bool names_defined_name(std::string_view text) const {
    std::string_view name = text;
    std::size_t scope = reader_.sheet();
    // Splitting at the last '!' keeps a quoted sheet name that contains one intact: 'A!B'!Total
    // gives sheet A!B and name Total. The named sheet then replaces the reader's sheet as the
    // scope.
    if (const auto bang = name.rfind('!'); bang != std::string_view::npos) {
      std::string_view sheet_name = trim_text(name.substr(0, bang));
      if (sheet_name.size() >= 2 && sheet_name.front() == '\'' && sheet_name.back() == '\'') {
        sheet_name = sheet_name.substr(1, sheet_name.size() - 2);
      }
      const auto found = wb_.sheet_index_by_name(sheet_name);
      if (!found) return false;
      scope = *found;
      name = name.substr(bang + 1);
    }
    // A text that parses as a cell address is never looked up as a defined name.
    if (name.empty() || core::RangeRef::parse_a1(name)) return false;
    return wb_.defined_name(name, scope) != nullptr;
  }

  std::string cell_label_text(const CellValue& c) const {
    // The cell's own format applies only to a number with a known position and a code other than
    // General, compared without regard to case. Everything else falls through to the plain text.
    if (c.value.is_number() && c.pos) {
      const std::string_view code = format_code_at(wb_, *c.pos);
      if (core::to_ascii_lower(code) != "general") {
        return numfmt::format_value_plain(c.value, numfmt::NumberFormat::cached(code), wb_.date_system).text;
      }
    }
    return value_plain_text(c.value);
  }

  const model::Workbook& wb_;
  const model::Chart& chart_;
  RefReader reader_;
};

ResolvedUpDownBars resolve_up_down_bars(const model::ChartUpDownBars& bars, const model::Theme& theme) {
  ResolvedUpDownBars out;
  out.gap_width = static_cast<float>(std::min<std::uint16_t>(bars.gap_width, 500));
  out.up = resolve_colour(bars.up, theme).value_or(Rgba{249, 249, 249, 255});
  out.down = resolve_colour(bars.down, theme).value_or(Rgba{63, 63, 63, 255});
  // The stored opacity is a percentage: 100 (and above) is opaque.
  auto alpha = [](std::optional<std::uint8_t> pct) -> std::uint8_t {
    if (!pct) return 255;
    // Adding 50 before the division rounds to nearest: 50 percent gives (12750 + 50) / 100 = 128.
    // The arithmetic is done in unsigned because 100 * 255 does not fit the stored byte.
    return static_cast<std::uint8_t>((std::min<unsigned>(*pct, 100) * 255 + 50) / 100);
  };
  // Set after the colours are chosen, because resolve_colour returns full opacity; the stored
  // percentage thus applies to the default colours as well.
  out.up.a = alpha(bars.up_opacity);
  out.down.a = alpha(bars.down_opacity);
  return out;
}

}  // namespace

// Shares the chart's total point allowance evenly among its series. The count is raised to at
// least 1 so the division is defined, and the share is at least 1 so that a crowded chart still
// keeps a point per series.
std::size_t series_point_cap(std::size_t series_count) {
  const std::size_t n = std::clamp<std::size_t>(series_count, 1, kMaxChartSeries);
  return std::clamp<std::size_t>(kMaxChartPoints / n, 1, kMaxSeriesPoints);
}

// Combo is never returned. Outside a combo chart the chart's kind wins over one stored on the
// series; inside, a series without a usable kind, or an index past the end, becomes a column at
// index 0 and a line elsewhere.
model::ChartKind series_kind(const model::Chart& chart, std::size_t index) {
  if (chart.kind != ChartKind::Combo) return chart.kind;
  if (index < chart.series.size()) {
    const auto& k = chart.series[index].kind;
    if (k && *k != ChartKind::Combo) return *k;
  }
  return index == 0 ? ChartKind::ColumnClustered : ChartKind::Line;
}

Rgba accent_color(const model::Theme& theme, std::size_t index) {
  static constexpr std::array<double, 6> kTints = {0.0, 0.4, -0.25, 0.6, -0.5, 0.2};
  // Six theme slots, 4 to 9, are cycled, and each full round moves to the next tint: index 7 takes
  // slot 5 with tint 0.4. The colours repeat from index 36.
  const std::size_t slot = index % 6 + 4;
  const std::uint32_t hex = slot < theme.colors.size() ? theme.colors[slot] : 0x156082;
  const model::RgbTriple base{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
                              static_cast<std::uint8_t>(hex)};
  return opaque(model::apply_tint(base, kTints[(index / 6) % 6]));
}

// Styles 1 and 9 draw in greys from the smallest table that holds the count: with count 5, index 4
// reads the eight-entry table and gives 131. A count of 0 or above 16 uses the accent colours.
Rgba series_palette_color(const model::Theme& theme, std::uint32_t style, std::size_t index, std::size_t count) {
  static constexpr std::array<std::uint8_t, 4> kGrey4 = {97, 179, 129, 80};
  static constexpr std::array<std::uint8_t, 8> kGrey8 = {85, 158, 114, 70, 131, 193, 154, 200};
  static constexpr std::array<std::uint8_t, 16> kGrey16 = {79, 147, 106, 64, 122, 180, 97, 179,
                                                           129, 80, 149, 218, 175, 210, 186, 170};
  if ((style == 1 || style == 9) && count >= 1 && count <= 16) {
    const std::uint8_t* table = count <= 4 ? kGrey4.data() : count <= 8 ? kGrey8.data() : kGrey16.data();
    const std::size_t size = count <= 4 ? 4 : count <= 8 ? 8 : 16;
    // The index may exceed the count, so this test keeps the read inside the table; such an index
    // gets an accent colour.
    if (index < size) return Rgba{table[index], table[index], table[index], 255};
  }
  return accent_color(theme, index);
}

std::string primary_source_format(const ResolvedChart& resolved) {
  return resolved.series.empty() ? std::string("General") : resolved.series.front().source_format;
}

// An estimate: each label format is charged a flat 48 bytes instead of its real length.
std::size_t ResolvedChart::memory_bytes() const {
  std::size_t bytes = sizeof(*this) + point_colors.capacity() * sizeof(Rgba);
  for (const std::string& c : categories) bytes += sizeof(std::string) + c.capacity();
  for (const ResolvedSeries& s : series) {
    bytes += sizeof(s) + s.name.capacity() + s.values.capacity() * sizeof(std::optional<double>);
    if (s.x_values) bytes += s.x_values->capacity() * sizeof(std::optional<double>);
    if (s.bubble_sizes) bytes += s.bubble_sizes->capacity() * sizeof(std::optional<double>);
    for (const auto& e : s.error_bars) bytes += sizeof(e) + (e.plus.size() + e.minus.size()) * sizeof(std::optional<double>);
    bytes += s.trendlines.size() * sizeof(ResolvedTrendline) + s.label_texts.size() * 48;
  }
  return bytes;
}

ResolvedChart resolve_chart(const model::Workbook& workbook, std::size_t sheet_index, const model::Chart& chart) {
  ResolvedChart out;
  out.date_system = workbook.date_system;
  const model::Theme& theme = workbook.theme;
  const std::size_t n_series = chart.series.size();
  const std::size_t cap = series_point_cap(n_series);
  const std::size_t palette_count = std::min(n_series, kMaxChartSeries);
  // Both budgets cover the whole chart, so they live outside the loop; a later series gets only
  // what earlier ones left.
  std::size_t custom_budget = kMaxCustomErrorValues;
  std::size_t trend_budget = kMaxChartTrendlines;
  std::optional<std::vector<std::string>> chosen_categories;
  Resolver r(workbook, sheet_index, chart);
  const bool show_hidden = chart.show_hidden_data;

  for (std::size_t i = 0; i < n_series; ++i) {
    const model::Series& s = chart.series[i];
    ResolvedSeries rs;
    rs.values = r.series_values(s.values, cap, show_hidden);
    // Drops a series that is empty only because its cells are hidden; one with no cells at all is
    // kept. Since series can be dropped, positions in out.series need not match those in
    // chart.series.
    if (!show_hidden && rs.values.empty() && !r.series_values(s.values, cap, true).empty()) continue;
    if (s.name) rs.name = r.series_name(*s.name);
    // Numbered by stored position, so the second series stays Series2 when the first is dropped.
    if (rs.name.empty()) rs.name = "Series" + decimal(i + 1);
    rs.color = resolve_colour(s.color, theme).value_or(series_palette_color(theme, chart.style, i, palette_count));
    if (s.outline_color || s.outline_width || s.outline_dash) {
      // A width or dash alone outlines in the series' colour, three quarters of a point wide.
      const float width = s.outline_width && std::isfinite(*s.outline_width) ? std::max(*s.outline_width, 0.0f) : 0.75f;
      // Falls back to rs.color, which must therefore be set before this point.
      rs.outline = Stroke{resolve_colour(s.outline_color, theme).value_or(rs.color), width,
                          s.outline_dash && *s.outline_dash != model::LineDash::Solid};
    }
    // A kind stored on the series wins here even when the chart is not a combo, unlike in
    // series_kind.
    if (s.kind && *s.kind != ChartKind::Combo) rs.kind = *s.kind;
    else if (chart.kind == ChartKind::Combo) rs.kind = i == 0 ? ChartKind::ColumnClustered : ChartKind::Line;
    else rs.kind = chart.kind;
    if (chart.data_labels && is_category_kind(rs.kind)) {
      rs.label_texts = r.label_texts(s.values, std::min(rs.values.size(), kMaxLabelFormats));
    }
    if ((is_xy_kind(chart.kind) || is_xy_kind(rs.kind)) && s.categories) {
      const auto cells = r.reader().resolve_cells(*s.categories, cap, show_hidden);
      const bool any_text = std::any_of(cells.begin(), cells.end(), [](const CellValue& c) { return c.value.is_text(); });
      // A single text cell leaves x_values unset for the whole series. Otherwise blanks become
      // empty entries, so each x keeps its place beside its y.
      if (!any_text) {
        std::vector<std::optional<double>> xs;
        xs.reserve(cells.size());
        for (const CellValue& c : cells) xs.push_back(value_as_point(c.value));
        rs.x_values = std::move(xs);
      }
    }
    if (!chosen_categories && s.categories) {
      auto labels = r.category_labels(*s.categories, cap, show_hidden);
      // The first kept series with a non-empty list supplies the categories for all; an empty list
      // leaves the choice to a later series.
      if (!labels.empty()) chosen_categories = std::move(labels);
    }
    if (s.bubble_sizes) rs.bubble_sizes = r.series_values(*s.bubble_sizes, cap, show_hidden);
    for (const model::Trendline& t : s.trendlines) {
      if (trend_budget == 0) break;
      --trend_budget;
      rs.trendlines.push_back(ResolvedTrendline{t, resolve_colour(t.color, theme).value_or(rs.color)});
    }
    for (std::size_t k = 0; k < s.error_bars.size() && k < kMaxErrorBarRecords; ++k) {
      const model::ErrorBars& e = s.error_bars[k];
      ResolvedErrorBars re{e, resolve_colour(e.color, theme).value_or(Rgba{127, 127, 127, 255}), {}, {}};
      if (e.amount.type == model::ErrorAmount::Type::Custom) {
        if (e.amount.plus) re.plus = r.series_values(*e.amount.plus, custom_budget, show_hidden);
        if (e.amount.minus) re.minus = r.series_values(*e.amount.minus, custom_budget, show_hidden);
        // Trimming both lists to the remaining budget also keeps the unsigned subtraction below
        // from wrapping. The record costs its longer side: with 100 left, 30 plus and 50 minus
        // values leave 50.
        if (re.plus.size() > custom_budget) re.plus.resize(custom_budget);
        if (re.minus.size() > custom_budget) re.minus.resize(custom_budget);
        custom_budget -= std::min(custom_budget, std::max(re.plus.size(), re.minus.size()));
      }
      rs.error_bars.push_back(std::move(re));
    }
    rs.source_format = r.source_format(s.values);
    rs.secondary = s.secondary;
    rs.smooth = s.smooth;
    rs.label_number_format = s.label_number_format;
    rs.labels = s.labels;
    out.series.push_back(std::move(rs));
  }

  std::size_t longest = 0;
  for (const ResolvedSeries& s : out.series) longest = std::max(longest, s.values.size());
  if (chosen_categories) {
    out.categories = std::move(*chosen_categories);
  } else {
    out.categories.reserve(longest);
    // Without categories the points are numbered from 1, so a longest series of three gives 1, 2,
    // 3.
    for (std::size_t k = 1; k <= longest; ++k) out.categories.push_back(decimal(k));
  }
  for (std::size_t k = 0; k < std::min(longest, kMaxPointColors); ++k) {
    // Coloured by point, so the count passed is the longest series, not the number of series;
    // under style 1, 20 points get accent colours because 20 exceeds 16.
    out.point_colors.push_back(series_palette_color(theme, chart.style, k, longest));
  }
  if (chart.up_down_bars) out.up_down_bars = resolve_up_down_bars(*chart.up_down_bars, theme);
  return out;
}

}  // namespace tabloom::chart
