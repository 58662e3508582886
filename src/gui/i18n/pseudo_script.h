// Pseudo-localisation for tests: while a stand-in script is chosen, every
// interface text is shown with its Latin letters turned into Arabic or
// Hebrew letters and its vowels into the marks over and under them, so
// that the screens of a right-to-left language can be seen and checked
// before one is translated. Digits, signs and spaces stay; so do texts
// shown as they are. The frame draws on one thread: so is this set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabloom::gui::i18n {

enum class PseudoScript : std::uint8_t { none, arabic, hebrew };

void set_pseudo_script(PseudoScript script);
PseudoScript pseudo_script();
// "arabic", "hebrew", "none"; nothing for another name.
std::optional<PseudoScript> pseudo_script_named(std::string_view name);

// The text in the script: each ASCII letter as a letter of it, a vowel
// after a letter as a mark on that letter (on an alef at a word's start).
std::string pseudo_text(std::string_view text, PseudoScript script);

}  // namespace tabloom::gui::i18n
