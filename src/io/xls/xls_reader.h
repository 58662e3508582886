// The .xls (BIFF8) import: the compound file's Workbook stream into a new
// workbook with the warnings of the read, and the content test that
// recognises an .xls container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "io/codecs.h"
#include "io/import_warnings.h"
#include "io/xls/globals.h"
#include "model/workbook.h"

namespace tabloom::io::xls {

struct XlsReadOutcome {
  model::Workbook workbook;
  // The summary sentence first, then the warnings of the read in order.
  std::vector<std::string> warnings;
  // The warnings that say content was lost on reading (also among `warnings`).
  std::vector<std::string> losses = {};
};

// The first sentence of every successful import's warnings.
inline constexpr std::string_view kXlsSummary =
    "Imported from a 97-2003 (.xls) workbook: values, formulas, common cell formatting, merged cells, column "
    "widths, row heights, defined names and supported data validation rules were read. Charts, pictures, "
    "comments, conditional formatting and macros are not imported yet. Save as .xlsx; saving .xls is not "
    "supported.";

XlsxResult<XlsReadOutcome> read_xls_container(ByteSpan bytes);
XlsxResult<XlsReadOutcome> read_xls_streams(ByteSpan bytes, ImportBudget& budget);
// True when the bytes open as a compound file with a root-level stream
// named "Workbook" or "Book".
bool is_xls_container(std::string_view bytes);
// The codec table's entry: read_xls_container, then the long-text check.
core::Result<ImportedWorkbook> read_xls(std::string_view bytes);

// Where a NAME record's sheet index lands: dropped, workbook level or a sheet.
struct NameScope {
  bool keep = false;
  std::optional<std::size_t> sheet;  // none: the workbook
};
NameScope sheet_for_name_scope(const std::vector<std::optional<std::size_t>>& sheet_index, std::uint16_t k);
// `sheet_index` holds per BOUNDSHEET entry the workbook sheet it became.
void import_defined_names(const XlsGlobals& globals,
                          const std::vector<std::optional<std::size_t>>& sheet_index,
                          model::Workbook& workbook, ImportWarnings& warnings);

}  // namespace tabloom::io::xls
