// The legend's entries, layout and markers, and the data table below the plot.
#include <algorithm>
#include <cmath>

#include "chart/render/internal/render.h"

namespace tabloom::chart {

namespace {

using model::ChartKind;

// The height planned for one row. draw_data_table recomputes the real height from the rectangle it
// is given.
constexpr float kTableRow = 11;
constexpr float kTableText = 8;
constexpr std::size_t kMaxTableColumns = 64;
constexpr std::string_view kEllipsisText = "\xE2\x80\xA6";

LegendMarker marker_for(ChartKind k) {
  switch (k) {
    case ChartKind::Line: case ChartKind::LineStacked: case ChartKind::LineStacked100: case ChartKind::ScatterLines:
    case ChartKind::Radar:
      return LegendMarker::ShortLine;
    case ChartKind::LineMarkers: return LegendMarker::LineAndDot;
    case ChartKind::Scatter: case ChartKind::Bubble: return LegendMarker::Dot;
    default: return LegendMarker::Swatch;
  }
}

// Must add up the same parts as draw_entry: marker, a gap of 4, then the text. If they differ,
// labels are shortened without need or run into the next entry.
float entry_width(const SceneBuilder& b, const LegendEntry& e, const ChartFont& font) {
  return legend_marker_width(e.marker, 0.8f * font.size) + 4 + b.text_width(e.label, font);
}

void draw_entry(SceneBuilder& b, const LegendEntry& e, const ChartFont& font, float x, float cy, float width) {
  const float s = 0.8f * font.size;
  const float mw = legend_marker_width(e.marker, s);
  draw_legend_marker(b, e.marker, x, cy, s, e.colour, e.outline);
  // The half unit of slack absorbs float rounding; without it a label that fits exactly could be
  // shortened.
  const std::string label = b.fit_text(e.label, font, std::max(width - (mw + 4), 0.0f) + 0.5f);
  b.push_text(x + mw + 4, cy, label, font, kLabelColour, HAlign::Left, VAlign::Middle);
}

}  // namespace

model::ChartKind series_draw_kind(const model::Chart& chart, const ResolvedSeries& series) {
  if (chart.kind != ChartKind::Combo) return chart.kind;
  // A series of a combo chart that is itself marked as combo has no usable kind of its own and is
  // treated as a line.
  return series.kind == ChartKind::Combo ? ChartKind::Line : series.kind;
}

std::vector<LegendEntry> legend_entries(const model::Chart& chart, const ResolvedChart& r) {
  std::vector<LegendEntry> out;
  if (chart.legend == model::LegendPos::None) return out;
  switch (chart.kind) {
    case ChartKind::Pie: case ChartKind::Doughnut: case ChartKind::Treemap: case ChartKind::Sunburst: {
      // These charts colour by point, so the legend lists the points of the first series instead
      // of the series.
      const std::size_t n = std::min(first_series_len(r), kMaxLegendPointEntries);
      for (std::size_t i = 0; i < n; ++i) out.push_back({category_label(r, i), point_color(r, i), LegendMarker::Swatch});
      return out;
    }
    case ChartKind::Histogram: case ChartKind::Funnel: case ChartKind::Stock: return out;
    case ChartKind::Waterfall:
      if (r.series.empty()) return out;
      // Waterfall bars are coloured by direction, so the entries name the directions; only the
      // total uses the series colour.
      out.push_back({"Increase", Rgba::hex(0x3E9B5F), LegendMarker::Swatch});
      out.push_back({"Decrease", Rgba::hex(0xD64F45), LegendMarker::Swatch});
      out.push_back({"Total", r.series[0].color, LegendMarker::Swatch});
      return out;
    default: break;
  }
  const std::size_t n = std::min(r.series.size(), kMaxChartSeries);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back({r.series[i].name, r.series[i].color, marker_for(series_draw_kind(chart, r.series[i])),
                   r.series[i].outline});
  }
  // Trendline entries follow after all the series, and one budget is shared by the whole chart. A
  // series that supports no trendlines is skipped without using any of it.
  std::size_t budget = kMaxChartTrendlines;
  for (std::size_t i = 0; i < n && budget > 0; ++i) {
    const ResolvedSeries& s = r.series[i];
    if (!supports_trendlines(series_draw_kind(chart, s))) continue;
    for (std::size_t k = 0; k < s.trendlines.size() && budget > 0; ++k, --budget) {
      out.push_back({trendline_legend_text(s.trendlines[k].trendline, s.name), s.trendlines[k].color,
                     LegendMarker::ShortLine});
    }
  }
  return out;
}

// The line markers are 2 * s long, and a dot is centred in the same width, so labels line up when
// lines and dots are mixed.
float legend_marker_width(LegendMarker marker, float s) { return marker == LegendMarker::Swatch ? s : 2 * s; }

void draw_legend_marker(SceneBuilder& b, LegendMarker marker, float x, float y, float s, Rgba colour,
                        const std::optional<Stroke>& outline) {
  switch (marker) {
    case LegendMarker::Swatch: b.push_rect(x, y - s / 2, s, s, colour, outline); break;
    case LegendMarker::ShortLine: b.push_hline(x, x + 2 * s, y, colour, 2); break;
    case LegendMarker::LineAndDot:
      b.push_hline(x, x + 2 * s, y, colour, 2);
      b.prims.emplace_back(Circle{std::nullopt, x + s, y, 0.35f * s, colour});
      break;
    case LegendMarker::Dot: b.prims.emplace_back(Circle{outline, x + s, y, 0.4f * s, colour}); break;
  }
}

PlotRect layout_legend(SceneBuilder& b, const std::vector<LegendEntry>& entries, model::LegendPos pos,
                       const PlotRect& A) {
  using model::LegendPos;
  if (pos == LegendPos::None || entries.empty()) return A;
  // The limit keeps a row of 1.6 font sizes within 30% of the height, but it does not fall below
  // 9: a height of 200 allows a font of up to 37.5.
  const ChartFont font = resolve_font(b.text.legend, 9, std::max(0.3f * A.h / 1.6f, 9.0f));
  const float K = 1.6f * font.size;
  const float gap = 1.3f * font.size;
  if (pos == LegendPos::Top || pos == LegendPos::Bottom) {
    // Rows may fill 30% of the height, with at least one row: for a height of 300 and a 9 unit
    // font, 90 / 14.4 gives 6.
    const std::size_t max_rows = std::max<std::size_t>(static_cast<std::size_t>(std::floor(0.3f * A.h / K)), 1);
    std::vector<std::vector<std::pair<const LegendEntry*, float>>> rows;
    float used = 0;
    for (const LegendEntry& e : entries) {
      const float w = std::min(entry_width(b, e, font), A.w);
      // Starts a row for the first entry and whenever the next entry would overflow the width.
      // Since w is capped at the full width, an overlong entry gets a row to itself.
      if (rows.empty() || (!rows.back().empty() && used + gap + w > A.w)) {
        // Entries that no longer fit are dropped without an ellipsis.
        if (rows.size() >= max_rows) break;
        rows.emplace_back();
        used = 0;
      }
      used += (rows.back().empty() ? 0 : gap) + w;
      // Rows keep pointers into entries, which must not change until the rows are drawn below.
      rows.back().emplace_back(&e, w);
    }
    const float height = static_cast<float>(rows.size()) * K;
    const float top = pos == LegendPos::Bottom ? A.bottom() - height : A.y;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      float total = 0;
      for (const auto& [e, w] : rows[r]) total += w;
      total += gap * static_cast<float>(rows[r].size() - 1);
      // Centres each row on its own; max keeps the start inside the area if rounding makes a full
      // row slightly too wide.
      float x = A.x + std::max(A.w - total, 0.0f) / 2;
      const float cy = top + static_cast<float>(r) * K + K / 2;
      for (const auto& [e, w] : rows[r]) {
        draw_entry(b, *e, font, x, cy, w);
        x += w + gap;
      }
    }
    PlotRect out = A;
    out.h -= height + 4;
    if (pos == LegendPos::Top) out.y += height + 4;
    return out;
  }
  float widest = 0;
  for (const LegendEntry& e : entries) widest = std::max(widest, entry_width(b, e, font));
  // A side legend takes at most 35% of the width; draw_entry shortens longer labels to that.
  const float w = std::min(widest, 0.35f * A.w);
  // As many entries as fit in one column, but at least one: a height of 100 with rows of 14.4
  // shows 6, and the rest are left out.
  const std::size_t shown =
      std::min(entries.size(), std::max<std::size_t>(static_cast<std::size_t>(std::floor(A.h / K)), 1));
  const float top = A.y + std::max(A.h - static_cast<float>(shown) * K, 0.0f) / 2;
  const float x = pos == LegendPos::Right ? A.right() - w : A.x;
  for (std::size_t k = 0; k < shown; ++k) draw_entry(b, entries[k], font, x, top + static_cast<float>(k) * K + K / 2, w);
  PlotRect out = A;
  // The remaining width can become too small to draw in, so the caller has to check drawable()
  // afterwards.
  out.w -= w + 8;
  if (pos == LegendPos::Left) out.x += w + 8;
  return out;
}

std::optional<DataTableLayout> data_table_layout(const ResolvedChart& r, float x) {
  // Written as a negated comparison so that NaN is refused too.
  if (r.series.empty() || r.series[0].values.empty() || !(x >= 33)) return std::nullopt;
  const auto fit = static_cast<std::size_t>(std::max(std::floor((x - 2) / kTableRow), 0.0f));
  // The rows that remain after the header, at least one. With x = 112 ten rows fit, so c is 9:
  // nine series are all shown, while twelve give 8 rows and the ellipsis row, again 112 high.
  const std::size_t c = std::max<std::size_t>(fit > 0 ? fit - 1 : 0, 1);
  DataTableLayout L;
  const std::size_t n = r.series.size();
  if (c < n) {
    L.shown = std::max<std::size_t>(c > 0 ? c - 1 : 0, 1);
    L.truncated = true;
  } else {
    L.shown = n;
  }
  const std::size_t rows = L.shown + 1 + (L.truncated ? 1 : 0);
  // The lower bounds of one can ask for more than there is room for. With x = 33 and two series,
  // header, one series and ellipsis need 35, so the table is given up.
  L.height = kTableRow * static_cast<float>(rows) + 2;
  // A table never takes more height than it was given.
  if (L.height > x) return std::nullopt;
  return L;
}

void draw_data_table(SceneBuilder& b, const model::ChartDataTable& flags, const ResolvedChart& R, const PlotRect& r,
                     const DataTableLayout& L) {
  if (!r.drawable()) return;
  // The name column takes 28% of the width, within 42 to 104 but never more than 55%. A width of
  // 400 gives 104; a width of 60 gives 33, which leaves 27 for the values, and nothing is drawn.
  const float a = std::min(std::clamp(0.28f * r.w, 42.0f, 104.0f), 0.55f * r.w);
  const float bw = std::max(r.w - a, 0.0f);
  if (bw < 30) return;
  const std::size_t values = first_series_len(R);
  // Each value column gets at least 30 units: 296 units hold 9 columns.
  const std::size_t m = std::min({values, std::max<std::size_t>(static_cast<std::size_t>(std::floor(bw / 30)), 1),
                                  kMaxTableColumns});
  const float cw = bw / static_cast<float>(m);
  // The same sum as in data_table_layout; the ellipsis row is the last one.
  const std::size_t rows = L.shown + 1 + (L.truncated ? 1 : 0);
  const float rh = std::max(r.h / static_cast<float>(rows), 1.0f);
  const bool more_columns = m < values;
  b.push_rect(r.x, r.y, r.w, r.h, kWhite, std::nullopt);
  for (std::size_t j = 0; j < m; ++j) {
    // When values are left out, the last column holds the ellipsis in the header and stays empty
    // below. Twelve values in nine columns show the first eight.
    const bool ellipsis = more_columns && j + 1 == m;
    const std::string text = ellipsis ? std::string(kEllipsisText) : b.fit_plain_text(category_label(R, j), kTableText, cw - 4);
    b.push_plain_text(r.x + a + static_cast<float>(j) * cw + cw / 2, r.y + rh / 2, text, kTableText, kLabelColour,
                      HAlign::Center, VAlign::Middle);
  }
  for (std::size_t i = 0; i < L.shown && i < R.series.size(); ++i) {
    const ResolvedSeries& s = R.series[i];
    // Row 0 is the header, so series i stands in row i + 1.
    const float y = r.y + static_cast<float>(i + 1) * rh;
    float start = r.x + 3;
    if (flags.show_keys) {
      b.push_rect(r.x + 3, y + rh / 2 - 2.5f, 5, 5, s.color, std::nullopt);
      start = r.x + 12;
    }
    // The name gets what the colour key leaves of the column, less 3 units so it does not touch
    // the first value.
    b.push_plain_text(start, y + rh / 2, b.fit_plain_text(s.name, kTableText, a - (start - r.x) - 3), kTableText,
                      kLabelColour, HAlign::Left, VAlign::Middle);
    const LabelFormat fmt = label_format(s.source_format, R.date_system);
    for (std::size_t j = 0; j < m; ++j) {
      if ((more_columns && j + 1 == m) || j >= s.values.size() || !s.values[j]) continue;
      b.push_plain_text(r.x + a + static_cast<float>(j) * cw + cw / 2, y + rh / 2,
                        b.fit_plain_text(format_label_number(fmt, *s.values[j]), kTableText, cw - 4), kTableText,
                        kLabelColour, HAlign::Center, VAlign::Middle);
    }
  }
  if (L.truncated) {
    b.push_plain_text(r.x + 4, r.y + static_cast<float>(rows - 1) * rh + rh / 2, kEllipsisText, kTableText, kLabelColour,
                      HAlign::Left, VAlign::Middle);
  }
  if (flags.horizontal_border) {
    // One line more than there are rows, which includes the top and bottom edges.
    for (std::size_t k = 0; k <= rows; ++k) b.push_hline(r.x, r.right(), r.y + static_cast<float>(k) * rh, kGridColour, 0.55f);
  }
  if (flags.vertical_border) {
    b.push_vline(r.x + a, r.y, r.bottom(), kGridColour, 0.55f);
    // Starts at 1 because the line at the left of the first column has just been drawn; the right
    // edge is left to the outline.
    for (std::size_t j = 1; j < m; ++j) b.push_vline(r.x + a + static_cast<float>(j) * cw, r.y, r.bottom(), kGridColour, 0.55f);
  }
  // Has a stroke but no fill, since it is added last and a fill would cover the table.
  if (flags.outline) b.prims.emplace_back(Rect{Stroke{kGridColour, 0.8f}, r.x, r.y, r.w, r.h, 0, std::nullopt});
}

}  // namespace tabloom::chart
