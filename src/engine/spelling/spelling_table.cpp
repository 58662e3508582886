// The spelling module's command table: checking spelling, the user
// dictionary, changing a word and the thesaurus (Review group).
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/registry.h"
#include "engine/spelling/internal/spelling_commands.h"

namespace tabloom::engine {

// Binds four review command ids to their handlers and describes the parameters and flags of each.
// Looking up words changes nothing, so the check and the thesaurus carry no flags; adding a word
// is recordable, and changing one is also undoable.
std::vector<CommandDescriptor> spelling_commands() {
  using enum CommandFlags;
  // Shared by the two commands that have a menu place; the other two leave `.menu` unset.
  const std::vector<std::string_view> proofing{"Review", "Proofing"};
  // `cell` of review.changeSpelling isn't marked required because the handler does without it when
  // `all` is true; otherwise the handler itself reports it missing.
  return built_commands({
      {.id = "review.spelling",
       .label = "Spelling",
       .menu = proofing,
       .shortcut = "F7",
       .notes = "\xE2\x86\x92 misspelled words with cells and suggestions",
       .param_specs = {range_param(),
                       sheet_param()},
       .handler = check_spelling},
      {.id = "review.addToDictionary",
       .label = "Add to Dictionary",
       .param_specs = {{.name = "word", .type = ParamType::Any}},
       .handler = add_to_dictionary,
       .flags = Recordable},
      {.id = "review.changeSpelling",
       .label = "Change",
       .param_specs = {{.name = "cell", .type = ParamType::Any},
                       {.name = "word", .type = ParamType::Text, .required = true},
                       {.name = "to", .type = ParamType::Text, .required = true},
                       {.name = "all", .type = ParamType::Boolean}},
       .handler = change_spelling,
       .flags = Recordable | Undoable},
      {.id = "review.thesaurus",
       .label = "Thesaurus",
       .menu = proofing,
       .notes = "\xE2\x86\x92 related words (words sharing the stem in the dictionary)",
       .param_specs = {{.name = "word", .type = ParamType::Text}},
       .handler = thesaurus},
  });
}

}  // namespace tabloom::engine
