// JSON form of the small chart-wide records, each read with its record
// default: data table, text styles, up/down bars, axis number formats.
#include "model/chart.h"
#include "model/object_json.h"

namespace tabloom::model {

namespace {

using namespace object_json;
namespace rc = record_codec;
using rc::D;

using DT = ChartDataTable;
// Gives each chart-wide record a schema and routes its write and read methods through it. Every
// field is marked D, so an empty object reads as the record's default: a data table read from {}
// has all four flags on. No field here has a leave-out rule, so writing gives every key. Dropping
// a record that is empty or default is left to the chart's own schema.
constexpr auto kDataTableSchema = rc::schema<DT>(
    "struct ChartDataTable", rc::field<&DT::show_keys, rc::Bool>("show_keys", D),
    rc::field<&DT::horizontal_border, rc::Bool>("horizontal_border", D),
    rc::field<&DT::vertical_border, rc::Bool>("vertical_border", D),
    rc::field<&DT::outline, rc::Bool>("outline", D));

using TS = ChartTextStyle;
// Bold and italic are optional booleans because false differs from absent: false switches the
// setting off, absent keeps the inherited one.
constexpr auto kTextStyleSchema = rc::schema<TS>(
    "struct ChartTextStyle", rc::field<&TS::size, OptF32>("size", D),
    rc::field<&TS::bold, rc::Opt<rc::Bool>>("bold", D), rc::field<&TS::italic, rc::Opt<rc::Bool>>("italic", D),
    rc::field<&TS::caps, rc::Bool>("caps", D));

using TSs = ChartTextStyles;
// The five parts are records of their own, so a missing part becomes a default style while the
// others keep what was read.
constexpr auto kTextStylesSchema = rc::schema<TSs>(
    "struct ChartTextStyles", rc::field<&TSs::title, rc::Json>("title", D),
    rc::field<&TSs::legend, rc::Json>("legend", D), rc::field<&TSs::data_labels, rc::Json>("data_labels", D),
    rc::field<&TSs::category_axis, rc::Json>("category_axis", D),
    rc::field<&TSs::value_axis, rc::Json>("value_axis", D));

using UD = ChartUpDownBars;
// A missing gap width reads as 150, not 0. The opacities stay absent when missing, which is
// distinct from a stored 0.
constexpr auto kUpDownSchema = rc::schema<UD>(
    "struct ChartUpDownBars", rc::field<&UD::gap_width, rc::U16>("gap_width", D),
    rc::field<&UD::up, rc::Opt<rc::Json>>("up", D), rc::field<&UD::down, rc::Opt<rc::Json>>("down", D),
    rc::field<&UD::up_opacity, rc::Opt<rc::U8>>("up_opacity", D),
    rc::field<&UD::down_opacity, rc::Opt<rc::U8>>("down_opacity", D));

using AF = ChartAxisNumberFormats;
// With all three codes absent the record counts as empty, and the chart then omits the whole key.
constexpr auto kAxisFormatSchema = rc::schema<AF>(
    "struct ChartAxisNumberFormats", rc::field<&AF::x, rc::Opt<rc::Str>>("x", D),
    rc::field<&AF::y, rc::Opt<rc::Str>>("y", D), rc::field<&AF::y2, rc::Opt<rc::Str>>("y2", D));

}  // namespace

void ChartDataTable::write_json(Writer& w) const { kDataTableSchema.write(w, *this); }
Result<ChartDataTable> ChartDataTable::read_json(Source& src) { return kDataTableSchema.read(src); }

void ChartTextStyle::write_json(Writer& w) const { kTextStyleSchema.write(w, *this); }
Result<ChartTextStyle> ChartTextStyle::read_json(Source& src) { return kTextStyleSchema.read(src); }

void ChartTextStyles::write_json(Writer& w) const { kTextStylesSchema.write(w, *this); }
Result<ChartTextStyles> ChartTextStyles::read_json(Source& src) { return kTextStylesSchema.read(src); }

void ChartUpDownBars::write_json(Writer& w) const { kUpDownSchema.write(w, *this); }
Result<ChartUpDownBars> ChartUpDownBars::read_json(Source& src) { return kUpDownSchema.read(src); }

void ChartAxisNumberFormats::write_json(Writer& w) const { kAxisFormatSchema.write(w, *this); }
Result<ChartAxisNumberFormats> ChartAxisNumberFormats::read_json(Source& src) {
  return kAxisFormatSchema.read(src);
}

}  // namespace tabloom::model
