// The encoder choice for a save path: the format its extension names
// (io/format.h), refusing the formats that are read but never written, and
// the bytes from the codec table's writer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/command_error.h"
#include "io/format.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// The bytes to store for a save to `path`, the format following its
// extension: "{name}: unknown file format. Save as .xlsx, .csv, .tsv, .json
// or .html." when the extension names none. `warnings`, when given,
// receives what an OOXML file leaves out of the workbook.
CommandResult<std::string> save_format_for_path(const model::Workbook& workbook, std::string_view path,
                                                std::vector<std::string>* warnings = nullptr);
// Refuses the import-only formats (xls, xlsb, ods), else encodes the
// workbook in the format; CSV, TSV and HTML hold the active sheet only.
CommandResult<std::string> check_save_format(const model::Workbook& workbook, std::string_view path,
                                             io::FileFormat format, std::vector<std::string>* warnings = nullptr);
// For the command-line program: the output path is resolved first (its
// failure "{path}: {error}"), then save_format_for_path serialises it.
CommandResult<std::string> workbook_bytes_for_path(const model::Workbook& workbook, std::string_view path,
                                                   std::vector<std::string>* warnings = nullptr);

}  // namespace tabloom::engine
