// The table of format readers, writers and content probes that the
// engine's file commands dispatch through: one place for every file format.
// An empty entry means the format is recognised but not available in this
// build; the file commands then fail with a message naming the format. The
// programs install the table at start-up (io/builtin_codecs.h); tests swap
// the whole table on their thread with ScopedFormatCodecsOverride.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/region.h"
#include "core/result.h"
#include "io/format.h"
#include "io/decrypt_error.h"
#include "model/workbook.h"

namespace tabloom::core::json {
class ChunkReader;
class Sink;
}  // namespace tabloom::core::json

namespace tabloom::io {

// A workbook read from bytes with the reader's warnings, in order.
struct ImportedWorkbook {
  model::Workbook workbook;
  std::vector<std::string> warnings;
  // The warnings that say damaged content was skipped (a salvaged copy).
  std::vector<std::string> losses = {};
};

// The options of the delimited-text import: 0 as delimiter means detect it
// from the text, 0 as quote means the double quote.
struct CsvImportOptions {
  core::Region region = core::Region::EnUS;
  bool parse_values = true;
  std::uint8_t delimiter = ',';
  std::uint8_t quote = '"';
};

// True when the program evaluates the function itself (handed to the OOXML
// reader; may be null).
using IsLocalFunction = bool (*)(std::string_view name);

// A file format that plugs in as one row keyed by its format name: the
// extensions that name it, a content probe, a reader and a writer (any may be
// null). The engine's file commands open and save a path whose extension
// names none of the formats above through the row that lists the extension,
// so a new format brings its folder under io/ and one row, and no case in the
// engine's file commands.
struct CodecRow {
  std::string_view format;                   // the key: "pdf"
  std::vector<std::string_view> extensions;  // ASCII lower case, without the dot
  std::string_view words;                    // what messages call the files: "PDF documents"
  // True when the bytes are this format; consulted for a file whose name
  // names no format and whose bytes hold no other format's signature.
  bool (*probe)(std::string_view bytes) = nullptr;
  core::Result<ImportedWorkbook> (*read)(std::string_view bytes) = nullptr;
  // `warnings` (may be null) receives what the file leaves out.
  core::Result<std::string> (*write)(const model::Workbook& workbook, std::vector<std::string>* warnings) = nullptr;
};

struct FormatCodecs {
  // The formats that plug in as rows, in the order probes are tried.
  std::vector<CodecRow> rows{};

  // Content probes behind detect_workbook_format. Null: a built-in
  // approximation from the bytes is used (see format.cpp).
  bool (*is_ods_package)(std::string_view bytes) = nullptr;
  bool (*is_xlsb_package)(std::string_view bytes) = nullptr;
  bool (*is_encrypted_ooxml_container)(std::string_view bytes) = nullptr;
  bool (*is_xls_container)(std::string_view bytes) = nullptr;

  // Readers: the error text is the reader's own.
  core::Result<ImportedWorkbook> (*read_xlsx)(std::string_view bytes, IsLocalFunction is_local) = nullptr;
  core::Result<ImportedWorkbook> (*read_xls)(std::string_view bytes) = nullptr;
  core::Result<ImportedWorkbook> (*read_xlsb)(std::string_view bytes) = nullptr;
  core::Result<ImportedWorkbook> (*read_ods)(std::string_view bytes) = nullptr;
  // Delimited text: a one-sheet workbook, with a warning for what did not fit.
  core::Result<ImportedWorkbook> (*import_csv)(std::string_view bytes,
                                               const CsvImportOptions& options) = nullptr;
  // The most bytes import_csv takes (0: no limit of its own), so that a text
  // file opened for it is read no further.
  std::uint64_t import_csv_limit = 0;
  // The JSON workbook form; its error text is the whole message.
  core::Result<ImportedWorkbook> (*read_json)(std::string_view bytes) = nullptr;
  // The same read over text streamed chunk by chunk, strict: a text that
  // only read_json's repairs would open fails here (null: opens read the
  // file whole).
  core::Result<ImportedWorkbook> (*read_json_streamed)(core::json::ChunkReader& text) = nullptr;

  // Encryption: none from read_encryption_info when the header reads.
  std::optional<DecryptError> (*read_encryption_info)(std::string_view bytes) = nullptr;
  DecryptOutcome (*decrypt_ooxml_package)(std::string_view bytes, std::string_view password) = nullptr;

  // Writers: the error text is the writer's own.
  core::Result<std::string> (*write_json)(const model::Workbook& workbook) = nullptr;
  // The same bytes handed to the sink as they are made, so that a save never
  // holds the whole text (null: saves encode with write_json).
  core::Status (*write_json_to)(const model::Workbook& workbook, core::json::Sink& sink) = nullptr;
  // `warnings` (may be null) receives what the saved file leaves out.
  core::Result<std::string> (*write_xlsx)(const model::Workbook& workbook, PackageKind kind,
                                          std::vector<std::string>* warnings) = nullptr;
  // The same package handed to the sink as it is zipped (null: saves
  // encode with write_xlsx).
  core::Status (*write_xlsx_to)(const model::Workbook& workbook, PackageKind kind, core::json::Sink& sink,
                                std::vector<std::string>* warnings) = nullptr;
  // The sheet as delimited text (delimiter 0: the comma) within `limit` bytes.
  core::Result<std::string> (*write_delimited_text)(const model::Workbook& workbook, std::uint64_t sheet,
                                                    std::uint8_t delimiter, std::size_t limit) = nullptr;
  // The active sheet as one HTML page within the byte and merged-cell limits.
  core::Result<std::string> (*export_html)(const model::Workbook& workbook, std::size_t limit,
                                           std::size_t merged_limit) = nullptr;
  // The elements the sheet's saved OOXML worksheet would hold once the listed
  // cells exist, so that a command creating many cells can keep the file
  // within what the reader accepts. Null: nothing to keep within.
  core::Result<std::uint64_t> (*count_worksheet_elements)(const model::Workbook& workbook, std::size_t sheet,
                                                          std::span<const core::CellRef> cells) = nullptr;
};

// The row of the format with that key, or none.
const CodecRow* find_codec_row(std::string_view format);
// The row whose extensions hold the path's extension, or none.
const CodecRow* codec_row_for_path(std::string_view path);
// The first row with a probe that recognises the bytes, or none.
const CodecRow* codec_row_for_bytes(std::string_view bytes);

// The table in force on this thread: the scoped override, else the table
// the program installed, else an empty table.
const FormatCodecs& format_codecs();
// Installs the table for every thread; the program calls it at start-up,
// before other threads use the table. The table must outlive its use.
void set_format_codecs(const FormatCodecs& codecs);

// Replaces the table on the current thread while it lives (tests).
class ScopedFormatCodecsOverride {
 public:
  explicit ScopedFormatCodecsOverride(const FormatCodecs& codecs);
  ~ScopedFormatCodecsOverride();
  ScopedFormatCodecsOverride(const ScopedFormatCodecsOverride&) = delete;
  ScopedFormatCodecsOverride& operator=(const ScopedFormatCodecsOverride&) = delete;

 private:
  const FormatCodecs* previous_;
};

}  // namespace tabloom::io
