// PivotChart links and series.
#include "pivot/pivot_chart.h"

#include <algorithm>
#include <limits>

#include "core/unicode.h"
#include "model/workbook.h"
#include "pivot/pivot_render.h"
#include "pivot/pivot_source.h"

namespace tabloom::pivot {

// Links a chart to a PivotTable by text and rebuilds the series of the linked charts from the
// laid-out report. The text is the quoted sheet name, "!" and the PivotTable name; parsing undoes
// that quoting, and matching compares the parsed parts. On a refresh, every chart whose link
// matches gets series built from the report's row and column offsets, which are turned into
// absolute cell references counted from the report's origin.
std::string pivot_link_text(std::string_view sheet_name, std::string_view pivot_name) {
  return quote_sheet_for_formula(sheet_name) + "!" + std::string(pivot_name);
}

// Splits at the last "!", so a quoted sheet name may itself contain one. For example,
// [Book1]'It''s'!Sales gives the pair It's and Sales.
std::optional<std::pair<std::string, std::string>> parse_pivot_link(std::string_view link) {
  std::string_view t = core::trim_white_space(link);
  if (t.starts_with('[')) {
    const std::size_t close = t.find(']');
    // Without a closing bracket only the "[" itself is dropped, and the rest is still parsed.
    t.remove_prefix(close == std::string_view::npos ? 1 : close + 1);
  }
  const std::size_t bang = t.rfind('!');
  if (bang == std::string_view::npos) return std::nullopt;
  std::string_view sheet = core::trim_white_space(t.substr(0, bang));
  const std::string_view name = core::trim_white_space(t.substr(bang + 1));
  std::string sheet_name;
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
    sheet = sheet.substr(1, sheet.size() - 2);
    for (std::size_t i = 0; i < sheet.size(); ++i) {
      sheet_name.push_back(sheet[i]);
      // A doubled quote was pushed once above and its twin is skipped here; a lone quote is kept
      // as it is.
      if (sheet[i] == '\'' && i + 1 < sheet.size() && sheet[i + 1] == '\'') ++i;
    }
  } else {
    sheet_name = std::string(sheet);
  }
  if (sheet_name.empty() || name.empty()) return std::nullopt;
  return std::make_pair(std::move(sheet_name), std::string(name));
}

bool pivot_link_matches(std::string_view link, std::string_view sheet_name, std::string_view pivot_name) {
  const auto parsed = parse_pivot_link(link);
  return parsed && core::equals_ascii_ci(parsed->first, sheet_name) &&
         core::equals_ascii_ci(parsed->second, pivot_name);
}

std::optional<std::string> pivot_cells_reference(std::string_view sheet_name, core::CellRef origin,
                                                 std::uint32_t column_offset,
                                                 std::span<const std::uint32_t> rows) {
  constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();
  if (rows.empty()) return std::nullopt;
  // Added in 64 bits, so a sum past the 32-bit range is detected and gives none instead of
  // wrapping to a low column.
  const std::uint64_t column = std::uint64_t{origin.col} + column_offset;
  if (column > kU32Max) return std::nullopt;
  const std::string prefix = quote_sheet_for_formula(sheet_name) + "!$" +
                             core::column_letters(static_cast<std::uint32_t>(column)) + "$";
  const std::string column_part = ":$" + core::column_letters(static_cast<std::uint32_t>(column)) + "$";
  auto row_number = [&](std::uint32_t offset) {
    // Row and offset count from zero while references count from one: origin row 3 with offset 1
    // is row 5.
    return std::to_string(std::uint64_t{origin.row} + offset + 1);
  };
  std::vector<std::string> runs;
  std::size_t start = 0;
  while (start < rows.size()) {
    // A run grows only while the next offset is exactly one higher, so a gap, a repeat or a step
    // back starts a new run. With origin row 3, offsets 1, 2, 3, 6 give rows 5 to 7 and row 10.
    std::size_t end = start;
    while (end + 1 < rows.size() && std::uint64_t{rows[end + 1]} == std::uint64_t{rows[end]} + 1) ++end;
    std::string run = prefix + row_number(rows[start]);
    if (end > start) run += column_part + row_number(rows[end]);
    runs.push_back(std::move(run));
    start = end + 1;
  }
  if (runs.size() == 1) return std::move(runs.front());
  std::string out = "(";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) out += ",";
    out += runs[i];
  }
  out += ")";
  return out;
}

std::vector<model::Series> pivot_chart_series(std::string_view sheet_name, core::CellRef origin,
                                              const RenderedPivot& rendered) {
  // Categories and values all use this same capped row list, so their points line up one to one.
  const std::span<const std::uint32_t> rows =
      std::span<const std::uint32_t>(rendered.chart_rows)
          .first(std::min(rendered.chart_rows.size(), kMaxPivotChartRows));
  std::optional<std::string> categories;
  if (rendered.category_column)
    categories = pivot_cells_reference(sheet_name, origin, *rendered.category_column, rows);
  std::vector<model::Series> out;
  for (const PivotChartSeriesColumn& entry : rendered.chart_series) {
    std::optional<std::string> values = pivot_cells_reference(sheet_name, origin, entry.column, rows);
    // With no rows to chart every column ends here, and the result is an empty list.
    if (!values) continue;
    model::Series s;
    // The name is stored as a quoted string literal with inner quotes doubled: the header 5" pipe
    // becomes "5"" pipe".
    std::string name = "\"";
    for (char c : entry.header) {
      name.push_back(c);
      if (c == '"') name.push_back('"');
    }
    name.push_back('"');
    s.name = std::move(name);
    s.categories = categories;
    s.values = std::move(*values);
    out.push_back(std::move(s));
  }
  return out;
}

void refresh_pivot_charts(model::Workbook& workbook, std::string_view sheet_name, std::string_view pivot_name,
                          core::CellRef origin, const RenderedPivot& rendered) {
  auto linked = [&](const model::Chart& chart) {
    return chart.pivot && pivot_link_matches(*chart.pivot, sheet_name, pivot_name);
  };
  // Built when the first linked chart is found, then copied for each further one, since all of
  // them show the same report.
  std::optional<std::vector<model::Series>> series;
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    const model::Sheet* sheet = workbook.sheet(s);
    if (std::none_of(sheet->charts.begin(), sheet->charts.end(), linked)) continue;
    if (!series) series = pivot_chart_series(sheet_name, origin, rendered);
    for (model::Chart& chart : workbook.sheet_mut(s)->charts) {
      if (!linked(chart)) continue;
      std::vector<model::Series> fresh = *series;
      // Marks old series whose error bars were already handed on, so that series sharing a name
      // pair up in order instead of all taking those of the first.
      std::vector<bool> used(chart.series.size(), false);
      for (model::Series& n : fresh) {
        for (std::size_t o = 0; o < chart.series.size(); ++o) {
          if (used[o] || chart.series[o].name != n.name) continue;
          used[o] = true;
          n.error_bars = chart.series[o].error_bars;
          break;
        }
      }
      chart.series = std::move(fresh);
    }
  }
}

}  // namespace tabloom::pivot
