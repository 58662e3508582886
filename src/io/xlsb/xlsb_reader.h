// The .xlsb import, data only: the package walk and workbook part, the
// shared strings and the worksheets, into a new workbook with its warnings.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/value.h"
#include "io/codecs.h"
#include "io/import_warnings.h"
#include "io/xlsb/records.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "package/opc/package.h"

namespace tabloom::io::xlsb {

// The first warning of every import: what an .xlsb import never reads.
inline constexpr std::string_view kXlsbDataOnlyNotice =
    "XLSB data-only import: formulas become their saved results and will not recalculate. Formatting, charts, "
    "images, macros and other features are not imported; dates, currency and percentages may display as "
    "numbers. Save a new .xlsx file; XLSB saving is not supported.";

struct XlsbReadOutcome {
  model::Workbook workbook;
  ImportWarnings warnings;
};

struct XlsbSheetEntry {
  std::optional<std::string> relationship_id;
  std::string name;
  model::Visibility visibility = model::Visibility::Visible;
};

// `limits` are the package reader's (tests lower them).
XlsxResult<XlsbReadOutcome> read_xlsb_workbook(std::string_view bytes,
                                               const package::PackageLimits& limits = {});
// The codec table's entry: read_xlsb_workbook, then the long-text check.
core::Result<ImportedWorkbook> read_xlsb(std::string_view bytes);

// The sheet list; sets the workbook's date system.
XlsxResult<std::vector<XlsbSheetEntry>> read_xlsb_workbook_part(std::span<const std::uint8_t> part,
                                                                model::Workbook& workbook,
                                                                ImportWarnings& warnings);
// The shared texts, as Text values shared by every cell that uses them.
XlsxResult<std::vector<core::Value>> read_xlsb_shared_strings(std::span<const std::uint8_t> part,
                                                              XlsbBudget& budget, ImportWarnings& warnings);
XlsxResult<model::Sheet> read_xlsb_worksheet(std::span<const std::uint8_t> part, std::string_view name,
                                             const std::vector<core::Value>& shared_strings,
                                             XlsbBudget& budget, ImportWarnings& warnings);
// The value of cell record `id` from its value field on; the formula after
// the value of formula records is read past.
XlsxResult<core::Value> decode_xlsb_cell_value(std::uint16_t id, XlsbCursor& cursor,
                                               const std::vector<core::Value>& shared_strings,
                                               XlsbBudget& budget);
// The number of an RK field; non-finite results are refused.
XlsxResult<double> decode_xlsb_rk(std::uint32_t rk);

}  // namespace tabloom::io::xlsb
