// Chart resolution: a chart's series texts read against the workbook into
// plain lists of numbers and texts, with colours, kinds, trend lines and
// error bars resolved. The only part of the chart module that reads cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/scene.h"
#include "core/date_system.h"
#include "model/chart.h"
#include "model/theme.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::chart {

struct ResolvedTrendline {
  model::Trendline trendline;
  Rgba color;
};

struct ResolvedErrorBars {
  model::ErrorBars bars;
  Rgba color;
  std::vector<std::optional<double>> plus;  // Custom amounts only
  std::vector<std::optional<double>> minus;
};

struct ResolvedUpDownBars {
  float gap_width = 150;
  Rgba up;
  Rgba down;
};

struct ResolvedSeries {
  std::string name;  // never empty
  std::vector<std::optional<double>> values;
  std::optional<std::vector<std::optional<double>>> x_values;  // scatter and bubble series
  std::optional<std::vector<std::optional<double>>> bubble_sizes;
  Rgba color;
  model::ChartKind kind = model::ChartKind::ColumnClustered;
  bool secondary = false;
  bool smooth = false;
  std::vector<ResolvedTrendline> trendlines;
  std::vector<ResolvedErrorBars> error_bars;
  std::string source_format = "General";
  std::vector<std::optional<std::string>> label_texts;  // per-point label format codes
  std::optional<std::string> label_number_format;
  std::optional<model::SeriesLabels> labels;
  // The series' own outline of its bars, areas and slices; none: the chart's.
  std::optional<Stroke> outline;
};

struct ResolvedChart {
  std::vector<std::string> categories;
  std::vector<ResolvedSeries> series;
  std::vector<Rgba> point_colors;
  std::optional<ResolvedUpDownBars> up_down_bars;
  // The workbook's date system, so that date labels read as the cells do.
  core::DateSystem date_system = core::DateSystem::D1900;

  // Bytes held, for cache accounting.
  std::size_t memory_bytes() const;
};

// Budgets of resolution.
inline constexpr std::size_t kMaxChartSeries = 255;
inline constexpr std::size_t kMaxChartPoints = 2'000'000;
inline constexpr std::size_t kMaxSeriesPoints = 100'000;
inline constexpr std::size_t kMaxReferenceValues = 100'000;
inline constexpr std::size_t kMaxCustomErrorValues = 100'000;
inline constexpr std::size_t kMaxChartTrendlines = 16;
inline constexpr std::size_t kMaxErrorBarRecords = 2;
inline constexpr std::size_t kMaxLabelFormats = 200;
inline constexpr std::size_t kMaxPointColors = 36;
// Cells that one formula of a series text may reach, and all formulas of a
// chart together: a formula over whole sheets gives a gap instead of an
// array of billions of cells.
inline constexpr std::uint64_t kMaxFormulaCells = 2'100'000;
inline constexpr std::uint64_t kMaxChartFormulaCells = 8'000'000;

// 2,000,000 / clamp(count, 1, 255), clamped to 1..100,000.
std::size_t series_point_cap(std::size_t series_count);

// Texts without a sheet name refer to the chart's sheet; formulas are
// evaluated as if entered in its cell A1. Never fails.
ResolvedChart resolve_chart(const model::Workbook& workbook, std::size_t sheet_index, const model::Chart& chart);

// The chart type of one series, for the chart commands.
model::ChartKind series_kind(const model::Chart& chart, std::size_t index);
// Kinds that can show trend lines, and kinds that can show error bars.
bool supports_trendlines(model::ChartKind kind);
bool supports_error_bars(model::ChartKind kind);

Rgba accent_color(const model::Theme& theme, std::size_t index);
Rgba series_palette_color(const model::Theme& theme, std::uint32_t style, std::size_t index, std::size_t count);
// The first series' source format, "General" without series.
std::string primary_source_format(const ResolvedChart& resolved);

}  // namespace tabloom::chart
