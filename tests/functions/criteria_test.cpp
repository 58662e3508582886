// Criteria parsing and testing, the wildcard matcher and search, lookup equality.
#include "functions/criteria.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/typed_input.h"
#include "core/unicode.h"
#include "support/values.h"

namespace tabloom::functions {
namespace criteria_test {
namespace {

using test_support::boolean;
using test_support::err;
using test_support::num;
using test_support::txt;

using core::CellError;
using core::DateSystem;
using core::Value;

constexpr DateSystem k1900 = DateSystem::D1900;
constexpr DateSystem k1904 = DateSystem::D1904;

Value empty() { return Value(); }
Value row(std::vector<Value> v) { return Value::from_array(core::Array::from_row(std::move(v))); }

// Parses the criterion anew for each value. The date system applies to dates in the criterion and
// to date texts in the tested value alike.
bool matches(std::string_view criteria, const Value& v, DateSystem ds = k1900) {
  return parse_criterion_text(criteria, ds).matches(v);
}

TEST(CriteriaOperator, PrefixesTriedLongestFirst) {
  struct Case {
    const char* text;
    CompareOp op;
    const char* rest;
  };
  // "=>5" is no operator of its own, so "=" is taken and ">5" is left as the operand. The longer
  // "<>" wins over "<", and a space after the operator stays in the rest.
  const Case cases[] = {
      {">=10", CompareOp::Ge, "10"}, {"<=a", CompareOp::Le, "a"},       {"<>", CompareOp::Ne, ""},
      {"=", CompareOp::Eq, ""},      {">x", CompareOp::Gt, "x"},        {"<", CompareOp::Lt, ""},
      {"=>5", CompareOp::Eq, ">5"},  {"apple", CompareOp::Eq, "apple"}, {"<>=1", CompareOp::Ne, "=1"},
      {"> 3", CompareOp::Gt, " 3"},
  };
  for (const Case& c : cases) {
    ParsedOperator p = parse_criterion_operator(c.text);
    EXPECT_EQ(p.op, c.op) << c.text;
    EXPECT_EQ(p.rest, c.rest) << c.text;
  }
}

TEST(CriteriaParse, OperandKinds) {
  struct Case {
    const char* text;
    OperandKind kind;
    CompareOp op;
    bool has_pattern;
  };
  // A tilde alone makes no pattern: "a~b" and "~~" are plain texts, and a "*" or "?" is what asks
  // for one. Numbers, percentages, logical words and error names are recognised whatever operator
  // stands before them, without regard to case.
  const Case cases[] = {
      {"apple", OperandKind::Text, CompareOp::Eq, false},
      {"a*", OperandKind::Text, CompareOp::Eq, true},
      {"a?c", OperandKind::Text, CompareOp::Eq, true},
      {"a~b", OperandKind::Text, CompareOp::Eq, false},
      {"~~", OperandKind::Text, CompareOp::Eq, false},
      {"~~*", OperandKind::Text, CompareOp::Eq, true},
      {">=10", OperandKind::Number, CompareOp::Ge, false},
      {" 10 ", OperandKind::Number, CompareOp::Eq, false},
      {"50%", OperandKind::Number, CompareOp::Eq, false},
      {"tRuE", OperandKind::Bool, CompareOp::Eq, false},
      {"<>false", OperandKind::Bool, CompareOp::Ne, false},
      {"#N/A", OperandKind::Error, CompareOp::Eq, false},
      {"<>#div/0!", OperandKind::Error, CompareOp::Ne, false},
      {"=", OperandKind::Blank, CompareOp::Eq, false},
      {"<>", OperandKind::Blank, CompareOp::Ne, false},
      {"> b", OperandKind::Text, CompareOp::Gt, false},
  };
  for (const Case& c : cases) {
    Criterion k = parse_criterion_text(c.text, k1900);
    EXPECT_EQ(k.operand_kind(), c.kind) << c.text;
    EXPECT_EQ(k.op(), c.op) << c.text;
    EXPECT_EQ(k.pattern() != nullptr, c.has_pattern) << c.text;
    EXPECT_FALSE(k.blank_only()) << c.text;
  }
  // The empty criterion and "=" both have a blank operand, so blank_only is what tells them apart:
  // the empty one also accepts an empty text, and "=" does not.
  Criterion blank = parse_criterion_text("", k1900);
  EXPECT_TRUE(blank.blank_only());
  EXPECT_EQ(blank.operand_kind(), OperandKind::Blank);
  // The operand keeps the space after the operator, so "> b" compares with " b". Spaces around a
  // number are ignored, as " 10 " shows in the table above.
  EXPECT_EQ(parse_criterion_text("> b", k1900).text_operand(), " b");
  EXPECT_EQ(parse_criterion_text("ApPle", k1900).text_operand(), "ApPle");
}

struct MatchCase {
  const char* criteria;
  Value value;
  bool expected;
};

void expect_cases(const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    // The kind is printed beside the text because a number 10 and a text "10" would look the same
    // in a failure message.
    EXPECT_EQ(matches(c.criteria, c.value), c.expected)
        << "criteria '" << c.criteria << "' value " << c.value.to_text() << " kind "
        << static_cast<int>(c.value.kind());
  }
}

TEST(CriteriaMatch, BlanksEmptyTextAndNotBlank) {
  // "<>" refuses just the truly blank cell, so an empty text passes it. A bare ">" or ">="
  // compares with an empty text: "a" is greater, while numbers and blanks are of another kind and
  // fail.
  expect_cases({
      {"", empty(), true},
      {"", txt(""), true},
      {"", num(0), false},
      {"", txt(" "), false},
      {"=", empty(), true},
      {"=", txt(""), false},
      {"=", num(0), false},
      {"<>", empty(), false},
      {"<>", txt(""), true},
      {"<>", boolean(true), true},
      {"<>", err(CellError::NA), true},
      {"<>", num(0), true},
      {">", txt("a"), true},
      {">", txt(""), false},
      {">=", txt("a"), true},
      {"<", txt("a"), false},
      {"<=", txt("a"), false},
      {">", num(5), false},
      {">", empty(), false},
  });
}

TEST(CriteriaMatch, Numbers) {
  // Equality is judged on 15 significant digits, so 0.1 + 0.2 equals 0.3 and therefore is not
  // below it. At 1E+300 a difference in the 16th digit is ignored and one in the 15th is not. A
  // text that reads as a number meets "10", but not ">=10", and it also meets "<>10", so "<>" is
  // not simply the opposite of "=" here.
  expect_cases({
      {">=10", num(10), true},
      {">=10", num(12), true},
      {">=10", num(9.5), false},
      {">=10", txt("12"), false},
      {"10", num(10), true},
      {"10", txt("10"), true},
      {"10", txt(" 1e1 "), true},
      {"10", txt("ten"), false},
      {"10", boolean(true), false},
      {"10", empty(), false},
      {"<>10", empty(), true},
      {"<>10", txt("10"), true},
      {"<>10", boolean(true), true},
      {"<>10", err(CellError::Div0), true},
      {"<>10", num(11), true},
      {"<>10", num(10), false},
      {"<5", num(-1), true},
      {"=0.3", num(0.1 + 0.2), true},
      {"<0.3", num(0.1 + 0.2), false},
      {"1E+300", num(1.000000000000001e300), true},
      {"1E+300", num(1.00000000000001e300), false},
      {"50%", num(0.5), true},
      {"<=1,000", num(999), true},
  });
}

TEST(CriteriaMatch, LogicalValuesAndErrors) {
  // Kinds are never mixed: TRUE matches neither the number 1 nor the text "TRUE", and "<>" accepts
  // a value of any other kind. Errors are ordered by their type codes, which is how one error can
  // be greater than another.
  expect_cases({
      {"TRUE", boolean(true), true},
      {"true", boolean(true), true},
      {"TRUE", num(1), false},
      {"TRUE", txt("TRUE"), false},
      {"<>TRUE", txt("TRUE"), true},
      {">FALSE", boolean(true), true},
      {"<TRUE", boolean(false), true},
      {"#N/A", err(CellError::NA), true},
      {"#N/A", txt("#N/A"), false},
      {"<>#N/A", err(CellError::NA), false},
      {"<>#N/A", err(CellError::Value), true},
      {"<>#N/A", num(1), true},
      {">#VALUE!", err(CellError::NA), true},  // type codes 7 > 3
      {"<#N/A", err(CellError::Calc), false},
  });
}

TEST(CriteriaMatch, TextsAndWildcards) {
  // Comparison ignores case but not accents or length. "~*" stands for a literal star, and "*"
  // matches an empty text but not a blank cell. Wildcards work for "=" and "<>" alone: with ">",
  // the star in ">a*" is an ordinary character of the text compared.
  expect_cases({
      {"apple", txt("APPLE"), true}, {"apple", txt("Apple"), true}, {"apple", txt("apples"), false},
      {"apple", num(1), false},      {"<>apple", num(1), true},     {"<>apple", txt("APPLE"), false},
      {"a*", txt("Avocado"), true},  {"a*", txt("a"), true},        {"a*", txt("ba"), false},
      {"a?c", txt("ABC"), true},     {"a?c", txt("ac"), false},     {"~*", txt("*"), true},
      {"~*", txt("a"), false},       {"*~?", txt("why?"), true},    {"*~?", txt("why"), false},
      {"a~b", txt("a~b"), true},     {"a~b", txt("ab"), false},     {"caf*", txt("CAFÉ"), true},
      {"caf*", txt("café"), true},   {"CAFÉ", txt("café"), true},   {"*É", txt("café"), true},
      {"<>a*", txt("apple"), false}, {"<>a*", num(3), true},        {"*", txt(""), true},
      {"*", empty(), false},         {">b", txt("c"), true},        {">b", txt("B1"), true},
      {">b", txt("a"), false},       {">b", txt("b"), false},       {">b", txt("B"), false},
      {">=b", txt("B"), true},       {">a*", txt("b"), true},       {">b", num(5), false},
      {"<b", empty(), false},
      // Inside a pattern "~~" is one literal tilde; without "*" or "?" the
      // text is compared as written, tildes included.
      {"*~~*", txt("a~b"), true},    {"*~~*", txt("ab"), false},    {"~~", txt("~"), false},
      {"~~", txt("~~"), true},       {"<>~~", txt("~"), true},      {"a~~b", txt("A~B"), false},
      {"a~~b", txt("A~~B"), true},   {"cap~~", txt("cap~"), false}, {"=cap~~", txt("cap~"), false},
      {"cap~", txt("cap~"), true},   {"cap~~?", txt("cap~s"), true}, {"?~~", txt("a~"), true},
  });
}

TEST(CriteriaMatch, ArrayValueStandsForItsFirstElement) {
  EXPECT_TRUE(matches("5", row({num(5), num(6)})));
  EXPECT_FALSE(matches("6", row({num(5), num(6)})));
}

TEST(CriteriaFromValue, ValuesAndArguments) {
  // A blank given as a value is the number 0, unlike the empty criterion text, so it matches 0 and
  // "0" but not a blank cell.
  Criterion from_empty = Criterion::from_value(empty(), k1900);
  EXPECT_EQ(from_empty.operand_kind(), OperandKind::Number);
  EXPECT_TRUE(from_empty.matches(num(0)));
  EXPECT_TRUE(from_empty.matches(txt("0")));
  EXPECT_FALSE(from_empty.matches(empty()));

  Criterion from_true = Criterion::from_value(boolean(true), k1900);
  EXPECT_TRUE(from_true.matches(boolean(true)));
  EXPECT_FALSE(from_true.matches(num(1)));

  Criterion from_error = Criterion::from_value(err(CellError::Ref), k1900);
  EXPECT_TRUE(from_error.matches(err(CellError::Ref)));
  EXPECT_FALSE(from_error.matches(err(CellError::NA)));

  // The array's first element decides, and since it is a text it is parsed like one typed
  // directly: ">3" becomes a comparison with a number.
  Criterion from_array = Criterion::from_value(row({txt(">3"), num(1)}), k1900);
  EXPECT_EQ(from_array.op(), CompareOp::Gt);
  EXPECT_TRUE(from_array.matches(num(4)));

  // A number typed in a cell is compared as a number, not parsed.
  EXPECT_TRUE(Criterion::from_value(num(2), k1900).matches(txt("2")));

  const std::string at_limit(255, 'x');
  const std::string over_limit(256, 'x');
  EXPECT_TRUE(Criterion::from_argument(txt(at_limit), k1900).ok());
  auto refused = Criterion::from_argument(txt(over_limit), k1900);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), CellError::Value);
  // The limit applies to the element taken from the array, so wrapping a long text in an array
  // does not get round it.
  EXPECT_FALSE(Criterion::from_argument(row({txt(over_limit)}), k1900).ok());
  // Characters, not bytes: 255 two-byte characters pass.
  std::string accented;
  // 255 of these are 510 bytes in UTF-8, so a limit counted in bytes would refuse them.
  for (int i = 0; i < 255; ++i) accented += "é";
  EXPECT_TRUE(Criterion::from_argument(txt(accented), k1900).ok());
  EXPECT_FALSE(Criterion::from_argument(txt(accented + "é"), k1900).ok());
  // The database form has no length limit.
  EXPECT_EQ(Criterion::from_value(txt(over_limit), k1900).operand_kind(), OperandKind::Text);
}

TEST(CriteriaDateSystem, DatesReadInTheWorkbooksSystem) {
  // January 2, 1904 is day 1 where the count starts with January 1, 1904 as day 0. In the 1900
  // system the same date is 1463, so a date read in the wrong system is 1,462 days off.
  const double jan2_1904_in_1904 = *core::parse_numeric_text("1/2/1904", k1904);
  const double jan2_1904_in_1900 = *core::parse_numeric_text("1/2/1904", k1900);
  ASSERT_EQ(jan2_1904_in_1904, 1.0);
  ASSERT_NE(jan2_1904_in_1900, 1.0);

  // The operand text of the criterion.
  EXPECT_TRUE(matches("1/2/1904", num(1), k1904));
  EXPECT_FALSE(matches("1/2/1904", num(1), k1900));
  EXPECT_TRUE(matches("1/2/1904", num(jan2_1904_in_1900), k1900));
  // January 1, 1904 is 0 in the 1904 system, so 0 meets the criterion; in the 1900 system it is
  // 1462 and 0 falls short.
  EXPECT_TRUE(matches(">=1/1/1904", num(0), k1904));
  EXPECT_FALSE(matches(">=1/1/1904", num(0), k1900));
  // Date texts in the tested cells (equality only).
  EXPECT_TRUE(matches("1", txt("1/2/1904"), k1904));
  EXPECT_FALSE(matches("1", txt("1/2/1904"), k1900));
  EXPECT_TRUE(Criterion::from_value(num(1), k1904).matches(txt("1/2/1904")));
  EXPECT_EQ(parse_criterion_text("1/2/1904", k1904).date_system(), k1904);
}

TEST(CriteriaPlainText, OnlyPlainTextEqualities) {
  struct Case {
    const char* text;
    bool plain;
  };
  // Anything that could mean more than equality with a text is turned away: an operator, even "=",
  // a wildcard, or a text that reads as a number, date, logical value or error. Tildes without a
  // wildcard stay plain, and " x" keeps its space.
  const Case cases[] = {
      {"apple", true},   {"Apple Pie", true}, {"a~b", true},       {"a~~b", true}, {"", false},   {"=apple", false},
      {"<apple", false}, {">apple", false},   {"a*", false},       {"a?", false}, {"12", false},
      {"TRUE", false},   {"#N/A", false},     {"3/4/2024", false}, {" x", true},
  };
  for (const Case& c : cases) {
    auto plain = plain_text_criterion(c.text, k1900);
    EXPECT_EQ(plain.has_value(), c.plain) << c.text;
    // A refused text has no plain criterion to look into, so the inner checks run only where one
    // was returned.
    if (plain) {
      EXPECT_EQ(plain->text, c.text);
      EXPECT_EQ(plain->criterion.text_operand(), c.text);
      EXPECT_EQ(plain->criterion.op(), CompareOp::Eq);
    }
  }
  // The plain form keeps the same limit of 255 characters as a criterion given as an argument.
  EXPECT_TRUE(plain_text_criterion(std::string(255, 'q'), k1900).has_value());
  EXPECT_FALSE(plain_text_criterion(std::string(256, 'q'), k1900).has_value());
}

TEST(WildcardCompile, TokensAndEscapes) {
  using V = std::vector<std::uint32_t>;
  // Letters become folded code points, while "*" and "?" become marker tokens that cannot be
  // confused with the literal characters of the next check.
  EXPECT_EQ(compile_wildcard_pattern("A*b?"), (V{'a', kAnyRun, 'b', kAnyOne}));
  EXPECT_EQ(compile_wildcard_pattern("~*~?"), (V{'*', '?'}));
  EXPECT_EQ(compile_wildcard_pattern("~a"), (V{'~', 'a'}));
  // "~~" is one literal tilde, so a star after it is a wildcard.
  EXPECT_EQ(compile_wildcard_pattern("~~*"), (V{'~', kAnyRun}));
  EXPECT_EQ(compile_wildcard_pattern("~~"), (V{'~'}));
  // Pairs are read from the left: "~~" gives a tilde, then "~*" gives a literal star. With three
  // tildes and nothing after them, the last one is left over and stands for itself.
  EXPECT_EQ(compile_wildcard_pattern("~~~*"), (V{'~', '*'}));
  EXPECT_EQ(compile_wildcard_pattern("~~~"), (V{'~', '~'}));
  EXPECT_EQ(compile_wildcard_pattern("a~"), (V{'a', '~'}));
  // Folding maps one code point to one code point, so U+0130 becomes a plain i. The full
  // lower-case form used by text_equal_ci has two code points.
  EXPECT_EQ(compile_wildcard_pattern("É\u0130"), (V{U'é', U'i'}));
  EXPECT_EQ(compile_wildcard_pattern(""), V{});

  EXPECT_EQ(fold_char(U'Ä'), U'ä');
  EXPECT_EQ(fold_char(U'\u212A'), U'k');               // Kelvin sign
  EXPECT_EQ(fold_char(U'\U00010400'), U'\U00010428');  // Deseret, beyond the table
  // The sharp s is already lower case and is not expanded to two letters.
  EXPECT_EQ(fold_char(U'ß'), U'ß');

  EXPECT_TRUE(has_wildcards("a*"));
  EXPECT_TRUE(has_wildcards("a?"));
  EXPECT_FALSE(has_wildcards("a~b"));
  EXPECT_FALSE(has_wildcards("a~~b"));
  // An escaped star still counts as a wildcard here, so that the text goes through the pattern
  // compiler, which is what removes the tilde.
  EXPECT_TRUE(has_wildcards("a~*"));
  EXPECT_FALSE(has_wildcards("abc"));
}

// Reference: whole-text glob matching by dynamic programming over folded code points.
std::vector<std::uint32_t> folded(std::string_view text) {
  std::vector<std::uint32_t> out;
  // The loop has no step of its own: decode_utf8 takes pos by reference and moves it past the
  // character read.
  for (std::size_t pos = 0; pos < text.size();) out.push_back(fold_char(core::decode_utf8(text, pos)));
  return out;
}

// Keeps one row of answers for all pattern lengths and updates it for each text character. The
// time is pattern length times text length, with no backtracking, which makes it slow but simple
// enough to judge the real matcher by.
bool reference_match(const std::vector<std::uint32_t>& p, const std::vector<std::uint32_t>& t) {
  // cur[j]: the first j tokens match the text read so far.
  std::vector<char> cur(p.size() + 1, 0);
  std::vector<char> next(p.size() + 1, 0);
  cur[0] = 1;
  // Before any text is read, only leading stars can match, so the 1 at the front is carried
  // through them and stops at the first other token.
  for (std::size_t j = 0; j < p.size(); ++j) cur[j + 1] = cur[j] && p[j] == kAnyRun;
  for (std::uint32_t c : t) {
    next[0] = 0;
    for (std::size_t j = 0; j < p.size(); ++j) {
      if (p[j] == kAnyRun) {
        // A star either matches nothing more, taking the answer for the tokens before it, or
        // swallows this character as well, keeping its own answer from the previous row.
        next[j + 1] = next[j] || cur[j + 1];
      } else {
        // Any other token uses up exactly one character, so it builds on the row before this
        // character.
        next[j + 1] = cur[j] && (p[j] == kAnyOne || p[j] == c);
      }
    }
    // The rows can be swapped without clearing, because each round writes every entry of next
    // before it is read.
    cur.swap(next);
  }
  return cur[p.size()] != 0;
}

// The pattern is taken by value because a star is added at its end, which turns a whole-text match
// into a match that may stop anywhere.
std::optional<std::size_t> reference_find(std::vector<std::uint32_t> p, const std::vector<std::uint32_t>& t,
                                          std::size_t start) {
  // An empty pattern is found at the start position itself, the end of the text included, but not
  // beyond it.
  if (p.empty()) return start <= t.size() ? std::optional<std::size_t>(start) : std::nullopt;
  const bool leading_star = p.front() == kAnyRun;
  p.push_back(kAnyRun);
  if (leading_star) {
    // The check comes before the iterator arithmetic below, which would be undefined for a start
    // past the end.
    if (start > t.size()) return std::nullopt;
    std::vector<std::uint32_t> rest(t.begin() + static_cast<std::ptrdiff_t>(start), t.end());
    // A leading star can absorb whatever precedes the rest of the pattern, so if there is a match
    // at all, it begins at start.
    return reference_match(p, rest) ? std::optional<std::size_t>(start) : std::nullopt;
  }
  // Without a leading star the first token needs a character, so the end of the text is not tried.
  // "c*e" in "abcde" fails at 0 and 1 and is found at 2.
  for (std::size_t i = start; i < t.size(); ++i) {
    std::vector<std::uint32_t> rest(t.begin() + static_cast<std::ptrdiff_t>(i), t.end());
    if (reference_match(p, rest)) return i;
  }
  return std::nullopt;
}

TEST(WildcardMatch, Examples) {
  struct Case {
    const char* pattern;
    const char* text;
    bool expected;
  };
  // The two letters of "a*a" cannot share one character, so "a" fails and "aa" passes. "*ab" on
  // "aab" needs the matcher to go on after a false start at the first a.
  const Case cases[] = {
      {"", "", true},         {"", "a", false},          {"*", "", true},          {"**", "abc", true},
      {"?", "", false},       {"?", "é", true},          {"a*b*c", "aXbYc", true}, {"a*b*c", "aXcYb", false},
      {"*ab", "aab", true},   {"ab*", "abab", true},     {"a*a", "a", false},      {"a*a", "aa", true},
      {"*a?", "xab", true},   {"?*?", "a", false},       {"ÉTÉ", "été", true},     {"*ÿ", "Ÿ", true},
      {"*k", "\u212A", true}, {"s?s", "s\u0130s", true}, {"x~y", "x~y", true},     {"x~*y", "x*y", true},
      {"x~*y", "xzy", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_text_match(c.pattern, c.text), c.expected) << c.pattern << " / " << c.text;
    // The reference is held to the same answers written by hand, so the random test below can rely
    // on it.
    EXPECT_EQ(reference_match(compile_wildcard_pattern(c.pattern), folded(c.text)), c.expected)
        << "reference " << c.pattern << " / " << c.text;
  }
  // Long pieces (more than one 64-bit word) with rare characters and "?".
  const std::string a60(60, 'a');
  // The piece has 60 + 1 + 60 + 1 + 60 + 1 = 183 characters and so fills three 64-bit words.
  const std::string long_piece = a60 + "b" + a60 + "?" + a60 + "c";
  // The first text contains the piece, the second has an a where its b must be, and the third is
  // the piece itself in other case, with an accented letter under the "?".
  for (const std::string& text :
       {std::string(50, 'a') + a60 + "b" + a60 + "x" + a60 + "c" + "zz",
        std::string(50, 'a') + a60 + "a" + a60 + "x" + a60 + "c" + "zz", a60 + "B" + a60 + "é" + a60 + "C"}) {
    for (const std::string& pattern :
         {std::string("*") + long_piece + "*", long_piece, std::string("?*") + long_piece + "??"}) {
      EXPECT_EQ(wildcard_text_match(pattern, text),
                reference_match(compile_wildcard_pattern(pattern), folded(text)))
          << pattern << " / " << text;
    }
  }
  EXPECT_TRUE(wildcard_text_match(std::string("*") + long_piece + "*",
                                  std::string(50, 'a') + a60 + "b" + a60 + "x" + a60 + "czz"));
  // Two characters stand before the piece, so it is found at index 2.
  EXPECT_EQ(criteria_wildcard_match(long_piece, std::string("zz") + a60 + "b" + a60 + "x" + a60 + "c", 0),
            2u);

  auto tokens = compile_wildcard_pattern("b*d");
  // Compiled tokens are already folded, and the text is folded as it is matched, so one compiled
  // pattern serves texts in any case. The whole text has to match, which is why "BADE" fails.
  EXPECT_TRUE(match_wildcard_tokens(tokens, "BAD"));
  EXPECT_FALSE(match_wildcard_tokens(tokens, "BADE"));
}

TEST(WildcardSearch, Examples) {
  EXPECT_EQ(criteria_wildcard_match("b?d", "abcde", 0), 1u);
  // A star can match nothing, so a search from the very end succeeds there; one position further
  // is outside the text.
  EXPECT_EQ(criteria_wildcard_match("*", "abcde", 5), 5u);
  EXPECT_EQ(criteria_wildcard_match("*", "abcde", 6), std::nullopt);
  EXPECT_EQ(criteria_wildcard_match("", "abcde", 2), 2u);
  EXPECT_EQ(criteria_wildcard_match("", "abcde", 6), std::nullopt);
  EXPECT_EQ(criteria_wildcard_match("c", "abcde", 3), std::nullopt);
  EXPECT_EQ(criteria_wildcard_match("c*e", "abcde", 0), 2u);
  EXPECT_EQ(criteria_wildcard_match("c*x", "abcde", 0), std::nullopt);
  EXPECT_EQ(criteria_wildcard_match("??", "abcde", 4), std::nullopt);
  EXPECT_EQ(criteria_wildcard_match("É", "caféé", 0), 3u);  // character index, not byte
  EXPECT_EQ(criteria_wildcard_match("é", "caféé", 4), 4u);
  // The first question mark, at index 4, lies before the start and is passed over.
  EXPECT_EQ(criteria_wildcard_match("~?", "what? yes?", 5), 9u);
}

// Random patterns and texts over small alphabets, so that pieces repeat,
// overlap and grow past one 64-bit word, checked against the references.
TEST(WildcardMatch, AgreesWithReferenceOnRandomInputs) {
  // The draws are used through % and not through a distribution, and the generator's sequence is
  // fixed by the standard, so a failing round comes back in each run.
  std::mt19937 rng(20240517);
  const std::vector<std::string> text_chars = {"a", "b", "A", "é", "É", "c"};
  const std::vector<std::string> pattern_chars = {"a", "b", "?", "*", "é", "A", "~*", "c"};
  int long_matches = 0;
  for (int round = 0; round < 1500; ++round) {
    const bool long_pieces = round % 3 == 0;
    std::size_t pattern_len = rng() % (long_pieces ? 160 : 12);
    std::size_t text_len = rng() % (long_pieces ? 400 : 24);
    std::string pattern;
    for (std::size_t i = 0; i < pattern_len; ++i) {
      // One draw picks the character by percentage: in long patterns 70 of 100 are a, 10 are "?"
      // and 2 are "*", which leaves long stretches without a star.
      std::uint32_t r = rng() % 100;
      if (long_pieces) {
        // Mostly 'a' with a few rare characters: dense and sparse classes.
        pattern += r < 70 ? "a" : r < 80 ? "?" : r < 82 ? "*" : r < 90 ? "b" : r < 95 ? "é" : "c";
      } else {
        pattern += pattern_chars[r % pattern_chars.size()];
      }
    }
    std::string text;
    for (std::size_t i = 0; i < text_len; ++i) {
      std::uint32_t r = rng() % 100;
      text += long_pieces ? (r < 85   ? "a"
                             : r < 92 ? "b"
                             : r < 96 ? "É"
                                      : "c")
                          : text_chars[r % text_chars.size()];
    }
    // A long pattern would hardly ever match a text drawn on its own, so about half of the long
    // rounds build a text from the pattern.
    if (long_pieces && rng() % 2 == 0) {
      // An instance of the pattern: stars and question marks filled with text.
      std::string instance;
      // This walks over bytes, which is harmless for the accented letter: no byte of a multi-byte
      // UTF-8 character equals "*" or "?", so its bytes are copied through in order.
      for (char ch : pattern) {
        if (ch == '*') {
          instance += text.substr(0, rng() % 8);
        } else {
          instance += ch == '?' ? 'b' : ch;
        }
      }
      // The added beginning moves the instance away from index 0, so the search has to find it
      // further on.
      text = rng() % 2 == 0 ? instance : text.substr(0, 10) + instance;
    }
    const auto tokens = compile_wildcard_pattern(pattern);
    const auto chars = folded(text);
    const bool expected = reference_match(tokens, chars);
    ASSERT_EQ(wildcard_text_match(pattern, text), expected) << pattern << " / " << text;
    if (long_pieces && expected && pattern.size() > 70) ++long_matches;
    // For a text that is not empty, start runs from 0 to one past its end, so the refusal of a
    // start outside the text is tested too.
    const std::size_t start = chars.empty() ? 0 : rng() % (chars.size() + 2);
    ASSERT_EQ(criteria_wildcard_match(pattern, text, start), reference_find(tokens, chars, start))
        << pattern << " / " << text << " from " << start;
  }
  EXPECT_GT(long_matches, 10);  // the multi-word tables were exercised on real matches
}

// The steps the wildcard searches take inside `run`.
template <class Run>
std::uint64_t wildcard_steps_of(Run run) {
  // The counter keeps running between searches, so the work of one call is the difference between
  // two readings.
  const std::uint64_t before = wildcard_search_steps();
  run();
  return wildcard_search_steps() - before;
}

// Linear work: each text character read once per 64 characters of the
// longest star-free piece (a backtracking matcher reads it once per
// position the piece could start at).
std::uint64_t linear_step_bound(std::size_t text_chars, std::size_t longest_piece) {
  // Adding 63 before dividing rounds up to whole words: a piece of 3,001 characters gives 3064 /
  // 64 = 47, so 30,001 text characters allow 1,410,047 steps.
  return std::uint64_t{text_chars} * ((longest_piece + 63) / 64);
}

TEST(WildcardMatch, PathologicalPatternsAnswerExactlyInLinearWork) {
  // With six stars, a matcher that retries each star would try a huge number of ways to place the
  // letters before finding that there is no b.
  const std::string long_a(200000, 'a');
  // The answer is checked inside the counted call, so a matcher that stays within the bound by
  // giving up early still fails. Each piece between stars is one letter, hence the 1.
  EXPECT_LE(wildcard_steps_of([&] { EXPECT_FALSE(wildcard_text_match("*a*a*a*a*a*b", long_a)); }),
            linear_step_bound(long_a.size(), 1));
  EXPECT_LE(wildcard_steps_of([&] { EXPECT_TRUE(wildcard_text_match("*a*a*a*a*a*b", long_a + "b")); }),
            linear_step_bound(long_a.size() + 1, 1));
  const std::uint64_t trailing_star =
      wildcard_steps_of([&] { EXPECT_FALSE(wildcard_text_match("*a*a*a*a*a*b*", long_a)); });
  // Without this check the upper bounds would also pass if the counter never moved.
  EXPECT_GT(trailing_star, 0u);  // the counter sees the search for "b"
  EXPECT_LE(trailing_star, linear_step_bound(long_a.size(), 1));
  EXPECT_LE(wildcard_steps_of([&] { EXPECT_EQ(criteria_wildcard_match("a*a*a*a*a*b", long_a, 0), std::nullopt); }),
            linear_step_bound(long_a.size(), 1));

  // A star, 3,000 letters a and b against 30,000 letters a and b: a match.
  const std::string pattern = std::string("*") + std::string(3000, 'a') + "b";
  // One bound serves all the calls below: their texts have 30,001 characters, and their longest
  // piece has 3,001 or 3,002, which both need 47 words.
  const std::uint64_t bound = linear_step_bound(30001, 3001);
  EXPECT_LE(wildcard_steps_of([&] { EXPECT_TRUE(wildcard_text_match(pattern, std::string(30000, 'a') + "b")); }),
            bound);
  EXPECT_LE(wildcard_steps_of([&] { EXPECT_FALSE(wildcard_text_match(pattern, std::string(30000, 'a') + "c")); }),
            bound);
  EXPECT_LE(wildcard_steps_of([&] {
              // The only b is at index 30,000 and needs exactly 3,000 letters before it, so the
              // match starts at 27,000.
              EXPECT_EQ(criteria_wildcard_match(std::string(3000, 'a') + "b", std::string(30000, 'a') + "b", 0),
                        27000u);
            }),
            bound);
  // The same with "?" in the piece and non-ASCII text.
  std::string mixed = std::string("*") + std::string(1500, 'a') + "?" + std::string(1500, 'a') + "é";
  EXPECT_LE(wildcard_steps_of([&] { EXPECT_TRUE(wildcard_text_match(mixed, std::string(30000, 'a') + "É")); }),
            bound);
}

TEST(TextEqualCi, FullLowerCaseExpansions) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // U+0130 lowers to an i followed by a combining dot, so it equals that pair and not the plain i.
  // Capital sigma lowers to the same letter at the end of a word as elsewhere, and a soft hyphen
  // counts as a character.
  const Case cases[] = {
      {"abc", "ABC", true},  {"abc", "abd", false},        {"", "", true},
      {"a", "", false},      {"Straße", "STRASSE", false}, {"ÉCOLE", "école", true},
      {"\u212A", "k", true}, {"\u0130", "i\u0307", true},  {"\u0130", "i", false},
      {"ΣΑΣ", "σασ", true},  {"a\u00ADb", "ab", false},
  };
  for (const Case& c : cases) {
    // Equality must not depend on which side is folded first, so each pair is tried both ways; a
    // plain text criterion has to follow the same rule.
    EXPECT_EQ(text_equal_ci(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(text_equal_ci(c.b, c.a), c.equal) << c.b << " / " << c.a;
    EXPECT_EQ(matches(c.a, txt(c.b)), c.equal) << "criterion " << c.a << " / " << c.b;
  }
}

TEST(LookupEquality, KindsAndWildcards) {
  struct Case {
    Value key;
    Value candidate;
    bool wildcards;
    bool expected;
  };
  // Lookups are stricter than criteria: numbers are compared exactly, so 0.3 does not equal 0.1 +
  // 0.2, and a text never equals a number. With wildcards on, tildes are escapes even without a
  // star, so "~~" matches "~" and not "~~", the reverse of the criteria above. An array matches
  // nothing, not even an equal array.
  const Case cases[] = {
      {empty(), empty(), false, true},
      {empty(), txt(""), false, false},
      {empty(), num(0), false, false},
      {num(1), num(1), false, true},
      {num(0.3), num(0.1 + 0.2), false, false},
      {num(1), txt("1"), false, false},
      {num(1), boolean(true), false, false},
      {txt("Apple"), txt("APPLE"), false, true},
      {txt("a*"), txt("apple"), false, false},
      {txt("a*"), txt("a*"), false, true},
      {txt("a*"), txt("apple"), true, true},
      {txt("~*"), txt("*"), true, true},
      {txt("~*"), txt("~*"), true, false},
      {txt("~~"), txt("~"), true, true},
      {txt("*~~*"), txt("~~"), true, true},
      {txt("~~"), txt("~~"), true, false},
      {txt("a?"), txt("AB"), true, true},
      {txt("1"), num(1), true, false},
      {boolean(false), boolean(false), false, true},
      {boolean(false), num(0), false, false},
      {err(CellError::NA), err(CellError::NA), false, true},
      {err(CellError::NA), err(CellError::Ref), false, false},
      {row({num(1)}), row({num(1)}), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lookup_value_matches(c.key, c.candidate, c.wildcards), c.expected)
        << c.key.to_text() << " / " << c.candidate.to_text() << " wildcards " << c.wildcards;
  }
}

}  // namespace
}  // namespace criteria_test
}  // namespace tabloom::functions
