// JSON form of the PivotTable definition records and their enumerations:
// every key written in order, every key optional on reading.
#include <array>

#include "core/json.h"
#include "model/pivot_table.h"
#include "model/record_json.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
using record_json::Field;
using record_json::FieldKind;

constexpr std::array<std::string_view, 3> kLayoutNames = {"Compact", "Outline", "Tabular"};
constexpr std::array<std::string_view, 3> kSortNames = {"Asc", "Desc", "None"};
constexpr std::array<std::string_view, 5> kDateGroupNames = {"None", "Years", "Quarters", "Months", "Days"};
constexpr std::array<std::string_view, 11> kFuncNames = {
    "Sum", "Count", "Average", "Max", "Min", "Product", "CountNumbers", "StdDev", "StdDevP", "Var", "VarP"};
constexpr std::array<std::string_view, 6> kShowAsNames = {
    "Normal", "PercentOfGrandTotal", "PercentOfColumnTotal", "PercentOfRowTotal", "RunningTotal", "Rank"};

constexpr FieldKind D = FieldKind::Default;

constexpr std::array<Field, 4> kPivotFieldFields = {
    {{"source_col", D}, {"sort", D}, {"date_group", D}, {"collapsed_items", D}}};
constexpr std::array<Field, 5> kPivotValueFields = {
    {{"source_col", D}, {"func", D}, {"name", D}, {"show_as", D}, {"number_format", D}}};
constexpr std::array<Field, 2> kPivotFilterFields = {{{"source_col", D}, {"selected", D}}};
constexpr std::array<Field, 2> kPivotCalcFieldFields = {{{"name", D}, {"formula", D}}};

enum PivotKey : std::size_t {
  kId,
  kName,
  kSource,
  kAnchor,
  kRows,
  kColumns,
  kValues,
  kFilters,
  kLayout,
  kGrandTotalsRows,
  kGrandTotalsCols,
  kSubtotals,
  kSubtotalsTop,
  kStyle,
  kShowHeaders,
  kEnableShowDetails,
  kLastRange,
  kCalculatedFields,
  kValuesOnRows,
  kValuesPosition,
  kReport,
  kCacheId,
  kPivotKeyCount
};

constexpr std::array<Field, kPivotKeyCount> kPivotTableFields = {{
    {"id", D},
    {"name", D},
    {"source", D},
    {"anchor", D},
    {"rows", D},
    {"columns", D},
    {"values", D},
    {"filters", D},
    {"layout", D},
    {"grand_totals_rows", D},
    {"grand_totals_cols", D},
    {"subtotals", D},
    {"subtotals_top", D},
    {"style", D},
    {"show_headers", D},
    {"enable_show_details", D},
    {"last_range", D},
    {"calculated_fields", D},
    {"values_on_rows", D},
    {"values_position", D},
    {"report", D},
    {"cache_id", D},
}};

template <std::size_t N>
std::string_view name_at(const std::array<std::string_view, N>& names, std::uint8_t index) {
  return index < N ? names[index] : std::string_view();
}

template <class E, std::size_t N>
Status read_enum(Source& src, const std::array<std::string_view, N>& names, E& out) {
  YXO_ASSIGN_OR_RETURN(std::size_t index, record_json::read_unit_variant(src, names));
  out = static_cast<E>(index);
  return core::ok_status();
}

template <class T>
void write_records(Writer& w, const std::vector<T>& list) {
  w.begin_array();
  for (const T& r : list) r.write_json(w);
  w.end_array();
}

void write_strings(Writer& w, const std::vector<std::string>& list) {
  w.begin_array();
  for (const std::string& s : list) w.string(s);
  w.end_array();
}

using record_json::read_list;

template <class T>
Status read_records_into(Source& src, std::vector<T>& out) {
  YXO_ASSIGN_OR_RETURN(out, read_list<T>(src, [](Source& s) { return T::read_json(s); }));
  return core::ok_status();
}

Status read_strings_into(Source& src, std::vector<std::string>& out) {
  YXO_ASSIGN_OR_RETURN(out, read_list<std::string>(src, [](Source& s) { return s.read_string(); }));
  return core::ok_status();
}

Status read_string_into(Source& src, std::string& out) {
  YXO_ASSIGN_OR_RETURN(out, src.read_string());
  return core::ok_status();
}

Status read_bool_into(Source& src, bool& out) {
  YXO_ASSIGN_OR_RETURN(out, src.read_bool());
  return core::ok_status();
}

Status read_pivot_key(PivotTable& p, std::size_t index, Source& in) {
  switch (static_cast<PivotKey>(index)) {
    case kId: {
      YXO_ASSIGN_OR_RETURN(p.id, in.read_u32());
      return core::ok_status();
    }
    case kName:
      return read_string_into(in, p.name);
    case kSource:
      return read_string_into(in, p.source);
    case kAnchor: {
      YXO_ASSIGN_OR_RETURN(p.anchor, core::CellRef::read_json(in));
      return core::ok_status();
    }
    case kRows:
      return read_records_into(in, p.rows);
    case kColumns:
      return read_records_into(in, p.columns);
    case kValues:
      return read_records_into(in, p.values);
    case kFilters:
      return read_records_into(in, p.filters);
    case kLayout:
      return read_enum(in, kLayoutNames, p.layout);
    case kGrandTotalsRows:
      return read_bool_into(in, p.grand_totals_rows);
    case kGrandTotalsCols:
      return read_bool_into(in, p.grand_totals_cols);
    case kSubtotals:
      return read_bool_into(in, p.subtotals);
    case kSubtotalsTop:
      return read_bool_into(in, p.subtotals_top);
    case kStyle:
      return read_string_into(in, p.style);
    case kShowHeaders:
      return read_bool_into(in, p.show_headers);
    case kEnableShowDetails:
      return read_bool_into(in, p.enable_show_details);
    case kLastRange: {
      YXO_ASSIGN_OR_RETURN(p.last_range, record_json::read_optional<core::RangeRef>(
                                             in, [](Source& s) { return core::RangeRef::read_json(s); }));
      return core::ok_status();
    }
    case kCalculatedFields:
      return read_records_into(in, p.calculated_fields);
    case kValuesOnRows:
      return read_bool_into(in, p.values_on_rows);
    case kValuesPosition: {
      YXO_ASSIGN_OR_RETURN(p.values_position, record_json::read_optional<std::uint64_t>(
                                                  in, [](Source& s) { return s.read_u64(); }));
      return core::ok_status();
    }
    case kReport: {
      YXO_ASSIGN_OR_RETURN(
          std::optional<PivotReport> report,
          record_json::read_optional<PivotReport>(in, [](Source& s) { return PivotReport::read_json(s); }));
      // A report that breaks its limits is dropped without an error.
      if (report && report->validate()) {
        p.report = std::make_shared<const PivotReport>(std::move(*report));
      } else {
        p.report.reset();
      }
      return core::ok_status();
    }
    case kCacheId: {
      YXO_ASSIGN_OR_RETURN(
          p.cache_id, record_json::read_optional<std::uint32_t>(in, [](Source& s) { return s.read_u32(); }));
      return core::ok_status();
    }
    case kPivotKeyCount:
      break;
  }
  return core::ok_status();
}

}  // namespace

std::string_view as_str(PivotLayout v) { return name_at(kLayoutNames, static_cast<std::uint8_t>(v)); }
std::string_view as_str(PivotSort v) { return name_at(kSortNames, static_cast<std::uint8_t>(v)); }
std::string_view as_str(PivotDateGroup v) { return name_at(kDateGroupNames, static_cast<std::uint8_t>(v)); }
std::string_view as_str(PivotFunc v) { return name_at(kFuncNames, static_cast<std::uint8_t>(v)); }
std::string_view as_str(PivotShowAs v) { return name_at(kShowAsNames, static_cast<std::uint8_t>(v)); }

void PivotField::write_json(Writer& w) const {
  w.begin_object();
  w.key("source_col");
  w.string(source_col);
  w.key("sort");
  w.string(as_str(sort));
  w.key("date_group");
  w.string(as_str(date_group));
  w.key("collapsed_items");
  write_strings(w, collapsed_items);
  w.end_object();
}

Result<PivotField> PivotField::read_json(Source& src) {
  PivotField out;
  YXO_TRY(record_json::read_record(src, "struct PivotField", kPivotFieldFields,
                                   [&](std::size_t i, Source& in) -> Status {
                                     switch (i) {
                                       case 0:
                                         return read_string_into(in, out.source_col);
                                       case 1:
                                         return read_enum(in, kSortNames, out.sort);
                                       case 2:
                                         return read_enum(in, kDateGroupNames, out.date_group);
                                       default:
                                         return read_strings_into(in, out.collapsed_items);
                                     }
                                   }));
  return out;
}

void PivotValue::write_json(Writer& w) const {
  w.begin_object();
  w.key("source_col");
  w.string(source_col);
  w.key("func");
  w.string(as_str(func));
  w.key("name");
  w.string(name);
  w.key("show_as");
  w.string(as_str(show_as));
  w.key("number_format");
  if (number_format) {
    w.string(*number_format);
  } else {
    w.null();
  }
  w.end_object();
}

Result<PivotValue> PivotValue::read_json(Source& src) {
  PivotValue out;
  YXO_TRY(record_json::read_record(
      src, "struct PivotValue", kPivotValueFields, [&](std::size_t i, Source& in) -> Status {
        switch (i) {
          case 0:
            return read_string_into(in, out.source_col);
          case 1:
            return read_enum(in, kFuncNames, out.func);
          case 2:
            return read_string_into(in, out.name);
          case 3:
            return read_enum(in, kShowAsNames, out.show_as);
          default: {
            YXO_ASSIGN_OR_RETURN(out.number_format, record_json::read_optional<std::string>(
                                                        in, [](Source& s) { return s.read_string(); }));
            return core::ok_status();
          }
        }
      }));
  return out;
}

void PivotFilter::write_json(Writer& w) const {
  w.begin_object();
  w.key("source_col");
  w.string(source_col);
  w.key("selected");
  if (selected) {
    write_strings(w, *selected);
  } else {
    w.null();
  }
  w.end_object();
}

Result<PivotFilter> PivotFilter::read_json(Source& src) {
  PivotFilter out;
  YXO_TRY(record_json::read_record(
      src, "struct PivotFilter", kPivotFilterFields, [&](std::size_t i, Source& in) -> Status {
        if (i == 0) return read_string_into(in, out.source_col);
        YXO_ASSIGN_OR_RETURN(out.selected,
                             record_json::read_optional<std::vector<std::string>>(in, [](Source& s) {
                               return read_list<std::string>(s, [](Source& e) { return e.read_string(); });
                             }));
        return core::ok_status();
      }));
  return out;
}

void PivotCalcField::write_json(Writer& w) const {
  w.begin_object();
  w.key("name");
  w.string(name);
  w.key("formula");
  w.string(formula);
  w.end_object();
}

Result<PivotCalcField> PivotCalcField::read_json(Source& src) {
  PivotCalcField out;
  YXO_TRY(record_json::read_record(src, "struct PivotCalcField", kPivotCalcFieldFields,
                                   [&](std::size_t i, Source& in) -> Status {
                                     return read_string_into(in, i == 0 ? out.name : out.formula);
                                   }));
  return out;
}

void PivotTable::write_json(Writer& w) const {
  w.begin_object();
  w.key("id");
  w.number(id);
  w.key("name");
  w.string(name);
  w.key("source");
  w.string(source);
  w.key("anchor");
  anchor.clamp_to_sheet().write_json(w);
  w.key("rows");
  write_records(w, rows);
  w.key("columns");
  write_records(w, columns);
  w.key("values");
  write_records(w, values);
  w.key("filters");
  write_records(w, filters);
  w.key("layout");
  w.string(as_str(layout));
  w.key("grand_totals_rows");
  w.boolean(grand_totals_rows);
  w.key("grand_totals_cols");
  w.boolean(grand_totals_cols);
  w.key("subtotals");
  w.boolean(subtotals);
  w.key("subtotals_top");
  w.boolean(subtotals_top);
  w.key("style");
  w.string(style);
  w.key("show_headers");
  w.boolean(show_headers);
  w.key("enable_show_details");
  w.boolean(enable_show_details);
  w.key("last_range");
  if (last_range) {
    last_range->write_json(w);
  } else {
    w.null();
  }
  w.key("calculated_fields");
  write_records(w, calculated_fields);
  w.key("values_on_rows");
  w.boolean(values_on_rows);
  w.key("values_position");
  if (values_position) {
    w.number(*values_position);
  } else {
    w.null();
  }
  // A report that breaks its limits would be dropped on reading; leaving it
  // out also keeps a malformed item value from making the file unreadable.
  if (report && report->validate()) {
    w.key("report");
    report->write_json(w);
  }
  if (cache_id) {
    w.key("cache_id");
    w.number(*cache_id);
  }
  w.end_object();
}

Result<PivotTable> PivotTable::read_json(Source& src) {
  PivotTable out;
  YXO_TRY(record_json::read_record(src, "struct PivotTable", kPivotTableFields,
                                   [&](std::size_t i, Source& in) { return read_pivot_key(out, i, in); }));
  return out;
}

}  // namespace tabloom::model
