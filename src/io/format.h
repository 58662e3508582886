// Workbook file formats: the built-in format a file name's extension names
// (from the built-in codec rows), the format recognised from a file's leading
// bytes (through the codec table's content probes), and the names messages
// use for files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::io {

// The built-in format a file extension names, each the row of the same key
// in the codec table.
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
// "xlsm" Xlsm, "xltx" Xltx, "xltm" Xltm, anything else Xlsx.
PackageKind package_kind_for_path(std::string_view path);
// The workbook keeps macro or dialog sheets from the package it was read
// from; only a macro-enabled package holds them.
bool keeps_macro_sheets(const model::Workbook& workbook);

// The bytes detect_workbook_format looks at to tell text from other bytes;
// the signatures it starts from are shorter.
inline constexpr std::size_t kDetectSampleBytes = 4096;

// From the leading bytes only: ZIP and compound-file signatures, byte-order
// marks, and a control-byte count over the first 4,096 bytes. Never fails.
// The packages and compound files are told apart by the codec table's
// probes, which may look at the whole of the bytes.
WorkbookFormat detect_workbook_format(std::string_view bytes);

// Why a compound file (detect_workbook_format gives OtherCompoundFile) cannot
// be read at all: "damaged compound file: ..."; none for a sound one, which
// simply holds no workbook.
std::optional<std::string> compound_file_damage(std::string_view bytes);

// What bytes that are not text nor a workbook (detect_workbook_format gives
// Unknown) look like, for the message that refuses them: "a PNG image", "a
// JPEG image", "a PDF document" ... and "binary data" for anything else.
std::string_view binary_content_kind(std::string_view bytes);
// The workbook format of bytes that begin with the first record of a
// BIFF2, BIFF3 or BIFF4 workbook or sheet (formats older than the legacy
// binary one that is read): "BIFF4 (4.0)". None for anything else.
std::optional<std::string_view> older_biff_format(std::string_view bytes);

// The key of the format's codec row: "xlsx", "csv" ...
std::string_view format_key(FileFormat format);

// The name messages about a path's format use: its final component when
// that is valid UTF-8 and not empty, else the whole path as given.
std::string format_message_name(std::string_view path);

// The workbook forms a save can write with the codecs installed on this
// thread (paged exports such as PDF left out), as a hint reads them:
// ".xlsx, .xlsm, .csv, .tsv or .json".
std::string savable_extensions_text();

}  // namespace tabloom::io
