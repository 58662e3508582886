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

// Names the parameters whose absence made the command turn to a dialog. The three ids below accept
// inline content besides a path; every other id gets the general text.
std::string_view dialog_refusal(std::string_view id) {
  if (id == "file.open") return "missing `path` or `base64`: programmatic calls never open dialogs";
  if (id == "data.getData" || id == "data.fromTextCsv") {
    return "missing `path` or `text`: programmatic calls never open dialogs";
  }
  return "missing `path`: programmatic calls never open dialogs";
}

// Only the open and save-as dialogs count: they mean that the command had no file to work on.
// Other host requests do not make a command fail.
bool asks_for_file_dialog(const std::vector<engine::HostRequest>& requests) {
  return std::any_of(requests.begin(), requests.end(), [](const engine::HostRequest& r) {
    return r.kind == engine::HostRequest::Kind::OpenDialog && (r.name == "open" || r.name == "saveAs");
  });
}

// Each warning names the file it is about; with --quiet only those about
// content the open had to skip are printed.
void print_warnings(const JsonValue& result, std::string_view file) {
  // Two different lists of the result: the key picks which one is read, and a result that is no
  // object or lacks the list prints nothing.
  const char* key = quiet_warnings ? "losses" : "warnings";
  const JsonValue* warnings = result.is_object() ? result.find(key) : nullptr;
  if (warnings == nullptr || !warnings->is_array()) return;
  for (const JsonValue& w : warnings->items()) {
    if (w.is_string()) print_err("Warning: " + std::string(file) + ": " + w.as_string());
  }
}

// Digits only, with at most one leading "+", fitting 64 bits.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text) {
  // One sign is removed and the rest must be digits, so "+3" is 3 while "++3", "+" and "-3" give
  // none.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone do not ensure a fit: 18446744073709551616, one more than 64 bits hold, is
  // reported by from_chars as out of range and gives none.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// The way commands are run in this layer: it dispatches, turns a request for a file dialog into an
// error, prints what the command warns of, and hands the result back. Going to dispatch_command
// directly would lose both the refusal and the warnings.
core::Result<JsonValue> print_cli_warnings(Engine& engine, std::string_view id, JsonValue params) {
  // The path is copied out before `params` is moved into the dispatch, because the messages below
  // still need it; without a string path it stays empty.
  const JsonValue* path = params.is_object() ? params.find("path") : nullptr;
  const std::string file = path != nullptr && path->is_string() ? path->as_string() : std::string();
  engine::CommandResult<JsonValue> result = engine::dispatch_command(engine, id, std::move(params));
  // Fetched before the result is tested, so this happens after a failed command too.
  const std::vector<engine::HostRequest> requests = engine.take_host_requests();
  // The command's own error goes first; the dialog check below is for commands that report
  // success.
  if (!result.ok()) return core::make_error(result.error().text());
  // Success with a dialog requested means that the command is waiting for a choice nobody can make
  // here, so it is reported as invalid parameters.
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
    // The text the desktop would show for this file, built only to recognise it among the requests
    // and pass over it; one_sheet_warning below has this program's wording.
    const std::string window_words = engine::values_only_save_message(file);
    for (const engine::HostRequest& r : requests) {
      if (r.kind != engine::HostRequest::Kind::Message || !r.text || *r.text == window_words) continue;
      print_err("Warning: " + *r.text);
    }
    const io::CodecRow* row = io::codec_row_for_path(file);
    const engine::Document* doc = engine.active_document();
    // The two exports are left out here, so they print their messages but no line about the sheets
    // not written.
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
  // Without the option the password stays unset, which open_cli_input tells apart from an empty
  // one.
  if (!file) return options;
  // A password file, and a password read from standard input, hold at most
  // this many bytes: what arrives beyond them is not read.
  constexpr std::uint64_t kMaxPasswordFileBytes = 65536;
  std::string text;
  if (*file == "-") {
    // Its first line, read a character at a time so that the bound holds
    // however much is sent.
    for (int c = std::cin.get(); c != std::char_traits<char>::eof() && c != '\n'; c = std::cin.get()) {
      // Tested before the character is added: 65536 characters followed by a line feed pass, and
      // one character more is an error. The password is refused, not cut, since a shortened one
      // would only fail later as wrong.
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
    // Without a line feed find gives npos and the whole file is the first line.
    text = text.substr(0, text.find('\n'));
  }
  // Drops the carriage return left by a line that ends in CR LF, for both sources; without this
  // such a password would not match.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // An empty first line gives an empty password that is set and so is passed to the open.
  options.password = std::move(text);
  options.password_source = *file;
  return options;
}

// Gives the caller an engine of its own with the file open in it; on failure the engine is
// destroyed with the error returned. Opening through the file.open command also prints the file's
// warnings.
core::Result<std::unique_ptr<Engine>> open_cli_input(const std::string& path, const CliOpenOptions& options) {
  auto engine = std::make_unique<Engine>();
  JsonValue params = JsonValue::object();
  params.set_ordered("csvAsText", options.csv_as_text);
  // The parameter is left out altogether when no password was given.
  if (options.password) params.set_ordered("password", *options.password);
  params.set_ordered("path", path);
  core::Result<JsonValue> opened = print_cli_warnings(*engine, "file.open", std::move(params));
  if (!opened.ok()) {
    // A password read from a file or a pipe was not typed: no Caps Lock to check.
    if (options.password && opened.error().find(engine::kWrongPasswordMessage) != std::string::npos) {
      // The error has been reduced to text by now, so the case is recognised by the message's
      // words; the new text names where the password came from, and never the password.
      const std::string source =
          options.password_source == "-" ? "standard input" : options.password_source;
      return core::make_error(path + ": the password read from " + source + " does not open it");
    }
    return std::move(opened).take_error();
  }
  return engine;
}

// For a single input. The password is read anew at each call, and standard input yields it only
// once, so several files need one cli_open_options and the other overload.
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
  // Takes ownership for the rest of the run: the vector is never deleted, so the engine's
  // destructor does not run at exit.
  kept->push_back(std::move(engine));
}

// Turns what --sheet gave into the sheet's name. No option is a success with no name, so that
// callers can leave the choice of sheet as it is.
core::Result<std::optional<std::string>> cli_sheet_name(const Engine& engine, const std::optional<std::string>& sheet) {
  if (!sheet) return std::optional<std::string>();
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return core::make_error("no workbook open");
  const model::Workbook& wb = *doc->workbook;
  // The name is tried before the number, so a sheet named "1" is found by that name even when
  // another sheet is at position 1.
  std::optional<std::size_t> index = wb.sheet_index_by_name(*sheet);
  if (!index) {
    const std::optional<std::uint64_t> number = unsigned_decimal(*sheet);
    // Compared at 64 bits before the cast, so a huge number cannot be narrowed into a valid index.
    if (number && *number < wb.sheet_count()) index = static_cast<std::size_t>(*number);
  }
  // Returns the name as the workbook has it, so a position such as "0" becomes a name that
  // sheet.activate can be given.
  if (index && wb.sheet(*index) != nullptr) return std::optional<std::string>(wb.sheet(*index)->name);
  std::string names;
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) {
    if (wb.sheet(i) != nullptr) names += (names.empty() ? "" : ", ") + wb.sheet(i)->name;
  }
  if (names.empty()) return core::make_error("no sheet named `" + *sheet + "`: the workbook has no sheets");
  // At least one name was collected, so the count is not zero and the subtraction cannot wrap;
  // three sheets give "0 to 2".
  return core::make_error("no sheet named `" + *sheet + "` (the sheets: " + names + "; or 0 to " +
                          std::to_string(wb.sheet_count() - 1) + " by position)");
}

// Makes the chosen sheet the active one through the command, and so leaves the active sheet alone
// when no sheet was asked for. A failure of either step is returned.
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
  // With fewer than two sheets nothing is left out, whatever the format.
  if (!row.one_sheet || workbook.sheet_count() < 2) return std::nullopt;
  // The active sheet is the one taken as written, so this must be asked while it is still the
  // sheet that the save used.
  const model::Sheet* written = workbook.sheet(workbook.active_sheet);
  if (written == nullptr) return std::nullopt;
  // At least 1 after the check above: a workbook of two sheets gives "the other 1 sheet is", one
  // of three "the other 2 sheets are".
  const std::size_t others = workbook.sheet_count() - 1;
  return out + ": only sheet \"" + written->name + "\" was written (" + std::string(row.words) +
         " hold one sheet); the other " + std::to_string(others) + (others == 1 ? " sheet is" : " sheets are") +
         " not in it (--sheet chooses the sheet written; .xlsx keeps every sheet)";
}

// Writes the active document as pages by calling the engine's writer directly, not through a
// command, so the warnings have to be printed here.
core::Status write_cli_pages(const Engine& engine, const std::string& out, const io::CodecRow& row) {
  engine::CommandResult<const engine::Document*> doc = engine.active_document_or_err();
  if (!doc.ok()) return core::make_error(doc.error().text());
  engine::CommandResult<engine::WrittenPages> pdf = engine::write_paged_file(*doc.value()->workbook, out, row, doc.value()->display_name(),
                                                                                     doc.value()->path.value_or(""));
  // Tested before anything is printed, so the "wrote" line appears only after a successful write.
  if (!pdf.ok()) return core::make_error(pdf.error().text());
  // Warnings get the output's path in front and notes do not; neither loop looks at
  // quiet_warnings.
  for (const std::string& warning : pdf.value().warnings) print_err("Warning: " + out + ": " + warning);
  for (const std::string& note : pdf.value().notes) print_err("Warning: " + note);
  print_err("wrote " + out + " (" + std::to_string(pdf.value().bytes) + " bytes, " +
            std::to_string(pdf.value().pages) + (pdf.value().pages == 1 ? " page)" : " pages)"));
  return core::ok_status();
}

}  // namespace tabloom::cli
