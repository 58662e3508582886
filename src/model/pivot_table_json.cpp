// JSON form of the PivotTable definition records and their enumerations:
// every key written in order, every key optional on reading.
#include <array>

#include "core/json.h"
#include "model/internal/enum_names.h"
#include "model/pivot_table.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
namespace rc = record_codec;
using rc::FieldKind;

// Reads and writes the PivotTable definition records through one constexpr schema each, to which
// their write_json and read_json forward. PivotTable's schema nests the field records through
// rc::Json and uses two codecs of its own, one that clamps the anchor on writing and one that
// drops invalid reports. The name tables serve both the schemas and the as_str functions, and each
// must stay in the order of its enumerators because the enumerator's number is the index.
constexpr std::array<std::string_view, 3> kLayoutNames = {"Compact", "Outline", "Tabular"};
constexpr std::array<std::string_view, 3> kSortNames = {"Asc", "Desc", "None"};
constexpr std::array<std::string_view, 5> kDateGroupNames = {"None", "Years", "Quarters", "Months", "Days"};
// These are the JSON names and differ from the OOXML ones: PivotFunc::CountNumbers is
// "CountNumbers" here and "countNums" there.
constexpr std::array<std::string_view, 11> kFuncNames = {
    "Sum", "Count", "Average", "Max", "Min", "Product", "CountNumbers", "StdDev", "StdDevP", "Var", "VarP"};
constexpr std::array<std::string_view, 6> kShowAsNames = {
    "Normal", "PercentOfGrandTotal", "PercentOfColumnTotal", "PercentOfRowTotal", "RunningTotal", "Rank"};

using rc::D;

// The anchor is written held inside the sheet.
struct HeldAnchor {
  // Reading does not clamp, so an anchor from a file is held on the sheet only when it is written
  // again.
  static Status read(Source& s, core::CellRef& v) { return rc::Json::read(s, v); }
  static void write(Writer& w, const core::CellRef& v) { v.clamp_to_sheet().write_json(w); }
};

// A stored report; one that breaks its limits is dropped on reading without
// an error, and left out on writing (which also keeps a malformed item value
// from making the file unreadable).
struct Report {
  using Ptr = std::shared_ptr<const PivotReport>;
  static Status read(Source& s, Ptr& v) {
    std::optional<PivotReport> report;
    // Null reads as no report. Text that does not have the form of a report still fails the whole
    // read here; only a report that reads but breaks its limits is dropped quietly below.
    YXO_TRY(rc::Opt<rc::Json>::read(s, report));
    if (report && report->validate()) {
      // Validated before it is shared, because the pointer is to const and copies of the
      // PivotTable will use the same object.
      v = std::make_shared<const PivotReport>(std::move(*report));
    } else {
      v.reset();
    }
    return core::ok_status();
  }
  // Dereferences without a test, so it relies on omit having ruled out a null pointer first.
  static void write(Writer& w, const Ptr& v) { v->write_json(w); }
  // True for a null report as well as an invalid one. validate therefore runs on each write that
  // has a report.
  static bool omit(const Ptr& v) { return !(v && v->validate()); }
};

using PF = PivotField;
// item_order is written only when it has entries, while an empty collapsed_items is still written.
constexpr auto kFieldSchema =
    rc::schema<PF>("struct PivotField", rc::field<&PF::source_col, rc::Str>("source_col", D),
                   rc::field<&PF::sort, rc::Enum<kSortNames>>("sort", D),
                   rc::field<&PF::date_group, rc::Enum<kDateGroupNames>>("date_group", D),
                   rc::field<&PF::collapsed_items, rc::List<rc::Str>>("collapsed_items", D),
                   rc::field<&PF::item_order, rc::List<rc::Str>, rc::IfEmpty>("item_order", rc::Ext));

using PV = PivotValue;
constexpr auto kValueSchema = rc::schema<PV>(
    "struct PivotValue", rc::field<&PV::source_col, rc::Str>("source_col", D),
    rc::field<&PV::func, rc::Enum<kFuncNames>>("func", D), rc::field<&PV::name, rc::Str>("name", D),
    rc::field<&PV::show_as, rc::Enum<kShowAsNames>>("show_as", D),
    rc::field<&PV::number_format, rc::Opt<rc::Str>>("number_format", D));

// The Opt around the list keeps two states apart: null lets every item pass, an empty array lets
// none pass.
constexpr auto kFilterSchema = rc::schema<PivotFilter>(
    "struct PivotFilter", rc::field<&PivotFilter::source_col, rc::Str>("source_col", D),
    rc::field<&PivotFilter::selected, rc::Opt<rc::List<rc::Str>>>("selected", D));

constexpr auto kCalcFieldSchema = rc::schema<PivotCalcField>(
    "struct PivotCalcField", rc::field<&PivotCalcField::name, rc::Str>("name", D),
    rc::field<&PivotCalcField::formula, rc::Str>("formula", D));

using PT = PivotTable;
using Records = rc::List<rc::Json>;
// Field order is the key order and the place of each value in the array form. The two keys that
// may be left out, report and cache_id, stand last, so the twenty before them keep their places.
// written_range has no field here and so is lost on saving.
constexpr auto kPivotTableSchema = rc::schema<PT>(
    "struct PivotTable", rc::field<&PT::id, rc::U32>("id", D), rc::field<&PT::name, rc::Str>("name", D),
    rc::field<&PT::source, rc::Str>("source", D), rc::field<&PT::anchor, HeldAnchor>("anchor", D),
    rc::field<&PT::rows, Records>("rows", D), rc::field<&PT::columns, Records>("columns", D),
    rc::field<&PT::values, Records>("values", D), rc::field<&PT::filters, Records>("filters", D),
    rc::field<&PT::layout, rc::Enum<kLayoutNames>>("layout", D),
    rc::field<&PT::grand_totals_rows, rc::Bool>("grand_totals_rows", D),
    rc::field<&PT::grand_totals_cols, rc::Bool>("grand_totals_cols", D),
    rc::field<&PT::subtotals, rc::Bool>("subtotals", D),
    rc::field<&PT::subtotals_top, rc::Bool>("subtotals_top", D), rc::field<&PT::style, rc::Str>("style", D),
    rc::field<&PT::show_headers, rc::Bool>("show_headers", D),
    rc::field<&PT::enable_show_details, rc::Bool>("enable_show_details", D),
    rc::field<&PT::last_range, rc::Opt<rc::Json>>("last_range", D),
    rc::field<&PT::calculated_fields, Records>("calculated_fields", D),
    rc::field<&PT::values_on_rows, rc::Bool>("values_on_rows", D),
    rc::field<&PT::values_position, rc::Opt<rc::U64>>("values_position", D),
    rc::field<&PT::report, Report, Report>("report", D),
    rc::field<&PT::cache_id, rc::Opt<rc::U32>, rc::IfAbsent>("cache_id", D));

}  // namespace

// This name also goes into the definition key, so renaming a layout affects both saved files and
// the match with stored reports.
std::string_view as_str(PivotLayout v) { return name_at(kLayoutNames, static_cast<std::uint8_t>(v)); }
std::string_view as_str(PivotSort v) { return name_at(kSortNames, static_cast<std::uint8_t>(v)); }
std::string_view as_str(PivotDateGroup v) { return name_at(kDateGroupNames, static_cast<std::uint8_t>(v)); }
std::string_view as_str(PivotFunc v) { return name_at(kFuncNames, static_cast<std::uint8_t>(v)); }
std::string_view as_str(PivotShowAs v) { return name_at(kShowAsNames, static_cast<std::uint8_t>(v)); }

void PivotField::write_json(Writer& w) const { kFieldSchema.write(w, *this); }
Result<PivotField> PivotField::read_json(Source& src) { return kFieldSchema.read(src); }

void PivotValue::write_json(Writer& w) const { kValueSchema.write(w, *this); }
Result<PivotValue> PivotValue::read_json(Source& src) { return kValueSchema.read(src); }

void PivotFilter::write_json(Writer& w) const { kFilterSchema.write(w, *this); }
Result<PivotFilter> PivotFilter::read_json(Source& src) { return kFilterSchema.read(src); }

void PivotCalcField::write_json(Writer& w) const { kCalcFieldSchema.write(w, *this); }
Result<PivotCalcField> PivotCalcField::read_json(Source& src) { return kCalcFieldSchema.read(src); }

void PivotTable::write_json(Writer& w) const { kPivotTableSchema.write(w, *this); }
// A report that comes through here has passed validate only; whether it still fits this definition
// and the sheet's cells is for PivotReport::is_current to tell.
Result<PivotTable> PivotTable::read_json(Source& src) { return kPivotTableSchema.read(src); }

}  // namespace tabloom::model
