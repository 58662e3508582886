// Pivot report checks and lookups: the limits of validate, the currency test
// and the GETPIVOTDATA search over the stored axes.
#include "model/pivot_report.h"

#include <limits>

#include "core/unicode.h"
#include "model/pivot_fingerprint.h"
#include "model/pivot_source.h"
#include "model/pivot_table.h"

namespace tabloom::model {

namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

void add_sat(std::uint64_t& total, std::uint64_t amount) {
  total = amount > kU64Max - total ? kU64Max : total + amount;
}

// Byte cost of an item value; none for an Array, which makes a report invalid.
std::optional<std::uint64_t> value_cost(const core::Value& v) {
  if (v.is_array()) return std::nullopt;
  if (v.is_text()) return v.text_value().size();
  return 16;
}

// Adds the items and bytes of one axis field; false on an Array item.
bool add_field(const ReportField& f, std::uint64_t& entries, std::uint64_t& bytes) {
  add_sat(entries, f.items.size());
  add_sat(bytes, f.name.size());
  for (const ReportItem& item : f.items) {
    std::optional<std::uint64_t> cost = value_cost(item.value);
    if (!cost) return false;
    add_sat(bytes, item.label.size());
    add_sat(bytes, *cost);
  }
  return true;
}

bool axis_valid(std::span<const ReportAxis> lines, std::span<const ReportField> fields, std::uint64_t extent,
                std::size_t value_count, std::uint64_t& entries) {
  for (const ReportAxis& line : lines) {
    add_sat(entries, line.path.size());
    if (line.offset >= extent) return false;
    if (line.path.size() > fields.size()) return false;
    if (line.value_field && *line.value_field >= value_count) return false;
    for (std::size_t k = 0; k < line.path.size(); ++k)
      if (line.path[k] >= fields[k].items.size()) return false;
  }
  return true;
}

// The item against a requested value: equal by Value::compare, or a requested
// text equal to the item's caption ignoring ASCII case.
bool item_matches(const ReportItem& item, const core::Value& wanted) {
  if (core::Value::compare(item.value, wanted) == core::Ordering::Equal) return true;
  return wanted.is_text() && core::equals_ascii_ci(wanted.text_value(), item.label);
}

bool names_field(std::span<const ReportField> fields, std::string_view name) {
  for (const ReportField& f : fields)
    if (core::equals_ascii_ci(f.name, name)) return true;
  return false;
}

const PivotLookupPair* first_pair_named(std::span<const PivotLookupPair> pairs, std::string_view name) {
  for (const PivotLookupPair& p : pairs)
    if (core::equals_ascii_ci(p.first, name)) return &p;
  return nullptr;
}

bool line_matches(const ReportAxis& line, std::span<const ReportField> fields,
                  std::span<const PivotLookupPair> pairs, std::size_t value_index) {
  if (line.value_field && *line.value_field != value_index) return false;
  std::size_t named = 0;
  for (const PivotLookupPair& p : pairs)
    if (names_field(fields, p.first)) ++named;
  if (line.path.size() != named) return false;
  for (std::size_t k = 0; k < line.path.size(); ++k) {
    if (k >= fields.size()) return false;
    const ReportField& field = fields[k];
    const PivotLookupPair* pair = first_pair_named(pairs, field.name);
    if (pair == nullptr) return false;
    if (line.path[k] >= field.items.size()) return false;
    if (!item_matches(field.items[line.path[k]], pair->second)) return false;
  }
  return true;
}

const ReportAxis* first_matching_line(std::span<const ReportAxis> lines, std::span<const ReportField> fields,
                                      std::span<const PivotLookupPair> pairs, std::size_t value_index) {
  for (const ReportAxis& line : lines)
    if (line_matches(line, fields, pairs, value_index)) return &line;
  return nullptr;
}

}  // namespace

bool PivotReport::validate() const {
  if (range.start.row > range.end.row || range.start.col > range.end.col) return false;
  if (range.end.row >= core::kMaxRows || range.end.col >= core::kMaxCols) return false;
  const std::uint64_t cells = range.cell_count();
  if (cells > kMaxReportCells) return false;
  if (values.size() > kMaxReportValues) return false;
  if (row_fields.size() + column_fields.size() > kMaxReportAxisFields) return false;
  if (checksum.size() != kReportChecksumLength) return false;
  if (definition.size() > kMaxReportDefinitionBytes) return false;
  if (present.size() != (cells + 7) / 8) return false;

  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
  add_sat(entries, rows.size());
  add_sat(entries, columns.size());
  add_sat(entries, page_filters.size());
  add_sat(bytes, definition.size());
  for (const ReportField& f : row_fields)
    if (!add_field(f, entries, bytes)) return false;
  for (const ReportField& f : column_fields)
    if (!add_field(f, entries, bytes)) return false;
  for (const ReportValue& v : values) {
    add_sat(bytes, v.source.size());
    add_sat(bytes, v.caption.size());
  }
  for (const auto& [name, item] : page_filters) {
    add_sat(bytes, name.size());
    if (item) {
      std::optional<std::uint64_t> cost = value_cost(item->value);
      if (!cost) return false;
      add_sat(bytes, item->label.size());
      add_sat(bytes, *cost);
    }
  }

  if (!axis_valid(rows, row_fields, range.row_count(), values.size(), entries)) return false;
  if (!axis_valid(columns, column_fields, range.col_count(), values.size(), entries)) return false;
  return entries <= kMaxReportEntries && bytes <= kMaxReportBytes;
}

bool PivotReport::is_current(const PivotSourceWorkbook& workbook, std::size_t sheet_index,
                             const PivotTable& pivot) const {
  if (!validate()) return false;
  if (!pivot.last_range || *pivot.last_range != range) return false;
  std::optional<std::string> key = pivot_definition_key(pivot);
  if (!key || *key != definition) return false;
  std::optional<std::string> sum = pivot_source_checksum(workbook, sheet_index, range);
  return sum && *sum == checksum;
}

bool PivotReport::is_current(const Workbook& workbook, std::size_t sheet_index,
                             const PivotTable& pivot) const {
  return is_current(WorkbookPivotSource(workbook), sheet_index, pivot);
}

std::optional<core::CellRef> PivotReport::find_data_cell(std::string_view data_field,
                                                         std::span<const PivotLookupPair> pairs) const {
  std::optional<std::size_t> value_index;
  for (std::size_t i = 0; i < values.size() && !value_index; ++i)
    if (core::equals_ascii_ci(values[i].caption, data_field)) value_index = i;
  for (std::size_t i = 0; i < values.size() && !value_index; ++i)
    if (core::equals_ascii_ci(values[i].source, data_field)) value_index = i;
  if (!value_index) return std::nullopt;

  std::vector<std::string> seen;
  seen.reserve(pairs.size());
  for (const PivotLookupPair& pair : pairs) {
    std::string lowered = core::to_lower_full(pair.first);
    for (const std::string& s : seen)
      if (s == lowered) return std::nullopt;
    seen.push_back(std::move(lowered));
    if (names_field(row_fields, pair.first) || names_field(column_fields, pair.first)) continue;
    const ReportPageFilter* filter = nullptr;
    for (const ReportPageFilter& f : page_filters) {
      if (core::equals_ascii_ci(f.first, pair.first)) {
        filter = &f;
        break;
      }
    }
    if (filter == nullptr || !filter->second || !item_matches(*filter->second, pair.second))
      return std::nullopt;
  }

  const ReportAxis* row = first_matching_line(rows, row_fields, pairs, *value_index);
  if (row == nullptr) return std::nullopt;
  const ReportAxis* column = first_matching_line(columns, column_fields, pairs, *value_index);
  if (column == nullptr) return std::nullopt;
  return cell_position(*row, *column);
}

std::optional<core::CellRef> PivotReport::cell_position(const ReportAxis& row,
                                                        const ReportAxis& column) const {
  if (range.start.row > range.end.row || range.start.col > range.end.col) return std::nullopt;
  const std::uint64_t width = std::uint64_t{range.end.col} - range.start.col + 1;
  // Both factors are below 2^32 + 1, so the index cannot overflow 64 bits.
  const std::uint64_t i = std::uint64_t{row.offset} * width + column.offset;
  const std::uint64_t byte = i / 8;
  if (byte >= present.size()) return std::nullopt;
  if ((present[byte] & (1u << (i % 8))) == 0) return std::nullopt;
  const std::uint64_t r = std::uint64_t{range.start.row} + row.offset;
  const std::uint64_t c = std::uint64_t{range.start.col} + column.offset;
  if (r > std::numeric_limits<std::uint32_t>::max() || c > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  core::CellRef cell{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)};
  if (!range.contains(cell)) return std::nullopt;
  return cell;
}

}  // namespace tabloom::model
