// Tables (list objects): the Table record with its columns, totals-row
// functions and XML bindings; the table's data, header and filter ranges,
// column lookup by name, the SUBTOTAL code of a totals function and the
// totals-row formula; and the JSON forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "model/autofilter.h"
#include "model/style.h"

namespace tabloom::core::json {
class Writer;
class Source;
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::model {

// The function of a column's cell in the totals row.
enum class TotalsFn : std::uint8_t {
  None = 0,
  Average,
  Count,
  CountNums,
  Max,
  Min,
  Sum,
  StdDev,
  Var,
  Custom
};

// "None" ... "Custom" (the JSON form).
std::string_view variant_name(TotalsFn fn);
// The function number a totals formula passes to SUBTOTAL: Average 101,
// CountNums 102, Count 103, Max 104, Min 105, StdDev 107, Sum 109, Var 110;
// none for None and Custom.
std::optional<std::uint32_t> subtotal_code(TotalsFn fn);

// Binding of a table column to an element or attribute of an XML map.
struct XmlColumnPr {
  std::uint32_t map_id = 0;
  std::string xpath;
  std::string data_type;
  bool denormalized = false;

  bool operator==(const XmlColumnPr&) const = default;

  void write_json(core::json::Writer& w) const;
  static core::Result<XmlColumnPr> read_json(core::json::Source& src);
};

// The formats a table gives the cells of its header row, data rows and
// totals row, as differential formats and as named cell styles; a table
// also has formats for the borders around those parts. A file's reader
// keeps them and its writer writes them back.
struct TablePartFormats {
  std::optional<Style> header;
  std::optional<Style> data;
  std::optional<Style> totals;
  std::optional<Style> header_border;
  std::optional<Style> border;
  std::optional<Style> totals_border;
  std::optional<std::string> header_style;
  std::optional<std::string> data_style;
  std::optional<std::string> totals_style;

  bool operator==(const TablePartFormats&) const = default;
  bool empty() const { return *this == TablePartFormats{}; }

  void write_json(core::json::Writer& w) const;
  static core::Result<TablePartFormats> read_json(core::json::Source& src);
};

struct TableColumn {
  std::string name;
  TotalsFn totals = TotalsFn::None;
  // With None the label shown in the totals row; with Custom the totals
  // formula text. Unused otherwise.
  std::optional<std::string> totals_label;
  std::optional<std::string> formula;  // calculated-column formula text
  std::optional<std::string> unique_name;
  std::optional<XmlColumnPr> xml;
  TablePartFormats formats;  // no border formats: those are the table's

  bool operator==(const TableColumn&) const = default;

  void write_json(core::json::Writer& w) const;
  // "name" and "totals" required; the array form needs the first four values.
  static core::Result<TableColumn> read_json(core::json::Source& src);
};

struct Table {
  std::uint32_t id = 0;  // object id, shared with charts, images, shapes, slicers
  std::string name;
  core::RangeRef range;  // header row, data rows and totals row, all columns
  bool header_row = true;
  bool totals_row = false;
  std::vector<TableColumn> columns;  // one per column of `range`, left to right
  std::string style;                 // empty: the file writers use "TableStyleMedium2"
  bool banded_rows = false;
  bool banded_cols = false;
  bool first_col = false;
  bool last_col = false;
  bool filter_button = true;
  std::vector<FilterPair> filter;  // over filter_range(); columns from the table's first
  std::optional<std::string> table_type;
  std::optional<std::uint32_t> connection_id;
  TablePartFormats formats;

  bool operator==(const Table&) const = default;

  // A range held with its corners in either order is taken in order.
  // The rows between the header row and the totals row; none when no row remains.
  std::optional<core::RangeRef> data_range() const;
  // The header row across all columns; none without a header row.
  std::optional<core::RangeRef> header_range() const;
  // The header row and the data rows; none without a header row, or when a
  // header and a totals row have no data row between them.
  std::optional<core::RangeRef> filter_range() const;
  // The first column whose name equals `name` ignoring ASCII case only.
  std::optional<std::size_t> column_index(std::string_view name) const;
  // The totals-row formula of a column with a SUBTOTAL function, such as
  // "=SUBTOTAL(109,Sales[Amount])", the column name escaped as structured
  // references require; none for None, Custom or an index past `columns`.
  std::optional<std::string> totals_formula(std::size_t column) const;

  void write_json(core::json::Writer& w) const;
  // The first twelve keys required; "filter", "table_type" and
  // "connection_id" may be left off. The range's corners are put in order.
  static core::Result<Table> read_json(core::json::Source& src);
  // The in-memory form of command results (keys in ascending byte order).
  core::json::JsonValue to_json_value() const;
};

}  // namespace tabloom::model
