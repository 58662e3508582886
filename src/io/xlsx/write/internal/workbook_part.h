// The workbook-level texts of a save: the checks a workbook must pass, the
// workbook part with its sheets, defined names and calculation settings, and
// the fixed or small parts beside it (shared strings, dynamic-array
// metadata, persons, document properties).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "io/format.h"
#include "io/xlsx/package_writer.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// The declaration line every XML part of a save begins with.
inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::size_t kMaxSheetNameChars = 31;
inline constexpr std::string_view kWorksheetContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// True for the macro-enabled kinds (xlsm, xltm): they keep the VBA project.
bool is_macro_enabled(PackageKind kind);
// The content type of xl/workbook.xml for the kind.
std::string_view workbook_content_type(PackageKind kind);

// Invalid "sheet name \"{name}\" {reason}; rename the sheet before saving as
// XLSX" for the first sheet whose name is blank, longer than 31 characters,
// holds one of : \ / ? * [ ] or repeats an earlier name (ASCII case ignored).
package::XlsxResult<void> check_sheet_names_for_xlsx(const model::Workbook& workbook);
// Invalid when a cached cell picture shares its cell with a formula that is
// not a call of IMAGE.
package::XlsxResult<void> check_cell_pictures_for_xlsx(const model::Workbook& workbook);

// The range with dollar signs: "$1:$2" for whole rows, "$A:$B" for whole
// columns, "$A$1" for one cell, "$A$1:$B$2" otherwise.
std::string absolute_range_text(const core::RangeRef& range);

// The index of the sheet the workbook opens on: the active sheet when it
// exists and is visible, else the first visible sheet, else 0.
std::size_t active_sheet_index(const model::Workbook& workbook);

// What the workbook part is built from besides the workbook.
struct WorkbookPartTexts {
  std::string file_version;         // a kept fileVersion element, or empty
  std::size_t active_tab = 0;       // position of the active sheet in the written list
  std::string sheets;               // the sheet elements
  std::string external_references;  // kept XML that follows `sheets`
  std::string defined_names;        // the definedName elements
  std::string pivot_caches;         // the pivotCaches element, or empty
  std::string extensions;           // kept ext records, or empty
};
std::string workbook_part_xml(const model::Workbook& workbook, const WorkbookPartTexts& texts,
                              bool needs_full_calc_on_load);

// The definedName elements: the workbook's names (empty, repeated in ASCII
// case within a scope, or scoped past the last sheet are skipped), the chart
// data names, then each sheet's print area and print titles. `position`
// gives a model sheet's place in the written list.
std::string defined_names_xml(const model::Workbook& workbook, const std::vector<std::string>& chart_data,
                              const std::function<std::size_t(std::size_t)>& position);

// The small workbook-wide parts.
std::string shared_strings_xml(const SharedStringTable& table);
std::string dynamic_array_metadata_xml();
std::string persons_xml(const std::vector<std::string>& persons);
std::string core_properties_xml(const model::DocProps& props);
std::string app_properties_xml(const model::DocProps& props);

}  // namespace tabloom::io::xlsx
