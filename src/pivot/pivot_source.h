// The data a PivotTable summarises: its source text resolved to a sheet
// rectangle (a table, an A1 range with an optional sheet, or a defined name)
// and read into unique field names, per-column formats and types, and the
// records; the field-name matching every pivot operation uses; and the
// small helpers that write sheet names and source texts.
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

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::pivot {

// A source may hold at most this many cells, header row included.
inline constexpr std::uint64_t kMaxPivotSourceCells = 10'000'000;
// Defined names are followed at most this many deep.
inline constexpr std::uint32_t kMaxPivotNameDepth = 4;

inline constexpr std::string_view kPivotBadReference = "The reference isn't valid.";

// A PivotTable's source read for one operation; never stored.
struct PivotSource {
  std::vector<std::string> field_names;           // unique, one per column
  std::vector<std::string> number_formats;        // per column, the format under the header
  std::vector<bool> numeric;                      // holds a value and every value is a Number
  std::vector<bool> dates;                        // numeric with a date or time format
  std::vector<std::vector<core::Value>> records;  // rows holding data, one value per column
  std::size_t sheet = 0;
  core::RangeRef range;  // header row included

  std::size_t column_count() const { return field_names.size(); }
  // The column's format code, "General" for a column out of range.
  std::string_view format_of(std::size_t column) const;
};

struct ResolvedPivotSource {
  std::size_t sheet = 0;
  core::RangeRef range;
};

// What a field list shows of a source: the fields with their types and the
// first item labels of each, and the number of records. Read in one pass
// over the cells without keeping the records, so a source of a million
// records costs no record of its own.
struct PivotFieldSummary {
  std::vector<std::string> field_names;
  std::vector<bool> numeric;
  std::vector<bool> dates;
  std::vector<std::vector<std::string>> samples;  // per column: field_items(..., None, limit)
  std::uint64_t records = 0;
};

// The sheet and rectangle the text names; the default sheet stands for a
// text without a sheet name. Reads the workbook only.
core::Result<ResolvedPivotSource> resolve_pivot_source(const model::Workbook& workbook, std::string_view text,
                                                       std::size_t default_sheet);
// The source resolved and read: unique header names, formats, types, records.
core::Result<PivotSource> validate_pivot_source(const model::Workbook& workbook, std::string_view text,
                                                std::size_t default_sheet);

// The summary of the source validate_pivot_source reads, with at most
// `sample_limit` labels a field; fails as validate_pivot_source fails.
core::Result<PivotFieldSummary> summarize_pivot_source(const model::Workbook& workbook, std::string_view text,
                                                       std::size_t default_sheet, std::size_t sample_limit);

// The text cut at its last "!": the sheet part without its quotes (doubled
// quotes undone) and the range part. Without "!" the whole text is the range.
std::pair<std::optional<std::string>, std::string_view> split_source_sheet_prefix(std::string_view text);
// The sheet name as it stands before "!" in a reference: bare when it is
// letters, digits, "_" and "." not led by an ASCII digit, else quoted.
std::string quote_sheet_for_formula(std::string_view sheet_name);
// Sheet!$A$1:$B$2, both corners absolute even for one cell.
std::string pivot_source_text(std::string_view sheet_name, const core::RangeRef& range);

// The source column a field name denotes: the name trimmed, compared with
// ASCII case ignored, first against the headers as stored and then against
// the headers trimmed; the first match in column order.
std::optional<std::size_t> find_source_field(std::span<const std::string> field_names, std::string_view name);

}  // namespace tabloom::pivot
