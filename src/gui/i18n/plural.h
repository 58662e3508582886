// The word forms a count takes in each interface language. A translation
// chooses a form with "{count|one|few|many}": the name of a placeholder of
// its key, then the language's forms in the order below, one of which is
// shown for the count filled in ("{count} {count|файл|файла|файлов}").
// Header-only so the catalogue generator can check the forms too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "gui/i18n/language.h"

namespace tabloom::gui::i18n {

// How many forms a count's words take: one for Chinese, Japanese and
// Korean; two (one, other) for English, Spanish, Portuguese, German and
// French; three for Russian, Ukrainian and Serbian (one, few, many: 1, 21;
// 2–4, 22–24; 0, 5–20, 25) and for Czech (one, few, other: 1; 2–4; 0, 5…).
constexpr std::size_t plural_form_count(Language language) {
  switch (language) {
    case Language::zh:
    case Language::ja:
    case Language::ko:
      return 1;
    case Language::ru:
    case Language::uk:
    case Language::sr:
    case Language::cs:
      return 3;
    default:
      return 2;
  }
}

// Which of the language's forms (from 0) a whole count takes.
constexpr std::size_t plural_form(Language language, std::uint64_t n) {
  const std::uint64_t last = n % 10;
  const std::uint64_t last_two = n % 100;
  switch (plural_form_count(language)) {
    case 1:
      return 0;
    case 3:
      if (language == Language::cs) return n == 1 ? 0 : (n >= 2 && n <= 4 ? 1 : 2);
      if (last == 1 && last_two != 11) return 0;
      if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) return 1;
      return 2;
    default:
      // French and Brazilian Portuguese count zero as one ("0 fichier").
      if (language == Language::fr || language == Language::pt) return n <= 1 ? 0 : 1;
      return n == 1 ? 0 : 1;
  }
}

// The whole count a filled-in value stands for: digits, perhaps grouped by
// commas or (narrow, no-break) spaces ("1,024", "1 048 576"); nothing for
// any other text.
constexpr std::optional<std::uint64_t> count_of_value(std::string_view value) {
  std::uint64_t n = 0;
  bool digit_seen = false;
  for (std::size_t i = 0; i < value.size();) {
    const char c = value[i];
    if (c >= '0' && c <= '9') {
      if (n > (UINT64_MAX - 9) / 10) return std::nullopt;
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
      digit_seen = true;
      ++i;
      continue;
    }
    if (!digit_seen) return std::nullopt;
    if (c == ',' || c == ' ') {
      ++i;
    } else if (value.substr(i, 2) == "\u00a0") {
      i += 2;
    } else if (value.substr(i, 3) == "\u202f") {
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  if (!digit_seen) return std::nullopt;
  return n;
}

// A "{name|form|…}" choice cut apart: the placeholder it follows and its
// forms as written; nothing for a plain placeholder's inside.
struct PluralChoice {
  std::string_view name;
  std::string_view forms;  // the forms with their "|" between them
};

constexpr std::optional<PluralChoice> plural_choice(std::string_view inside) {
  const std::size_t bar = inside.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return PluralChoice{inside.substr(0, bar), inside.substr(bar + 1)};
}

// The number of forms a choice writes.
constexpr std::size_t form_count(const PluralChoice& choice) {
  std::size_t n = 1;
  for (char c : choice.forms) n += c == '|' ? 1 : 0;
  return n;
}

// The form for a value: the language's form for its count, or the last form
// when the value is not a whole count or the choice writes fewer forms.
constexpr std::string_view chosen_form(Language language, const PluralChoice& choice, std::string_view value) {
  const std::optional<std::uint64_t> n = count_of_value(value);
  std::size_t want = n ? plural_form(language, *n) : form_count(choice) - 1;
  std::string_view rest = choice.forms;
  for (;;) {
    const std::size_t bar = rest.find('|');
    if (want == 0 || bar == std::string_view::npos) return rest.substr(0, bar);
    rest.remove_prefix(bar + 1);
    --want;
  }
}

}  // namespace tabloom::gui::i18n
