// Writing kept content back on save: free names for kept parts, their
// relationship parts with targets moved to the new names, new relationship
// Ids for the owner parts with every kept fragment remapped, kept chart
// sheets with their sheet ids, and the worksheet's VML drawing, controls,
// query tables and extension records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "io/xlsx/package_writer.h"
#include "io/xlsx/preserve/internal/passthrough.h"
#include "io/xlsx/preserve/internal/rel_refs.h"
#include "io/xlsx/write/internal/pivot_cache_plan.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// Old part key (kept_part_key) -> the name the part is written under.
using PartNameMap = std::unordered_map<std::string, std::string>;

std::string allocate_kept_part_name(KeptPartNames& names, std::string_view part_name);
PartNameMap write_kept_parts(PackageWriter& writer, const std::vector<PassthroughPart>& parts);
// "/" + the new name of an internal target, the text as read of an external
// one; none when the target part was not written.
std::optional<std::string> kept_relationship_target(const Relationship& relationship,
                                                    const PartNameMap& part_names);
std::string kept_relationships_xml(const std::vector<Relationship>& relationships,
                                   const PartNameMap& part_names);
RelationshipIdMap remap_owner_relationships(Relationships& owner,
                                            const std::vector<Relationship>& relationships,
                                            const PartNameMap& part_names);

// ---- worksheet ----

struct SheetWriteBack {
  PartNameMap part_names;
  RelationshipIdMap relationship_ids;
  model::OpaqueRef handle;  // keeps `passthrough` alive
  const Passthrough* passthrough = nullptr;
};

SheetWriteBack begin_sheet_write_back(const model::Sheet& sheet, Relationships& sheet_relationships,
                                      PackageWriter& writer);
std::optional<std::string> page_setup_relationship_id(const SheetWriteBack& write_back);
// For a sheet without comments: the Id for `legacyDrawing`, or none.
std::optional<std::string> write_kept_legacy_drawing(const SheetWriteBack& write_back,
                                                     Relationships& sheet_relationships,
                                                     PackageWriter& writer);
// For a sheet with comments: the VML text to write under `vml_part_name`.
std::string merge_legacy_drawing(const SheetWriteBack& write_back, std::string_view vml_part_name,
                                 std::string_view written_vml, PackageWriter& writer);
std::string sheet_control_fragments(const SheetWriteBack& write_back);
void write_table_query_relationships(const SheetWriteBack& write_back, std::string_view table_name,
                                     std::string_view table_part_name, PackageWriter& writer);
std::string sheet_extension_records(const SheetWriteBack& write_back);

// ---- workbook ----

struct WorkbookWriteBack {
  std::string external_references;
  std::string extensions;
  std::vector<ChartSheetEntry> chart_sheets;  // relationship_id already the new Id
  std::vector<KeptPivotCache> pivot_caches;   // relationship_id already the new Id
  // Those of them that modelled PivotTables were read from too.
  std::vector<KeptCacheParts> shared_pivot_caches;
  PartNameMap part_names;
  // Kept PivotTable parts already related to a sheet: a copy of a sheet
  // shares its kept record, and a PivotTable part has one owner.
  std::unordered_set<std::string> related_pivot_tables;
};

// Macro and dialog sheets are written to macro-enabled packages only.
WorkbookWriteBack prepare_workbook_write_back(const model::Workbook& workbook,
                                              Relationships& workbook_relationships, PackageWriter& writer,
                                              bool macro_enabled = true);
std::string workbook_fragments_named(const model::Workbook& workbook, std::string_view element);
// The sheet's relationships to its PivotTables kept as read, whose parts the
// workbook's write-back wrote; each part goes to the first sheet that has it.
void add_kept_pivot_relationships(WorkbookWriteBack& write_back, const model::Sheet& sheet,
                                  Relationships& sheet_relationships);
void add_kept_package_relationships(Relationships& package_relationships, PackageWriter& writer);

// ---- chart sheets and sheet ids ----

// Relationship Id -> the sheet names its chart formulas refer to.
using ChartSheetNameCache = std::unordered_map<std::string, std::vector<std::string>>;

bool keep_chart_sheet(const model::Workbook& workbook, const Passthrough& passthrough,
                      const ChartSheetEntry& entry, ChartSheetNameCache& cache);
// The sheet names that `Name!` references of a formula text name.
std::vector<std::string> formula_sheet_names(std::string_view formula);
// Keys of every kept part reachable from `target` through the kept parts'
// internal relationships, `target` included.
std::unordered_set<std::string> reachable_kept_parts(const Passthrough& passthrough, std::string_view target);

struct SheetIdAllocator {
  std::unordered_set<std::uint32_t> reserved;
  std::unordered_set<std::uint32_t> used;
  std::uint64_t next = 1;
};

SheetIdAllocator make_sheet_id_allocator(const model::Workbook& workbook,
                                         const WorkbookWriteBack& write_back);
std::optional<std::uint32_t> allocate_sheet_id(SheetIdAllocator& allocator,
                                               std::optional<std::uint32_t> preferred);
std::size_t written_sheet_index(const WorkbookWriteBack& write_back, std::size_t index);
core::Result<std::string> write_kept_sheet_entries(const WorkbookWriteBack& write_back, std::size_t n,
                                                   bool at_end, SheetIdAllocator& allocator);

}  // namespace tabloom::io::xlsx
