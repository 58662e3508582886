// Saving a workbook as an OOXML package (xlsx, xlsm, xltx, xltm), in memory
// or streamed to a sink, and the
// measure of a worksheet part that the border command uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "io/format.h"
#include "model/workbook.h"
#include "package/xlsx_error.h"

namespace tabloom::core::json {
class Sink;
}  // namespace tabloom::core::json
namespace tabloom::package::zip {
class ZipOutput;
}  // namespace tabloom::package::zip

namespace tabloom::io::xlsx {

// The package bytes. Invalid for a workbook that cannot be saved (no sheet,
// a bad sheet name, a cell picture under a formula other than IMAGE, no
// free sheet id); TooLarge for a part larger than a reader accepts; the
// part writers' and the ZIP writer's errors as they come. Nothing partial
// is returned and the workbook is not changed. What a successful save left
// out (a picture without data, an ink stroke without a written form, an
// object hyperlink that cannot be saved) goes to `warnings` when given, one
// sentence each.
package::XlsxResult<std::vector<std::uint8_t>> write_xlsx_package(const model::Workbook& workbook, PackageKind kind,
                                                                   std::vector<std::string>* warnings = nullptr);

// The same package handed to `output` as it is zipped, so that only the
// deflated parts are held, never the whole archive; nothing is handed out
// for a workbook write_xlsx_package would refuse.
package::XlsxResult<void> write_xlsx_package_to(const model::Workbook& workbook, PackageKind kind,
                                                package::zip::ZipOutput& output,
                                                std::vector<std::string>* warnings = nullptr);
// The codec table's streaming entry: write_xlsx_package_to a sink, the
// error's display text (a sink that refuses bytes fails the write).
core::Status write_xlsx_to(const model::Workbook& workbook, PackageKind kind, core::json::Sink& sink,
                           std::vector<std::string>* warnings = nullptr);

// The codec table's entry: write_xlsx_package with the error's display text.
core::Result<std::string> write_xlsx(const model::Workbook& workbook, PackageKind kind,
                                     std::vector<std::string>* warnings = nullptr);

// The number of elements the sheet's worksheet part would hold once the
// listed cells exist: every element below the root as a save writes it
// (the sheet as the selected tab), plus one per listed cell not yet written.
// Saturates at the largest 64-bit count.
package::XlsxResult<std::uint64_t> worksheet_element_count(const model::Workbook& workbook, std::size_t sheet_index,
                                                           std::span<const core::CellRef> cells);


}  // namespace tabloom::io::xlsx
