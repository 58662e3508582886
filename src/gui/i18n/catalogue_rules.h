// The rules every translation table keeps, checked both by the generator
// that compiles the catalogue (it refuses to emit a table that breaks one)
// and by the tests over the compiled tables. Standard library only, so the
// generator can be built before anything else.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/i18n/language.h"
#include "gui/i18n/plural.h"

namespace tabloom::gui::i18n {

// One entry: the English text as a screen passes it, and what it shows.
struct CatalogueEntry {
  std::string_view key;
  std::string_view text;
};

// A text beyond the common ones and the languages that hold it ("pt,cs").
struct ExtendedKey {
  std::string_view languages;
  std::string_view key;
};

// Whether the extended key belongs to the language's table.
bool extended_key_in(const ExtendedKey& key, Language language);

// What is wrong with one entry, one English sentence per fault; empty when
// it keeps every rule. `extended` entries keep more of their key's shape.
std::vector<std::string> entry_problems(Language language, const CatalogueEntry& entry, bool extended);

// Every entry's problems, then the table's own: repeated keys, a key set
// that differs from the common keys plus the language's extended keys, and
// counts of kept line breaks and of translations equal to their key that
// differ from the ones fixed for the language.
std::vector<std::string> table_problems(Language language, std::span<const CatalogueEntry> table,
                                        std::span<const std::string_view> common_keys,
                                        std::span<const ExtendedKey> extended_keys);

// The "{name}" placeholders of a text, sorted, repeats kept; a choice of
// word forms, "{name|one|other}", is none.
std::vector<std::string_view> placeholders_of(std::string_view text);

// The choices of word forms of a text, in order.
std::vector<PluralChoice> plural_choices_of(std::string_view text);

// The closing shortcut mark of a text ("(⌘B)", "(⇧F9)", "(Alt+F8)", "(F7)"),
// empty when it has none.
std::string_view closing_shortcut_mark(std::string_view text);

}  // namespace tabloom::gui::i18n
