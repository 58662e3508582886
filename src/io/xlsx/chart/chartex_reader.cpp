// Reading an extended chart part (cx:chartSpace) into a model chart: the
// series with their data formulas, names and fills, the titles, the legend,
// data labels and gridlines. Axis scaling, data points, layout properties
// and cached data are not read.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/chart/internal/chartex.h"
#include "io/xlsx/chart/internal/chartex_layout.h"
#include "io/xlsx/drawing/internal/drawing_color.h"
#include "io/xlsx/formula_text.h"

namespace tabloom::io::xlsx {
namespace chartex_reading {
namespace {

using package::XmlElement;

// One cx:data element of cx:chartData: the formulas of its dimensions.
struct DataEntry {
  std::string id;
  std::optional<std::string> categories;
  std::optional<std::string> values;
};

std::string_view without_leading_equals(std::string_view text) {
  text = core::trim_white_space(text);
  if (text.starts_with('=')) text.remove_prefix(1);
  return text;
}

// The formula of a dimension's cx:f; cached points alone give no data.
std::optional<std::string> read_chartex_formula(const XmlElement& dimension) {
  const XmlElement* f = dimension.child("f");
  if (f == nullptr) return std::nullopt;
  return formula_from_ooxml(without_leading_equals(f->text));
}

// The first dimension among `kinds` (all cx:strDim children first, then all
// cx:numDim children) whose type is one of `types`.
const XmlElement* find_dimension(const XmlElement& data, std::initializer_list<std::string_view> kinds,
                                 std::initializer_list<std::string_view> types) {
  for (const std::string_view kind : kinds) {
    for (const XmlElement& dimension : data.children_named(kind)) {
      const std::string_view type = dimension.attr("type").value_or("");
      for (const std::string_view wanted : types) {
        if (type == wanted) return &dimension;
      }
    }
  }
  return nullptr;
}

std::vector<DataEntry> read_data_entries(const XmlElement& root) {
  std::vector<DataEntry> entries;
  const XmlElement* chart_data = root.child("chartData");
  if (chart_data == nullptr) return entries;
  for (const XmlElement& data : chart_data->children_named("data")) {
    DataEntry entry;
    entry.id = std::string(data.attr("id").value_or(""));
    if (const XmlElement* cat = find_dimension(data, {"strDim", "numDim"}, {"cat", "x"})) {
      entry.categories = read_chartex_formula(*cat);
    }
    if (const XmlElement* val = find_dimension(data, {"numDim"}, {"val", "size", "y"})) {
      entry.values = read_chartex_formula(*val);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Which text of a cx:txData wins when it holds both a formula and its cached
// value: a series name keeps the formula, which the workbook reader turns
// back into the reference; a title shows the cached text, since nothing
// resolves the hidden "_xlchart" name a title formula points to.
enum class TextSource { FormulaFirst, CachedFirst };

std::optional<std::string> read_rich_text(const XmlElement& rich) {
  std::string text;
  bool first = true;
  for (const XmlElement& paragraph : rich.children_named("p")) {
    if (!first) text += '\n';
    first = false;
    for (const XmlElement& run : paragraph.children_named("r")) {
      for (const XmlElement& t : run.children_named("t")) text += t.text;
    }
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// The text of a cx:tx element.
std::optional<std::string> read_chartex_text(const XmlElement* tx, TextSource source) {
  if (tx == nullptr) return std::nullopt;
  if (const XmlElement* data = tx->child("txData")) {
    const XmlElement* f = data->child("f");
    const XmlElement* v = data->child("v");
    if (source == TextSource::CachedFirst && v != nullptr) return v->text;
    if (f != nullptr) return std::string(without_leading_equals(f->text));
    if (v != nullptr) return v->text;
    return std::nullopt;
  }
  if (const XmlElement* rich = tx->child("rich")) return read_rich_text(*rich);
  return std::nullopt;
}

std::optional<std::string> read_title(const XmlElement* holder) {
  if (holder == nullptr) return std::nullopt;
  return read_chartex_text(holder->child_path({"title", "tx"}), TextSource::CachedFirst);
}

model::LegendPos read_legend(const XmlElement& chart) {
  const XmlElement* legend = chart.child("legend");
  if (legend == nullptr) return model::LegendPos::None;
  const std::string_view pos = legend->attr("pos").value_or("r");
  if (pos == "b") return model::LegendPos::Bottom;
  if (pos == "t") return model::LegendPos::Top;
  if (pos == "l") return model::LegendPos::Left;
  return model::LegendPos::Right;
}

const XmlElement* axis_with_id(const XmlElement& plot_area, std::string_view id) {
  for (const XmlElement& axis : plot_area.children_named("axis")) {
    if (axis.attr("id") == id) return &axis;
  }
  return nullptr;
}

bool has_gridlines(const XmlElement& plot_area) {
  for (const XmlElement& axis : plot_area.children_named("axis")) {
    if (axis.child("majorGridlines") != nullptr) return true;
  }
  return false;
}

const DataEntry* entry_with_id(const std::vector<DataEntry>& entries, std::string_view id) {
  for (const DataEntry& entry : entries) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

// The series fill, unless it is the automatic accent of the series' place.
std::optional<model::Color> read_series_color(const XmlElement& series, std::size_t position) {
  const XmlElement* fill = series.child_path({"spPr", "solidFill"});
  if (fill == nullptr) return std::nullopt;
  std::optional<model::Color> color = read_drawing_color(*fill);
  const auto accent = model::Color::theme(static_cast<std::uint8_t>(4 + position % 6), 0);
  if (color && *color == accent) return std::nullopt;
  return color;
}

}  // namespace
}  // namespace chartex_reading

std::optional<model::Chart> read_chartex_part(const package::XmlElement& root) {
  using namespace chartex_reading;
  const XmlElement* chart_element = root.child("chart");
  const XmlElement* plot_area = chart_element ? chart_element->child("plotArea") : nullptr;
  const XmlElement* region = plot_area ? plot_area->child("plotAreaRegion") : nullptr;
  if (region == nullptr) return std::nullopt;

  const std::vector<DataEntry> entries = read_data_entries(root);
  model::Chart chart;
  std::optional<model::ChartKind> kind;
  bool data_labels = false;
  for (const XmlElement& element : region->children_named("series")) {
    const std::string_view layout = element.attr("layoutId").value_or("");
    if (layout == "paretoLine") continue;
    const std::optional<model::ChartKind> series_kind = chartex_kind_of_layout(layout);
    if (!series_kind) return std::nullopt;
    if (!kind) kind = series_kind;

    const DataEntry* entry = entry_with_id(entries, element.child_val("dataId").value_or(""));
    if (const XmlElement* visibility = element.child_path({"dataLabels", "visibility"})) {
      if (visibility->attr_bool_or("value", false)) data_labels = true;
    }
    model::Series series;
    series.name = read_chartex_text(element.child("tx"), TextSource::FormulaFirst);
    if (entry != nullptr) {
      series.categories = entry->categories;
      series.values = entry->values.value_or("");
    }
    series.color = read_series_color(element, chart.series.size());
    chart.series.push_back(std::move(series));
  }
  if (!kind) return std::nullopt;

  chart.kind = *kind;
  chart.legend = read_legend(*chart_element);
  chart.title = read_title(chart_element);
  chart.gridlines = has_gridlines(*plot_area);
  chart.x_title = read_title(axis_with_id(*plot_area, "0"));
  chart.y_title = read_title(axis_with_id(*plot_area, "1"));
  chart.data_labels = data_labels;
  return chart;
}

}  // namespace tabloom::io::xlsx
