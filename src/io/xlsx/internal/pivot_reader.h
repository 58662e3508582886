// PivotTables read back from an OOXML package: the workbook's list of pivot
// caches, each cache definition read once into its source and fields, and a
// sheet's PivotTable parts rebuilt as model PivotTables.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/read_context.h"
#include "model/pivot_table.h"

namespace tabloom::io::xlsx {

struct LoadedCacheGroup {
  std::optional<std::uint32_t> base;
  model::PivotDateGroup group_by = model::PivotDateGroup::None;  // None: any other grouping
  std::vector<std::string> items;
};

struct LoadedCacheField {
  std::string name;
  std::vector<std::string> shared_items;  // item labels
  std::optional<LoadedCacheGroup> group;
  bool database_field = true;
  std::optional<std::string> formula;  // as stored in the file

  // The group items when there are any, else the shared items.
  const std::vector<std::string>& item_labels() const {
    return group && !group->items.empty() ? group->items : shared_items;
  }
};

struct LoadedPivotCache {
  std::string source;  // the PivotTable's `source` as the model keeps it
  std::vector<LoadedCacheField> fields;
  std::uint32_t cache_id = 0;  // given when the first PivotTable on it is read
};

// What one workbook read keeps of its pivot caches.
struct PivotReadState {
  std::map<std::uint32_t, std::string> cache_parts;  // cacheId -> part name
  // Part name -> the cache read from it, or none when it could not be used.
  std::map<std::string, std::optional<LoadedPivotCache>> loaded;
  std::uint32_t next_table_id = 1;
  std::uint32_t next_cache_id = 1;
};

// The workbook's `pivotCaches` list resolved through its relationships.
PivotReadState read_pivot_caches(const XmlElement& workbook_root, const std::vector<Relationship>& workbook_rels);

// One cache definition part; none (after a warning) when it cannot be used.
// `default_sheet` names the sheet a reference without sheet lies on.
XlsxResult<std::optional<LoadedPivotCache>> read_pivot_cache_definition(WorkbookReadContext& context,
                                                                        std::string_view part_name,
                                                                        std::string_view default_sheet);
// The label of one shared or group item element.
std::string pivot_item_label(const XmlElement& item, bool date_1904);

// Once every sheet is read: a field's stored item order that is only the
// order its source data meets the items in is dropped (a field without a
// sort shows them so anyway), so that a list written in data order reads
// back as it was.
void drop_data_order_item_lists(model::Workbook& workbook);

// The PivotTables of the worksheet part, in the order of its relationships.
// Errors are those of the package: unreadable relationships or parts.
XlsxResult<std::vector<model::PivotTable>> read_pivot_table_part(WorkbookReadContext& context,
                                                                  PivotReadState& state,
                                                                  std::string_view sheet_part,
                                                                  std::string_view sheet_name);
// One pivotTableDefinition on its cache; none (after a warning) without a valid location.
std::optional<model::PivotTable> read_pivot_table_definition(WorkbookReadContext& context, const XmlElement& root,
                                                             const LoadedPivotCache& cache, std::uint32_t id);

}  // namespace tabloom::io::xlsx
