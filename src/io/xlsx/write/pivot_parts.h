// PivotTables in OOXML packages: their cache and table parts written on
// save, and read back on open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/package_writer.h"
#include "io/xlsx/read_context.h"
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

// The caches and queued PivotTable parts of one save.
struct PivotPartsState {
  std::vector<PivotCacheEntry> caches;
};

// Called once per sheet, after its worksheet text is made and before its
// parts are added: the sheet's PivotTables join the state and their
// relationships the sheet's list.
void write_pivot_parts(PivotPartsState& state, const model::Workbook& workbook, std::size_t sheet_index,
                       PackageWriter& package, Relationships& sheet_relationships);
// The number-format codes of the queued PivotTables' data fields, each once.
std::vector<std::string> pivot_number_format_codes(const PivotPartsState& state, const model::Workbook& workbook);
// Writes the queued PivotTable parts; `number_format_id` gives the id of a code.
void write_pending_pivot_tables(PivotPartsState& state, const model::Workbook& workbook, PackageWriter& package,
                                const std::function<std::optional<std::uint32_t>(std::string_view)>& number_format_id);

// ---- reading ----

// What the reader keeps of the workbook's pivot caches.
struct PivotReadState;

}  // namespace tabloom::io::xlsx
