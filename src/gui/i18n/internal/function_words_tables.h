// The compiled function descriptions: one table per language, sorted by
// function name, generated at build time from the files in functions/.
#pragma once

#include <span>

#include "gui/i18n/function_words.h"
#include "gui/i18n/language.h"

namespace tabloom::gui::i18n::detail {

// The language's rows; empty for English and Ukrainian, and for a language
// whose file has not been written yet.
std::span<const FunctionWords> function_words_table(Language language);

}  // namespace tabloom::gui::i18n::detail
