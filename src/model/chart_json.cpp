// JSON form of the chart record: its 22 keys in field order, five of which
// are left out when empty, absent or default.
#include "model/chart.h"
#include "model/chart_names.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;
namespace names = chart_names;

enum ChartField : std::size_t {
  kId,
  kKind,
  kAnchor,
  kTitle,
  kSeries,
  kLegend,
  kDataLabels,
  kDataTable,
  kGridlines,
  kStyle,
  kStylePart,
  kColorStylePart,
  kXTitle,
  kYTitle,
  kSource,
  kByRows,
  kPivot,
  kShowHiddenData,
  kEmptyCells,
  kUpDownBars,
  kAxisNumberFormats,
  kText,
  kChartFieldCount
};

constexpr Field kChartFields[kChartFieldCount] = {
    {"id"},
    {"kind"},
    {"anchor"},
    {"title", FieldKind::Optional},
    {"series"},
    {"legend"},
    {"data_labels"},
    {"data_table", FieldKind::Default},
    {"gridlines"},
    {"style"},
    {"style_part", FieldKind::Default},
    {"color_style_part", FieldKind::Default},
    {"x_title", FieldKind::Optional},
    {"y_title", FieldKind::Optional},
    {"source", FieldKind::Optional},
    {"by_rows"},
    {"pivot", FieldKind::Default},
    {"show_hidden_data", FieldKind::Default},
    {"empty_cells", FieldKind::Default},
    {"up_down_bars", FieldKind::Default},
    {"axis_number_formats", FieldKind::Default},
    {"text", FieldKind::Default},
};

void key(Writer& w, ChartField field) { w.key(kChartFields[field].name); }

Status read_chart_field(Chart& c, std::size_t field, Source& s) {
  switch (static_cast<ChartField>(field)) {
    case kId:
      return read_into(s, c.id, [](Source& x) { return x.read_u32(); });
    case kKind:
      return read_into(s, c.kind, [](Source& x) { return read_variant<ChartKind>(x, names::kChartKind); });
    case kAnchor:
      return read_into(s, c.anchor, Anchor::read_json);
    case kTitle:
      return read_into(s, c.title, read_opt_string);
    case kSeries:
      return read_into(s, c.series, [](Source& x) { return read_list<Series>(x, Series::read_json); });
    case kLegend:
      return read_into(s, c.legend, [](Source& x) { return read_variant<LegendPos>(x, names::kLegendPos); });
    case kDataLabels:
      return read_into(s, c.data_labels, record_json::read_bool);
    case kDataTable:
      return read_into(s, c.data_table, [](Source& x) {
        return record_json::read_optional<ChartDataTable>(x, ChartDataTable::read_json);
      });
    case kGridlines:
      return read_into(s, c.gridlines, record_json::read_bool);
    case kStyle:
      return read_into(s, c.style, [](Source& x) { return x.read_u32(); });
    case kStylePart:
      return read_into(s, c.style_part, record_json::read_string);
    case kColorStylePart:
      return read_into(s, c.color_style_part, record_json::read_string);
    case kXTitle:
      return read_into(s, c.x_title, read_opt_string);
    case kYTitle:
      return read_into(s, c.y_title, read_opt_string);
    case kSource:
      return read_into(s, c.source, read_opt_string);
    case kByRows:
      return read_into(s, c.by_rows, record_json::read_bool);
    case kPivot:
      return read_into(s, c.pivot, read_opt_string);
    case kShowHiddenData:
      return read_into(s, c.show_hidden_data, record_json::read_bool);
    case kEmptyCells:
      return read_into(s, c.empty_cells,
                       [](Source& x) { return read_variant<ChartEmptyCells>(x, names::kChartEmptyCells); });
    case kUpDownBars:
      return read_into(s, c.up_down_bars, [](Source& x) {
        return record_json::read_optional<ChartUpDownBars>(x, ChartUpDownBars::read_json);
      });
    case kAxisNumberFormats:
      return read_into(s, c.axis_number_formats, ChartAxisNumberFormats::read_json);
    case kText:
    case kChartFieldCount:
      break;
  }
  return read_into(s, c.text, ChartTextStyles::read_json);
}

}  // namespace

void Chart::write_json(Writer& w) const {
  w.begin_object();
  key(w, kId);
  w.number(id);
  key(w, kKind);
  write_variant(w, names::kChartKind, kind);
  key(w, kAnchor);
  anchor.write_json(w);
  key(w, kTitle);
  write_opt_string(w, title);
  key(w, kSeries);
  write_list(w, series, [](Writer& ww, const Series& s) { s.write_json(ww); });
  key(w, kLegend);
  write_variant(w, names::kLegendPos, legend);
  key(w, kDataLabels);
  w.boolean(data_labels);
  key(w, kDataTable);
  if (data_table) {
    data_table->write_json(w);
  } else {
    w.null();
  }
  key(w, kGridlines);
  w.boolean(gridlines);
  key(w, kStyle);
  w.number(style);
  if (!style_part.empty()) {
    key(w, kStylePart);
    w.string(style_part);
  }
  if (!color_style_part.empty()) {
    key(w, kColorStylePart);
    w.string(color_style_part);
  }
  key(w, kXTitle);
  write_opt_string(w, x_title);
  key(w, kYTitle);
  write_opt_string(w, y_title);
  key(w, kSource);
  write_opt_string(w, source);
  key(w, kByRows);
  w.boolean(by_rows);
  key(w, kPivot);
  write_opt_string(w, pivot);
  key(w, kShowHiddenData);
  w.boolean(show_hidden_data);
  key(w, kEmptyCells);
  write_variant(w, names::kChartEmptyCells, empty_cells);
  if (up_down_bars) {
    key(w, kUpDownBars);
    up_down_bars->write_json(w);
  }
  if (!axis_number_formats.is_empty()) {
    key(w, kAxisNumberFormats);
    axis_number_formats.write_json(w);
  }
  if (!text.is_default()) {
    key(w, kText);
    text.write_json(w);
  }
  w.end_object();
}

Result<Chart> Chart::read_json(Source& src) {
  Chart c;
  YXO_TRY(record_json::read_record(src, "struct Chart", kChartFields, [&](std::size_t field, Source& s) {
    return read_chart_field(c, field, s);
  }));
  return c;
}

}  // namespace tabloom::model
