// Workbook file formats: the format a file name's extension names, the
// format recognised from a file's leading bytes, and the choice of encoder
// for a save path (refusing the formats that are read but never written).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// The format a file extension names; the codes are the engine's own.
enum class FileFormat : std::uint8_t { Xlsx = 0, Xls = 1, Xlsb = 2, Ods = 3, Csv = 4, Tsv = 5, Json = 6, Html = 7 };

// The format recognised from the bytes themselves.
enum class WorkbookFormat : std::uint8_t {
  Xlsx = 0,
  Xlsb = 1,
  Ods = 2,
  Text = 3,
  EncryptedOoxml = 4,
  Xls = 5,
  OtherCompoundFile = 6,
  Unknown = 7,
};

// The kind of OOXML package a save writes, from the path's extension.
enum class PackageKind : std::uint8_t { Xlsx = 0, Xlsm = 1, Xltx = 2, Xltm = 3 };

// The extension of the path's final component (text after its last dot; a
// name whose only dot leads it, or that ends in a dot, has none), ASCII
// lower-cased; none when absent or not valid UTF-8.
std::optional<std::string> path_extension(std::string_view path);
// xlsx xlsm xltx xltm, xls xlt, xlsb, ods, csv, tsv tab txt, json zqjson,
// html htm; none for anything else.
std::optional<FileFormat> file_format_for_extension(std::string_view path);
// The format with that code; none for any other code.
std::optional<FileFormat> file_format_from_code(std::uint8_t code);
// "xlsm" Xlsm, "xltx" Xltx, "xltm" Xltm, anything else Xlsx.
PackageKind package_kind_for_path(std::string_view path);

// From the leading bytes only: ZIP and compound-file signatures, byte-order
// marks, and a control-byte count over the first 4,096 bytes. Never fails.
WorkbookFormat detect_workbook_format(std::string_view bytes);

// The bytes to store for a save to `path`, the format following its
// extension: "{name}: unknown file format. Save as .xlsx, .csv, .tsv, .json
// or .html." when the extension names none.
CommandResult<std::string> save_format_for_path(const model::Workbook& workbook, std::string_view path);
// Refuses the import-only formats (xls, xlsb, ods), else encodes the
// workbook in the format; CSV, TSV and HTML hold the active sheet only.
CommandResult<std::string> check_save_format(const model::Workbook& workbook, std::string_view path,
                                             FileFormat format);
// For the command-line program: the output path is resolved first (its
// failure "{path}: {error}"), then save_format_for_path serialises it.
CommandResult<std::string> workbook_bytes_for_path(const model::Workbook& workbook, std::string_view path);

}  // namespace tabloom::engine
