// The stored layout of a placed PivotTable: its rectangle, the report rows and
// columns that carry data with the field items they stand for, the bitmap of
// data cells and the report filters. Holds the limits a report must keep,
// the currency test against its PivotTable and the GETPIVOTDATA lookup, and
// the compact JSON text kept in OOXML files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "core/value.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

struct PivotTable;
struct Workbook;
class PivotSourceWorkbook;

// Limits that PivotReport::validate checks.
inline constexpr std::uint64_t kMaxReportCells = 2'000'000;
inline constexpr std::size_t kMaxReportValues = 256;
inline constexpr std::size_t kMaxReportAxisFields = 32;
inline constexpr std::size_t kReportChecksumLength = 64;
// The checksum of a report that was laid out but not yet placed.
inline constexpr std::string_view kUnplacedReportChecksum =
    "0000000000000000000000000000000000000000000000000000000000000000";
static_assert(kUnplacedReportChecksum.size() == kReportChecksumLength);
inline constexpr std::size_t kMaxReportDefinitionBytes = 131'072;
inline constexpr std::uint64_t kMaxReportEntries = 250'000;
inline constexpr std::uint64_t kMaxReportBytes = 8'388'608;
// Largest report JSON text kept in an OOXML file.
inline constexpr std::size_t kMaxReportOoxmlBytes = 16'777'216;
// The extension that carries the report text in a PivotTable part.
inline constexpr std::string_view kPivotReportExtUri = "urn:yxo-sheets:pivot-report:1";

// One item of a report field: its value (never an Array) and its caption.
struct ReportItem {
  core::Value value;
  std::string label;

  bool operator==(const ReportItem&) const = default;
  void write_json(core::json::Writer& w) const;
  static core::Result<ReportItem> read_json(core::json::Source& src);
};

// A field of the row or column axis with its items in path-index order.
struct ReportField {
  std::string name;
  std::vector<ReportItem> items;

  bool operator==(const ReportField&) const = default;
  void write_json(core::json::Writer& w) const;
  static core::Result<ReportField> read_json(core::json::Source& src);
};

struct ReportValue {
  std::string source;   // the aggregated source field
  std::string caption;  // the value field's caption in the report

  bool operator==(const ReportValue&) const = default;
  void write_json(core::json::Writer& w) const;
  static core::Result<ReportValue> read_json(core::json::Source& src);
};

// One report row (or column) that can hold data values.
struct ReportAxis {
  std::uint32_t offset = 0;                  // from the top-left cell of the report's range
  std::vector<std::uint32_t> path;           // item indexes along the axis fields, outermost first
  std::optional<std::uint64_t> value_field;  // index into the report's values

  bool operator==(const ReportAxis&) const = default;
  void write_json(core::json::Writer& w) const;
  static core::Result<ReportAxis> read_json(core::json::Source& src);
};

// A report filter: its field name and, when it selects exactly one item, that item.
using ReportPageFilter = std::pair<std::string, std::optional<ReportItem>>;

// A GETPIVOTDATA request pair: field name and item.
using PivotLookupPair = std::pair<std::string, core::Value>;

struct PivotReport {
  core::RangeRef range;
  std::string definition;  // pivot_definition_key of the PivotTable it was laid out from
  std::string checksum;    // pivot_source_checksum of `range`, or 64 "0" before placing
  std::vector<ReportAxis> rows;
  std::vector<ReportAxis> columns;
  std::vector<ReportField> row_fields;
  std::vector<ReportField> column_fields;
  std::vector<ReportValue> values;
  // Bit i (LSB first within each byte) set when cell i of `range`, row by row,
  // holds a data value.
  std::vector<std::uint8_t> present;
  std::vector<ReportPageFilter> page_filters;

  bool operator==(const PivotReport&) const = default;

  // Whether every limit and index invariant holds. Never reads past any list.
  bool validate() const;

  // Whether the report may be used for `pivot` on the workbook's sheet at
  // `sheet_index`: it validates, its range is the PivotTable's last_range,
  // the definition key matches and the cells of the range are unchanged.
  bool is_current(const PivotSourceWorkbook& workbook, std::size_t sheet_index,
                  const PivotTable& pivot) const;
  bool is_current(const Workbook& workbook, std::size_t sheet_index, const PivotTable& pivot) const;

  // The sheet cell holding the aggregate that a GETPIVOTDATA request names;
  // none when the request is ambiguous, names nothing or meets an empty cell.
  // Every index taken from the report is bound-checked, so a report that
  // failed validate gives none rather than faulting.
  std::optional<core::CellRef> find_data_cell(std::string_view data_field,
                                              std::span<const PivotLookupPair> pairs) const;
  // The sheet cell where a report row and a report column meet, when it holds a data value.
  std::optional<core::CellRef> cell_position(const ReportAxis& row, const ReportAxis& column) const;

  // The ten keys in order, `present` as Base64.
  void write_json(core::json::Writer& w) const;
  // Object or array form; every key required but an axis's value_field.
  // Checks types only: callers run validate.
  static core::Result<PivotReport> read_json(core::json::Source& src);

  // The compact JSON text an OOXML PivotTable part keeps; none when the
  // report fails validate or the text would exceed kMaxReportOoxmlBytes.
  std::optional<std::string> to_ooxml_text() const;
  // The report read back from that text; none when the text is too long,
  // does not read as one report or the report fails validate.
  static std::optional<PivotReport> from_ooxml_text(std::string_view text);
};

}  // namespace tabloom::model
