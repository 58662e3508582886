// The encoder choice for a save path: the codec row its extension names,
// refusing the formats that are read but never written, and the bytes from
// the row's writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command_error.h"
#include "io/codecs.h"
#include "io/format.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// The bytes to store for a save to `path`, in the format of the codec row
// its extension names: "{name}: unknown file format. Save as .xlsx, .csv,
// .tsv, .json or .html." when it names none. `warnings`, when given,
// receives what the file leaves out of the workbook.
CommandResult<std::string> save_format_for_path(const model::Workbook& workbook, std::string_view path,
                                                std::vector<std::string>* warnings = nullptr);
// Refuses the import-only formats (their row's refusal), else encodes the
// workbook with the row's writer; the one-sheet formats hold the active
// sheet only.
CommandResult<std::string> check_save_format(const model::Workbook& workbook, std::string_view path,
                                             const io::CodecRow& row, std::vector<std::string>* warnings = nullptr);
// True when a save with the row can be written into the file as it is made
// (the row streams, as the JSON form and OOXML packages do), never held
// whole in memory.
bool streams_save(const io::CodecRow& row);
// A save written by save_streamed: where it went and how many bytes it holds.
struct StreamedSave {
  std::filesystem::path destination;
  std::uint64_t bytes = 0;
  // What the file kept differently from the one it replaced (its owner).
  std::vector<std::string> notes;
};
// The streamed form of check_save_format followed by save_workbook_file
// (engine/file/file_io.h): the same refusals, the same atomic replacement.
// A failure while writing leaves the destination as it was: the file
// system's error as a failed write would give it, else the writer's own.
CommandResult<StreamedSave> save_streamed(const model::Workbook& workbook, std::string_view path,
                                          const io::CodecRow& row,
                                          const std::optional<std::filesystem::path>& expected,
                                          std::vector<std::string>* warnings = nullptr);
// A paged document (a row marked `paged`, such as PDF) written to `path`
// as an export: its size, its page count and what its writer warned of.
struct WrittenPages {
  std::size_t bytes = 0;
  std::size_t pages = 0;
  std::vector<std::string> warnings;
  // What the file kept differently from the one it replaced (its owner).
  std::vector<std::string> notes;
};
// `document_name` and `document_path` are the workbook's display name and
// its own file's path (empty when never saved), for the pages' &F and &Z
// codes and the file's title.
CommandResult<WrittenPages> write_paged_file(const model::Workbook& workbook, std::string_view path,
                                             const io::CodecRow& row, std::string_view document_name,
                                             std::string_view document_path);
// What the desktop program tells after saving a workbook in a values-only
// format (CSV, text) to `path`: the active sheet's values only are in the
// file, the rest stays in its window. Programs without windows say it in
// their own words instead.
std::string values_only_save_message(std::string_view path);

// For the command-line program: the output path is resolved first (its
// failure "{path}: {error}"), then save_format_for_path serialises it.
CommandResult<std::string> workbook_bytes_for_path(const model::Workbook& workbook, std::string_view path,
                                                   std::vector<std::string>* warnings = nullptr);

}  // namespace tabloom::engine
