// PivotTable definitions: the source, the row, column, value and filter
// fields, calculated fields, layout and style options, the placed range, the
// stored report and the OOXML cache id; their defaults, the enumerations
// with their JSON and OOXML names, and the definition key that a stored
// report keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "model/pivot_report.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

enum class PivotLayout : std::uint8_t { Compact, Outline, Tabular };
enum class PivotSort : std::uint8_t { Asc, Desc, None };
enum class PivotDateGroup : std::uint8_t { None, Years, Quarters, Months, Days };
enum class PivotFunc : std::uint8_t {
  Sum,
  Count,
  Average,
  Max,
  Min,
  Product,
  CountNumbers,
  StdDev,
  StdDevP,
  Var,
  VarP
};
enum class PivotShowAs : std::uint8_t {
  Normal,
  PercentOfGrandTotal,
  PercentOfColumnTotal,
  PercentOfRowTotal,
  RunningTotal,
  Rank
};

// Variant names as the JSON form writes them ("Compact", "CountNumbers", ...).
std::string_view as_str(PivotLayout v);
std::string_view as_str(PivotSort v);
std::string_view as_str(PivotDateGroup v);
std::string_view as_str(PivotFunc v);
std::string_view as_str(PivotShowAs v);

// The pivot table part's subtotal names ("sum" ... "varp") and data-field
// display kinds ("normal" ... "rankDescending"), matched exactly.
std::string_view ooxml_name(PivotFunc v);
std::string_view ooxml_name(PivotShowAs v);
std::optional<PivotFunc> pivot_func_from_ooxml(std::string_view name);
std::optional<PivotShowAs> pivot_show_as_from_ooxml(std::string_view name);

inline constexpr std::string_view kDefaultPivotName = "PivotTable1";
inline constexpr std::string_view kDefaultPivotStyle = "PivotStyleLight16";

// A field of the row or column area.
struct PivotField {
  std::string source_col;
  PivotSort sort = PivotSort::Asc;
  PivotDateGroup date_group = PivotDateGroup::None;
  std::vector<std::string> collapsed_items;
  // With no sort (None): the labels in the order of the field's own item
  // list, as a file stored it; items it does not name follow in the order
  // the data meets them. Empty: the data's order alone.
  std::vector<std::string> item_order = {};

  bool operator==(const PivotField&) const = default;
  void write_json(core::json::Writer& w) const;
  static core::Result<PivotField> read_json(core::json::Source& src);
};

// A field of the values area.
struct PivotValue {
  std::string source_col;  // a source field or a calculated field's name
  PivotFunc func = PivotFunc::Sum;
  std::string name;  // caption in the report
  PivotShowAs show_as = PivotShowAs::Normal;
  std::optional<std::string> number_format;

  bool operator==(const PivotValue&) const = default;
  void write_json(core::json::Writer& w) const;
  static core::Result<PivotValue> read_json(core::json::Source& src);
};

// A field of the report-filter area.
struct PivotFilter {
  std::string source_col;
  // Items that pass; none lets every item pass, an empty list none.
  std::optional<std::vector<std::string>> selected;

  bool operator==(const PivotFilter&) const = default;
  void write_json(core::json::Writer& w) const;
  static core::Result<PivotFilter> read_json(core::json::Source& src);
};

struct PivotCalcField {
  std::string name;
  std::string formula;  // as entered, with its "="

  bool operator==(const PivotCalcField&) const = default;
  void write_json(core::json::Writer& w) const;
  static core::Result<PivotCalcField> read_json(core::json::Source& src);
};

// A PivotTable of a file that the model cannot represent (a discrete group,
// a calculated field on an axis...): its definition is kept as it was read
// for saving and its report stays plain cells, so commands must not rebuild
// it. Its name and report range let them say so.
struct KeptPivotReport {
  std::string name;
  core::RangeRef range;
  bool operator==(const KeptPivotReport&) const = default;
};

// One PivotTable definition. A default-constructed value is the record
// default that readers and commands start from.
struct PivotTable {
  std::uint32_t id = 0;
  std::string name = std::string(kDefaultPivotName);
  std::string source;    // "Sheet1!$A$1:$E$200" or a table name
  core::CellRef anchor;  // top-left cell of the report
  std::vector<PivotField> rows;
  std::vector<PivotField> columns;
  std::vector<PivotValue> values;
  std::vector<PivotFilter> filters;
  PivotLayout layout = PivotLayout::Compact;
  bool grand_totals_rows = true;
  bool grand_totals_cols = true;
  bool subtotals = true;
  bool subtotals_top = true;
  std::string style = std::string(kDefaultPivotStyle);
  bool show_headers = true;
  bool enable_show_details = true;
  std::optional<core::RangeRef> last_range;
  std::vector<PivotCalcField> calculated_fields;
  bool values_on_rows = false;
  // Row fields before "Σ Values"; none or a number past the row fields puts it last.
  std::optional<std::uint64_t> values_position;
  // Shared among copies, never changed in place.
  std::shared_ptr<const PivotReport> report;
  std::optional<std::uint32_t> cache_id;
  // The range the program itself last wrote the report to; neither saved nor
  // compared. A `last_range` read from a file is trusted only through it or
  // through a stored report whose cells are intact.
  std::optional<core::RangeRef> written_range;

  // Reports compare by content.
  bool operator==(const PivotTable& other) const;

  // Number of row fields that stand before "Σ Values" on the row axis.
  std::size_t effective_values_position() const;

  // Twenty keys, then `report` when present and valid and `cache_id` when
  // present. The anchor is written clamped onto the sheet, so that the text
  // always reads back.
  void write_json(core::json::Writer& w) const;
  // Every key may be missing and takes its default; an object or an array of
  // up to 22 values. A report that fails validate is dropped.
  static core::Result<PivotTable> read_json(core::json::Source& src);
};

// The id a new PivotTable takes: the larger of one more than the highest
// PivotTable id of the workbook (held at the largest 32-bit value) and
// Workbook::next_object_id, whose failure is passed on.
core::Result<std::uint32_t> next_pivot_id(const Workbook& workbook);
// "PivotTable" and the lowest number from 1 that no PivotTable of the
// workbook is named (ASCII case ignored).
std::string unused_pivot_name(const Workbook& workbook);

// The compact JSON text [[rows, columns, values, filters, calculated_fields],
// [layout, values_on_rows, values_position, grand_totals_rows,
// grand_totals_cols, subtotals, subtotals_top, show_headers]]. The writer
// into a string cannot fail, so a text is always given.
std::optional<std::string> pivot_definition_key(const PivotTable& pivot);

}  // namespace tabloom::model
