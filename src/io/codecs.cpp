// The built-in format rows, the installed format table and its per-thread
// test override.
#include "io/codecs.h"

#include <atomic>

#include "io/format.h"

namespace tabloom::io {

namespace {

// Builds the built-in format rows and answers lookups by key, path extension, bytes or signature
// against one current table. Each free lookup goes through format_codecs(), which picks the
// calling thread's override, then the installed table, then this fallback. Tables are held by
// address and lookups return pointers into their rows, so a table must stay alive and its rows
// vector unchanged while either is in use. The fallback still holds the known rows, because
// FormatCodecs fills `rows` by default; only its function pointers are null.
const FormatCodecs kEmptyCodecs{};

std::atomic<const FormatCodecs*> g_installed{nullptr};

thread_local const FormatCodecs* t_override = nullptr;

}  // namespace

std::vector<CodecRow> known_format_rows() {
  using U = UnsignedBytes;
  // Row order matters, since the lookups return the first match. The designated initialisers must
  // follow the field order of CodecRow.
  std::vector<CodecRow> rows;
  rows.push_back({.format = "xlsx", .extensions = {"xlsx", "xlsm", "xltx", "xltm"}, .words = "OOXML workbooks",
                  .signature = WorkbookFormat::Xlsx, .unsigned_bytes = U::ByContent, .full_workbook = true});
  rows.push_back({.format = "xls", .extensions = {"xls", "xlt"}, .words = "97-2003 (.xls) workbooks",
                  .signature = WorkbookFormat::Xls, .unsigned_bytes = U::ByContent, .empty_as_text = true,
                  .save_refusal = "97-2003 (.xls) is supported for import only. Save as .xlsx or another supported "
                                  "export format."});
  rows.push_back({.format = "xlsb", .extensions = {"xlsb"}, .words = "XLSB workbooks",
                  .signature = WorkbookFormat::Xlsb, .unsigned_bytes = U::Text, .imports = true,
                  .save_refusal = "XLSB is supported for data import only. Save as .xlsx or another supported export "
                                  "format."});
  rows.push_back({.format = "ods", .extensions = {"ods"}, .words = "ODS spreadsheets",
                  .signature = WorkbookFormat::Ods, .unsigned_bytes = U::Text, .imports = true,
                  .save_refusal = "ODS is supported for data import only. Save as .xlsx or another supported export "
                                  "format."});
  // `delimiter` stays 0 here, so it is detected from the text, while the next row fixes it to a
  // tab.
  rows.push_back({.format = "csv", .extensions = {"csv"}, .words = "CSV files", .unsigned_bytes = U::Text,
                  .text_import = true, .imports = true, .read_words = "delimited text", .one_sheet = true,
                  .values_only = true});
  rows.push_back({.format = "tsv", .extensions = {"tsv", "tab", "txt"}, .words = "tab-separated text files",
                  .unsigned_bytes = U::Text, .text_import = true, .delimiter = '\t', .imports = true,
                  .read_words = "delimited text", .one_sheet = true, .values_only = true});
  rows.push_back({.format = "json", .extensions = {"json", "zqjson"}, .words = "JSON workbooks",
                  .unsigned_bytes = U::Text, .full_workbook = true});
  // A web page opens as delimited text.
  rows.push_back({.format = "html", .extensions = {"html", "htm"}, .words = "web pages", .unsigned_bytes = U::Text,
                  .text_import = true, .imports = true, .read_words = "delimited text", .one_sheet = true});
  return rows;
}

// The mutable overload lets a caller fill in a row's functions before the table is installed.
CodecRow* FormatCodecs::row(std::string_view format) {
  for (CodecRow& r : rows) {
    if (r.format == format) return &r;
  }
  return nullptr;
}

const CodecRow* FormatCodecs::row(std::string_view format) const {
  for (const CodecRow& r : rows) {
    if (r.format == format) return &r;
  }
  return nullptr;
}

const FormatCodecs& format_codecs() {
  if (t_override != nullptr) return *t_override;
  // The acquire pairs with the release in set_format_codecs: a thread that sees the pointer also
  // sees the table contents written before it was stored.
  const FormatCodecs* installed = g_installed.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : kEmptyCodecs;
}

void set_format_codecs(const FormatCodecs& codecs) { g_installed.store(&codecs, std::memory_order_release); }

const CodecRow* find_codec_row(std::string_view format) { return format_codecs().row(format); }

const CodecRow* codec_row_for_path(std::string_view path) {
  const std::optional<std::string> extension = path_extension(path);
  if (!extension) return nullptr;
  for (const CodecRow& row : format_codecs().rows) {
    for (std::string_view e : row.extensions) {
      // The comparison is exact: an extension "xlsm" finds the row keyed "xlsx", and "txt" the one
      // keyed "tsv".
      if (e == *extension) return &row;
    }
  }
  return nullptr;
}

const CodecRow* codec_row_for_bytes(std::string_view bytes) {
  for (const CodecRow& row : format_codecs().rows) {
    // Rows with a signature are skipped because their probe answers another question, telling one
    // package format from another.
    if (row.signature == WorkbookFormat::Unknown && row.probe != nullptr && row.probe(bytes)) return &row;
  }
  return nullptr;
}

const CodecRow* codec_row_for_signature(WorkbookFormat signature) {
  // Without this check Unknown would match the first row that has no signature, "csv" in the
  // built-in order.
  if (signature == WorkbookFormat::Unknown) return nullptr;
  for (const CodecRow& row : format_codecs().rows) {
    if (row.signature == signature) return &row;
  }
  return nullptr;
}

// Saving the previous pointer lets overrides nest; they must end in reverse order, on the thread
// that created them.
ScopedFormatCodecsOverride::ScopedFormatCodecsOverride(const FormatCodecs& codecs) : previous_(t_override) {
  t_override = &codecs;
}

ScopedFormatCodecsOverride::~ScopedFormatCodecsOverride() { t_override = previous_; }

}  // namespace tabloom::io
