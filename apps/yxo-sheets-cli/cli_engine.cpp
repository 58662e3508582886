// The command line's engine layer: the command runner, inputs, sheet choice
// and range printing.
#include "cli_engine.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli_args.h"
#include "cli_output.h"
#include "cli_text.h"
#include "core/addr.h"
#include "engine/command_error.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/file/file_format.h"
#include "engine/file/file_io.h"
#include "engine/file/file_open.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::cli {

using core::json::JsonValue;
using engine::Engine;

namespace {

// Widest column of a printed table, in characters.
constexpr std::size_t kMaxColumnWidth = 60;

std::string_view dialog_refusal(std::string_view id) {
  if (id == "file.open") return "missing `path` or `base64`: programmatic calls never open dialogs";
  if (id == "data.getData" || id == "data.fromTextCsv") {
    return "missing `path` or `text`: programmatic calls never open dialogs";
  }
  return "missing `path`: programmatic calls never open dialogs";
}

bool asks_for_file_dialog(const std::vector<engine::HostRequest>& requests) {
  return std::any_of(requests.begin(), requests.end(), [](const engine::HostRequest& r) {
    return r.kind == engine::HostRequest::Kind::OpenDialog && (r.name == "open" || r.name == "saveAs");
  });
}

// Each warning names the file it is about; with --quiet only those about
// content the open had to skip are printed.
void print_warnings(const JsonValue& result, std::string_view file) {
  const char* key = quiet_warnings ? "losses" : "warnings";
  const JsonValue* warnings = result.is_object() ? result.find(key) : nullptr;
  if (warnings == nullptr || !warnings->is_array()) return;
  for (const JsonValue& w : warnings->items()) {
    if (w.is_string()) print_err("Warning: " + std::string(file) + ": " + w.as_string());
  }
}

// Digits only, with at most one leading "+", fitting 64 bits.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Widens each column to its longest text, at most kMaxColumnWidth characters.
void widen_columns(std::vector<std::size_t>& widths, const std::vector<std::vector<std::string>>& rows) {
  for (const std::vector<std::string>& row : rows) {
    if (row.size() > widths.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], std::min(char_count(row[c]), kMaxColumnWidth));
    }
  }
}

std::string flattened(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

}  // namespace

core::Result<JsonValue> print_cli_warnings(Engine& engine, std::string_view id, JsonValue params) {
  const JsonValue* path = params.is_object() ? params.find("path") : nullptr;
  const std::string file = path != nullptr && path->is_string() ? path->as_string() : std::string();
  engine::CommandResult<JsonValue> result = engine::dispatch_command(engine, id, std::move(params));
  const std::vector<engine::HostRequest> requests = engine.take_host_requests();
  if (!result.ok()) return core::make_error(result.error().text());
  if (asks_for_file_dialog(requests)) {
    return core::make_error(engine::CommandError::invalid_params(id, std::string(dialog_refusal(id))).text());
  }
  if (id == "file.open") print_warnings(result.value(), file);
  // Text cut to fit in a cell is data lost: told even with --quiet.
  if (id == "cell.set" || id == "range.setValues") {
    const JsonValue* warnings = result.value().is_object() ? result.value().find("warnings") : nullptr;
    if (warnings != nullptr && warnings->is_array()) {
      for (const JsonValue& w : warnings->items()) {
        if (w.is_string()) print_err("Warning: " + std::string(id) + ": " + w.as_string());
      }
    }
  }
  // What a save left out is told to the user, as the desktop program shows
  // it, but in this program's words where the desktop speaks of its window.
  if (id == "file.save" || id == "file.saveAs" || id == "file.exportCsv" || id == "file.exportHtml") {
    const std::string window_words = engine::values_only_save_message(file);
    for (const engine::HostRequest& r : requests) {
      if (r.kind != engine::HostRequest::Kind::Message || !r.text || *r.text == window_words) continue;
      print_err("Warning: " + *r.text);
    }
    const io::CodecRow* row = io::codec_row_for_path(file);
    const engine::Document* doc = engine.active_document();
    if ((id == "file.save" || id == "file.saveAs") && row != nullptr && doc != nullptr) {
      if (const std::optional<std::string> left_out = one_sheet_warning(*doc->workbook, file, *row))
        print_err("Warning: " + *left_out);
    }
  }
  return std::move(result).value();
}

core::Result<CliOpenOptions> cli_open_options(const ParsedArgs& parsed) {
  CliOpenOptions options;
  options.csv_as_text = parsed.has_flag("text");
  const std::optional<std::string> file = parsed.option("password-file");
  if (!file) return options;
  // A password file, and a password read from standard input, hold at most
  // this many bytes: what arrives beyond them is not read.
  constexpr std::uint64_t kMaxPasswordFileBytes = 65536;
  std::string text;
  if (*file == "-") {
    // Its first line, read a character at a time so that the bound holds
    // however much is sent.
    for (int c = std::cin.get(); c != std::char_traits<char>::eof() && c != '\n'; c = std::cin.get()) {
      if (text.size() == kMaxPasswordFileBytes) {
        return core::make_error("the password on standard input is longer than the " +
                                std::to_string(kMaxPasswordFileBytes) + "-byte limit");
      }
      text.push_back(static_cast<char>(c));
    }
  } else {
    engine::CommandResult<std::string> bytes = engine::read_regular_file(*file, kMaxPasswordFileBytes);
    if (!bytes.ok()) return core::make_error(bytes.error().text());
    text = std::move(bytes).value();
    text = text.substr(0, text.find('\n'));
  }
  if (!text.empty() && text.back() == '\r') text.pop_back();
  options.password = std::move(text);
  options.password_source = *file;
  return options;
}

core::Result<std::unique_ptr<Engine>> open_cli_input(const std::string& path, const CliOpenOptions& options) {
  auto engine = std::make_unique<Engine>();
  JsonValue params = JsonValue::object();
  params.set_ordered("csvAsText", options.csv_as_text);
  if (options.password) params.set_ordered("password", *options.password);
  params.set_ordered("path", path);
  core::Result<JsonValue> opened = print_cli_warnings(*engine, "file.open", std::move(params));
  if (!opened.ok()) {
    // A password read from a file or a pipe was not typed: no Caps Lock to check.
    if (options.password && opened.error().find(engine::kWrongPasswordMessage) != std::string::npos) {
      const std::string source =
          options.password_source == "-" ? "standard input" : options.password_source;
      return core::make_error(path + ": the password read from " + source + " does not open it");
    }
    return std::move(opened).take_error();
  }
  return engine;
}

core::Result<std::unique_ptr<Engine>> open_cli_input(const std::string& path, const ParsedArgs& parsed) {
  YXO_ASSIGN_OR_RETURN(const CliOpenOptions options, cli_open_options(parsed));
  return open_cli_input(path, options);
}

std::unique_ptr<Engine> new_blank_engine() {
  auto engine = std::make_unique<Engine>();
  engine->new_workbook();
  return engine;
}

void keep_until_exit(std::unique_ptr<Engine> engine) {
  // Reachable from here until the end, so leak checkers count it as in use.
  static auto* const kept = new std::vector<std::unique_ptr<Engine>>();
  kept->push_back(std::move(engine));
}

core::Result<std::optional<std::string>> cli_sheet_name(const Engine& engine, const std::optional<std::string>& sheet) {
  if (!sheet) return std::optional<std::string>();
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return core::make_error("no workbook open");
  const model::Workbook& wb = *doc->workbook;
  std::optional<std::size_t> index = wb.sheet_index_by_name(*sheet);
  if (!index) {
    const std::optional<std::uint64_t> number = unsigned_decimal(*sheet);
    if (number && *number < wb.sheet_count()) index = static_cast<std::size_t>(*number);
  }
  if (index && wb.sheet(*index) != nullptr) return std::optional<std::string>(wb.sheet(*index)->name);
  std::string names;
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) {
    if (wb.sheet(i) != nullptr) names += (names.empty() ? "" : ", ") + wb.sheet(i)->name;
  }
  if (names.empty()) return core::make_error("no sheet named `" + *sheet + "`: the workbook has no sheets");
  return core::make_error("no sheet named `" + *sheet + "` (the sheets: " + names + "; or 0 to " +
                          std::to_string(wb.sheet_count() - 1) + " by position)");
}

core::Status select_cli_sheet(Engine& engine, const std::optional<std::string>& sheet) {
  YXO_ASSIGN_OR_RETURN(const std::optional<std::string> name, cli_sheet_name(engine, sheet));
  if (!name) return core::ok_status();
  JsonValue params = JsonValue::object();
  params.set_ordered("sheet", *name);
  YXO_TRY(print_cli_warnings(engine, "sheet.activate", std::move(params)));
  return core::ok_status();
}

std::optional<std::string> one_sheet_warning(const model::Workbook& workbook, const std::string& out,
                                             const io::CodecRow& row) {
  if (!row.one_sheet || workbook.sheet_count() < 2) return std::nullopt;
  const model::Sheet* written = workbook.sheet(workbook.active_sheet);
  if (written == nullptr) return std::nullopt;
  const std::size_t others = workbook.sheet_count() - 1;
  return out + ": only sheet \"" + written->name + "\" was written (" + std::string(row.words) +
         " hold one sheet); the other " + std::to_string(others) + (others == 1 ? " sheet is" : " sheets are") +
         " not in it (--sheet chooses the sheet written; .xlsx keeps every sheet)";
}

core::Status write_cli_pages(const Engine& engine, const std::string& out, const io::CodecRow& row) {
  engine::CommandResult<const engine::Document*> doc = engine.active_document_or_err();
  if (!doc.ok()) return core::make_error(doc.error().text());
  engine::CommandResult<engine::WrittenPages> pdf = engine::write_paged_file(*doc.value()->workbook, out, row, doc.value()->display_name(),
                                                                                     doc.value()->path.value_or(""));
  if (!pdf.ok()) return core::make_error(pdf.error().text());
  for (const std::string& warning : pdf.value().warnings) print_err("Warning: " + out + ": " + warning);
  for (const std::string& note : pdf.value().notes) print_err("Warning: " + note);
  print_err("wrote " + out + " (" + std::to_string(pdf.value().bytes) + " bytes, " +
            std::to_string(pdf.value().pages) + (pdf.value().pages == 1 ? " page)" : " pages)"));
  return core::ok_status();
}

namespace {

// The most cells read at once; a larger range is read in pages, so that
// what is held stays small however large the sheet.
constexpr std::uint64_t kReadPageCells = 100'000;

// The range a read of `range` (none: the used range) on the sheet covers, as
// sheet.read resolves it, with the text before its "!" kept; none when the
// CLI cannot tell (a defined name, an unknown sheet): the engine then says.
std::optional<std::pair<std::string, core::RangeRef>> read_extent(const Engine& engine,
                                                                  const std::optional<std::string>& range,
                                                                  const std::optional<std::string>& sheet) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return std::nullopt;
  const model::Workbook& wb = *doc->workbook;
  std::optional<std::size_t> index = wb.active_sheet;
  std::string prefix;
  std::string_view body = range ? std::string_view(*range) : std::string_view();
  if (const std::size_t bang = body.rfind('!'); bang != std::string_view::npos) {
    prefix = std::string(body.substr(0, bang + 1));
    std::string name = prefix.substr(0, bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') name = name.substr(1, name.size() - 2);
    index = wb.sheet_index_by_name(name);
    body.remove_prefix(bang + 1);
  } else if (sheet) {
    const std::optional<std::uint64_t> number = unsigned_decimal(*sheet);
    index = number ? std::optional<std::size_t>(*number) : wb.sheet_index_by_name(*sheet);
  }
  if (!index || wb.sheet(*index) == nullptr) return std::nullopt;
  const std::optional<core::RangeRef> used = wb.sheet(*index)->used_range();
  if (!used) return std::nullopt;
  if (!range) return std::pair{prefix, *used};
  std::optional<core::RangeRef> given = core::RangeRef::parse_a1(body);
  if (!given) return std::nullopt;
  if (given->is_whole_columns() || given->is_whole_rows()) {
    core::RangeRef bound = core::RangeRef::make(0, 0, used->end.row, used->end.col);
    if (given->is_whole_columns()) bound.start.row = used->start.row;
    if (given->is_whole_rows()) bound.start.col = used->start.col;
    given = given->intersection(bound).value_or(core::RangeRef::from_cell(given->start));
  }
  return std::pair{prefix, *given};
}

// The pages of a read: the range as given when it is small or the CLI
// cannot tell its extent (the engine then says), else blocks of whole rows
// of at most kReadPageCells cells.
std::vector<std::optional<std::string>> read_pages(const Engine& engine, const std::optional<std::string>& range,
                                                   const std::optional<std::string>& sheet) {
  std::vector<std::optional<std::string>> pages{range};
  const auto extent = read_extent(engine, range, sheet);
  if (!extent || extent->second.cell_count() <= kReadPageCells) return pages;
  const core::RangeRef& whole = extent->second;
  const std::uint64_t per_page = std::max<std::uint64_t>(1, kReadPageCells / whole.col_count());
  pages.clear();
  for (std::uint64_t top = whole.start.row; top <= whole.end.row; top += per_page) {
    const std::uint64_t bottom = std::min<std::uint64_t>(whole.end.row, top + per_page - 1);
    pages.push_back(extent->first + core::RangeRef::make(static_cast<std::uint32_t>(top), whole.start.col,
                                                         static_cast<std::uint32_t>(bottom), whole.end.col)
                                        .to_a1());
  }
  return pages;
}

// One page as sheet.read answers it: the values as shown (texts per row),
// and with `raw`, which of them are numbers.
struct ReadPage {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<bool>> numbers;
};

core::Result<ReadPage> read_page(Engine& engine, const std::optional<std::string>& page,
                                 const std::optional<std::string>& sheet, bool formulas, bool raw) {
  JsonValue params = JsonValue::object();
  if (page) params.set_ordered("range", *page);
  if (sheet && !(page && page->find('!') != std::string::npos)) params.set_ordered("sheet", *sheet);
  ReadPage out;
  if (raw) {
    YXO_ASSIGN_OR_RETURN(const JsonValue values, print_cli_warnings(engine, "sheet.read", params));
    if (const JsonValue* rows = values.is_object() ? values.find("values") : nullptr; rows && rows->is_array()) {
      for (const JsonValue& row : rows->items()) {
        std::vector<bool>& kinds = out.numbers.emplace_back();
        if (!row.is_array()) continue;
        for (const JsonValue& cell : row.items()) kinds.push_back(cell.is_number());
      }
    }
  }
  params.set_ordered("formatted", true);
  params.set_ordered("formulas", formulas);
  YXO_ASSIGN_OR_RETURN(const JsonValue shown, print_cli_warnings(engine, "sheet.read", params));
  if (const JsonValue* rows = shown.is_object() ? shown.find("values") : nullptr; rows && rows->is_array()) {
    for (const JsonValue& row : rows->items()) {
      std::vector<std::string>& texts = out.rows.emplace_back();
      if (!row.is_array()) continue;
      for (const JsonValue& cell : row.items()) {
        texts.push_back(cell.is_string() ? cell.as_string() : format_cli_value(cell));
      }
    }
  }
  return out;
}

}  // namespace

core::Status read_cli_range(Engine& engine, const std::optional<std::string>& range,
                            const std::optional<std::string>& sheet, bool formulas, bool csv) {
  // Page by page, so that only one page of texts is held however large the
  // range: a table is read twice, first for its column widths.
  const std::vector<std::optional<std::string>> pages = read_pages(engine, range, sheet);
  if (csv) {
    for (const std::optional<std::string>& page : pages) {
      YXO_ASSIGN_OR_RETURN(const ReadPage read, read_page(engine, page, sheet, formulas, false));
      for (const std::vector<std::string>& row : read.rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
          if (c > 0) line += ',';
          line += cli_csv_field(row[c], ',');
        }
        print_out(line);
      }
    }
    return core::ok_status();
  }
  std::vector<std::size_t> widths;
  if (pages.size() > 1) {
    for (const std::optional<std::string>& page : pages) {
      YXO_ASSIGN_OR_RETURN(const ReadPage read, read_page(engine, page, sheet, formulas, false));
      widen_columns(widths, read.rows);
    }
  }
  for (const std::optional<std::string>& page : pages) {
    YXO_ASSIGN_OR_RETURN(const ReadPage read, read_page(engine, page, sheet, formulas, !formulas));
    if (pages.size() == 1) widen_columns(widths, read.rows);
    for (std::size_t r = 0; r < read.rows.size(); ++r) {
      const std::vector<std::string>& row = read.rows[r];
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) line += "  ";
        const std::string text = flattened(row[c]);
        const std::size_t chars = char_count(text);
        const std::string pad(widths[c] > chars ? widths[c] - chars : 0, ' ');
        const bool right = r < read.numbers.size() && c < read.numbers[r].size() && read.numbers[r][c];
        line += right ? pad + text : text + pad;
      }
      print_out(trim_end_white_space(line));
    }
  }
  return core::ok_status();
}

}  // namespace tabloom::cli
