// Interface texts in the interface language. Every widget passes the
// English text it draws, in every frame, and draws what comes back; nothing
// keeps translated copies, so a change of language shows in the next frame.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/i18n/language.h"

namespace tabloom::gui::i18n {

inline constexpr std::size_t kMaxFilledBytes = 16384;

// The text to show for an English interface text: the translation when the
// language's table holds a key equal to it byte for byte (no case folding,
// no trimming), else the part after its last "|" (a context prefix is never
// shown), else the text itself. The result is static data or a part of
// `text`; nothing is allocated, and the call has no side effects. A "|"
// inside braces is no context ("{n} {n|cell|cells} found").
std::string_view translate(Language language, std::string_view text);
// Where the context prefix of a text ends: its last "|" outside braces (a
// "|" inside braces chooses a count's word form), or npos.
std::size_t context_bar(std::string_view text);
// The texts the language's table translates, in the table's order (none for
// English and Ukrainian).
std::vector<std::string_view> translated_keys(Language language);

// The colon a label is joined with ("Top:", "Style:"): full-width in
// Chinese and Japanese ("上："), after a no-break space in French
// ("Haut\u00a0:"), else ":". A label followed by its value is joined by
// the translated "{label}: {value}" instead.
std::string_view label_colon(Language language);

// "{name}" replaced by the value of the first pair with that name; "{}",
// unknown names and an unclosed "{" stay as written. At most 16,384 bytes:
// a longer text ends with "…" and the rest is dropped, characters whole.
std::string fill_placeholders(std::string_view text,
                              const std::vector<std::pair<std::string, std::string>>& pairs);
// The same, with a "{name|form|…}" choice replaced by the form the
// language's counting takes for the value of `name` (see plural.h); the
// overload above counts as English does.
std::string fill_placeholders(Language language, std::string_view text,
                              const std::vector<std::pair<std::string, std::string>>& pairs);

// The template translated, then its placeholders filled: a translated
// template keeps its placeholder names, and filled values are neither
// translated nor read again for placeholders.
std::string translate_with_args(Language language, std::string_view text,
                                const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace tabloom::gui::i18n
