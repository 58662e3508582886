// The pivot cache that a PivotTable is saved with: its source resolved to a
// sheet range, the cache fields with their statistics, shared items, date
// groups and calculated fields, and the records; and the texts of the cache
// definition and records parts written from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/addr.h"
#include "core/date_system.h"
#include "core/value.h"
#include "model/pivot_table.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::io::xlsx {

// Largest source range (header row included) that gets a cache at all.
inline constexpr std::uint64_t kMaxPivotSourceCells = 10'000'000;
// Largest data rows x source columns whose records are written.
inline constexpr std::uint64_t kMaxPivotRecordCells = 2'000'000;
inline constexpr std::size_t kMaxPivotSharedItems = 1'048'576;

// What the data values of one source field hold.
struct FieldStats {
  double min = 0;
  double max = 0;
  bool blank = false;
  bool text = false;
  bool number = false;
  bool fraction = false;
  bool boolean = false;
  bool error = false;
  bool long_text = false;

  void observe(const core::Value& value);
  bool string_like() const { return text || boolean || error; }
  bool date_like(core::DateSystem system) const;
};

struct CacheFieldGroup {
  std::optional<std::size_t> par;  // the next coarser date-group field
  std::size_t base = 0;            // the source field grouped
  model::PivotDateGroup group_by = model::PivotDateGroup::None;  // None: not a date grouping
  double start_date = 0;
  double end_date = 0;
  std::vector<std::string> items;

  bool operator==(const CacheFieldGroup&) const = default;
};

struct CacheField {
  std::string name;
  std::optional<std::uint32_t> source_column;  // present for fields made from source columns
  std::optional<std::string> formula;          // a calculated field's
  std::optional<CacheFieldGroup> group;
  FieldStats stats;
  std::vector<core::Value> shared_items;  // distinct values in the order first met
  std::unordered_map<std::string, std::uint32_t> item_index;  // item key -> position
  bool write_items = false;
  // The order a PivotTable lists the shared items in, when it is not theirs:
  // the order the data meets them in, for a cache kept as read.
  std::vector<std::uint32_t> item_order;
};

struct PivotCachePlan {
  // Source fields left to right, then date-group fields, then calculated fields.
  std::vector<CacheField> fields;
  // One entry per row field, then per column field: the cache field it shows.
  std::vector<std::optional<std::size_t>> axis_field_map;
  std::string worksheet_source;  // the whole `worksheetSource` element
  std::uint64_t record_count = 0;
  std::optional<std::string> records;  // the `r` elements; none past the record limit
  std::optional<std::uint32_t> cache_id;
  std::size_t source_sheet = 0;
  core::RangeRef source_range;
  std::vector<std::uint32_t> record_rows;  // the source rows the records hold, in order

  // Whether two PivotTables can share one cache part: the same cache id,
  // source and fields (statistics and item indexes aside).
  bool same_cache(const PivotCachePlan& other) const;
};

struct ResolvedPivotSource {
  std::size_t source_sheet = 0;
  core::RangeRef source_range;
  std::string worksheet_source;
};

// A range (with optional sheet), a table name or a defined name, resolved on
// `default_sheet` when the text names no sheet; none when it does not resolve.
std::optional<ResolvedPivotSource> resolve_pivot_source(const model::Workbook& workbook, std::string_view source,
                                                        std::size_t default_sheet, unsigned depth = 0);
// The cache of the PivotTable held by the sheet at `sheet_index`; none when
// its source does not resolve, is too large or lies on a missing sheet.
// PivotTables that were read from one cache and still have the same source
// get the same fields (what any of them needs), so they share one cache
// again; the axis map is this PivotTable's.
std::optional<PivotCachePlan> build_pivot_cache_plan(const model::Workbook& workbook,
                                                     const model::PivotTable& pivot, std::size_t sheet_index);

// A pivot cache written back as it was read, which the modelled PivotTables
// read from it share again where their source still matches it.
struct KeptCacheParts {
  std::uint32_t cache_id = 0;        // the cacheId the saved workbook lists it under
  std::uint32_t model_cache_id = 0;  // the cache id of the PivotTables read from it
  std::string target;                // its definition part, "/xl/..."
  std::string definition;            // the definition part as read
  std::optional<std::string> records;  // the records part as read, when it has one
};

// `fresh` (the cache a PivotTable on `sheet_index` would get) written against
// the fields and item indexes of a kept cache, when that cache still holds
// the source as it is: the same range, the source columns as its first
// fields by name, every value of a field that lists items among its items,
// and its records equal to the rows. None when anything differs, or when the
// PivotTable needs fields of its own (date groups, calculated fields).
std::optional<PivotCachePlan> plan_on_kept_cache(const model::Workbook& workbook, const PivotCachePlan& fresh,
                                                 std::size_t sheet_index, const KeptCacheParts& kept);

// "Years", "Quarters", "Months", "Days"; empty for None.
std::string_view date_group_label(model::PivotDateGroup grouping);

// The key under which equal values share one item: numbers by bit pattern
// (0 and -0 alike), texts lower-cased, an Array as its first element.
std::string pivot_item_key(const core::Value& value);
// The label of a cache value: General number text, the text, TRUE/FALSE,
// the error text, or "(blank)".
std::string cache_value_label(const core::Value& value);
// A field's item labels: its group items, else the labels of its shared items.
std::vector<std::string> plan_field_item_labels(const CacheField& field);

// "YYYY-MM-DDTHH:MM:SS" of a serial; none when it is not a date.
std::optional<std::string> cache_datetime_text(double serial, core::DateSystem system);
// The group item labels of a date grouping between two serials.
std::vector<std::string> date_group_items(core::DateSystem system, model::PivotDateGroup group_by, double start_date,
                                          double end_date);
// Appends the item element of one value (`m`, `n`, `d`, `s`, `b` or `e`).
void write_pivot_cache_item(std::string& out, const core::Value& value, core::DateSystem system, bool as_date);
// The cache definition part; `records_relationship_id` names the records part.
std::string write_pivot_cache_definition(const PivotCachePlan& plan,
                                         std::optional<std::string_view> records_relationship_id,
                                         core::DateSystem system);
// The records part.
std::string write_pivot_cache_records(const PivotCachePlan& plan);

}  // namespace tabloom::io::xlsx
