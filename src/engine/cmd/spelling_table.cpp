// The spelling module's command table: checking spelling, the user
// dictionary, changing a word and the thesaurus (Review group).
#include <vector>

#include "engine/registry.h"
#include "engine/spelling_commands.h"

namespace tabloom::engine {

std::vector<CommandDescriptor> spelling_commands() {
  using M = std::vector<std::string_view>;
  const M proofing{"Review", "Proofing"};
  const M none;
  const auto wb = enabled_with_workbook;
  // id, label, menu, shortcut, mac shortcut, params, enabled, handler, recordable, undoable
  return {
      {"review.spelling",
       "Spelling",
       proofing,
       "F7",
       {},
       "{range?, sheet?} \u2192 misspelled words with cells and suggestions",
       wb,
       check_spelling,
       false,
       false},
      {"review.addToDictionary",
       "Add to Dictionary",
       none,
       {},
       {},
       "{word}",
       wb,
       add_to_dictionary,
       true,
       false},
      {"review.changeSpelling",
       "Change",
       none,
       {},
       {},
       "{cell, word, to, all?: bool}",
       wb,
       change_spelling,
       true,
       true},
      {"review.thesaurus",
       "Thesaurus",
       proofing,
       {},
       {},
       "{word} \u2192 related words (words sharing the stem in the dictionary)",
       wb,
       thesaurus,
       false,
       false},
  };
}

}  // namespace tabloom::engine
