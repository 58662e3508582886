// Opening workbook bytes: decryption, the reader choice by extension and
// content, the JSON form with its repairs, text-import sheet names and the
// row-height pass after every open.
#include "engine/file_open.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/edit_upkeep.h"
#include "engine/file_format.h"
#include "model/sheet.h"

namespace tabloom::engine {

namespace {

using core::Value;
using core::json::JsonValue;

// Turns a file's bytes into a workbook plus warnings. open_workbook_bytes decrypts the bytes when
// they are an encrypted package, open_by_format picks a reader from content and extension, and
// fit_rows_after_open then adjusts row heights. The readers come from the table format_codecs()
// gives, where a null entry becomes a "not available" error; the JSON form is read here without
// that table. A JSON file the strict reader refuses gets a second reading with its broken arrays
// marked, and those cells are then emptied with a warning.
std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

CommandError not_available(std::string_view name, std::string_view what) {
  return CommandError::failed(std::string(name) + ": reading " + std::string(what) +
                              " is not available in this build");
}

// A reader's error is reported as prefix, quoted file name and error text; on success its warnings
// travel on with the workbook.
CommandResult<OpenedWorkbook> from_reader(core::Result<ImportedWorkbook> read, std::string_view prefix,
                                          std::string_view name) {
  if (!read.ok()) return CommandError::failed(std::string(prefix) + quoted(name) + ": " + read.error());
  ImportedWorkbook imported = std::move(read).value();
  return OpenedWorkbook{std::move(imported.workbook), std::move(imported.warnings)};
}

// The null test must come before the call, because a table entry may be empty. This fits readers
// that take the bytes alone.
CommandResult<OpenedWorkbook> read_package(core::Result<ImportedWorkbook> (*reader)(std::string_view),
                                           std::string_view bytes, std::string_view prefix, std::string_view name,
                                           FileFormat format) {
  if (reader == nullptr) return not_available(name, format_words(format));
  return from_reader(reader(bytes), prefix, name);
}

// `csv_as_text` turns value parsing off. An importer error is passed on as it stands, without the
// file name that from_reader adds.
CommandResult<OpenedWorkbook> import_text(std::string_view name, std::string_view bytes, bool csv_as_text,
                                          std::uint8_t delimiter) {
  const FormatCodecs& codecs = format_codecs();
  if (codecs.import_csv == nullptr) return not_available(name, "delimited text");
  CsvImportOptions options;
  options.parse_values = !csv_as_text;
  options.delimiter = delimiter;
  options.quote = '"';
  core::Result<model::Workbook> imported = codecs.import_csv(bytes, options);
  if (!imported.ok()) return CommandError::failed(imported.error());
  OpenedWorkbook opened{std::move(imported).value(), {}};
  name_sheet_after_file(opened.workbook, name);
  return opened;
}

// The value of a sheet's row record size, if any.
std::optional<float> stored_row_size(const model::Sheet& sheet, std::uint32_t row) {
  const auto it = sheet.rows.find(row);
  // None covers both a row without a record and a record without a size; fit_rows_after_open
  // treats the two alike.
  if (it == sheet.rows.end()) return std::nullopt;
  return it->second.size;
}

// The store's JSON text from its formula: one quoted literal with doubled quotes.
std::optional<core::json::JsonValue> read_store(const model::Workbook& workbook, std::string_view store) {
  for (const model::DefinedName& name : workbook.names) {
    if (name.name != store) continue;
    std::string_view f = name.formula;
    // The length test matters for a formula that is a single quote mark, which would pass as both
    // first and last character.
    if (f.size() < 2 || f.front() != '"' || f.back() != '"') return std::nullopt;
    f = f.substr(1, f.size() - 2);
    std::string text;
    text.reserve(f.size());
    // A doubled quote is copied once and its second half skipped, so "{""a"":1}" with its outer
    // quotes gone becomes {"a":1}.
    for (std::size_t i = 0; i < f.size(); ++i) {
      text += f[i];
      if (f[i] == '"' && i + 1 < f.size() && f[i + 1] == '"') ++i;
    }
    core::Result<core::json::JsonValue> parsed = core::json::parse(text);
    if (!parsed.ok()) return std::nullopt;
    return std::move(parsed).value();
  }
  return std::nullopt;
}

// A value is damaged when it is a malformed array, or holds one (or the
// marker text standing for one) at any depth.
bool is_damaged(const Value& value, std::string_view marker) {
  // With an empty marker no text counts as damaged, so an ordinary open can't lose a text cell
  // here.
  if (!value.is_array()) return !marker.empty() && value.is_text() && value.text_value() == marker;
  if (!value.is_well_formed()) return true;
  if (marker.empty()) return false;
  // An explicit stack instead of recursion, so deep nesting doesn't use up the call stack. The
  // pointers hold because nothing is changed during the walk.
  std::vector<const core::Array*> stack{value.as_array()};
  while (!stack.empty()) {
    const core::Array* a = stack.back();
    stack.pop_back();
    for (const Value& v : a->values()) {
      if (v.is_text() && v.text_value() == marker) return true;
      if (v.is_array()) stack.push_back(v.as_array());
    }
  }
  return false;
}

std::vector<std::string> repair_arrays(model::Workbook& workbook, std::string_view marker) {
  std::uint64_t count = 0;
  std::optional<std::pair<std::size_t, core::CellRef>> first;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    // Positions are gathered first and the cells changed afterwards, so the cell store isn't
    // modified while it is being iterated.
    std::vector<core::CellRef> damaged;
    for (const auto& [pos, cell] : workbook.sheet(i)->cells.iter()) {
      if (is_damaged(cell.value(), marker)) damaged.push_back(pos);
    }
    if (damaged.empty()) continue;
    if (!first) first.emplace(i, damaged.front());
    count += damaged.size();
    model::Sheet* sheet = workbook.sheet_mut(i);
    for (const core::CellRef& pos : damaged) {
      if (std::optional<model::CellMut> cell = sheet->cells.get_mut(pos.row, pos.col)) cell->set_value(Value());
    }
  }
  // An empty list means nothing was dropped; past this point `first` is set, as the message needs.
  if (count == 0) return {};
  // The sheet is given by its position counted from 1: damage first met at B2 of sheet index 0
  // reads "sheet 1!B2".
  return {"A damaged array value was dropped from " + std::to_string(count) + " cell(s); first at sheet " +
          std::to_string(first->first + 1) + "!" + first->second.to_a1() + ". Formula cells will recalculate."};
}

// The JSON form of an array value {"t": "Array", "v": {rows, cols, data}}
// whose shape is broken.
bool is_damaged_array_form(const JsonValue& v) {
  if (!v.is_object()) return false;
  const JsonValue* tag = v.find("t");
  const JsonValue* content = v.find("v");
  if (tag == nullptr || !tag->is_string() || tag->as_string() != "Array" || content == nullptr) return false;
  const JsonValue* rows = content->is_object() ? content->find("rows") : nullptr;
  const JsonValue* cols = content->is_object() ? content->find("cols") : nullptr;
  const JsonValue* data = content->is_object() ? content->find("data") : nullptr;
  // The content may also be a plain list of three, read in the order rows, cols, data.
  if (content->is_array() && content->items().size() == 3) {
    rows = &content->items()[0];
    cols = &content->items()[1];
    data = &content->items()[2];
  }
  // With a part missing or `data` not a list, the value isn't treated as an array form, and the
  // walk in read_with_marked_arrays goes on into its members.
  if (rows == nullptr || cols == nullptr || data == nullptr || !data->is_array()) return false;
  auto count = [](const JsonValue* n) -> std::optional<std::uint64_t> {
    // Only numbers parsed as unsigned integers count as sizes; a negative or fractional one gives
    // none.
    if (!n->is_number() || n->as_number().kind != core::json::Number::Kind::U64) return std::nullopt;
    return n->as_number().u;
  };
  const std::optional<std::uint64_t> r = count(rows);
  const std::optional<std::uint64_t> c = count(cols);
  if (!r || !c) return false;
  std::uint64_t product = 0;
  // The overflow test precedes the comparison, so a wrapped product can't match by chance. With 2
  // rows and 3 cols, 5 items are damaged and 6 are not; a zero size is damaged whatever the data.
  return *r == 0 || *c == 0 || __builtin_mul_overflow(*r, *c, &product) || product != data->items().size();
}

// The strict reader refuses a file holding a malformed array value. To
// repair such a file, every malformed array value of the JSON text is
// replaced by a marker text no cell of the file holds, and the text is read
// again; the cells holding the marker are then repaired like damaged arrays.
std::optional<std::pair<model::Workbook, std::string>> read_with_marked_arrays(std::string_view bytes) {
  core::Result<JsonValue> tree = core::json::parse(bytes);
  if (!tree.ok()) return std::nullopt;
  std::string core_text;
  // Tries numbered texts until one doesn't occur in the file. The loop ends because a file of
  // finite length can hold only finitely many of them.
  for (int n = 0;; ++n) {
    core_text = "yxo-damaged-array-" + std::to_string(n);
    if (bytes.find(core_text) == std::string_view::npos) break;
  }
  // The search above uses the text without these control characters, since JSON writes them as
  // escapes and the raw bytes wouldn't show them as they are here.
  const std::string marker = "\x01" + core_text + "\x01";
  bool marked = false;
  std::vector<JsonValue*> stack{&tree.value()};
  while (!stack.empty()) {
    JsonValue* v = stack.back();
    stack.pop_back();
    // A damaged value is replaced whole and its children are never pushed, so no pointer on the
    // stack refers into a value that has been overwritten.
    if (is_damaged_array_form(*v)) {
      JsonValue replacement = JsonValue::object();
      replacement.set("t", JsonValue("Text"));
      replacement.set("v", JsonValue(marker));
      *v = std::move(replacement);
      marked = true;
    } else if (v->is_object()) {
      for (auto& member : v->members()) stack.push_back(&member.second);
    } else if (v->is_array()) {
      for (JsonValue& item : v->items()) stack.push_back(&item);
    }
  }
  // Nothing was marked, so the strict reader failed for some other reason; none makes the caller
  // report its original error.
  if (!marked) return std::nullopt;
  // The reader works on text, so the changed tree is written out and read again from the start.
  const std::string text = core::json::to_string(tree.value());
  core::Result<model::Workbook> wb =
      core::json::read_document(text, [](core::json::Source& src) { return model::Workbook::read_json(src); });
  if (!wb.ok()) return std::nullopt;
  return std::make_pair(std::move(wb).value(), marker);
}

}  // namespace

// A wrong password gets fixed wording without the file name. The other kinds name the file and
// include the error's detail; Damaged leaves the switch for the general message at the end.
std::string encryption_error_message(std::string_view name, const DecryptError& error) {
  switch (error.kind) {
    case DecryptError::Kind::WrongPassword:
      return "The password is incorrect. Check that Caps Lock is off and try again.";
    case DecryptError::Kind::Unsupported:
      return quoted(name) + " uses " + error.detail +
             " encryption, which YXO Sheets can't open yet. Remove the password in the program that made it and "
             "try again.";
    case DecryptError::Kind::Damaged:
      break;
  }
  return "We can't open " + quoted(name) + ": the encrypted file is damaged (" + error.detail + ").";
}

// Encryption is recognised from the bytes, whatever the file name says. Both the plain and the
// decrypted path go through open_by_format and then the row fit, so a step added after opening
// belongs in both.
CommandResult<OpenedWorkbook> open_workbook_bytes(std::string_view name, std::string_view bytes,
                                                  const std::optional<std::string>& password, bool csv_as_text) {
  if (detect_workbook_format(bytes) != WorkbookFormat::EncryptedOoxml) {
    YXO_CMD_ASSIGN_OR_RETURN(OpenedWorkbook opened, open_by_format(name, bytes, csv_as_text));
    fit_rows_after_open(opened.workbook);
    return opened;
  }
  const FormatCodecs& codecs = format_codecs();
  if (!password) {
    if (codecs.read_encryption_info == nullptr) return not_available(name, "password-protected workbooks");
    // Here a value means failure. Checking before asking for a password lets a file with
    // unsupported or damaged encryption report that at once, instead of after the user has typed
    // one.
    const std::optional<DecryptError> info = codecs.read_encryption_info(bytes);
    if (info) return CommandError::failed(encryption_error_message(name, *info));
    return CommandError::failed(quoted(name) + " is password-protected. Enter its password to open it.");
  }
  if (codecs.decrypt_ooxml_package == nullptr) return not_available(name, "password-protected workbooks");
  DecryptOutcome plain = codecs.decrypt_ooxml_package(bytes, *password);
  if (plain.error) return CommandError::failed(encryption_error_message(name, *plain.error));
  // open_by_format has no branch for an encrypted package and would pick a reader by extension, so
  // a second layer is refused here.
  if (detect_workbook_format(plain.plain) == WorkbookFormat::EncryptedOoxml) {
    return CommandError::failed("We can't open " + quoted(name) +
                                ": the encrypted file is damaged (it holds another encrypted file).");
  }
  YXO_CMD_ASSIGN_OR_RETURN(OpenedWorkbook opened, open_by_format(name, plain.plain, csv_as_text));
  fit_rows_after_open(opened.workbook);
  // The password note goes in front of the warnings the reader gave.
  opened.warnings.insert(opened.warnings.begin(), std::string(kPasswordNote));
  return opened;
}

// Recognised binary content wins over the extension: an .xls workbook named "a.csv" still goes to
// the xls reader. The extension decides only where the content leaves the choice open, so the
// order of the tests below matters.
CommandResult<OpenedWorkbook> open_by_format(std::string_view name, std::string_view bytes, bool csv_as_text) {
  const FormatCodecs& codecs = format_codecs();
  const std::optional<FileFormat> ext = file_format_for_extension(name);
  const WorkbookFormat det = detect_workbook_format(bytes);
  constexpr std::string_view kOpen = "We can't open ";
  constexpr std::string_view kImport = "We can't import ";

  if (det == WorkbookFormat::Xls) return read_package(codecs.read_xls, bytes, kOpen, name, FileFormat::Xls);
  if (det == WorkbookFormat::OtherCompoundFile) {
    return CommandError::failed(
        quoted(name) +
        " is a legacy binary file but not a BIFF8 workbook (no workbook stream). YXO Sheets can't open it.");
  }
  // The .xlsb extension counts only when the bytes aren't recognised as xlsx or ods; the next test
  // treats .ods in the same way.
  if (det == WorkbookFormat::Xlsb || (det != WorkbookFormat::Xlsx && det != WorkbookFormat::Ods &&
                                      ext == FileFormat::Xlsb)) {
    return read_package(codecs.read_xlsb, bytes, kImport, name, FileFormat::Xlsb);
  }
  if (det == WorkbookFormat::Ods || (det != WorkbookFormat::Xlsx && ext == FileFormat::Ods)) {
    return read_package(codecs.read_ods, bytes, kImport, name, FileFormat::Ods);
  }
  // Text content under an .xlsx name is left for the text import below, while unrecognised content
  // still goes to the xlsx reader, whose error then tells the user what failed.
  if (det == WorkbookFormat::Xlsx || (ext == FileFormat::Xlsx && det != WorkbookFormat::Text)) {
    if (codecs.read_xlsx == nullptr) return not_available(name, format_words(FileFormat::Xlsx));
    // Called directly rather than through read_package, because this reader takes a second
    // argument.
    return from_reader(codecs.read_xlsx(bytes, nullptr), kOpen, name);
  }
  if (ext == FileFormat::Tsv) return import_text(name, bytes, csv_as_text, '\t');
  if (ext == FileFormat::Json) return read_json_workbook(bytes);
  // Whatever is left is read as delimited text, including text saved under an .xls or .html name.
  return import_text(name, bytes, csv_as_text, 0);
}

CommandResult<OpenedWorkbook> read_json_workbook(std::string_view bytes) {
  core::Result<model::Workbook> parsed =
      core::json::read_document(bytes, [](core::json::Source& src) { return model::Workbook::read_json(src); });
  // Stays empty when the first reading succeeds, so repair_arrays then looks for malformed arrays
  // only.
  std::string marker;
  if (!parsed.ok()) {
    std::optional<std::pair<model::Workbook, std::string>> marked = read_with_marked_arrays(bytes);
    // The error shown is the one from the first reading, not from the attempt with marked arrays.
    if (!marked) return CommandError::failed("not a YXO Sheets JSON workbook: " + parsed.error());
    parsed = std::move(marked->first);
    marker = std::move(marked->second);
  }
  OpenedWorkbook opened{std::move(parsed).value(), {}};
  model::Workbook& wb = opened.workbook;
  wb.styles.rebuild_index();
  opened.warnings = repair_arrays(wb, marker);
  // A file without sheets gives a default-constructed workbook; whatever else was read, such as
  // names and styles, goes with the old one.
  if (wb.sheets.empty()) {
    opened.workbook = model::Workbook();
    return opened;
  }
  // Every command reads the active sheet; an index past the last sheet
  // would leave none, so the first sheet is shown instead.
  if (wb.active_sheet >= wb.sheets.size()) wb.active_sheet = 0;
  return opened;
}

// The empty marker limits the repair to malformed arrays; text cells are left alone.
std::vector<std::string> repair_damaged_arrays(model::Workbook& workbook) { return repair_arrays(workbook, {}); }

// Builds the first sheet's name from the file's stem by dropping characters a sheet name can't
// hold: "q1[draft].csv" gives "q1draft". The sheet keeps the name it has when nothing usable
// remains.
void name_sheet_after_file(model::Workbook& workbook, std::string_view name) {
  std::string stem = std::filesystem::path(std::string(name)).stem().string();
  if (stem.empty()) stem = "Sheet1";
  std::string kept;
  std::size_t chars = 0;
  // The limit of 31 counts kept characters, not bytes, and dropped ones don't use it up.
  for (std::size_t pos = 0; pos < stem.size() && chars < 31;) {
    const std::size_t start = pos;
    const char32_t cp = core::decode_utf8(stem, pos);
    if (cp == U'*' || cp == U'/' || cp == U':' || cp == U'?' || cp == U'[' || cp == U'\\' || cp == U']') continue;
    kept.append(stem, start, pos - start);
    ++chars;
  }
  // Apostrophes are stripped from both ends only, so 'it's' becomes it's. Doing this after the
  // length cut also catches one that the cut left at the end.
  const std::size_t begin = kept.find_first_not_of('\'');
  if (begin == std::string::npos) return;
  const std::size_t end = kept.find_last_not_of('\'');
  const std::string result = kept.substr(begin, end - begin + 1);
  // "History" in any ASCII case is not used as a name. The count test guards sheet_mut(0) below.
  if (core::equals_ascii_ci(result, "History") || workbook.sheet_count() == 0) return;
  workbook.sheet_mut(0)->name = result;
}

// Fits the height of each row that holds a cell, but keeps a stored height from being lowered
// noticeably. Rows without cells aren't touched.
void fit_rows_after_open(model::Workbook& workbook) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    std::vector<std::uint32_t> rows;
    for (const auto& [pos, cell] : workbook.sheet(i)->cells.iter()) {
      // Comparing with the last entry is enough to list a row once when its cells come one after
      // another.
      if (rows.empty() || rows.back() != pos.row) rows.push_back(pos.row);
    }
    for (std::uint32_t row : rows) {
      // The stored size has to be read before fit_row_height, which may replace it.
      const std::optional<float> old = stored_row_size(*workbook.sheet(i), row);
      fit_row_height(workbook, i, row);
      // A row that had no stored size keeps whatever the fit gave it.
      if (!old) continue;
      const std::optional<float> now = stored_row_size(*workbook.sheet(i), row);
      // A stored 30 fitted to 15 goes back to 30, one fitted to 45 stays at 45, and a drop of 0.5
      // or less stands. A size the fit removed is put back too.
      if (!now || *old - *now > 0.5f) workbook.sheet_mut(i)->rows[row].size = old;
    }
  }
}

// A store that is absent, isn't a quoted literal, doesn't parse or holds an empty object all count
// as having no scripts.
bool workbook_has_scripts(const model::Workbook& workbook) {
  const std::optional<core::json::JsonValue> store = read_store(workbook, "_zq_scripts");
  return store && store->is_object() && !store->members().empty();
}

}  // namespace tabloom::engine
