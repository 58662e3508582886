// JSON form of tables: Table, TableColumn, XmlColumnPr and TotalsFn.
#include <array>

#include "core/json.h"
#include "model/feature_json.h"
#include "model/record_codec.h"
#include "model/table.h"

namespace tabloom::model {

namespace {

using core::Status;
using core::json::Source;
using core::json::Writer;
namespace fj = feature_json;
namespace rc = record_codec;
using rc::FieldKind;

// Indexed by the numeric value of TotalsFn, both in variant_name and in the Enum codec of the
// "totals" key, so the order here must follow the enum. The value 6, for example, is written as
// "Sum"; a name put in the middle would shift the meaning of those after it.
constexpr std::array<std::string_view, 10> kTotalsNames = {
    "None", "Average", "Count", "CountNums", "Max", "Min", "Sum", "StdDev", "Var", "Custom"};

// The (column, criterion) pairs of the filter.
struct TableFilterPairs {
  // Gives the shared filter-pair functions the static read and write shape that rc::field expects
  // of a codec. A failed read returns its error from the macro, before the ok status is reached.
  static Status read(Source& s, std::vector<FilterPair>& v) {
    YXO_ASSIGN_OR_RETURN(v, read_filter_pairs_json(s));
    return core::ok_status();
  }
  static void write(Writer& w, const std::vector<FilterPair>& v) { write_filter_pairs_json(w, v); }
};

using X = XmlColumnPr;
// One schema serves both directions: XmlColumnPr::write_json and read_json run off this list, so a
// key renamed here changes what is written and what is accepted together.
constexpr auto kXmlSchema = rc::schema<X>(
    "struct XmlColumnPr", rc::field<&X::map_id, rc::U32>("map_id"), rc::field<&X::xpath, rc::Str>("xpath"),
    rc::field<&X::data_type, rc::Str>("data_type"), rc::field<&X::denormalized, rc::Bool>("denormalized"));

using TPF = TablePartFormats;
// Each member here is an optional, declared with IfAbsent and FieldKind::Default, so a block that
// sets just a header style need not spell out the rest. The formats and borders are nested records
// handled through rc::Json, while the three styles are plain strings.
constexpr auto kPartFormatsSchema = rc::schema<TPF>(
    "struct TablePartFormats", rc::field<&TPF::header, rc::Opt<rc::Json>, rc::IfAbsent>("header", FieldKind::Default),
    rc::field<&TPF::data, rc::Opt<rc::Json>, rc::IfAbsent>("data", FieldKind::Default),
    rc::field<&TPF::totals, rc::Opt<rc::Json>, rc::IfAbsent>("totals", FieldKind::Default),
    rc::field<&TPF::header_border, rc::Opt<rc::Json>, rc::IfAbsent>("header_border", FieldKind::Default),
    rc::field<&TPF::border, rc::Opt<rc::Json>, rc::IfAbsent>("border", FieldKind::Default),
    rc::field<&TPF::totals_border, rc::Opt<rc::Json>, rc::IfAbsent>("totals_border", FieldKind::Default),
    rc::field<&TPF::header_style, rc::Opt<rc::Str>, rc::IfAbsent>("header_style", FieldKind::Default),
    rc::field<&TPF::data_style, rc::Opt<rc::Str>, rc::IfAbsent>("data_style", FieldKind::Default),
    rc::field<&TPF::totals_style, rc::Opt<rc::Str>, rc::IfAbsent>("totals_style", FieldKind::Default));

using TC = TableColumn;
// A column nests two other records of this file: xml and formats go through rc::Json, and so
// through the read_json and write_json of XmlColumnPr and TablePartFormats. The formats key
// depends on TablePartFormats::empty, so a member added to that struct has to be counted there as
// well as in its schema.
constexpr auto kColumnSchema =
    rc::schema<TC>("struct TableColumn", rc::field<&TC::name, rc::Str>("name"),
                   rc::field<&TC::totals, rc::Enum<kTotalsNames, true>>("totals"),
                   rc::field<&TC::totals_label, rc::Opt<rc::Str>>("totals_label", FieldKind::Optional),
                   rc::field<&TC::formula, rc::Opt<rc::Str>>("formula", FieldKind::Optional),
                   rc::field<&TC::unique_name, rc::Opt<rc::Str>>("unique_name", FieldKind::Default),
                   rc::field<&TC::xml, rc::Opt<rc::Json>>("xml", FieldKind::Default),
                   rc::field<&TC::formats, rc::Json, rc::IfTrue<&TablePartFormats::empty>>("formats", FieldKind::Extension));

using Tb = Table;
// The top of the nesting: each element of columns is handled as a TableColumn record, which in
// turn brings in its own xml and formats. A member of Table that has no entry here takes no part
// in the JSON in either direction.
constexpr auto kTableSchema = rc::schema<Tb>(
    "struct Table", rc::field<&Tb::id, rc::U32>("id"), rc::field<&Tb::name, rc::Str>("name"),
    rc::field<&Tb::range, rc::Json>("range"), rc::field<&Tb::header_row, rc::Bool>("header_row"),
    rc::field<&Tb::totals_row, rc::Bool>("totals_row"),
    rc::field<&Tb::columns, rc::List<rc::Json>>("columns"), rc::field<&Tb::style, rc::Str>("style"),
    rc::field<&Tb::banded_rows, rc::Bool>("banded_rows"),
    rc::field<&Tb::banded_cols, rc::Bool>("banded_cols"), rc::field<&Tb::first_col, rc::Bool>("first_col"),
    rc::field<&Tb::last_col, rc::Bool>("last_col"), rc::field<&Tb::filter_button, rc::Bool>("filter_button"),
    rc::field<&Tb::filter, TableFilterPairs>("filter", FieldKind::Default),
    rc::field<&Tb::table_type, rc::Opt<rc::Str>>("table_type", FieldKind::Default),
    rc::field<&Tb::connection_id, rc::Opt<rc::U32>>("connection_id", FieldKind::Default),
    rc::field<&Tb::formats, rc::Json, rc::IfTrue<&TablePartFormats::empty>>("formats", FieldKind::Extension));

}  // namespace

// A value past the end of the names gives "None" instead of reading outside the array: 9 yields
// "Custom", 10 yields "None".
std::string_view variant_name(TotalsFn fn) {
  auto i = static_cast<std::size_t>(fn);
  return i < kTotalsNames.size() ? kTotalsNames[i] : kTotalsNames[0];
}

void XmlColumnPr::write_json(Writer& w) const { kXmlSchema.write(w, *this); }

void TablePartFormats::write_json(Writer& w) const { kPartFormatsSchema.write(w, *this); }

core::Result<TablePartFormats> TablePartFormats::read_json(Source& src) { return kPartFormatsSchema.read(src); }

core::Result<XmlColumnPr> XmlColumnPr::read_json(Source& src) { return kXmlSchema.read(src); }

void TableColumn::write_json(Writer& w) const { kColumnSchema.write(w, *this); }

core::Result<TableColumn> TableColumn::read_json(Source& src) { return kColumnSchema.read(src); }

void Table::write_json(Writer& w) const { kTableSchema.write(w, *this); }

core::Result<Table> Table::read_json(Source& src) { return kTableSchema.read(src); }

// Runs the same write_json as the text form, so the value tree holds the same fields and needs no
// second list of them.
core::json::JsonValue Table::to_json_value() const {
  return fj::sorted_value([this](Writer& w) { write_json(w); });
}

}  // namespace tabloom::model
