// JSON form of the chart record: its 22 keys in field order, five of which
// are left out when empty, absent or default, and `hidden` when false.
#include "model/chart.h"
#include "model/internal/chart_names.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;
namespace names = chart_names;

namespace rc = record_codec;
using rc::D;
using rc::O;
using rc::Ext;

using Ch = Chart;
// Converts a whole chart to and from JSON through one constexpr schema that both directions share,
// so a field added here is both written and read. Nested records such as the anchor, series and
// text styles use their own JSON form. The order of the fields is also the element order of the
// array form, so moving one changes how arrays are understood.
constexpr auto kChartSchema = rc::schema<Ch>(
    "struct Chart", rc::field<&Ch::id, rc::U32>("id"),
    rc::field<&Ch::kind, rc::Enum<names::kChartKind>>("kind"), rc::field<&Ch::anchor, rc::Json>("anchor"),
    rc::field<&Ch::title, rc::Opt<rc::Str>>("title", O), rc::field<&Ch::series, rc::List<rc::Json>>("series"),
    rc::field<&Ch::legend, rc::Enum<names::kLegendPos>>("legend"),
    rc::field<&Ch::data_labels, rc::Bool>("data_labels"),
    rc::field<&Ch::data_table, rc::Opt<rc::Json>>("data_table", D),
    rc::field<&Ch::gridlines, rc::Bool>("gridlines"), rc::field<&Ch::style, rc::U32>("style"),
    rc::field<&Ch::style_part, rc::Str, rc::IfEmpty>("style_part", D),
    rc::field<&Ch::color_style_part, rc::Str, rc::IfEmpty>("color_style_part", D),
    rc::field<&Ch::x_title, rc::Opt<rc::Str>>("x_title", O),
    rc::field<&Ch::y_title, rc::Opt<rc::Str>>("y_title", O),
    rc::field<&Ch::source, rc::Opt<rc::Str>>("source", O), rc::field<&Ch::by_rows, rc::Bool>("by_rows"),
    rc::field<&Ch::pivot, rc::Opt<rc::Str>>("pivot", D),
    rc::field<&Ch::show_hidden_data, rc::Bool>("show_hidden_data", D),
    rc::field<&Ch::empty_cells, rc::Enum<names::kChartEmptyCells>>("empty_cells", D),
    rc::field<&Ch::up_down_bars, rc::Opt<rc::Json>, rc::IfAbsent>("up_down_bars", D),
    rc::field<&Ch::axis_number_formats, rc::Json, rc::IfTrue<&ChartAxisNumberFormats::is_empty>>(
        "axis_number_formats", D),
    rc::field<&Ch::text, rc::Json, rc::IfTrue<&ChartTextStyles::is_default>>("text", D),
    rc::field<&Ch::hidden, rc::Bool, rc::IfFalse>("hidden", Ext));

}  // namespace

// Title, data table and pivot have no leave-out rule, so their keys are written even when the
// value is absent.
void Chart::write_json(Writer& w) const { kChartSchema.write(w, *this); }

// Keys marked neither O nor D must be present: id, kind, anchor, series, legend, data_labels,
// gridlines, style and by_rows. The member defaults in the struct, such as style 2, do not stand
// in for them.
Result<Chart> Chart::read_json(Source& src) { return kChartSchema.read(src); }

}  // namespace tabloom::model
