// The encoder choice for a save path: the format its extension names
// (io/format.h), refusing the formats that are read but never written, and
// the bytes from the codec table's writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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
// True when a save in `format` can be written into the file as it is made
// (the codec table streams the JSON form and OOXML packages), never held
// whole in memory.
bool streams_save(io::FileFormat format);
// A save written by save_streamed: where it went and how many bytes it holds.
struct StreamedSave {
  std::filesystem::path destination;
  std::uint64_t bytes = 0;
};
// The streamed form of check_save_format followed by save_workbook_file
// (engine/file/file_io.h): the same refusals, the same atomic replacement.
// A failure while writing leaves the destination as it was: the file
// system's error as a failed write would give it, else the writer's own.
CommandResult<StreamedSave> save_streamed(const model::Workbook& workbook, std::string_view path,
                                          io::FileFormat format,
                                          const std::optional<std::filesystem::path>& expected,
                                          std::vector<std::string>* warnings = nullptr);
// For the command-line program: the output path is resolved first (its
// failure "{path}: {error}"), then save_format_for_path serialises it.
CommandResult<std::string> workbook_bytes_for_path(const model::Workbook& workbook, std::string_view path,
                                                   std::vector<std::string>* warnings = nullptr);

}  // namespace tabloom::engine
