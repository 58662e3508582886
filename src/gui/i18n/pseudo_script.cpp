// Interface texts turned into a stand-in Arabic or Hebrew script.
#include "gui/i18n/pseudo_script.h"

#include <array>

#include "core/unicode.h"

namespace tabloom::gui::i18n {

namespace {

PseudoScript g_script = PseudoScript::none;

struct ScriptLetters {
  std::array<char32_t, 26> letters;  // a to z (a vowel's letter starts a word)
  std::array<char32_t, 5> marks;     // on a letter for a, e, i, o, u
  char32_t alef;
};

// b c d f ... as letters that sound alike; the vowels as the marks that
// write them.
constexpr ScriptLetters kArabic{{0x0627, 0x0628, 0x0643, 0x062F, 0x0627, 0x0641, 0x063A, 0x0647, 0x064A,
                                 0x062C, 0x0643, 0x0644, 0x0645, 0x0646, 0x0648, 0x0628, 0x0642, 0x0631,
                                 0x0633, 0x062A, 0x0648, 0x0641, 0x0648, 0x062E, 0x064A, 0x0632},
                                {0x064E, 0x0650, 0x0650, 0x064F, 0x064F},
                                0x0627};
constexpr ScriptLetters kHebrew{{0x05D0, 0x05D1, 0x05DB, 0x05D3, 0x05D0, 0x05E4, 0x05D2, 0x05D4, 0x05D9,
                                 0x05D9, 0x05E7, 0x05DC, 0x05DE, 0x05E0, 0x05D5, 0x05E4, 0x05E7, 0x05E8,
                                 0x05E1, 0x05EA, 0x05D5, 0x05D5, 0x05D5, 0x05D7, 0x05D9, 0x05D6},
                                {0x05B7, 0x05B6, 0x05B4, 0x05B9, 0x05BB},
                                0x05D0};

int vowel_index(char lower) {
  switch (lower) {
    case 'a': return 0;
    case 'e': return 1;
    case 'i': return 2;
    case 'o': return 3;
    case 'u': return 4;
    default: return -1;
  }
}

}  // namespace

void set_pseudo_script(PseudoScript script) { g_script = script; }
PseudoScript pseudo_script() { return g_script; }

std::optional<PseudoScript> pseudo_script_named(std::string_view name) {
  if (name == "arabic") return PseudoScript::arabic;
  if (name == "hebrew") return PseudoScript::hebrew;
  if (name == "none") return PseudoScript::none;
  return std::nullopt;
}

std::string pseudo_text(std::string_view text, PseudoScript script) {
  if (script == PseudoScript::none) return std::string(text);
  const ScriptLetters& s = script == PseudoScript::arabic ? kArabic : kHebrew;
  std::string out;
  out.reserve(text.size() * 2);
  bool after_letter = false;  // a mark has a letter to sit on
  for (const char c : text) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower < 'a' || lower > 'z') {
      out += c;
      after_letter = false;
      continue;
    }
    const int vowel = vowel_index(lower);
    if (vowel < 0) {
      core::append_utf8(out, s.letters[static_cast<std::size_t>(lower - 'a')]);
      after_letter = true;
      continue;
    }
    if (!after_letter) core::append_utf8(out, s.alef);
    core::append_utf8(out, s.marks[static_cast<std::size_t>(vowel)]);
    after_letter = false;  // one mark a letter
  }
  return out;
}

}  // namespace tabloom::gui::i18n
