// Finding a function's description in the compiled tables.
#include "gui/i18n/function_words.h"

#include <algorithm>

#include "gui/i18n/internal/function_words_tables.h"

namespace tabloom::gui::i18n {

// Looks up a function's description by binary search, so the rows must be sorted by name in byte
// order. The match is exact and case-sensitive; when the search ends on a later name or past the
// last row, the result is empty.
std::span<const FunctionWords> function_words(Language language) { return detail::function_words_table(language); }

std::optional<std::string_view> function_description_in(Language language, std::string_view name) {
  const std::span<const FunctionWords> rows = function_words(language);
  const auto it = std::lower_bound(rows.begin(), rows.end(), name,
                                   [](const FunctionWords& row, std::string_view n) { return row.name < n; });
  if (it == rows.end() || it->name != name) return std::nullopt;
  return it->description;
}

}  // namespace tabloom::gui::i18n
