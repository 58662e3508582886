// Criteria of the conditional aggregates and database functions (apple, a*,
// >=10, <>, = or #N/A compiled once and tested against many values), and the
// wildcard language ("*", "?", "~") shared with lookups, SEARCH and
// conditional formats. Everything here is a pure function of its inputs;
// compiled criteria and patterns are immutable and may be shared by threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_system.h"
#include "core/value.h"

namespace tabloom::functions {

enum class CompareOp : std::uint8_t { Eq = 0, Ne = 1, Lt = 2, Le = 3, Gt = 4, Ge = 5 };

// Whether the ordering of a value against an operand satisfies the operator.
bool ordering_satisfies(CompareOp op, core::Ordering ordering);

struct ParsedOperator {
  CompareOp op = CompareOp::Eq;
  std::string_view rest;  // a view into the caller's text, not trimmed
};

// Splits off ">=", "<=", "<>", "=", ">" or "<" (tried in that order); without
// one the operator is Eq and the rest is the whole text.
ParsedOperator parse_criterion_operator(std::string_view text);

// Pattern tokens: a code point already case-folded, or one of the two
// wildcards, which lie just above the largest code point.
inline constexpr std::uint32_t kAnyOne = 0x110000;  // "?": exactly one character
inline constexpr std::uint32_t kAnyRun = 0x110001;  // "*": any run, the empty one included

// The first character of the code point's Unicode lower-case mapping.
char32_t fold_char(char32_t cp);

// "*" and "?" become wildcards; "~*", "~?" and "~~" a literal star, question
// mark and tilde; any other "~" is itself; every literal is folded with fold_char.
std::vector<std::uint32_t> compile_wildcard_pattern(std::string_view pattern);

// A compiled token list with its search tables. Matching takes time linear
// in the text (times the length of the longest star-free piece divided by
// 64) and never backtracks, so no pattern is too costly to answer exactly.
class WildcardPattern {
 public:
  explicit WildcardPattern(std::vector<std::uint32_t> tokens);
  static WildcardPattern compile(std::string_view pattern) {
    return WildcardPattern(compile_wildcard_pattern(pattern));
  }

  const std::vector<std::uint32_t>& tokens() const;
  // Whether the whole text matches, letter case ignored.
  bool matches(std::string_view text) const;
  // The first character index at or after `start` where the pattern matches
  // a prefix of the rest of the text; indexes count code points from 0.
  std::optional<std::size_t> find(std::string_view text, std::size_t start) const;

  struct Impl;

 private:
  std::shared_ptr<const Impl> impl_;
};

enum class OperandKind : std::uint8_t { Number = 0, Bool = 1, Error = 2, Text = 3, Blank = 4 };

// A compiled criterion. Numeric texts, in the criterion and (for "=") in the
// tested values, are read in the date system the criterion was compiled for.
class Criterion {
 public:
  // A Number, Bool or Error becomes that operand with Eq; a Text is parsed
  // (parse_criterion_text); an Array stands for its first element; Empty is
  // the number 0.
  static Criterion from_value(const core::Value& value, core::DateSystem ds);
  // As from_value, but a text of 256 or more characters gives #VALUE!.
  static core::CellResult<Criterion> from_argument(const core::Value& value, core::DateSystem ds);

  static Criterion number(double x, CompareOp op, core::DateSystem ds);
  static Criterion boolean(bool b, CompareOp op, core::DateSystem ds);
  static Criterion error(core::CellError e, CompareOp op, core::DateSystem ds);
  static Criterion text(std::string_view text, CompareOp op, core::DateSystem ds);
  static Criterion blank(CompareOp op, core::DateSystem ds);
  // The criterion of the empty criteria text: empty cells and empty texts.
  static Criterion blank_only_criterion(core::DateSystem ds);

  OperandKind operand_kind() const { return kind_; }
  CompareOp op() const { return op_; }
  bool blank_only() const { return blank_only_; }
  core::DateSystem date_system() const { return ds_; }
  double number_operand() const { return number_; }
  bool bool_operand() const { return flag_; }
  core::CellError error_operand() const { return error_; }
  // The operand text as written (letter case kept); empty unless Text.
  const std::string& text_operand() const { return text_; }
  // Present exactly when the Text operand holds "*" or "?".
  const WildcardPattern* pattern() const { return pattern_ ? &*pattern_ : nullptr; }

  bool matches(const core::Value& value) const;

 private:
  Criterion(OperandKind kind, CompareOp op, core::DateSystem ds) : kind_(kind), op_(op), ds_(ds) {}
  bool matches_scalar(const core::Value& value) const;
  bool text_equals_operand(std::string_view text) const;

  OperandKind kind_;
  CompareOp op_;
  core::DateSystem ds_;
  bool blank_only_ = false;
  bool flag_ = false;
  core::CellError error_ = core::CellError::Null;
  double number_ = 0.0;
  std::string text_;
  std::string lowered_;  // the operand's full lower-case expansion
  std::optional<WildcardPattern> pattern_;
};

// The empty text matches only blanks; otherwise an operator, then an operand
// read as a number (in `ds`), TRUE or FALSE, an error text, or a text.
Criterion parse_criterion_text(std::string_view text, core::DateSystem ds);

bool criterion_matches(const Criterion& criterion, const core::Value& value);

struct PlainTextCriterion {
  std::string text;
  Criterion criterion;
};

// Present only for a text that is an equality with a plain text (no operator
// prefix, not numeric, not a logical or error text, no wildcard, under 256
// characters): the key of the evaluator's cache of text criteria.
std::optional<PlainTextCriterion> plain_text_criterion(std::string_view text, core::DateSystem ds);

// The work of this thread's wildcard searches so far (text characters read,
// times the 64-bit words of the piece searched); it only grows. Tests bound
// the matcher's work with it instead of timing it.
std::uint64_t wildcard_search_steps();

// True when the text holds "*" or "?": only then is it matched as a pattern,
// and otherwise compared as written, tildes included.
bool has_wildcards(std::string_view text);
bool match_wildcard_tokens(std::span<const std::uint32_t> tokens, std::string_view text);
bool wildcard_text_match(std::string_view pattern, std::string_view text);
// The first character index at or after `start` where the pattern matches a
// prefix of the rest of the text, counted from 0; none when there is none.
std::optional<std::size_t> criteria_wildcard_match(std::string_view pattern, std::string_view text,
                                                   std::size_t start);

// Equal texts, equal under ASCII case folding, or equal full lower-case expansions.
bool text_equal_ci(std::string_view a, std::string_view b);

// The equality of exact-match lookups, the key compiled once: Empty matches
// Empty; numbers exactly (no tolerance); texts ignoring case, or as a wildcard
// pattern when wildcards are on; logical values and errors by equality; an
// Array key nothing; a candidate of another kind never.
class LookupMatcher {
 public:
  LookupMatcher(const core::Value& key, bool wildcards);
  bool matches(const core::Value& candidate) const;

 private:
  core::Value key_;
  std::string lowered_;
  std::optional<WildcardPattern> pattern_;
};

bool lookup_value_matches(const core::Value& key, const core::Value& candidate, bool wildcards);

}  // namespace tabloom::functions
