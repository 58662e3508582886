// The text test of find and replace: plain and wildcard patterns ("*" any
// run, "?" one character, "~" escapes the next character), letter case
// ignored by full per-code-point lower-casing, whole-cell or contained
// matches, and the replacement of found occurrences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::engine {

// One element of a wildcard pattern: a literal character (escaped or not)
// or one of the two wildcards.
struct WildcardToken {
  enum class Kind : std::uint8_t { Char, AnyOne, AnyRun };
  Kind kind = Kind::Char;
  char32_t ch = 0;  // Char only
  bool operator==(const WildcardToken&) const = default;
};

// "~" and the next character give that character literally; a "~" at the
// very end is dropped; unescaped "*" and "?" are the wildcards.
std::vector<WildcardToken> wildcard_tokens(std::string_view pattern);

// Finds a byte string in texts: a short needle through the library search,
// a long one by Knuth-Morris-Pratt so no text costs more than linear time.
class PlainSearcher {
 public:
  PlainSearcher() = default;
  explicit PlainSearcher(std::string needle);
  const std::string& needle() const { return needle_; }
  // The first occurrence at or after `from`, or npos.
  std::size_t find(std::string_view text, std::size_t from = 0) const;

 private:
  std::string needle_;
  std::vector<std::size_t> fail_;  // empty for short needles
};

// A compiled token list answering whole-text matches in time linear in the
// text times (longest star-free piece / 64), never backtracking.
class WildcardProgram {
 public:
  WildcardProgram() : WildcardProgram(std::vector<WildcardToken>{}) {}
  explicit WildcardProgram(const std::vector<WildcardToken>& tokens);

  // The whole text (as code points) matches.
  bool matches(std::u32string_view text) const;
  // The same for UTF-8 text; `scratch` holds the code points of a text
  // that is not ASCII.
  bool matches_utf8(std::string_view text, std::u32string& scratch) const;

  // A star-free run of tokens with its bit-parallel search tables: bit k
  // of a character's mask is set when token k accepts that character.
  struct Piece {
    std::vector<WildcardToken> tokens;
    std::size_t words = 0;
    std::vector<std::uint64_t> ascii_masks;  // 128 masks of `words` words
    std::vector<char32_t> other_chars;       // ascending
    std::vector<std::uint64_t> other_masks;  // one mask per other char
    std::vector<std::uint64_t> any_masks;    // the "?" positions
  };

 private:
  template <class Text>
  bool run(const Text& text) const;

  bool has_star_ = false;
  std::vector<Piece> pieces_;  // split at the stars; first and last may be empty
};

// Whether the pattern matches the whole text.
bool wildcard_match(std::string_view text, std::string_view pattern);

// Without match case both sides are lower-cased in full; a pattern holding
// "*" or "?" is a wildcard pattern (wrapped in stars unless whole cell),
// any other is compared (whole cell) or searched for as it is.
bool text_matches(std::string_view text, std::string_view pattern, bool match_case, bool whole_cell);

// text_matches compiled once for a pattern and tested against many texts.
// Keeps scratch buffers, so one matcher serves one thread.
class TextMatcher {
 public:
  TextMatcher(std::string_view pattern, bool match_case, bool whole_cell);
  bool matches(std::string_view text);

 private:
  bool match_case_;
  bool whole_cell_;
  bool wildcard_;
  PlainSearcher plain_;  // the pattern, lower-cased without match case
  WildcardProgram program_;
  std::string lowered_;
  std::u32string points_;
};

// Every occurrence of `search`, left to right and not overlapping, replaced;
// an empty search changes nothing.
std::string replace_exact(std::string_view text, std::string_view search, std::string_view replacement);

// Occurrences found in the lower-cased text replace the characters of the
// original text they came from (a character whose lower case is longer or
// shorter, such as "İ", is replaced whole), so the result is right whatever
// the byte lengths. An empty lower-cased search falls back to replace_exact.
std::string replace_ignore_case(std::string_view text, std::string_view search, std::string_view replacement);

// Lower-cases the text in full, code point by code point, into `out`.
void lower_full_into(std::string& out, std::string_view text);

}  // namespace tabloom::engine
