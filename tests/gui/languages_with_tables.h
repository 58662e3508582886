// The interface languages that have a translation table of their own.
#pragma once

#include <cstddef>
#include <vector>

#include "gui/i18n/internal/tables.h"
#include "gui/i18n/language.h"

namespace tabloom::gui::test {

inline std::vector<i18n::Language> languages_with_tables() {
  std::vector<i18n::Language> out;
  for (std::size_t i = 0; i < i18n::kLanguageCount; ++i) {
    const auto language = static_cast<i18n::Language>(i);
    if (!i18n::detail::table_for(language).empty()) out.push_back(language);
  }
  return out;
}

}  // namespace tabloom::gui::test
