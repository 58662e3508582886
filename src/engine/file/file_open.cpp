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
#include "io/read_cancel.h"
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

// Text whose first character after a byte-order mark and blanks opens an
// object: the JSON workbook form, never a delimited table.
bool looks_like_json_object(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '{';
}

// The row that reads the bytes, and whether their content chose it over
// what the name's extension says (the open then says so). No row: the bytes
// are refused (`refusal`), or the table lacks the text rows.
struct ReaderChoice {
  const io::CodecRow* row = nullptr;
  bool by_content = false;
  enum class Refusal : std::uint8_t { None, Binary, CompoundFile } refusal = Refusal::None;
  // An empty file under the name of a format that is no text: the open says
  // what it made of it.
  bool empty_file = false;
};

// Delimited text under no format's name, or a JSON workbook when the text
// holds an object.
ReaderChoice by_text_content(std::string_view bytes, bool by_content) {
  const bool json = !bytes.empty() && looks_like_json_object(bytes);
  return {io::find_codec_row(json ? "json" : "csv"), by_content};
}

// A package signature wins over any name; the name's row decides among the
// rest, by the rule the row states; bytes under no row's name open by their
// probes, else by their content.
// `det` is what detection says of the bytes.
ReaderChoice choose_reader(std::string_view name, std::string_view bytes, WorkbookFormat det) {
  using Refusal = ReaderChoice::Refusal;
  if (const io::CodecRow* signed_row = io::codec_row_for_signature(det)) return {signed_row};
  if (det == WorkbookFormat::OtherCompoundFile) return {nullptr, false, Refusal::CompoundFile};
  const io::CodecRow* named = io::codec_row_for_path(name);
  const bool binary = det == WorkbookFormat::Unknown && !bytes.empty();
  if (named != nullptr && named->unsigned_bytes == io::UnsignedBytes::Anything) return {named};
  if (named == nullptr) {
    if (const io::CodecRow* probed = io::codec_row_for_bytes(bytes)) return {probed};
  }
  // Neither a workbook's signature nor text: a picture, an archive, a
  // program... whatever its extension says.
  if (binary) return {nullptr, false, Refusal::Binary};
  if (named == nullptr) return by_text_content(bytes, false);
  if (bytes.empty() && named->empty_as_text) {
    ReaderChoice empty = by_text_content(bytes, false);
    empty.empty_file = true;
    return empty;
  }
  if (named->unsigned_bytes == io::UnsignedBytes::ByContent && det == WorkbookFormat::Text)
    return by_text_content(bytes, true);
  return {named};
}

// open_by_format with what io::detect_workbook_format says of the bytes,
// for a caller that has asked it already (below).
CommandResult<OpenedWorkbook> open_detected(std::string_view name, std::string_view bytes, WorkbookFormat det,
                                            bool csv_as_text);

// What an open with the row's reader says when the row has none.
CommandError reader_not_available(std::string_view name, const io::CodecRow& row) {
  return not_available(name, row.read_words.empty() ? row.words : row.read_words);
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
    if (io::read_cancelled()) {
      failed_ = true;
      return 0;
    }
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
      return std::string(kWrongPasswordMessage);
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
  // Detection looks into a package's directory: it runs once for the bytes.
  if (const WorkbookFormat det = io::detect_workbook_format(bytes); det != WorkbookFormat::EncryptedOoxml) {
    YXO_CMD_ASSIGN_OR_RETURN(OpenedWorkbook opened, open_detected(name, bytes, det, csv_as_text));
    fit_rows_after_open(opened.workbook);
    return opened;
  }
  const FormatCodecs& codecs = io::format_codecs();
  if (!password) {
    if (codecs.read_encryption_info == nullptr) return not_available(name, "password-protected workbooks");
    const std::optional<DecryptError> info = codecs.read_encryption_info(bytes);
    if (info) return CommandError::failed(encryption_error_message(name, *info));
  }
  if (codecs.decrypt_ooxml_package == nullptr) return not_available(name, "password-protected workbooks");
  // A package encrypted with the format's default password opens without
  // one, as in other programs: that password is tried when none is given
  // and when the given one is wrong.
  DecryptOutcome plain;
  if (password) plain = codecs.decrypt_ooxml_package(bytes, *password);
  if (!password || (plain.error && plain.error->kind == DecryptError::Kind::WrongPassword)) {
    DecryptOutcome by_default = codecs.decrypt_ooxml_package(bytes, kDefaultPackagePassword);
    if (!by_default.error || !password) plain = std::move(by_default);
  }
  if (!password && plain.error && plain.error->kind == DecryptError::Kind::WrongPassword)
    return CommandError::failed(quoted(name) + " is password-protected. Enter its password to open it.");
  if (plain.error) return CommandError::failed(encryption_error_message(name, *plain.error));
  const WorkbookFormat plain_det = io::detect_workbook_format(plain.plain);
  if (plain_det == WorkbookFormat::EncryptedOoxml) {
    return CommandError::failed("We can't open " + quoted(name) +
                                ": the encrypted file is damaged (it holds another encrypted file).");
  }
  YXO_CMD_ASSIGN_OR_RETURN(OpenedWorkbook opened, open_detected(name, plain.plain, plain_det, csv_as_text));
  fit_rows_after_open(opened.workbook);
  opened.warnings.insert(opened.warnings.begin(), std::string(kPasswordNote));
  return opened;
}

CommandResult<OpenedWorkbook> open_by_format(std::string_view name, std::string_view bytes,
                                             bool csv_as_text) {
  return open_detected(name, bytes, io::detect_workbook_format(bytes), csv_as_text);
}

namespace {

CommandResult<OpenedWorkbook> open_detected(std::string_view name, std::string_view bytes, WorkbookFormat det,
                                            bool csv_as_text) {
  constexpr std::string_view kOpen = "We can't open ";
  constexpr std::string_view kImport = "We can't import ";
  const ReaderChoice choice = choose_reader(name, bytes, det);
  switch (choice.refusal) {
    case ReaderChoice::Refusal::Binary:
      if (const std::optional<std::string_view> older = io::older_biff_format(bytes)) {
        return CommandError::failed(std::string(kOpen) + quoted(name) + ": it is a " + std::string(*older) +
                                    " workbook, a format YXO Sheets does not support; save the file as .xlsx in "
                                    "the program that made it and try again.");
      }
      return CommandError::failed(std::string(kOpen) + quoted(name) + ": it looks like " +
                                  std::string(io::binary_content_kind(bytes)) + ", not a workbook.");
    case ReaderChoice::Refusal::CompoundFile:
      // A compound file that cannot be read at all is damaged, whatever it held.
      if (const std::optional<std::string> damage = io::compound_file_damage(bytes)) {
        return CommandError::failed(std::string(kOpen) + quoted(name) + ": it is a " + *damage + ".");
      }
      return CommandError::failed(quoted(name) +
                                  " is a legacy binary file but not a BIFF8 workbook (no workbook stream). "
                                  "YXO Sheets can't open it.");
    case ReaderChoice::Refusal::None:
      break;
  }
  if (choice.row == nullptr) return not_available(name, "delimited text");
  const io::CodecRow& row = *choice.row;
  if (row.read == nullptr) return reader_not_available(name, row);
  io::ReadOptions options;
  options.is_local = is_supported_function;
  options.text.parse_values = !csv_as_text;
  options.text.delimiter = row.delimiter;
  options.text.quote = '"';
  if (row.text_import) {
    core::Result<ImportedWorkbook> imported = row.read(bytes, options);
    if (!imported.ok()) return CommandError::failed(std::string(kImport) + quoted(name) + ": " + imported.error());
    OpenedWorkbook opened = opened_from(std::move(imported).value());
    name_sheet_after_file(opened.workbook, name);
    if (choice.empty_file) {
      opened.warnings.insert(opened.warnings.begin(), quoted(name) + " is empty (0 bytes), not a " +
                                                          std::string(extension_of(name)) +
                                                          " workbook: it was opened as an empty sheet");
    }
    if (choice.by_content) {
      opened.warnings.insert(opened.warnings.begin(),
                             quoted(name) + ": its content is text, not what its extension " +
                                 extension_of(name) + " says: it was imported as delimited text");
    }
    return opened;
  }
  if (choice.by_content) return opened_json(name, true, row.read(bytes, options));
  return from_reader(row.read(bytes, options), row.imports ? kImport : kOpen, name);
}

}  // namespace

std::uint64_t open_read_limit(std::string_view name, std::string_view head) {
  // An encrypted package is decrypted whole before a reader is chosen.
  const WorkbookFormat det = io::detect_workbook_format(head);
  if (det == WorkbookFormat::EncryptedOoxml) return kOpenFileLimit;
  const ReaderChoice choice = choose_reader(name, head, det);
  // Bytes refused as binary need no more than text would: their head decides.
  const io::CodecRow* row =
      choice.refusal == ReaderChoice::Refusal::Binary ? io::find_codec_row("csv") : choice.row;
  const std::uint64_t limit = row != nullptr ? row->read_limit : 0;
  if (limit != 0) return std::min(limit, kOpenFileLimit);
  return kOpenFileLimit;
}

CommandResult<std::optional<OpenedWorkbook>> open_json_file_streamed(std::string_view path) {
  const std::optional<OpenedWorkbook> not_streamed;
  YXO_CMD_TRY(check_script_file_access(path));
  YXO_CMD_ASSIGN_OR_RETURN(platform::FileHandle file, automation_open_for_read(path));
  // Whatever is unusual about the file is told by the whole read.
  const platform::NodeStatus status = platform::node_status(file);
  if (!status.ok() || status.info.kind != platform::NodeKind::Regular || status.info.size > kOpenFileLimit)
    return not_streamed;
  const platform::ReadOutcome head = platform::read_head(file, io::kDetectSampleBytes);
  if (!head.ok()) return not_streamed;
  const WorkbookFormat det = io::detect_workbook_format(head.bytes);
  if (det == WorkbookFormat::EncryptedOoxml) return not_streamed;
  const ReaderChoice choice = choose_reader(path, head.bytes, det);
  if (choice.row == nullptr || choice.row->read_streamed == nullptr || choice.row->read == nullptr)
    return not_streamed;
  OpenFileChunks chunks(file);
  core::Result<ImportedWorkbook> read = choice.row->read_streamed(chunks);
  // A text the strict reader refuses goes through the whole read, with its
  // repairs and its message.
  if (!chunks.complete() || !read.ok()) return not_streamed;
  YXO_CMD_ASSIGN_OR_RETURN(OpenedWorkbook opened, opened_json(path, choice.by_content, std::move(read)));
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

void fit_rows_after_open(model::Workbook& workbook, RowFitWalk walk) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    std::vector<std::uint32_t> rows;
    if (walk == RowFitWalk::rows_that_can_grow) {
      // A row of plain cells fits to the default height, so fitting it only
      // drops a stored size, which the floor below puts back: such rows are
      // not fitted at all.
      rows = rows_with_cells_to_measure(workbook, i);
    } else {
      for (const auto& [pos, cell] : workbook.sheet(i)->cells.iter()) {
        if (rows.empty() || rows.back() != pos.row) rows.push_back(pos.row);
      }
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
                       (found - kNamedCells == 1 ? " more formula is beyond the length or nesting limit and shows #NAME?"
                                                 : " more formulas are beyond the length or nesting limit and show #NAME?"));
  }
}

std::size_t workbook_script_count(const model::Workbook& workbook) {
  const core::json::JsonValue store = read_json_store(workbook, kScriptsStore);
  return store.is_object() ? store.members().size() : 0;
}

bool workbook_has_scripts(const model::Workbook& workbook) { return workbook_script_count(workbook) != 0; }

}  // namespace tabloom::engine
