// Small helpers that let the interface follow the language, the regional
// format and the theme of the interface state, and fill message templates.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/region.h"

namespace tabloom::gui {

struct UiState;

inline constexpr std::size_t kMaxFilledBytes = 16384;

// "{name}" replaced by the value of the first pair with that name; "{}",
// unknown names and an unclosed "{" stay as written. At most 16,384 bytes:
// a longer text ends with "…" and the rest is dropped, characters whole.
std::string fill_placeholders(std::string_view text,
                              const std::vector<std::pair<std::string, std::string>>& pairs);

// An interface text in the interface language (a language code). The
// interface's texts exist in English only, so every language shows the
// English text until a translation is added.
std::string translate(std::string_view language, std::string_view text);
// The template translated, then its placeholders filled: a translated
// template keeps its placeholder names, and filled values are not read
// again for placeholders.
std::string translate_with_args(std::string_view language, std::string_view text,
                                const std::vector<std::pair<std::string, std::string>>& pairs);

// The regional format of the user's locale (LC_ALL, LC_MESSAGES, LANG);
// en-US when none maps to a region.
core::Region detect_format_region();

// "system", "dark" or "light".
std::string_view theme_mode_name(const UiState& state);
// The interface scale as a zoom factor: the percentage limited to 75..200, over 100.
float interface_zoom_factor(const UiState& state);

}  // namespace tabloom::gui
