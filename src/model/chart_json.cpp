// JSON form of the chart record: its 22 keys in field order, five of which
// are left out when empty, absent or default.
#include "model/chart.h"
#include "model/internal/chart_names.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;
namespace names = chart_names;

namespace rc = record_codec;
constexpr FieldKind D = FieldKind::Default;
constexpr FieldKind O = FieldKind::Optional;

using C = Chart;
constexpr auto kChartSchema = rc::schema<C>(
    "struct Chart", rc::field<&C::id, rc::U32>("id"),
    rc::field<&C::kind, rc::Enum<names::kChartKind>>("kind"), rc::field<&C::anchor, rc::Json>("anchor"),
    rc::field<&C::title, rc::Opt<rc::Str>>("title", O), rc::field<&C::series, rc::List<rc::Json>>("series"),
    rc::field<&C::legend, rc::Enum<names::kLegendPos>>("legend"),
    rc::field<&C::data_labels, rc::Bool>("data_labels"),
    rc::field<&C::data_table, rc::Opt<rc::Json>>("data_table", D),
    rc::field<&C::gridlines, rc::Bool>("gridlines"), rc::field<&C::style, rc::U32>("style"),
    rc::field<&C::style_part, rc::Str, rc::IfEmpty>("style_part", D),
    rc::field<&C::color_style_part, rc::Str, rc::IfEmpty>("color_style_part", D),
    rc::field<&C::x_title, rc::Opt<rc::Str>>("x_title", O),
    rc::field<&C::y_title, rc::Opt<rc::Str>>("y_title", O),
    rc::field<&C::source, rc::Opt<rc::Str>>("source", O), rc::field<&C::by_rows, rc::Bool>("by_rows"),
    rc::field<&C::pivot, rc::Opt<rc::Str>>("pivot", D),
    rc::field<&C::show_hidden_data, rc::Bool>("show_hidden_data", D),
    rc::field<&C::empty_cells, rc::Enum<names::kChartEmptyCells>>("empty_cells", D),
    rc::field<&C::up_down_bars, rc::Opt<rc::Json>, rc::IfAbsent>("up_down_bars", D),
    rc::field<&C::axis_number_formats, rc::Json, rc::IfTrue<&ChartAxisNumberFormats::is_empty>>(
        "axis_number_formats", D),
    rc::field<&C::text, rc::Json, rc::IfTrue<&ChartTextStyles::is_default>>("text", D));

}  // namespace

void Chart::write_json(Writer& w) const { kChartSchema.write(w, *this); }

Result<Chart> Chart::read_json(Source& src) { return kChartSchema.read(src); }

}  // namespace tabloom::model
