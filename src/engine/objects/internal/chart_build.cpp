// Chart records built from cells, the type suggestions, and the property
// and orientation changes of the chart commands.
#include "engine/objects/internal/chart_build.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/once.h"
#include "engine/internal/args.h"
#include "engine/engine.h"
#include "engine/selection.h"
#include "formula/printer.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;
using ChartK = model::ChartKind;

std::vector<std::string_view> chart_type_choices(bool with_auto) {
  std::vector<std::string_view> out = {"column",  "bar",       "line",      "pie",     "doughnut", "area",
                                       "scatter", "bubble",    "radar",     "combo",   "histogram", "waterfall",
                                       "funnel",  "treemap",   "sunburst",  "boxWhisker", "stock"};
  if (with_auto) out.push_back("auto");
  return out;
}

std::vector<std::string_view> chart_subtype_choices() { return {"", "clustered", "stacked", "stacked100", "markers", "lines"}; }

model::ChartKind parse_chart_kind(std::string_view type, std::string_view subtype) {
  auto variant = [&](ChartK plain, ChartK stacked, ChartK stacked100) {
    if (subtype == "stacked") return stacked;
    if (subtype == "stacked100") return stacked100;
    return plain;
  };
  if (type == "column") return variant(ChartK::ColumnClustered, ChartK::ColumnStacked, ChartK::ColumnStacked100);
  if (type == "bar") return variant(ChartK::BarClustered, ChartK::BarStacked, ChartK::BarStacked100);
  if (type == "line") return subtype == "markers" ? ChartK::LineMarkers : variant(ChartK::Line, ChartK::LineStacked, ChartK::LineStacked100);
  if (type == "area") return variant(ChartK::Area, ChartK::AreaStacked, ChartK::AreaStacked100);
  if (type == "scatter") return subtype == "lines" ? ChartK::ScatterLines : ChartK::Scatter;
  static constexpr std::pair<std::string_view, ChartK> kPlain[] = {
      {"pie", ChartK::Pie},           {"doughnut", ChartK::Doughnut},     {"bubble", ChartK::Bubble},   {"radar", ChartK::Radar},
      {"histogram", ChartK::Histogram}, {"waterfall", ChartK::Waterfall}, {"funnel", ChartK::Funnel},   {"treemap", ChartK::Treemap},
      {"sunburst", ChartK::Sunburst}, {"boxWhisker", ChartK::BoxWhisker}, {"stock", ChartK::Stock},     {"combo", ChartK::Combo}};
  for (const auto& entry : kPlain)
    if (type == entry.first) return entry.second;
  return ChartK::ColumnClustered;
}

JsonValue ChartRecommendation::to_json() const {
  JsonValue out = JsonValue::object();
  out.set_ordered("type", type);
  out.set_ordered("subtype", subtype);
  out.set_ordered("label", label);
  return out;
}

RangeRef trim_chart_block(const model::Sheet& sheet, RangeRef block) {
  if (const std::optional<RangeRef> used = sheet.used_range()) {
    if (used->end.row >= block.start.row) block.end.row = std::min(block.end.row, used->end.row);
    if (used->end.col >= block.start.col) block.end.col = std::min(block.end.col, used->end.col);
  }
  return block;
}

CommandResult<RangeRef> chart_data_range(const Engine& engine, const JsonValue& params) {
  RangeRef block;
  if (arg_str(params, "range") || arg_str(params, "cell")) {
    YXO_CMD_ASSIGN_OR_RETURN(block, resolve_range(engine, params));
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    block = doc->selection.primary_range();
    if (block.is_single_cell() && doc->workbook->active() != nullptr)
      block = current_region(*doc->workbook->active(), block.start.row, block.start.col);
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  if (const model::Sheet* sheet = doc->workbook->sheet(sheet_index)) block = trim_chart_block(*sheet, block);
  return block;
}

namespace {

bool chart_text_or_empty(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const std::optional<model::CellView> cell = sheet.cell(row, col);
  return !cell || cell->value().is_empty() || cell->value().is_text();
}

bool chart_holds_text(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const std::optional<model::CellView> cell = sheet.cell(row, col);
  return cell && cell->value().is_text();
}

bool chart_cell_blank(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const std::optional<model::CellView> cell = sheet.cell(row, col);
  return !cell || cell->value().is_empty();
}

// "$B$2" from B2.
std::string absolute_a1(CellRef cell) {
  const std::string plain = cell.to_a1();
  const std::size_t digits = plain.find_first_of("0123456789");
  return "$" + plain.substr(0, digits) + "$" + plain.substr(digits);
}

std::string cell_reference(const std::string& quoted_sheet, CellRef cell) {
  return quoted_sheet + "!" + absolute_a1(cell);
}

// Always two corners, even for one cell, as the chart part writes them.
std::string range_reference(const std::string& quoted_sheet, CellRef from, CellRef to) {
  return quoted_sheet + "!" + absolute_a1(from) + ":" + absolute_a1(to);
}

// The block's header row, category column and data area.
struct BlockLayout {
  bool header = false;
  bool categories = false;
  RangeRef data;
};

BlockLayout block_layout(const model::Sheet& sheet, const RangeRef& b) {
  BlockLayout out;
  if (b.row_count() > 1) {
    bool any_text = false;
    bool rest_text = true;
    for (std::uint32_t c = b.start.col; c <= b.end.col; ++c) {
      any_text = any_text || chart_holds_text(sheet, b.start.row, c);
      if (c != b.start.col) rest_text = rest_text && chart_text_or_empty(sheet, b.start.row, c);
    }
    out.header = any_text && rest_text;
  }
  const bool corner_empty = out.header && chart_cell_blank(sheet, b.start.row, b.start.col);
  if (b.col_count() > 1) {
    bool column_text = true;
    for (std::uint32_t r = b.start.row + (out.header ? 1 : 0); r <= b.end.row && column_text; ++r)
      column_text = chart_text_or_empty(sheet, r, b.start.col);
    out.categories = corner_empty || column_text;
  }
  out.data = b;
  if (out.header) out.data.start.row += 1;
  if (out.categories) out.data.start.col += 1;
  return out;
}

}  // namespace

std::vector<model::Series> build_chart_series(const model::Sheet& sheet, const RangeRef& block, bool by_rows) {
  const BlockLayout layout = block_layout(sheet, block);
  const RangeRef& d = layout.data;
  std::vector<model::Series> out;
  if (d.start.row > d.end.row || d.start.col > d.end.col) return out;
  const std::string quoted = formula::quote_sheet_name(sheet.name);
  if (by_rows) {
    for (std::uint32_t r = d.start.row; r <= d.end.row; ++r) {
      model::Series s;
      if (layout.categories) s.name = cell_reference(quoted, CellRef{r, block.start.col});
      if (layout.header)
        s.categories = range_reference(quoted, CellRef{block.start.row, d.start.col}, CellRef{block.start.row, d.end.col});
      s.values = range_reference(quoted, CellRef{r, d.start.col}, CellRef{r, d.end.col});
      out.push_back(std::move(s));
    }
  } else {
    for (std::uint32_t c = d.start.col; c <= d.end.col; ++c) {
      model::Series s;
      if (layout.header) s.name = cell_reference(quoted, CellRef{block.start.row, c});
      if (layout.categories)
        s.categories = range_reference(quoted, CellRef{d.start.row, block.start.col}, CellRef{d.end.row, block.start.col});
      s.values = range_reference(quoted, CellRef{d.start.row, c}, CellRef{d.end.row, c});
      out.push_back(std::move(s));
    }
  }
  return out;
}

void promote_scatter_x_values(model::ChartKind kind, std::vector<model::Series>& series) {
  if (kind != ChartK::Scatter && kind != ChartK::ScatterLines) return;
  if (series.size() < 2 || series.front().categories) return;
  const std::string x_values = series.front().values;
  series.erase(series.begin());
  for (model::Series& s : series) s.categories = x_values;
}

namespace {

CommandResult<RangeRef> chart_capped_block(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const RangeRef block, chart_data_range(engine, params));
  if (block.cell_count() > kMaxChartCells)
    return CommandError::invalid_params("insert.chart", "range too large for a chart");
  return block;
}

CommandResult<const model::Sheet*> chart_sheet(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(index);
  if (sheet == nullptr) return CommandError::invalid_params("sheet", "no such sheet");
  return sheet;
}

constexpr char kChartSelectData[] = "Select data for the chart first.";

}  // namespace

CommandResult<std::vector<ChartRecommendation>> chart_recommendations(const Engine& engine,
                                                                      const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const RangeRef block, chart_capped_block(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const model::Sheet* sheet, chart_sheet(engine, params));
  const bool by_rows = series_in_rows(block);
  const std::vector<model::Series> series = build_chart_series(*sheet, block, by_rows);
  if (series.empty()) return CommandError::failed(kChartSelectData);
  const RangeRef data = block_layout(*sheet, block).data;
  const std::uint64_t n = by_rows ? data.col_count() : data.row_count();
  bool any_number = false;
  bool all_non_negative = true;
  for (std::uint32_t r = data.start.row; r <= data.end.row; ++r) {
    for (std::uint32_t c = data.start.col; c <= data.end.col; ++c) {
      const std::optional<model::CellView> cell = sheet->cell(r, c);
      if (!cell || !cell->value().is_number()) continue;
      any_number = true;
      if (*cell->value().as_number() < 0) all_non_negative = false;
    }
  }
  if (!any_number) return CommandError::failed(kChartSelectData);
  const std::size_t s = series.size();
  const ChartRecommendation column{"column", "", "Clustered Column"};
  const ChartRecommendation bar{"bar", "", "Clustered Bar"};
  const ChartRecommendation line{"line", "", "Line"};
  const ChartRecommendation markers{"line", "markers", "Line with Markers"};
  const ChartRecommendation area{"area", "", "Area"};
  const ChartRecommendation stacked_column{"column", "stacked", "Stacked Column"};
  if (s == 2 && !series.front().categories && !by_rows)
    return std::vector<ChartRecommendation>{{"scatter", "", "Scatter"}, markers, column};
  if (s == 1 && n <= 12) {
    std::vector<ChartRecommendation> out{column, bar};
    if (all_non_negative && n > 1) {
      out.push_back({"pie", "", "Pie"});
      out.push_back({"doughnut", "", "Doughnut"});
    }
    out.push_back(markers);
    return out;
  }
  if (s == 1) return std::vector<ChartRecommendation>{line, column, area};
  if (n <= 12) return std::vector<ChartRecommendation>{column, bar, stacked_column, markers, {"bar", "stacked", "Stacked Bar"}};
  return std::vector<ChartRecommendation>{line, column, area, stacked_column};
}

namespace {

// A series reference "Sheet1!$B$2:$B$7" as its sheet name and block.
std::optional<std::pair<std::string, RangeRef>> parse_series_reference(std::string_view text) {
  auto [sheet, local] = split_sheet_prefix(text);
  if (!sheet) return std::nullopt;
  std::string plain;
  for (char ch : local)
    if (ch != '$') plain.push_back(ch);
  if (std::optional<RangeRef> range = RangeRef::parse_a1(plain)) return std::make_pair(*sheet, *range);
  if (std::optional<CellRef> cell = CellRef::parse_a1(plain)) return std::make_pair(*sheet, RangeRef{*cell, *cell});
  return std::nullopt;
}

bool chart_sheet_names_match(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::pair<std::string, bool>> chart_source_from_series(const std::vector<model::Series>& series) {
  std::optional<std::string> sheet;
  std::optional<RangeRef> cover;
  bool any_row = false;
  bool all_rows = true;
  auto take = [&](const std::string& text) {
    const auto parsed = parse_series_reference(text);
    if (!parsed) return false;
    if (sheet && !chart_sheet_names_match(*sheet, parsed->first)) return false;
    if (!sheet) sheet = parsed->first;
    const RangeRef& r = parsed->second;
    if (!cover) {
      cover = r;
    } else {
      cover->start.row = std::min(cover->start.row, r.start.row);
      cover->start.col = std::min(cover->start.col, r.start.col);
      cover->end.row = std::max(cover->end.row, r.end.row);
      cover->end.col = std::max(cover->end.col, r.end.col);
    }
    return true;
  };
  for (const model::Series& s : series) {
    if (!take(s.values)) return std::nullopt;
    if (s.categories && !take(*s.categories)) return std::nullopt;
    const auto values = parse_series_reference(s.values);
    const bool row = values->second.row_count() == 1 && values->second.col_count() > 1;
    any_row = any_row || row;
    all_rows = all_rows && row;
  }
  if (!sheet || !cover) return std::nullopt;
  return std::make_pair(formula::quote_sheet_name(*sheet) + "!" + cover->to_a1(), any_row && all_rows);
}

void apply_new_chart_look(model::Chart& chart) {
  const bool round = chart.kind == ChartK::Pie || chart.kind == ChartK::Doughnut;
  chart.legend = round ? model::LegendPos::Right : model::LegendPos::Bottom;
  chart.gridlines = !(round || chart.kind == ChartK::Funnel || chart.kind == ChartK::Treemap || chart.kind == ChartK::Sunburst);
  chart.style = 2;
}

CommandResult<NewChart> build_chart_from_args(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const RangeRef block, chart_capped_block(engine, params));
  std::string type = arg_str(params, "type").value_or("column");
  std::string subtype = arg_str(params, "subtype").value_or("");
  if (type == "auto") {
    YXO_CMD_ASSIGN_OR_RETURN(const std::vector<ChartRecommendation> best, chart_recommendations(engine, params));
    type = best.empty() ? "column" : best.front().type;
    subtype = best.empty() ? "" : best.front().subtype;
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.sheet(sheet_index);
  if (sheet == nullptr) return CommandError::invalid_params("sheet", "no such sheet");
  NewChart out{sheet_index, {}};
  model::Chart& chart = out.chart;
  chart.by_rows = series_in_rows(block);
  chart.kind = parse_chart_kind(type, subtype);
  chart.series = build_chart_series(*sheet, block, chart.by_rows);
  if (chart.series.empty()) return CommandError::failed(kChartSelectData);
  promote_scatter_x_values(chart.kind, chart.series);
  const core::Result<std::uint32_t> id = wb.next_object_id();
  if (!id.ok()) return CommandError::failed(id.error());
  chart.id = *id;
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> at, resolve_cell(engine, params, "at", sheet_index));
  chart.anchor.cell = at.value_or(CellRef{block.start.row, std::min<std::uint32_t>(block.end.col + 2, core::kLastCol)});
  if (std::optional<std::string> title = arg_str(params, "title")) {
    chart.title = std::move(*title);
  } else if (chart.series.size() == 1) {
    if (chart.series.front().name)
      chart.title = calc::evaluate_formula_text(wb, sheet_index, chart.anchor.cell.row, chart.anchor.cell.col,
                                                *chart.series.front().name)
                        .to_text();
  } else {
    chart.title = "Chart Title";
  }
  chart.anchor.width = static_cast<float>(arg_f64(params, "width").value_or(480.0));
  chart.anchor.height = static_cast<float>(arg_f64(params, "height").value_or(288.0));
  chart.anchor.mode = arg_anchor_mode(params).value_or(model::AnchorMode::MoveAndSize);
  apply_new_chart_look(chart);
  chart.source = formula::quote_sheet_name(sheet->name) + "!" + block.to_a1();
  return out;
}

CommandResult<ChartTarget> resolve_target_chart(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.active();
  if (sheet != nullptr && !sheet->charts.empty()) {
    if (const std::optional<std::uint32_t> id = arg_u32(params, "chart")) {
      for (std::size_t i = 0; i < sheet->charts.size(); ++i)
        if (sheet->charts[i].id == *id) return ChartTarget{wb.active_sheet, i};
    } else {
      return ChartTarget{wb.active_sheet, sheet->charts.size() - 1};
    }
  }
  return CommandError::invalid_params("chart", "no such chart");
}

namespace {

bool kind_supports_error_bars(ChartK kind) {
  return chart_kind_supports_data_table(kind) || kind == ChartK::Scatter || kind == ChartK::ScatterLines || kind == ChartK::Bubble;
}

ChartK series_kind(const model::Chart& chart, const model::Series& series) {
  if (chart.kind != ChartK::Combo) return chart.kind;
  return series.kind.value_or(ChartK::Line);
}

void drop_unsupported_error_bars(model::Chart& chart) {
  for (model::Series& s : chart.series) {
    const ChartK kind = series_kind(chart, s);
    const bool y_ok = kind_supports_error_bars(kind);
    const bool x_ok = y_ok && (kind == ChartK::Scatter || kind == ChartK::ScatterLines || kind == ChartK::Bubble);
    std::erase_if(s.error_bars, [&](const model::ErrorBars& bars) {
      return bars.direction == model::ErrorBarDirection::X ? !x_ok : !y_ok;
    });
  }
}

// Absent or another type: unchanged; a text sets, anything else removes.
void apply_title_key(const JsonValue& params, std::string_view key, std::optional<std::string>& title) {
  const JsonValue* value = params.find(key);
  if (value == nullptr) return;
  if (value->is_string()) {
    title = value->as_string();
  } else {
    title.reset();
  }
}

float chart_clamp_f32(double v, double lo, double hi) { return static_cast<float>(std::clamp(v, lo, hi)); }

}  // namespace

// The data-table keys of chart.set.
CommandStatus apply_chart_set_options(model::Chart& chart, const JsonValue& params) {
  return apply_data_table_options(chart, params, std::nullopt, "chart.set");
}

CommandStatus apply_data_table_options(model::Chart& chart, const JsonValue& params, std::optional<bool> wanted,
                                       std::string_view command) {
  std::optional<bool> enable;
  if (const JsonValue* v = params.find("dataTable")) {
    if (!v->is_bool()) return CommandError::invalid_params(command, "`dataTable` must be a boolean");
    enable = v->as_bool();
  }
  if (wanted) enable = wanted;
  static constexpr std::string_view kKeys[] = {"dataTableKeys", "dataTableHorizontalBorder",
                                               "dataTableVerticalBorder", "dataTableOutline"};
  std::vector<std::pair<std::size_t, bool>> options;
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    const JsonValue* v = params.find(kKeys[i]);
    if (v == nullptr) continue;
    if (!v->is_bool())
      return CommandError::invalid_params(command, "`" + std::string(kKeys[i]) + "` must be a boolean");
    options.emplace_back(i, v->as_bool());
  }
  if (enable == false) {
    if (!options.empty())
      return CommandError::invalid_params(command, "data table options cannot be set while disabling the data table");
    chart.data_table.reset();
    return CommandOk{};
  }
  if (enable != true && options.empty()) return CommandOk{};
  if (!chart.supports_data_table())
    return CommandError::invalid_params(command, "data tables require a column, bar, line, or area chart");
  if (!chart.data_table) chart.data_table = model::ChartDataTable{};
  for (const auto& option : options) {
    bool* flags[] = {&chart.data_table->show_keys, &chart.data_table->horizontal_border,
                     &chart.data_table->vertical_border, &chart.data_table->outline};
    *flags[option.first] = option.second;
  }
  return CommandOk{};
}

CommandStatus apply_chart_properties(model::Chart& chart, const JsonValue& params,
                                     const std::optional<CellRef>& at) {
  if (const std::optional<std::string> type = arg_str(params, "type")) {
    chart.kind = parse_chart_kind(*type, arg_str(params, "subtype").value_or(""));
    if (!chart.supports_data_table()) chart.data_table.reset();
    drop_unsupported_error_bars(chart);
  }
  apply_title_key(params, "title", chart.title);
  if (const std::optional<std::string> legend = arg_str(params, "legend")) {
    using L = model::LegendPos;
    chart.legend = *legend == "none"   ? L::None
                   : *legend == "top"  ? L::Top
                   : *legend == "left" ? L::Left
                   : *legend == "right" ? L::Right
                                        : L::Bottom;
  }
  if (const std::optional<bool> labels = arg_bool(params, "dataLabels")) chart.data_labels = *labels;
  YXO_CMD_TRY(apply_chart_set_options(chart, params));
  if (const std::optional<bool> grid = arg_bool(params, "gridlines")) chart.gridlines = *grid;
  if (const std::optional<bool> hidden = arg_bool(params, "showHiddenData")) chart.show_hidden_data = *hidden;
  if (const std::optional<double> style = arg_f64(params, "style")) {
    const double v = *style;
    chart.style = v >= 16.0 ? 16u : v <= 1.0 || std::isnan(v) ? 1u : static_cast<std::uint32_t>(v);
  }
  apply_title_key(params, "xTitle", chart.x_title);
  apply_title_key(params, "yTitle", chart.y_title);
  if (at) chart.anchor.cell = *at;
  if (const std::optional<double> w = arg_f64(params, "width")) chart.anchor.width = chart_clamp_f32(*w, 20.0, 10'000.0);
  if (const std::optional<double> h = arg_f64(params, "height")) chart.anchor.height = chart_clamp_f32(*h, 20.0, 10'000.0);
  if (const std::optional<double> dx = arg_f64(params, "dx")) chart.anchor.dx = static_cast<float>(*dx);
  if (const std::optional<double> dy = arg_f64(params, "dy")) chart.anchor.dy = static_cast<float>(*dy);
  return CommandOk{};
}

CommandResult<bool> switch_chart_rows_columns(const model::Workbook& workbook, std::uint64_t sheet,
                                              model::Chart& chart) {
  std::optional<std::pair<std::string, bool>> source;
  if (chart.source) {
    source = std::make_pair(*chart.source, chart.by_rows);
  } else {
    source = chart_source_from_series(chart.series);
  }
  if (!source) return false;
  auto [prefix, local] = split_sheet_prefix(source->first);
  std::uint64_t data_sheet = sheet;
  if (prefix) data_sheet = workbook.sheet_index_by_name(*prefix).value_or(sheet);
  const model::Sheet* data = workbook.sheet(data_sheet);
  const std::optional<RangeRef> parsed = RangeRef::parse_a1(local);
  if (data == nullptr || !parsed) return false;
  const RangeRef block = trim_chart_block(*data, *parsed);
  if (block.cell_count() > kMaxChartCells)
    return CommandError::invalid_params("chart.switchRowColumn", "range too large for a chart");
  chart.source = source->first;
  chart.by_rows = !source->second;
  chart.series = build_chart_series(*data, block, chart.by_rows);
  promote_scatter_x_values(chart.kind, chart.series);
  return true;
}

}  // namespace tabloom::engine
