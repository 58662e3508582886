// The text test of find and replace: wildcard tokens and matching (checked
// against a direct step-by-step matcher on many generated patterns, long
// pieces included), plain and wildcard searches with and without letter
// case, and the replacement of occurrences when lower-casing changes byte
// lengths.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/find/find_match.h"

namespace tabloom::engine {
namespace find_match_test {
namespace {

using Kind = WildcardToken::Kind;

// The matcher written as a single remembered star, one step at a time:
// the slow, obviously faithful form the fast matcher must agree with.
bool reference_match(std::string_view text_utf8, std::string_view pattern) {
  std::u32string text;
  for (std::size_t pos = 0; pos < text_utf8.size();) text.push_back(core::decode_utf8(text_utf8, pos));
  const std::vector<WildcardToken> t = wildcard_tokens(pattern);
  std::size_t i = 0, j = 0;
  std::optional<std::pair<std::size_t, std::size_t>> star;
  while (i < text.size()) {
    if (j < t.size() && t[j].kind == Kind::AnyOne) {
      ++i, ++j;
    } else if (j < t.size() && t[j].kind == Kind::Char && t[j].ch == text[i]) {
      ++i, ++j;
    } else if (j < t.size() && t[j].kind == Kind::AnyRun) {
      star = {j, i};
      ++j;
    } else if (star) {
      j = star->first + 1;
      i = ++star->second;
    } else {
      return false;
    }
  }
  while (j < t.size() && t[j].kind == Kind::AnyRun) ++j;
  return j == t.size();
}

TEST(FindMatchTest, TokensReadEscapesAndDropATrailingTilde) {
  const WildcardToken star{Kind::AnyRun, 0}, one{Kind::AnyOne, 0};
  auto ch = [](char32_t c) { return WildcardToken{Kind::Char, c}; };
  struct Case {
    std::string_view pattern;
    std::vector<WildcardToken> tokens;
  } cases[] = {
      {"a*?", {ch('a'), star, one}},
      {"~*~?~~", {ch('*'), ch('?'), ch('~')}},
      {"~a", {ch('a')}},
      {"ab~", {ch('a'), ch('b')}},
      {"~", {}},
      {"\xC3\xA9~\xC3\xA9", {ch(0xE9), ch(0xE9)}},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcard_tokens(c.pattern), c.tokens) << c.pattern;
}

TEST(FindMatchTest, WildcardMatchCoversTheWholeText) {
  struct Case {
    std::string_view text, pattern;
    bool expected;
  } cases[] = {
      {"abc", "a?c", true},       {"abbc", "a?c", false},     {"abc", "a*", true},
      {"abc", "*c", true},        {"abc", "*b", false},       {"", "*", true},
      {"", "?", false},           {"", "", true},             {"a", "", false},
      {"a*b", "a~*b", true},      {"axb", "a~*b", false},     {"a?", "a~?", true},
      {"ab", "a~?", false},       {"a~b", "a~~b", true},      {"ab", "a~~b", false},
      {"mississippi", "m*iss*ppi", true},                     {"mississippi", "m*iss*ppx", false},
      {"aaa", "a*a*a*a", false},  {"aaaa", "a*a*a*a", true},  {"\xC3\xA9t\xC3\xA9", "?t?", true},
      {"ab", "*?*?*", true},      {"a", "*?*?*", false},      {"xyz", "***", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
    EXPECT_EQ(reference_match(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
  }
}

TEST(FindMatchTest, WildcardMatchAgreesWithTheStepwiseMatcher) {
  std::mt19937 rng(20240611);
  // Half the texts hold a two-byte character, which takes the decoding path.
  const std::vector<std::string_view> alphabet = {"a", "b", "*", "?", "~", "\xC3\xA9"};
  auto random_text = [&](std::size_t symbols, std::size_t max_len) {
    std::string s;
    const std::size_t len = rng() % (max_len + 1);
    for (std::size_t k = 0; k < len; ++k) s += alphabet[rng() % symbols];
    return s;
  };
  for (int n = 0; n < 20000; ++n) {
    const std::string pattern = random_text(alphabet.size(), 8);
    const std::string text = random_text(alphabet.size() - n % 2, 12);
    ASSERT_EQ(wildcard_match(text, pattern), reference_match(text, pattern)) << text << " / " << pattern;
  }
}

// Pieces longer than one machine word between stars.
TEST(FindMatchTest, LongPiecesAgreeWithTheStepwiseMatcher) {
  std::mt19937 rng(7);
  for (int n = 0; n < 300; ++n) {
    std::string piece;
    const std::size_t len = 60 + rng() % 140;
    for (std::size_t k = 0; k < len; ++k) piece += (rng() % 5 == 0) ? '?' : static_cast<char>('a' + rng() % 2);
    std::string text;
    const std::size_t text_len = 100 + rng() % 400;
    for (std::size_t k = 0; k < text_len; ++k) text += static_cast<char>('a' + rng() % 2);
    // Plant the piece (its "?" as "b") half of the time so matches happen.
    const bool planted_piece = n % 2 == 0 && text.size() > piece.size() + 2;
    if (planted_piece) {
      std::string planted = piece;
      for (char& c : planted) c = c == '?' ? 'b' : c;
      text.replace(1 + rng() % (text.size() - piece.size() - 1), piece.size(), planted);
    }
    const std::string pattern = "*" + piece + "*";
    ASSERT_EQ(wildcard_match(text, pattern), reference_match(text, pattern)) << n;
    if (planted_piece) {
      EXPECT_TRUE(wildcard_match(text, pattern)) << n;
    }
  }
}

TEST(FindMatchTest, TextMatchesOptions) {
  struct Case {
    std::string_view text, pattern;
    bool match_case, whole_cell, expected;
  } cases[] = {
      // A wildcard pattern is wrapped in stars unless whole cell.
      {"xABCx", "a?c", false, false, true},
      {"xABCx", "a?c", false, true, false},
      {"ABC", "a?c", false, true, true},
      {"xABCx", "a?c", true, false, false},
      // An escaped star finds only a literal star.
      {"2*3", "~*", false, false, true},
      {"23", "~*", false, false, false},
      // Without "*" or "?" the pattern is plain text, "~" included.
      {"100%", "100%", false, false, true},
      {"a~b", "a~b", false, false, true},
      {"ab", "a~b", false, false, false},
      {"Total", "TOTAL", false, true, true},
      {"Total", "TOTAL", true, true, false},
      {"Totals", "total", false, true, false},
      // Full lower-casing: the dotted capital I becomes "i" and a dot.
      {"\xC4\xB0stanbul", "istanbul", false, false, false},
      {"\xC4\xB0STANBUL", "\xC4\xB0stanbul", false, true, true},
      {"\xC4\xB0", "?", false, true, false},
      {"\xC4\xB0", "??", false, true, true},
      // Per code point: a capital sigma is always the small sigma.
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x83", false, true, true},
      // A trailing "~" of the pattern is dropped before wrapping.
      {"xaby", "a?~", false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_matches(c.text, c.pattern, c.match_case, c.whole_cell), c.expected)
        << c.text << " / " << c.pattern << " case " << c.match_case << " whole " << c.whole_cell;
  }
}

TEST(FindMatchTest, MatcherReusedAcrossTextsAndLongPlainPatterns) {
  const std::string needle = std::string(100, 'a') + "b";
  TextMatcher m(needle, false, false);
  EXPECT_FALSE(m.matches(std::string(5000, 'a')));
  EXPECT_TRUE(m.matches(std::string(5000, 'A') + "B"));
  EXPECT_TRUE(m.matches("x" + std::string(100, 'a') + "bx"));
  EXPECT_FALSE(m.matches(std::string(99, 'a') + "b"));
  // Knuth-Morris-Pratt must keep the run of "a" read before a mismatch.
  EXPECT_TRUE(m.matches(std::string(150, 'a') + "b"));
  const std::string periodic = std::string(70, 'a') + "ba" + std::string(70, 'a') + "b";
  TextMatcher p(std::string(70, 'a') + "b", true, false);
  EXPECT_TRUE(p.matches(std::string(30, 'a') + "b" + periodic));
}

TEST(FindMatchTest, ReplaceExact) {
  struct Case {
    std::string_view text, search, replacement, expected;
  } cases[] = {
      {"cat and cat", "cat", "dog", "dog and dog"},
      {"Cat and CAT", "cat", "dog", "Cat and CAT"},
      {"aaa", "aa", "b", "ba"},
      {"abc", "", "x", "abc"},
      {"abc", "b", "", "ac"},
  };
  for (const Case& c : cases) EXPECT_EQ(replace_exact(c.text, c.search, c.replacement), c.expected) << c.text;
  const std::string long_search = std::string(80, 'x') + "y";
  EXPECT_EQ(replace_exact("1" + long_search + "2" + long_search, long_search, "-"), "1-2-");
}

TEST(FindMatchTest, ReplaceIgnoreCaseMapsOccurrencesBackToTheText) {
  struct Case {
    std::string_view text, search, replacement, expected;
  } cases[] = {
      {"Cat and CAT", "cat", "dog", "dog and dog"},
      {"aAa", "aa", "b", "ba"},
      // The capital sharp s lowers to a shorter sequence.
      {"STRA\xE1\xBA\x9E" "E", "\xC3\x9F", "ss", "STRAssE"},
      {"Stra\xC3\x9F" "e", "STRASSE", "x", "Stra\xC3\x9F" "e"},
      // The dotted capital I lowers to a longer sequence.
      {"\xC4\xB0STANBUL ist", "\xC4\xB0stanbul", "City", "City ist"},
      {"\xC4\xB0zmir, \xC4\xB0ZM\xC4\xB0R", "\xC4\xB0zm\xC4\xB0r", "X", "\xC4\xB0zmir, X"},
      // A match inside one character's lower case replaces the whole character.
      {"a\xC4\xB0" "b", "i", "x", "axb"},
      // The Kelvin sign lowers to a plain k.
      {"25 \xE2\x84\xAA", "k", "kelvin", "25 kelvin"},
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83", "s", "s\xCE\x91s"},
      {"abc", "", "x", "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replace_ignore_case(c.text, c.search, c.replacement), c.expected) << c.text << " / " << c.search;
  }
}

}  // namespace
}  // namespace find_match_test
}  // namespace tabloom::engine
