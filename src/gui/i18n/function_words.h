// What the worksheet functions do, in the interface language: the line
// Insert Function shows under the list and the formula editor under an
// argument tip. A function's signature is not here: it follows the formula
// language (formula_language.h).
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "gui/i18n/language.h"

namespace tabloom::gui::i18n {

// One function's description: its upper-case name as the function catalog
// writes it, and what the language says the function does.
struct FunctionWords {
  std::string_view name;
  std::string_view description;
};

// The language's descriptions sorted by name; none for English and Ukrainian.
std::span<const FunctionWords> function_words(Language language);
// The description of the upper-case name in the language, nothing when the
// language's table has no row for it (the catalog's English then shows).
std::optional<std::string_view> function_description_in(Language language, std::string_view name);

}  // namespace tabloom::gui::i18n
