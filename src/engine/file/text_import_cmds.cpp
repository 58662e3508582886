// data.fromTextCsv / data.getData (delimited text or a JSON array of
// objects, given inline or as a file) and data.fromTableRange (a block of
// the active sheet) imported into a new sheet as a table. Every field lands
// as the value it was read as: texts stay literal texts, never typed input
// and never formulas, so a field such as "=cmd|' /C calc'!A0" is text.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/file_io.h"
#include "engine/file/internal/file_extra_handlers.h"
#include "engine/internal/args.h"
#include "engine/registry.h"
#include "engine/selection.h"
#include "engine/selection_text.h"
#include "io/codecs.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

constexpr std::uint64_t kMaxImportRows = 1'048'576;
constexpr std::uint32_t kMaxImportCols = 16'384;
constexpr std::size_t kMaxSheetNameChars = 31;

using ImportRows = std::vector<std::vector<core::Value>>;

// What an import writes from A1: the rows of a JSON array, or the sheet a
// delimited-text read filled, whose stored cells are written in place (the
// used range's first row and column at A1) rather than first copied into
// rows of values.
struct ImportData {
  ImportRows rows;
  std::optional<model::Sheet> read;
  core::RangeRef used;  // of `read`

  std::size_t row_count() const { return read ? used.row_count() : rows.size(); }
  // The longest row's length, at least 1.
  std::size_t col_count() const {
    if (read) return used.col_count();
    std::size_t cols = 1;
    for (const std::vector<core::Value>& row : rows) cols = std::max(cols, row.size());
    return cols;
  }
};

// The first `count` characters of UTF-8 text.
std::string first_utf8_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) core::decode_utf8(text, pos);
  return std::string(text.substr(0, pos));
}

bool stem_is_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    if (core::decode_utf8(text, pos) == 0xFFFD && text.substr(at, 3) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

// The text after leading white space (Unicode's definition) begins with "[".
bool looks_like_json_array(std::string_view bytes) {
  const std::string_view rest = core::trim_white_space(bytes);
  return !rest.empty() && rest.front() == '[';
}

// A JSON member value as the cell value it stands for; objects and arrays
// nested in an element keep their JSON text.
core::Value json_cell_value(const JsonValue& v) {
  switch (v.kind()) {
    case JsonValue::Kind::Null:
      return core::Value();
    case JsonValue::Kind::Bool:
      return core::Value::boolean(v.as_bool());
    case JsonValue::Kind::Number:
      return core::Value::number(v.as_number().as_f64());
    case JsonValue::Kind::String:
      return core::Value::text(v.as_string());
    default:
      return core::Value::text(core::json::to_string(v));
  }
}

CommandResult<ImportRows> json_rows(std::string_view bytes) {
  core::Result<JsonValue> parsed = core::json::parse(bytes);
  if (!parsed.ok()) return CommandError::invalid_params("data.getData", parsed.error());
  const JsonValue& array = parsed.value();
  if (!array.is_array()) return CommandError::invalid_params("data.getData", "expected a JSON array");
  std::vector<std::string> header;
  for (const JsonValue& element : array.items()) {
    if (!element.is_object()) continue;
    for (const JsonValue::Member& m : element.members()) {
      if (std::find(header.begin(), header.end(), m.first) == header.end()) header.push_back(m.first);
    }
  }
  ImportRows rows;
  rows.emplace_back();
  for (const std::string& key : header) rows.back().push_back(core::Value::text(key));
  for (const JsonValue& element : array.items()) {
    std::vector<core::Value> row;
    for (const std::string& key : header) {
      const JsonValue* v = element.is_object() ? element.find(key) : nullptr;
      row.push_back(v == nullptr ? core::Value() : json_cell_value(*v));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

CommandResult<ImportData> delimited_rows(std::string_view bytes,
                                         const std::optional<std::string>& delimiter) {
  std::uint8_t delim = ',';
  if (delimiter && !delimiter->empty()) {
    std::size_t pos = 0;
    delim = static_cast<std::uint8_t>(core::decode_utf8(*delimiter, pos) & 0xFF);
  } else {
    const std::string_view first_line = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (first_line.find('\t') != std::string_view::npos) delim = '\t';
  }
  const io::CodecRow* text = io::find_codec_row("csv");
  if (text == nullptr || text->read == nullptr)
    return CommandError::failed("importing delimited text is not available in this build");
  io::ReadOptions options;
  options.text.delimiter = delim;
  core::Result<io::ImportedWorkbook> read = text->read(bytes, options);
  if (!read.ok()) return CommandError::failed(read.error());
  model::Sheet* sheet = read.value().workbook.sheet_mut(0);
  const std::optional<core::RangeRef> used = sheet == nullptr ? std::nullopt : sheet->used_range();
  if (!used) return CommandError::failed("The file is empty.");
  ImportData data;
  data.used = *used;
  data.read = std::move(*sheet);
  return data;
}

// The new sheet's name when none is given: the file's stem, at most 31 characters.
std::optional<std::string> stem_name(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  const std::string stem = std::filesystem::path(*path).stem().string();
  if (stem.empty() || !stem_is_utf8(stem)) return std::nullopt;
  return first_utf8_chars(stem, kMaxSheetNameChars);
}

// A new sheet after the active one through home.insertSheet when this build
// has it (a taken or invalid name falls back to the next default name);
// else appended in `edit` below. Gives the name the sheet got.
CommandResult<std::optional<std::string>> insert_import_sheet(Engine& engine,
                                                              const std::optional<std::string>& name) {
  JsonValue params = JsonValue::object();
  if (name) params.set_ordered("name", *name);
  CommandResult<JsonValue> first = dispatch_command(engine, "home.insertSheet", params);
  if (!first.ok()) first = dispatch_command(engine, "home.insertSheet", JsonValue::object());
  if (!first.ok()) return std::move(first).take_error();
  const JsonValue* answered = first.value().is_object() ? first.value().find("name") : nullptr;
  if (answered == nullptr || !answered->is_string()) return std::optional<std::string>();
  return std::optional<std::string>(answered->as_string());
}

// Writes the rows from A1 of the active sheet, or of a sheet appended under
// `append_name` (the next default name when that one is refused).
CommandResult<std::string> write_import_rows(Engine& engine, const ImportData& data,
                                             const std::optional<std::string>& append_name, bool append) {
  std::string sheet_name;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    model::Workbook& wb = ctx.workbook;
    if (append) {
      sheet_name = append_name && wb.check_sheet_name(*append_name, std::nullopt).ok()
                       ? *append_name
                       : wb.unused_sheet_name();
      wb.push_sheet(model::Sheet::new_named(sheet_name));
      wb.active_sheet = wb.sheet_count() - 1;
      ctx.structure_changed = true;
    }
    const std::uint64_t sheet = wb.active_sheet;
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(wb, sheet));
    sheet_name = target->name;
    // On a sheet without cells or row and column formats (a new one) every
    // position has the default style; each is written once.
    const bool blank = target->cells.is_empty() && target->rows.empty() && target->cols.empty();
    const auto write = [&](std::uint32_t r, std::uint32_t c, const core::Value& value) {
      if (value.is_empty()) return;
      model::Cell cell = model::Cell::from_value(value);
      cell.style = blank ? model::StyleId{0} : target->style_at(r, c);
      target->set_cell(r, c, std::move(cell));
      ctx.note_changed_cell(sheet, r, c);
    };
    if (data.read) {
      const core::CellRef first = data.used.start;
      data.read->cells.for_each_cell_while([&](const model::CellEntry& e) {
        if (e.pos.col - first.col < kMaxImportCols) write(e.pos.row - first.row, e.pos.col - first.col, e.cell.value());
        return true;
      });
    }
    const ImportRows& rows = data.rows;
    for (std::uint32_t r = 0; r < rows.size(); ++r) {
      for (std::uint32_t c = 0; c < rows[r].size() && c < kMaxImportCols; ++c) write(r, c, rows[r][c]);
    }
    return JsonValue();
  }));
  return sheet_name;
}

// Runs a command of another module when this build has it; its outcome is
// not the import's.
void run_if_built(Engine& engine, std::string_view id, JsonValue params) {
  if (find_command(id) != nullptr) (void)dispatch_command(engine, id, std::move(params));
}

}  // namespace

CommandResult<JsonValue> import_text_csv(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> text = arg_str(params, "text");
  const std::optional<std::string> path = text ? std::nullopt : arg_str(params, "path");
  std::string bytes;
  if (text) {
    bytes = *text;
  } else if (path) {
    YXO_CMD_ASSIGN_OR_RETURN(bytes, read_file_for_open(*path));
  } else {
    engine.push_host_request(HostRequest::open_dialog("open", JsonValue::object()));
    return JsonValue();
  }
  YXO_CMD_TRY(engine.active_document_or_err());

  ImportData data;
  if (looks_like_json_array(bytes)) {
    YXO_CMD_ASSIGN_OR_RETURN(data.rows, json_rows(bytes));
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(data, delimited_rows(bytes, arg_str(params, "delimiter")));
  }
  const std::size_t row_count = data.row_count();
  if (row_count == 0 || row_count > kMaxImportRows) return CommandError::failed("Nothing to import.");
  const std::size_t cols = std::min<std::size_t>(data.col_count(), kMaxImportCols);

  std::optional<std::string> name = arg_str(params, "sheet");
  if (!name) name = stem_name(path);
  const bool built_insert = find_command("home.insertSheet") != nullptr;
  std::optional<std::string> answered;
  if (built_insert) {
    YXO_CMD_ASSIGN_OR_RETURN(answered, insert_import_sheet(engine, name));
  }
  YXO_CMD_ASSIGN_OR_RETURN(std::string written, write_import_rows(engine, data, name, !built_insert));
  if (!built_insert) answered = written;

  const core::RangeRef block{core::CellRef{0, 0}, core::CellRef{static_cast<std::uint32_t>(row_count - 1),
                                                                static_cast<std::uint32_t>(cols - 1)}};
  JsonValue table = JsonValue::object();
  table.set_ordered("header", true);
  table.set_ordered("range", block.to_a1());
  run_if_built(engine, "insert.table", std::move(table));
  JsonValue fit = JsonValue::object();
  fit.set_ordered("cols", core::RangeRef::whole_columns(0, block.end.col).to_a1());
  run_if_built(engine, "home.autofitColumnWidth", std::move(fit));

  JsonValue out = JsonValue::object();
  out.set_ordered("cols", static_cast<std::uint64_t>(cols));
  out.set_ordered("rows", static_cast<std::uint64_t>(row_count));
  out.set_ordered("sheet", answered ? JsonValue(*answered) : JsonValue());
  return out;
}

CommandResult<JsonValue> import_table_range(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(core::RangeRef range, resolve_range(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::uint64_t sheet_index = doc->workbook->active_sheet;
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  if (range.cell_count() == 1) range = current_region(*sheet, range.start.row, range.start.col);
  YXO_CMD_ASSIGN_OR_RETURN(std::string text, selection_to_text(*doc->workbook, sheet_index, range));
  JsonValue inner = JsonValue::object();
  inner.set_ordered("delimiter", "\t");
  inner.set_ordered("sheet", first_utf8_chars(sheet->name + " (2)", kMaxSheetNameChars));
  inner.set_ordered("text", std::move(text));
  return import_text_csv(engine, inner);
}

}  // namespace tabloom::engine
