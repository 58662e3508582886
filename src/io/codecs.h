// The table of file formats that the engine's file commands dispatch
// through: one row per format with its reader, writer and content probe.
// An empty entry means the format is recognised but not available in this
// build; the file commands then fail with a message naming the format. The
// programs install the table at start-up (io/builtin_codecs.h, with the rows
// the engine adds); tests swap the whole table on their thread with
// ScopedFormatCodecsOverride.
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

// What a reader is handed besides the bytes.
struct ReadOptions {
  IsLocalFunction is_local = nullptr;  // OOXML: the functions the program computes itself
  CsvImportOptions text{};             // delimited text
};

// What a writer is handed besides the workbook.
struct WriteOptions {
  PackageKind package = PackageKind::Xlsx;       // OOXML: the kind the path's extension names
  std::vector<std::string>* warnings = nullptr;  // receives what the file leaves out (may be null)
  std::size_t* pages = nullptr;                  // a paged document's page count (may be null)
  // What a paged document's headers and footers and its title name: the
  // workbook's display name (the file name once saved) and its path.
  std::string_view document_name = {};
  std::string_view document_path = {};
};

// What an open does with bytes that carry no package signature, under a name
// with the row's extension.
enum class UnsignedBytes : std::uint8_t {
  // The row's reader takes anything: a format without a signature of its own.
  Anything,
  // The row's reader takes text and empty files; other bytes are refused by
  // what they look like.
  Text,
  // The name of a package format over text: the content decides (a JSON
  // workbook or delimited text) and the open says what it found. Other bytes
  // are refused, and an empty file goes to the row's reader.
  ByContent,
};

// A file format as one row keyed by its format name: the extensions that
// name it, a content probe, a reader and a writer (any may be null: the
// format is then known but not available in this build, and the file
// commands say so). The engine's file commands choose a row and never name
// a format, so a new format brings its folder and one row.
struct CodecRow {
  std::string_view format;                   // the key: "xlsx", "pdf"
  std::vector<std::string_view> extensions;  // ASCII lower case, without the dot
  std::string_view words;                    // what messages call the files: "PDF documents"
  // For a format with a package signature (`signature`), the check that
  // tells its packages from the others' (null: an approximation from the
  // bytes); for any other, true when the bytes are this format, consulted
  // for a file whose name names no format and whose bytes hold no package.
  bool (*probe)(std::string_view bytes) = nullptr;
  core::Result<ImportedWorkbook> (*read)(std::string_view bytes, const ReadOptions& options) = nullptr;
  core::Result<std::string> (*write)(const model::Workbook& workbook, const WriteOptions& options) = nullptr;
  // The same read over text streamed chunk by chunk, strict: a text that
  // only `read`'s repairs would open fails here (null: opens read the file
  // whole).
  core::Result<ImportedWorkbook> (*read_streamed)(core::json::ChunkReader& text) = nullptr;
  // The same bytes handed to the sink as they are made, so that a save never
  // holds the whole file (null: saves encode with `write`).
  core::Status (*write_to)(const model::Workbook& workbook, const WriteOptions& options,
                           core::json::Sink& sink) = nullptr;

  // Opening. The signature detect_workbook_format finds in this format's
  // bytes (Unknown: none); bytes with it open here whatever their name says.
  WorkbookFormat signature = WorkbookFormat::Unknown;
  UnsignedBytes unsigned_bytes = UnsignedBytes::Anything;
  bool empty_as_text = false;    // an empty file under this name opens as delimited text
  bool text_import = false;      // delimited text: "We can't import", the sheet named after the file
  std::uint8_t delimiter = 0;    // text import: the field delimiter (0: detected)
  bool imports = false;          // a reader's failure reads "We can't import"
  std::string_view read_words{};  // what reading messages call the files, when not `words`
  std::uint64_t read_limit = 0;  // the most bytes the reader takes (0: no limit of its own)

  // Saving. A format read but never written: the whole message a save gets.
  std::string_view save_refusal{};
  bool one_sheet = false;      // the file holds the active sheet only
  bool values_only = false;    // the file keeps only that sheet's values (the window keeps the rest)
  bool full_workbook = false;  // the file holds the whole workbook: the document follows the save
  bool paged = false;          // a document of pages: the save reports its pages and warnings
};

// The built-in formats with their names, extensions, words and rules, and
// no functions: the rows every table starts from, in the order saves list
// them.
std::vector<CodecRow> known_format_rows();

struct FormatCodecs {
  // The formats, in the order saves list them and probes are tried.
  std::vector<CodecRow> rows = known_format_rows();

  // The row of the format with that key, or null.
  CodecRow* row(std::string_view format);
  const CodecRow* row(std::string_view format) const;

  // Encrypted OOXML packages, recognised before any format's row. Null
  // probe: an approximation from the bytes.
  bool (*is_encrypted_ooxml_container)(std::string_view bytes) = nullptr;
  // None from read_encryption_info when the header reads.
  std::optional<DecryptError> (*read_encryption_info)(std::string_view bytes) = nullptr;
  DecryptOutcome (*decrypt_ooxml_package)(std::string_view bytes, std::string_view password) = nullptr;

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
// The first row without a signature whose probe recognises the bytes, or none.
const CodecRow* codec_row_for_bytes(std::string_view bytes);
// The row whose signature detect_workbook_format found, or none.
const CodecRow* codec_row_for_signature(WorkbookFormat signature);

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
