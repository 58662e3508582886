// Engine refusals put as a person reads them.
#include "gui/internal/refusal_text.h"

#include "core/unicode.h"

#include <array>
#include <cstddef>
#include <optional>

namespace tabloom::gui {

namespace {

// The engine's message (or a part of it, or all of it where `whole`) and
// what the window says instead; `command` empty: whichever command said it.
struct Sentence {
  std::string_view command;
  std::string_view says;
  std::string_view sentence;
  bool notice;
  bool whole = false;
};

constexpr std::string_view kUntrustedScripts = "This workbook contains scripts and is not trusted";

constexpr std::array<Sentence, 48> kSentences{{
    {"", "the clipboard is empty", "Nothing to paste.", true},
    {"", "Nothing to paste.", "Nothing to paste.", true},
    {"", "nothing to undo", "There is nothing to undo.", true},
    {"", "nothing to redo", "There is nothing to redo.", true},
    {"", "no workbook open", "Open or create a workbook first.", false},
    {"draw.inkToShape", "no ink stroke to convert",
     "There is no ink to convert. Draw on the sheet with a pen first, then choose Ink to Shape.", false},
    {"", "no preserved VBA project", "This workbook has no macros to view.", false},
    {"", "select a cell in a PivotTable", "Select a cell in a PivotTable first.", false},
    {"", "Select a cell inside a table first", "Select a cell inside a table first.", false},
    {"", "select a cell in a table", "Select a cell in a table first.", false},
    {"", "Select a cell in a range with labeled columns",
     "The reference isn't valid. Select a cell in a range with labeled columns.", false},
    {"", "explicit opt-in is required", "Macros run only when you allow them for this workbook.", false},
    {"", kUntrustedScripts,
     "This workbook's scripts do not run until you trust them. Choose Trust Scripts in the notice bar or in the "
     "Command Palette, and confirm.",
     false},
    {"edit.find", "missing `what`", "Type what to look for in Find what.", false},
    {"edit.replace", "missing `what`", "Type what to look for in Find what.", false},
    // Goal Seek and Data Table name the dialog's boxes, not the command's parameters.
    {"data.goalSeek", "missing `set`", "Enter a cell in Set cell.", false},
    {"data.goalSeek", "`set` is not a cell", "Enter a cell in Set cell.", false},
    {"data.goalSeek", "missing `changing`", "Enter a cell in By changing cell.", false},
    {"data.goalSeek", "`changing` is not a cell", "Enter a cell in By changing cell.", false},
    {"data.goalSeek", "`to` must be a number", "Enter a number in To value.", false},
    {"data.dataTable", "give `rowInput`, `columnInput` or both", "Enter a row input cell, a column input cell or both.", false},
    {"data.consolidate", "give at least one source range in `sources`", "Enter at least one range in References.", false},
    // Solver names its boxes: Save at, Load from, Value Of and the constraints' sides. The cell of
    // Save at is read as the parameter `to`, the only cell a command reads under that name.
    {"data.solverSaveModel", "missing `to`", "Enter a cell in Save at.", false},
    {"cell", "for `to` names a sheet other", "Enter a cell of the objective cell's sheet in Save at.", false},
    {"cell", "for `to`", "Enter a cell in Save at.", false},
    {"data.solverLoadModel", "missing `from`", "Enter the saved model's range in Load from.", false},
    {"data.solverLoadModel", "not a range: ", "Enter the saved model's range in Load from.", false},
    {"data.solver", "goal `value` needs a number in `value`", "Enter the number the objective should reach in Value Of.",
     false},
    {"data.solver", "not a reference: ", "A constraint's cells must be a reference such as B5 or B5:B9.", false},
    {"data.solver", "missing the constraint's right side", "A constraint needs a number or a reference on its right side.",
     false},
    {"data.solver", "the constraint's right side must be a number",
     "A constraint needs a number or a reference on its right side.", false},
    // What only a script can give the Solver: constraints that are no
    // constraint, a goal, method or report it does not know, and a report's
    // model or cell values in a shape it does not read.
    {"data.solver", "not a constraint: ", "A constraint must be written like B5 <= 10.", false},
    {"data.solver", "a constraint is a string like", "A constraint must be written like B5 <= 10.", false},
    {"data.solver", "unknown constraint relation", "A constraint's relation must be <=, =, >=, int, bin or dif.", false},
    {"data.solver", "`constraints` must be an array", "The constraints must be given as a list.", false},
    {"data.solver", "too many cells (at most ", "A constraint can cover at most {count} cells.", false},
    {"data.solver", "unknown goal `", "The goal must be Max, Min or Value Of.", false},
    {"data.solver", "unknown method `", "The solving method must be GRG Nonlinear, Simplex LP or Evolutionary.", false},
    {"", "`reports` must be an array of answer", "The reports must be Answer, Sensitivity or Limits.", false},
    {"", "unknown report ", "The reports must be Answer, Sensitivity or Limits.", false},
    {"data.solverReport", "missing `reports`", "Choose at least one report: Answer, Sensitivity or Limits.", false},
    {"data.solverReport", "`reports` is empty", "Choose at least one report: Answer, Sensitivity or Limits.", false},
    {"", "`model` must be data.solver params", "The model must be a set of Solver settings.", false},
    {"data.solverReport", "must map cells to numbers", "The values must pair variable cells with numbers.", false},
    {"data.solverReport", "not a cell: ", "The values must pair variable cells with numbers.", false},
    {"data.solverReport", "is not a variable cell", "The values must pair variable cells with numbers.", false},
    {"data.solverReport", "must be a number", "The values must pair variable cells with numbers.", false},
    // A sheet the command was given has gone (the one a model or a dialog was on).
    {"", "no such sheet", "The sheet is no longer in the workbook.", false, true},
}};

// "invalid parameters for `X`: M", "command `X` is not available right
// now: M", "internal error in `X` (...): M" and "x.y: M" as (X, M).
struct Parts {
  std::string_view command;
  std::string_view message;
  bool unavailable = false;
  bool internal = false;
  // The message starts with a path or a file's name, which keeps its case.
  bool led_by_file = false;
};

// The text after the last dot is the extension of a file the program reads
// or writes, in any letter case.
bool names_a_file(std::string_view head) {
  const std::string_view extension = head.substr(head.rfind('.') + 1);
  for (std::string_view known : {"xlsx", "xlsm", "xltx", "xltm", "xls", "xlsb", "ods", "csv", "tsv", "txt", "json",
                                 "pdf", "html", "htm", "png", "jpg", "jpeg"}) {
    if (extension.size() != known.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < known.size() && same; ++i) {
      const char c = extension[i];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == known[i];
    }
    if (same) return true;
  }
  return false;
}

Parts parts_of(std::string_view error) {
  Parts p{{}, error};
  auto quoted_then = [&](std::string_view head, std::string_view after) -> bool {
    if (!error.starts_with(head)) return false;
    const std::size_t close = error.find('`', head.size());
    if (close == std::string_view::npos) return false;
    const std::size_t rest = error.find(after, close);
    if (rest == std::string_view::npos) return false;
    p.command = error.substr(head.size(), close - head.size());
    p.message = error.substr(rest + after.size());
    return true;
  };
  if (quoted_then("invalid parameters for `", "`: ")) return p;
  if (quoted_then("command `", " is not available right now: ")) {
    p.unavailable = true;
    return p;
  }
  if (quoted_then("internal error in `", "): ")) {
    p.internal = true;
    return p;
  }
  // "cell.set: message": a command id, with a dot and no space, before it.
  // A file's path or name there ("/tmp/a.xlsx: ...") is part of the message.
  const std::size_t colon = error.find(": ");
  if (colon != std::string_view::npos) {
    const std::string_view head = error.substr(0, colon);
    const bool path = head.find_first_of("/\\") != std::string_view::npos;
    if (!head.empty() && head.find(' ') == std::string_view::npos && !path &&
        head.find('.') != std::string_view::npos && !names_a_file(head)) {
      p.command = head;
      p.message = error.substr(colon + 2);
    }
    // An absolute path may hold spaces; another head is one word.
    p.led_by_file = !head.empty() && (head.front() == '/' || (head.find(' ') == std::string_view::npos &&
                                                             (path || names_a_file(head))));
  }
  return p;
}

// A clause telling a script which parameter to pass instead, such as
// " (or pass `pivot`)" or ", or pass `table`", taken out, and the way a
// script replaces the file a salvaged copy was read from, which the window
// does not offer.
std::string without_script_clauses(std::string_view text) {
  std::string out(text);
  constexpr std::string_view kOverwrite = ", or save with overwrite: true to replace the file";
  if (const std::size_t at = out.find(kOverwrite); at != std::string::npos) out.erase(at, kOverwrite.size());
  for (std::string_view opener : {" (or pass `", ", or pass `", "; pass `", ": pass `"}) {
    for (std::size_t at = out.find(opener); at != std::string::npos; at = out.find(opener)) {
      std::size_t end = out.find('`', at + opener.size());
      if (end == std::string::npos) break;
      ++end;
      if (opener.front() == ' ' && end < out.size() && out[end] == ')') ++end;
      // A clause that runs on to the end of the sentence goes with it.
      if (opener.front() != ' ') {
        const std::size_t stop = out.find_first_of(".;", end);
        end = stop == std::string::npos ? out.size() : stop;
      }
      out.erase(at, end - at);
    }
  }
  std::string plain;
  for (char c : out) {
    if (c != '`') plain += c;
  }
  return plain;
}

// The engine's wording made a sentence: a capital letter and a full stop.
// A text that already begins with a capital and came bare is as its writer
// put it ("Print failed: out of paper"); one that begins with a file's
// name keeps the name's letters ("ctrlbook.csv has no sheet ...").
std::string as_sentence(std::string text, bool wrapped) {
  while (!text.empty() && (text.back() == ' ' || text.back() == ',')) text.pop_back();
  if (text.empty()) return text;
  const std::string_view first = std::string_view(text).substr(0, text.find_first_of(" ,;:"));
  const bool file = first.find('.') != std::string_view::npos && names_a_file(first);
  const bool lower = !file && text.front() >= 'a' && text.front() <= 'z';
  if (lower) text.front() = static_cast<char>(text.front() - 'a' + 'A');
  if (!lower && !wrapped) return text;
  const char last = text.back();
  if (last != '.' && last != '!' && last != '?' && last != ')' && last != '"') text += '.';
  return text;
}

// A sentence that says how many ("{count}") takes the first number of the
// engine's message.
std::string with_count(std::string_view sentence, std::string_view message) {
  std::string out(sentence);
  const std::size_t at = out.find("{count}");
  if (at == std::string::npos) return out;
  const std::size_t first = message.find_first_of("0123456789");
  const std::size_t last = first == std::string_view::npos ? first : message.find_first_not_of("0123456789", first);
  const std::string_view count = first == std::string_view::npos ? std::string_view("?") : message.substr(first, last - first);
  out.replace(at, 7, count);
  return out;
}

RefusalText shown_as(const Parts& p);

// A script's step refused ("step 2 (data.solver) failed; no changes were
// applied: <the command's refusal>", or "step 2, If then command 1 (...)
// failed; ..."): the step's number and what its command was told, put as
// the window puts that refusal; none for another message.
std::optional<std::string> refused_step(const Parts& p) {
  constexpr std::string_view kStep = "step ", kFailed = " failed; no changes were applied: ";
  if (!p.message.starts_with(kStep)) return std::nullopt;
  const std::size_t failed = p.message.find(kFailed);
  const std::size_t digits = p.message.find_first_not_of("0123456789", kStep.size());
  if (failed == std::string_view::npos || digits == kStep.size()) return std::nullopt;
  const std::string_view step = p.message.substr(kStep.size(), digits - kStep.size());
  const std::string told = shown_as(parts_of(p.message.substr(failed + kFailed.size()))).text;
  return "Step " + std::string(step) + " of the script was refused, so nothing was changed: " + told;
}

RefusalText shown_as(const Parts& p) {
  if (std::optional<std::string> step = refused_step(p)) return RefusalText{std::move(*step), false};
  for (const Sentence& s : kSentences) {
    if (!s.command.empty() && s.command != p.command) continue;
    const bool says = s.whole ? p.message == s.says : p.message.find(s.says) != std::string_view::npos;
    if (says) return RefusalText{with_count(s.sentence, p.message), s.notice};
  }
  if (p.internal) return RefusalText{"Something went wrong, and the workbook was kept as it was.", false};
  std::string text = without_script_clauses(p.message);
  if (p.led_by_file) return RefusalText{std::move(text), p.unavailable};
  return RefusalText{as_sentence(std::move(text), !p.command.empty() || p.unavailable), p.unavailable};
}

}  // namespace

RefusalText refusal_text(const engine::CommandError& error) {
  using Kind = engine::CommandError::Kind;
  switch (error.kind()) {
    case Kind::NoWorkbook:
      return RefusalText{"Open or create a workbook first.", false};
    case Kind::UnknownCommand:
      return RefusalText{"This command isn't available in this version of YXO Sheets.", false};
    case Kind::Unavailable:
    case Kind::InvalidParams:
    case Kind::Internal:
      return shown_as(Parts{error.subject(), error.message(), error.kind() == Kind::Unavailable,
                            error.kind() == Kind::Internal});
    case Kind::Failed:
      break;
  }
  // A failure's message may itself be a refusal passed on as text.
  return refusal_text(error.message());
}

RefusalText refusal_text(std::string_view error) { return shown_as(parts_of(error)); }

bool refuses_untrusted_scripts(std::string_view error) { return error.find(kUntrustedScripts) != std::string_view::npos; }

bool has_xlsx_extension(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return core::equals_ascii_ci(name.substr(dot + 1), "xlsx");
}

std::string user_error_text(std::string_view error) { return refusal_text(error).text; }

std::string user_error_text(const engine::CommandError& error) { return refusal_text(error).text; }

}  // namespace tabloom::gui
