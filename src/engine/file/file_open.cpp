// Opening workbook bytes: decryption, the reader choice by extension and
// content, text-import sheet names and the row-height pass after every open.
#include "engine/file/file_open.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "calc/dispatch.h"
#include "core/json.h"
#include "core/unicode.h"
#include "engine/automation.h"
#include "engine/edit/edit_upkeep.h"
#include "engine/file/file_io.h"
#include "engine/file/internal/json_store.h"
#include "formula/parser.h"
#include "io/codecs.h"
#include "io/format.h"
#include "model/sheet.h"
#include "platform/fd_file.h"

namespace tabloom::engine {

namespace {

// The function names a workbook file may use that the program computes
// itself: the evaluator's own and the registry's, not the external
// provider's.
bool is_supported_function(std::string_view name) {
  return !calc::is_external_function(name) && calc::is_known_function(name);
}

using io::DecryptError;
using io::DecryptOutcome;
using io::FileFormat;
using io::FormatCodecs;
using io::ImportedWorkbook;
using io::WorkbookFormat;

std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

CommandError not_available(std::string_view name, std::string_view what) {
  return CommandError::failed(std::string(name) + ": reading " + std::string(what) +
                              " is not available in this build");
}

OpenedWorkbook opened_from(ImportedWorkbook imported) {
  return OpenedWorkbook{std::move(imported.workbook), std::move(imported.warnings), std::move(imported.losses)};
}

CommandResult<OpenedWorkbook> from_reader(core::Result<ImportedWorkbook> read, std::string_view prefix,
                                          std::string_view name) {
  if (!read.ok()) return CommandError::failed(std::string(prefix) + quoted(name) + ": " + read.error());
  return opened_from(std::move(read).value());
}

CommandResult<OpenedWorkbook> read_package(core::Result<ImportedWorkbook> (*reader)(std::string_view),
                                           std::string_view bytes, std::string_view prefix,
                                           std::string_view name, FileFormat format) {
  if (reader == nullptr) return not_available(name, io::format_words(format));
  return from_reader(reader(bytes), prefix, name);
}

CommandResult<OpenedWorkbook> import_text(std::string_view name, std::string_view bytes, bool csv_as_text,
                                          std::uint8_t delimiter) {
  const FormatCodecs& codecs = io::format_codecs();
  if (codecs.import_csv == nullptr) return not_available(name, "delimited text");
  io::CsvImportOptions options;
  options.parse_values = !csv_as_text;
  options.delimiter = delimiter;
  options.quote = '"';
  core::Result<ImportedWorkbook> imported = codecs.import_csv(bytes, options);
  if (!imported.ok())
    return CommandError::failed("We can't import " + quoted(name) + ": " + imported.error());
  OpenedWorkbook opened = opened_from(std::move(imported).value());
  name_sheet_after_file(opened.workbook, name);
  return opened;
}

// The readers of plain bytes, in the order of the rules that choose them.
// JsonByContent and TextByContent are a workbook format's extension over
// text: what the content is decides, and the open says so.
enum class Reader : std::uint8_t {
  Binary,
  Xls,
  NoWorkbookStream,
  Xlsb,
  Ods,
  Xlsx,
  TabText,
  Json,
  JsonByContent,
  TextByContent,
  Text
};

// Text whose first character after a byte-order mark and blanks opens an
// object: the JSON workbook form, never a delimited table.
bool looks_like_json_object(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '{';
}

// The signature of the bytes wins for BIFF8, XLSB, ODS and OOXML packages;
// the extension decides among the text forms.
Reader choose_reader(std::string_view name, std::string_view bytes) {
  const std::optional<FileFormat> ext = io::file_format_for_extension(name);
  const WorkbookFormat det = io::detect_workbook_format(bytes);
  if (det == WorkbookFormat::Xls) return Reader::Xls;
  if (det == WorkbookFormat::OtherCompoundFile) return Reader::NoWorkbookStream;
  // Neither a workbook's signature nor text: a picture, an archive, a
  // program... whatever its extension says.
  if (det == WorkbookFormat::Unknown && !bytes.empty()) return Reader::Binary;
  if (det == WorkbookFormat::Xlsb ||
      (det != WorkbookFormat::Xlsx && det != WorkbookFormat::Ods && ext == FileFormat::Xlsb))
    return Reader::Xlsb;
  if (det == WorkbookFormat::Ods || (det != WorkbookFormat::Xlsx && ext == FileFormat::Ods))
    return Reader::Ods;
  if (det == WorkbookFormat::Xlsx || (ext == FileFormat::Xlsx && det != WorkbookFormat::Text))
    return Reader::Xlsx;
  if (ext == FileFormat::Tsv) return Reader::TabText;
  if (ext == FileFormat::Json) return Reader::Json;
  if (det != WorkbookFormat::Text || ext == FileFormat::Csv || ext == FileFormat::Html) return Reader::Text;
  // Text under no known extension is delimited text unless it holds an object;
  // under a workbook format's extension the open says what it found.
  if (!ext) return looks_like_json_object(bytes) ? Reader::Json : Reader::Text;
  return looks_like_json_object(bytes) ? Reader::JsonByContent : Reader::TextByContent;
}

// The row of a format that plugged in as a row: chosen by the name's
// extension when it names none of the built-in formats, else by the row's
// probe, for bytes that hold no built-in format's signature.
const io::CodecRow* plugged_in_reader(std::string_view name, std::string_view bytes) {
  if (io::file_format_for_extension(name)) return nullptr;
  const WorkbookFormat det = io::detect_workbook_format(bytes);
  if (det != WorkbookFormat::Text && det != WorkbookFormat::Unknown) return nullptr;
  if (const io::CodecRow* row = io::codec_row_for_path(name)) return row;
  return io::codec_row_for_bytes(bytes);
}

// How a workbook format's extension is named in messages: ".xlsx".
std::string extension_of(std::string_view name) {
  return std::filesystem::path(std::string(name)).extension().string();
}

// The JSON reader's outcome as an open: a file chosen by its content says so.
CommandResult<OpenedWorkbook> opened_json(std::string_view name, bool by_content,
                                          core::Result<ImportedWorkbook> read) {
  const std::string found = "its content is JSON text, not what its extension " + extension_of(name) + " says";
  if (!read.ok()) {
    return CommandError::failed("We can't open " + quoted(name) + ": " + (by_content ? found + "; " : "") +
                                read.error());
  }
  OpenedWorkbook opened = opened_from(std::move(read).value());
  if (by_content) {
    opened.warnings.insert(opened.warnings.begin(), quoted(name) + ": " + found + ": it was opened as a JSON workbook");
  }
  return opened;
}

// A file's text handed to a streaming reader chunk by chunk, within the open
// limit. A failed read or a file grown past the limit ends the text early;
// complete() then says the read cannot be trusted.
class OpenFileChunks final : public core::json::ChunkReader {
 public:
  explicit OpenFileChunks(const platform::FileHandle& file) : file_(file) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    if (!complete()) return 0;
    const platform::ChunkOutcome got = platform::read_chunk(file_, buffer, capacity);
    if (!got.ok()) {
      failed_ = true;
      return 0;
    }
    total_ += got.count;
    if (total_ > kOpenFileLimit) {
      failed_ = true;
      return 0;
    }
    return got.count;
  }
  bool complete() const { return !failed_; }

 private:
  const platform::FileHandle& file_;
  std::uint64_t total_ = 0;
  bool failed_ = false;
};

// The value of a sheet's row record size, if any.
std::optional<float> stored_row_size(const model::Sheet& sheet, std::uint32_t row) {
  const auto it = sheet.rows.find(row);
  if (it == sheet.rows.end()) return std::nullopt;
  return it->second.size;
}

}  // namespace

std::string encryption_error_message(std::string_view name, const io::DecryptError& error) {
  switch (error.kind) {
    case DecryptError::Kind::WrongPassword:
      return "The password is incorrect. Check that Caps Lock is off and try again.";
    case DecryptError::Kind::Unsupported:
      return quoted(name) + " uses " + error.detail +
             " encryption, which YXO Sheets can't open yet. Remove the password in the program that made it "
             "and "
             "try again.";
    case DecryptError::Kind::Damaged:
      break;
  }
  return "We can't open " + quoted(name) + ": the encrypted file is damaged (" + error.detail + ").";
}

CommandResult<OpenedWorkbook> open_workbook_bytes(std::string_view name, std::string_view bytes,
                                                  const std::optional<std::string>& password,
                                                  bool csv_as_text) {
  if (io::detect_workbook_format(bytes) != WorkbookFormat::EncryptedOoxml) {
    YXO_CMD_ASSIGN_OR_RETURN(OpenedWorkbook opened, open_by_format(name, bytes, csv_as_text));
    fit_rows_after_open(opened.workbook);
    return opened;
  }
  const FormatCodecs& codecs = io::format_codecs();
  if (!password) {
    if (codecs.read_encryption_info == nullptr) return not_available(name, "password-protected workbooks");
    const std::optional<DecryptError> info = codecs.read_encryption_info(bytes);
    if (info) return CommandError::failed(encryption_error_message(name, *info));
    return CommandError::failed(quoted(name) + " is password-protected. Enter its password to open it.");
  }
  if (codecs.decrypt_ooxml_package == nullptr) return not_available(name, "password-protected workbooks");
  DecryptOutcome plain = codecs.decrypt_ooxml_package(bytes, *password);
  if (plain.error) return CommandError::failed(encryption_error_message(name, *plain.error));
  if (io::detect_workbook_format(plain.plain) == WorkbookFormat::EncryptedOoxml) {
    return CommandError::failed("We can't open " + quoted(name) +
                                ": the encrypted file is damaged (it holds another encrypted file).");
  }
  YXO_CMD_ASSIGN_OR_RETURN(OpenedWorkbook opened, open_by_format(name, plain.plain, csv_as_text));
  fit_rows_after_open(opened.workbook);
  opened.warnings.insert(opened.warnings.begin(), std::string(kPasswordNote));
  return opened;
}

CommandResult<OpenedWorkbook> open_by_format(std::string_view name, std::string_view bytes,
                                             bool csv_as_text) {
  const FormatCodecs& codecs = io::format_codecs();
  constexpr std::string_view kOpen = "We can't open ";
  constexpr std::string_view kImport = "We can't import ";
  if (const io::CodecRow* row = plugged_in_reader(name, bytes)) {
    if (row->read == nullptr) return not_available(name, row->words);
    return from_reader(row->read(bytes), kOpen, name);
  }
  const Reader reader = choose_reader(name, bytes);
  switch (reader) {
    case Reader::Binary:
      return CommandError::failed(std::string(kOpen) + quoted(name) + ": it looks like " +
                                  std::string(io::binary_content_kind(bytes)) + ", not a workbook.");
    case Reader::Xls:
      return read_package(codecs.read_xls, bytes, kOpen, name, FileFormat::Xls);
    case Reader::NoWorkbookStream:
      // A compound file that cannot be read at all is damaged, whatever it held.
      if (const std::optional<std::string> damage = io::compound_file_damage(bytes)) {
        return CommandError::failed(std::string(kOpen) + quoted(name) + ": it is a " + *damage + ".");
      }
      return CommandError::failed(quoted(name) +
                                  " is a legacy binary file but not a BIFF8 workbook (no workbook stream). "
                                  "YXO Sheets can't open it.");
    case Reader::Xlsb:
      return read_package(codecs.read_xlsb, bytes, kImport, name, FileFormat::Xlsb);
    case Reader::Ods:
      return read_package(codecs.read_ods, bytes, kImport, name, FileFormat::Ods);
    case Reader::Xlsx:
      if (codecs.read_xlsx == nullptr) return not_available(name, io::format_words(FileFormat::Xlsx));
      return from_reader(codecs.read_xlsx(bytes, is_supported_function), kOpen, name);
    case Reader::TabText:
      return import_text(name, bytes, csv_as_text, '\t');
    case Reader::Json:
    case Reader::JsonByContent:
      if (codecs.read_json == nullptr) return not_available(name, io::format_words(FileFormat::Json));
      return opened_json(name, reader == Reader::JsonByContent, codecs.read_json(bytes));
    case Reader::TextByContent: {
      YXO_CMD_ASSIGN_OR_RETURN(OpenedWorkbook opened, import_text(name, bytes, csv_as_text, 0));
      opened.warnings.insert(opened.warnings.begin(),
                             quoted(name) + ": its content is text, not what its extension " +
                                 extension_of(name) + " says: it was imported as delimited text");
      return opened;
    }
    case Reader::Text:
      break;
  }
  return import_text(name, bytes, csv_as_text, 0);
}

std::uint64_t open_read_limit(std::string_view name, std::string_view head) {
  // An encrypted package is decrypted whole before a reader is chosen.
  if (io::detect_workbook_format(head) == WorkbookFormat::EncryptedOoxml) return kOpenFileLimit;
  const Reader reader = choose_reader(name, head);
  const std::uint64_t text_limit = io::format_codecs().import_csv_limit;
  // Bytes refused as binary need no more than text would: their head decides.
  if ((reader == Reader::TabText || reader == Reader::Text || reader == Reader::TextByContent ||
       reader == Reader::Binary) &&
      text_limit != 0)
    return std::min(text_limit, kOpenFileLimit);
  return kOpenFileLimit;
}

CommandResult<std::optional<OpenedWorkbook>> open_json_file_streamed(std::string_view path) {
  const FormatCodecs& codecs = io::format_codecs();
  const std::optional<OpenedWorkbook> not_streamed;
  if (codecs.read_json_streamed == nullptr || codecs.read_json == nullptr) return not_streamed;
  YXO_CMD_TRY(check_script_file_access(path));
  YXO_CMD_ASSIGN_OR_RETURN(platform::FileHandle file, automation_open_for_read(path));
  // Whatever is unusual about the file is told by the whole read.
  const platform::NodeStatus status = platform::node_status(file);
  if (!status.ok() || status.info.kind != platform::NodeKind::Regular || status.info.size > kOpenFileLimit)
    return not_streamed;
  const platform::ReadOutcome head = platform::read_head(file, io::kDetectSampleBytes);
  if (!head.ok() || io::detect_workbook_format(head.bytes) == WorkbookFormat::EncryptedOoxml) return not_streamed;
  const Reader reader = choose_reader(path, head.bytes);
  if (reader != Reader::Json && reader != Reader::JsonByContent) return not_streamed;
  OpenFileChunks chunks(file);
  core::Result<ImportedWorkbook> read = codecs.read_json_streamed(chunks);
  // A text the strict reader refuses goes through the whole read, with its
  // repairs and its message.
  if (!chunks.complete() || !read.ok()) return not_streamed;
  YXO_CMD_ASSIGN_OR_RETURN(OpenedWorkbook opened, opened_json(path, reader == Reader::JsonByContent, std::move(read)));
  fit_rows_after_open(opened.workbook);
  return std::optional<OpenedWorkbook>(std::move(opened));
}

CommandResult<std::string> read_workbook_file(std::string_view path) {
  return read_regular_file_by_head(path, kOpenFileLimit, io::kDetectSampleBytes, open_read_limit);
}

void name_sheet_after_file(model::Workbook& workbook, std::string_view name) {
  std::string stem = std::filesystem::path(std::string(name)).stem().string();
  if (stem.empty()) stem = "Sheet1";
  std::string kept;
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < stem.size() && chars < 31;) {
    const std::size_t start = pos;
    const char32_t cp = core::decode_utf8(stem, pos);
    if (cp == U'*' || cp == U'/' || cp == U':' || cp == U'?' || cp == U'[' || cp == U'\\' || cp == U']')
      continue;
    kept.append(stem, start, pos - start);
    ++chars;
  }
  const std::size_t begin = kept.find_first_not_of('\'');
  if (begin == std::string::npos) return;
  const std::size_t end = kept.find_last_not_of('\'');
  const std::string result = kept.substr(begin, end - begin + 1);
  if (core::equals_ascii_ci(result, "History") || workbook.sheet_count() == 0) return;
  workbook.sheet_mut(0)->name = result;
}

void fit_rows_after_open(model::Workbook& workbook) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    std::vector<std::uint32_t> rows;
    for (const auto& [pos, cell] : workbook.sheet(i)->cells.iter()) {
      if (rows.empty() || rows.back() != pos.row) rows.push_back(pos.row);
    }
    for (std::uint32_t row : rows) {
      const std::optional<float> old = stored_row_size(*workbook.sheet(i), row);
      fit_row_height(workbook, i, row);
      if (!old) continue;
      const std::optional<float> now = stored_row_size(*workbook.sheet(i), row);
      if (!now || *old - *now > 0.5f) workbook.sheet_mut(i)->rows[row].size = old;
    }
  }
}

void warn_formulas_beyond_limits(const model::Workbook& workbook, std::vector<std::string>& warnings) {
  constexpr std::size_t kNamedCells = 5;
  std::size_t found = 0;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    sheet.cells.for_each_formula([&](const model::CellEntry& entry) {
      const model::FormulaRef& formula = entry.cell.formula();
      // A formula that parsed holds its tree; only the others are read again.
      if (formula->cached_expr()) return;
      const std::optional<std::string> reason = formula::formula_limit_error(formula->text());
      if (!reason) return;
      if (++found <= kNamedCells) {
        warnings.push_back(sheet.name + "!" + entry.pos.to_a1() + ": " + *reason + "; the cell shows #NAME?");
      }
    });
  }
  if (found > kNamedCells) {
    warnings.push_back(std::to_string(found - kNamedCells) +
                       " more formulas are beyond the length or nesting limit and show #NAME?");
  }
}

bool workbook_has_scripts(const model::Workbook& workbook) {
  const core::json::JsonValue store = read_json_store(workbook, kScriptsStore);
  return store.is_object() && !store.members().empty();
}

}  // namespace tabloom::engine
