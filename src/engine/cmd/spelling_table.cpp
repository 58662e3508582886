// The spelling module's command table: checking spelling, the user
// dictionary, changing a word and the thesaurus (Review group).
#include <vector>

#include "engine/registry.h"
#include "engine/spelling/internal/spelling_commands.h"

namespace tabloom::engine {

// Describes the spelling commands and binds each to its handler. Checking and the thesaurus carry
// no flags, adding a word to the dictionary is Recordable but makes no undo step, and changing a
// word in a cell is both Recordable and Undoable.
std::vector<CommandDescriptor> spelling_commands() {
  using enum CommandFlags;
  // Shared by the spelling check and the thesaurus; the other two rows have no menu path.
  const std::vector<std::string_view> proofing{"Review", "Proofing"};
  // Changing a word takes both the old word and its replacement, along with the cell, so one word
  // can be replaced and the rest of the text left alone.
  return built_commands({
      {.id = "review.spelling",
       .label = "Spelling",
       .menu = proofing,
       .shortcut = "F7",
       .params = "{range?, sheet?} \u2192 misspelled words with cells and suggestions",
       .handler = check_spelling},
      {.id = "review.addToDictionary",
       .label = "Add to Dictionary",
       .params = "{word}",
       .handler = add_to_dictionary,
       .flags = Recordable},
      {.id = "review.changeSpelling",
       .label = "Change",
       .params = "{cell, word, to, all?: bool}",
       .handler = change_spelling,
       .flags = Recordable | Undoable},
      {.id = "review.thesaurus",
       .label = "Thesaurus",
       .menu = proofing,
       .params = "{word} \u2192 related words (words sharing the stem in the dictionary)",
       .handler = thesaurus},
  });
}

}  // namespace tabloom::engine
