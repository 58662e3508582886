// The spelling commands: checking a sheet's text cells, the user
// dictionary, correcting a word (through cell.set or edit.replace, so the
// change is an ordinary edit) and the related words of the thesaurus.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/internal/args.h"
#include "engine/spelling/internal/spelling.h"
#include "engine/spelling/internal/spelling_commands.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::RangeRef;
using core::json::JsonValue;

namespace {

// Serves the spelling commands over two word sources, the system word list and the user dictionary
// kept in the engine's preferences. The check walks stored text cells and reports the words found
// in neither source, with suggestions. A word added to the user dictionary is therefore passed
// over by the next check. Corrections write nothing to the sheet here: they build parameters and
// dispatch another command, whose result or error is handed back as it is.
constexpr std::string_view kNoDictionary =
    "No dictionary is available on this system (YXO Sheets uses the system word list).";

JsonValue string_array(const std::vector<std::string>& texts) {
  JsonValue out = JsonValue::array();
  for (const std::string& t : texts) out.push_back(t);
  return out;
}

// A member given as JSON null counts as absent, so a null `range` makes the check fall back to its
// default area.
bool has_member(const JsonValue& params, std::string_view key) {
  const JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  return v != nullptr && !v->is_null();
}

}  // namespace

// An empty word list fails before the sheet is looked up, since with no list to compare against
// nearly every word would be reported. `done` in the result is true when no issue was found, not
// when the walk reached the end of the range.
CommandResult<JsonValue> check_spelling(Engine& engine, const JsonValue& params) {
  const WordList& words = system_word_list();
  if (words.empty()) return CommandError::failed(std::string(kNoDictionary));
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  if (sheet == nullptr) return CommandError::no_workbook();
  RangeRef range;
  if (has_member(params, "range")) {
    YXO_CMD_ASSIGN_OR_RETURN(range, resolve_range(engine, params));
  } else {
    // Without a range the whole used area is checked; a sheet without one gives the active cell,
    // so the loop below has a valid range to walk.
    range = sheet->used_range().value_or(RangeRef::from_cell(doc->selection.active));
  }

  JsonValue issues = JsonValue::array();
  std::size_t count = 0;
  for (const auto& [pos, cell] : sheet->cells.iter_range(range)) {
    // Formula cells are passed over even when their result is text, because a misspelling there
    // can't be corrected by editing the shown value.
    if (cell.has_formula() || !cell.value().is_text()) continue;
    for (const std::string& word : words_to_check(cell.value().text_value())) {
      if (is_known_word(words, engine.prefs.user_dictionary, word)) continue;
      JsonValue issue = JsonValue::object();
      issue.set_ordered("cell", pos.to_a1());
      issue.set_ordered("suggestions", string_array(spelling_suggestions(words, word)));
      issue.set_ordered("word", word);
      issues.push_back(std::move(issue));
      ++count;
    }
    // The limit is tested after a whole cell, so the issues of one cell stay together and the list
    // can end somewhat above the limit. With two issues left to go, a cell with five unknown words
    // still reports all five.
    if (count >= kMaxSpellingIssues) break;
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("done", count == 0);
  out.set_ordered("issues", std::move(issues));
  return out;
}

// Entries are compared without regard to ASCII case: after "Teh" is stored, adding "teh" leaves
// the list as it is and still succeeds. The first spelling given is the one kept.
CommandResult<JsonValue> add_to_dictionary(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> word = arg_str(params, "word");
  if (!word) return CommandError::invalid_params("review.addToDictionary", "missing `word`");
  std::vector<std::string>& dictionary = engine.prefs.user_dictionary;
  const bool known = std::any_of(dictionary.begin(), dictionary.end(), [&](const std::string& entry) {
    return core::equals_ascii_ci(entry, *word);
  });
  if (!known) dictionary.push_back(*word);
  return ok_null();
}

CommandResult<JsonValue> change_spelling(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "review.changeSpelling";
  const std::optional<std::string> word = arg_str(params, "word");
  if (!word) return CommandError::invalid_params(kId, "missing `word`");
  const std::optional<std::string> to = arg_str(params, "to");
  if (!to) return CommandError::invalid_params(kId, "missing `to`");
  // Replacing everywhere needs no `cell`, which is why that parameter is looked at only after this
  // branch. Case must match, so correcting "teh" leaves "Teh" alone.
  if (arg_bool(params, "all").value_or(false)) {
    JsonValue replace = JsonValue::object();
    replace.set_ordered("all", true);
    replace.set_ordered("matchCase", true);
    replace.set_ordered("what", *word);
    replace.set_ordered("with", *to);
    return dispatch_command(engine, "edit.replace", std::move(replace));
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<core::CellRef> cell,
                           resolve_cell_on_active_sheet(engine, params, "cell"));
  if (!cell) return CommandError::invalid_params(kId, "missing `cell`");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  // Only the first occurrence is replaced: "teh cat teh" with "the" becomes "the cat teh". When
  // the word isn't there, the text goes to cell.set unchanged.
  std::string text = sheet->input_text_at(cell->row, cell->col);
  // An empty word occurs nowhere: nothing is put in front of the text.
  if (const std::size_t at = text.find(*word); at != std::string::npos && !word->empty()) {
    text.replace(at, word->size(), *to);
  }
  // Corrected text stays text: a text cell reading "=teh" must not become a
  // formula, nor any other text a number or a date.
  const std::optional<model::CellView> stored = sheet->cell(cell->row, cell->col);
  // A position without a stored cell, a formula or a number goes out without `literal`; the flag
  // is for cells that hold text now.
  const bool text_cell = stored && !stored->has_formula() && stored->value().is_text();
  JsonValue set = JsonValue::object();
  set.set_ordered("cell", cell->to_a1());
  set.set_ordered("input", std::move(text));
  if (text_cell) set.set_ordered("literal", true);
  return dispatch_command(engine, "cell.set", std::move(set));
}

// A missing word is looked up as an empty string rather than refused, and the word list isn't
// tested for being empty first.
CommandResult<JsonValue> thesaurus(Engine& /*engine*/, const JsonValue& params) {
  const std::string word = arg_str(params, "word").value_or(std::string());
  return string_array(thesaurus_words(system_word_list(), word));
}

}  // namespace tabloom::engine
