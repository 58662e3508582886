// PivotTables in OOXML packages as a save writes them: the cache parts,
// their numbering and sharing, and the queued PivotTable parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "io/xlsx/package_writer.h"
#include "io/xlsx/write/internal/pivot_cache_plan.h"
#include "model/pivot_table.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// ---- writing ----

// A pivot cache of the save: its id and the target of its definition part
// relative to the workbook part.
struct PivotCacheEntry {
  std::uint32_t cache_id = 0;
  std::string target;
};

// A PivotTable part still to be written, after all sheets.
struct PendingPivotTablePart {
  std::string part_name;     // "xl/pivotTables/pivotTable{M}.xml"
  std::size_t sheet_index = 0;
  std::size_t pivot_index = 0;  // in the sheet's `pivots`
  std::uint32_t cache_id = 0;
  PivotCachePlan plan;  // without its records text, which its cache part holds
};

// The caches and queued PivotTable parts of one save.
struct PivotPartsState {
  std::vector<PivotCacheEntry> caches;
  std::vector<std::size_t> first_tables;  // per cache: the pending entry whose plan made it
  std::vector<PendingPivotTablePart> pending;
  std::uint32_t table_count = 0;
  // Cache ids that PivotTables kept as read name; new caches take others.
  std::unordered_set<std::uint32_t> reserved_cache_ids;
  // Caches written as read that PivotTables read from them are put on again.
  std::vector<KeptCacheParts> kept_caches;
};

// Called once per sheet, after its worksheet text is made and before its
// parts are added: the sheet's PivotTables join the state and their
// relationships the sheet's list.
void write_pivot_parts(PivotPartsState& state, const model::Workbook& workbook, std::size_t sheet_index,
                       PackageWriter& package, Relationships& sheet_relationships);
// The number-format codes of the queued PivotTables' data fields, each once.
std::vector<std::string> pivot_number_format_codes(const PivotPartsState& state, const model::Workbook& workbook);
using NumberFormatIdLookup = std::function<std::optional<std::uint32_t>(std::string_view)>;

// Writes the queued PivotTable parts and empties the queue; `number_format_id`
// gives the id of a code.
void write_pending_pivot_tables(PivotPartsState& state, const model::Workbook& workbook, PackageWriter& package,
                                const NumberFormatIdLookup& number_format_id);

// The text of one PivotTable part; `pivot_index` is its position in its sheet.
std::string write_pivot_table_definition(const model::PivotTable& pivot, std::size_t pivot_index,
                                         std::uint32_t cache_id, const PivotCachePlan& plan,
                                         const NumberFormatIdLookup& number_format_id);

}  // namespace tabloom::io::xlsx
