// The interface languages: twelve, in the order the language lists show
// them, each with the two-letter code it is saved under and its own name
// for itself. Header-only so the catalogue generator can use it too.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tabloom::gui::i18n {

enum class Language : std::uint8_t { en, es, zh, ja, ko, ru, pt, de, cs, fr, sr, uk };

inline constexpr std::size_t kLanguageCount = 12;

inline constexpr std::array<Language, kLanguageCount> kAllLanguages = {
    Language::en, Language::es, Language::zh, Language::ja, Language::ko, Language::ru,
    Language::pt, Language::de, Language::cs, Language::fr, Language::sr, Language::uk};

// "en", "es", ... "uk".
constexpr std::string_view code(Language language) {
  constexpr std::array<std::string_view, kLanguageCount> kCodes = {"en", "es", "zh", "ja", "ko", "ru",
                                                                   "pt", "de", "cs", "fr", "sr", "uk"};
  return kCodes[static_cast<std::size_t>(language)];
}

// The language's name in its own script ("Deutsch", "日本語").
constexpr std::string_view display_name(Language language) {
  constexpr std::array<std::string_view, kLanguageCount> kNames = {
      "English", "Español",             "简体中文", "日本語",   "한국어",  "Русский",
      "Português (Brasil)", "Deutsch", "Čeština", "Français", "Srpski", "Українська"};
  return kNames[static_cast<std::size_t>(language)];
}

// The language of a code or locale tag ("pt", "pt-BR", "PT_br"), case
// ignored; nothing when the tag names none of the twelve.
constexpr std::optional<Language> language_from_tag(std::string_view tag) {
  const std::size_t cut = tag.find_first_of("-_");
  const std::string_view head = tag.substr(0, cut);
  if (head.size() != 2) return std::nullopt;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (Language language : kAllLanguages) {
    const std::string_view c = code(language);
    if (lower(head[0]) == c[0] && lower(head[1]) == c[1]) return language;
  }
  return std::nullopt;
}

// The language of a saved code, English for anything else.
constexpr Language language_or_english(std::string_view tag) {
  return language_from_tag(tag).value_or(Language::en);
}

}  // namespace tabloom::gui::i18n
