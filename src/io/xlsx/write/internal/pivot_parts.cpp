// The pivot parts of one sheet: each PivotTable's cache planned, shared with
// an equal cache of an earlier PivotTable or written as new cache parts, and
// its PivotTable part numbered, related and queued.
#include "io/xlsx/write/internal/pivot_parts.h"

#include <algorithm>
#include <string>

namespace tabloom::io::xlsx {

namespace {

// Plans a cache for each PivotTable of a sheet and settles which cache part the table points to. A
// kept cache that still fits is tried first, then an equal cache made earlier in the save, and
// only then are new cache parts added to the package. The shared state carries caches, queued
// tables and the table count from sheet to sheet, so part numbers run on across the workbook.
// PivotTable parts are only queued here, while their relationships are written at once.
constexpr std::string_view kRecordsContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml";
constexpr std::string_view kDefinitionContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml";

// Compares the plan with the queued plan that made each cache, so no second copy of the fields is
// held. The bounds checks skip a cache whose queue entry is gone.
std::optional<std::uint32_t> shared_cache(const PivotPartsState& state, const PivotCachePlan& plan) {
  for (std::size_t k = 0; k < state.first_tables.size() && k < state.caches.size(); ++k) {
    const std::size_t first = state.first_tables[k];
    if (first < state.pending.size() && state.pending[first].plan.same_cache(plan)) return state.caches[k].cache_id;
  }
  return std::nullopt;
}

// The kept cache that the PivotTables read with this plan's cache id were read from.
const KeptCacheParts* kept_cache_of(const PivotPartsState& state, const PivotCachePlan& plan) {
  if (!plan.cache_id) return nullptr;
  for (const KeptCacheParts& kept : state.kept_caches)
    if (kept.model_cache_id == *plan.cache_id) return &kept;
  return nullptr;
}

// The last cache has the highest id, so one past it is unused by the others; reserved ids are then
// stepped over. With caches 1 and 2 and id 3 reserved, the result is 4.
std::uint32_t free_cache_id(const PivotPartsState& state) {
  std::uint32_t id = state.caches.empty() ? 1 : state.caches.back().cache_id + 1;
  while (state.reserved_cache_ids.count(id)) ++id;
  return id;
}

// The id must be in `caches`, since the search result is dereferenced unchecked. Kept caches are
// not listed there.
const PivotCacheEntry& cache_entry(const PivotPartsState& state, std::uint32_t cache_id) {
  return *std::find_if(state.caches.begin(), state.caches.end(),
                       [&](const PivotCacheEntry& entry) { return entry.cache_id == cache_id; });
}

std::uint32_t add_cache_parts(PivotPartsState& state, const model::Workbook& workbook, PackageWriter& package,
                              const PivotCachePlan& plan) {
  // The part number counts new caches and can differ from the id: with id 1 reserved, the first
  // cache is part 1 with id 2.
  const std::uint32_t number = static_cast<std::uint32_t>(state.caches.size() + 1);
  const std::uint32_t cache_id = free_cache_id(state);
  const std::string n = std::to_string(number);
  std::optional<std::string> records_id;
  if (plan.records) {
    Relationships relationships;
    records_id = relationships.add("pivotCacheRecords", "pivotCacheRecords" + n + ".xml");
    package.add_part("xl/pivotCache/_rels/pivotCacheDefinition" + n + ".xml.rels", relationships.to_xml(),
                     std::nullopt);
    package.add_part("xl/pivotCache/pivotCacheRecords" + n + ".xml", write_pivot_cache_records(plan),
                     kRecordsContentType);
  }
  package.add_part("xl/pivotCache/pivotCacheDefinition" + n + ".xml",
                   write_pivot_cache_definition(plan, records_id, workbook.date_system), kDefinitionContentType);
  state.caches.push_back({cache_id, "pivotCache/pivotCacheDefinition" + n + ".xml"});
  // This is the index the caller's next push to `pending` takes, so nothing else may be queued in
  // between.
  state.first_tables.push_back(state.pending.size());
  return cache_id;
}

}  // namespace

void write_pivot_parts(PivotPartsState& state, const model::Workbook& workbook, std::size_t sheet_index,
                       PackageWriter& package, Relationships& sheet_relationships) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return;
  for (std::size_t i = 0; i < sheet->pivots.size(); ++i) {
    std::optional<PivotCachePlan> plan = build_pivot_cache_plan(workbook, sheet->pivots[i], sheet_index);
    // A skipped PivotTable uses up no part number.
    if (!plan) continue;
    std::optional<std::uint32_t> cache;
    std::string cache_target;
    if (const KeptCacheParts* kept = kept_cache_of(state, *plan)) {
      if (auto on_kept = plan_on_kept_cache(workbook, *plan, sheet_index, *kept)) {
        // The queued plan must index the kept cache's fields and items, not the fresh ones.
        plan = std::move(on_kept);
        cache = kept->cache_id;
        cache_target = kept->target;
      }
    }
    if (!cache) cache = shared_cache(state, *plan);
    if (!cache) cache = add_cache_parts(state, workbook, package, *plan);
    // Entry targets are relative to `xl/`, but this one is read from `xl/pivotTables/`, hence the
    // `../`. A kept target is already absolute.
    if (cache_target.empty()) cache_target = "../" + cache_entry(state, *cache).target;
    // The records now live in their part; the queued plan needs only the fields.
    if (plan->records) plan->records->clear();
    plan->record_rows.clear();

    const std::uint32_t table_number = ++state.table_count;
    const std::string m = std::to_string(table_number);
    sheet_relationships.add("pivotTable", "../pivotTables/pivotTable" + m + ".xml");
    Relationships table_relationships;
    table_relationships.add("pivotCacheDefinition", cache_target);
    package.add_part("xl/pivotTables/_rels/pivotTable" + m + ".xml.rels", table_relationships.to_xml(),
                     std::nullopt);
    state.pending.push_back(
        {"xl/pivotTables/pivotTable" + m + ".xml", sheet_index, i, *cache, std::move(*plan)});
  }
}

}  // namespace tabloom::io::xlsx
