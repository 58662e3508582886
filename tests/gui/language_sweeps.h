// The parts a sweep over interface languages and sizes runs as: each
// language at 100 % and 200 %, its screens split into a few parts so that
// no one test runs long; and the ribbon's tabs such a sweep draws.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "gui/i18n/language.h"
#include "gui/ribbon/internal/ribbon_layout.h"

namespace tabloom::gui::test {

struct LanguagePart {
  i18n::Language language;
  int percent;
  int part;
};

// Named in the test's listing.
inline void PrintTo(const LanguagePart& p, std::ostream* os) {
  *os << i18n::code(p.language) << " " << p.percent << "% part " << p.part + 1;
}

// English and every language with a table of its own, as the sweeps that
// reach every language run them.
inline std::vector<i18n::Language> swept_languages() {
  return {i18n::Language::en, i18n::Language::es, i18n::Language::zh, i18n::Language::ja,
          i18n::Language::ko, i18n::Language::ru, i18n::Language::pt, i18n::Language::de,
          i18n::Language::cs, i18n::Language::fr, i18n::Language::sr};
}

inline std::vector<LanguagePart> language_parts(const std::vector<i18n::Language>& languages, int parts) {
  std::vector<LanguagePart> out;
  for (const i18n::Language language : languages) {
    for (const int percent : {100, 200}) {
      for (int part = 0; part < parts; ++part) out.push_back({language, percent, part});
    }
  }
  return out;
}

inline std::vector<LanguagePart> language_parts(std::initializer_list<i18n::Language> languages, int parts) {
  return language_parts(std::vector<i18n::Language>(languages), parts);
}

// The interface languages whose script needs an East Asian font.
inline bool east_asian_language(i18n::Language language) {
  return language == i18n::Language::ja || language == i18n::Language::zh || language == i18n::Language::ko;
}

// "de200Part1".
inline std::string language_part_name(const ::testing::TestParamInfo<LanguagePart>& info) {
  return std::string(i18n::code(info.param.language)) + std::to_string(info.param.percent) + "Part" +
         std::to_string(info.param.part + 1);
}

// The ribbon's tabs, the fixed ones and then the contextual ones.
inline std::vector<std::string> ribbon_tab_names() {
  std::vector<std::string> tabs(fixed_ribbon_tabs().begin(), fixed_ribbon_tabs().end());
  for (const ContextualTab& t : contextual_tab_rows()) tabs.emplace_back(t.caption);
  return tabs;
}

}  // namespace tabloom::gui::test
