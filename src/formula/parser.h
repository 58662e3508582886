// The formula parser: formula text to a syntax tree, with its limits, and the
// token descriptions used in its messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "formula/ast.h"
#include "formula/language.h"
#include "formula/lexer.h"

namespace tabloom::formula {

// Characters (Unicode scalar values) after the leading "=".
inline constexpr std::size_t kMaxFormulaChars = 8192;
// The nesting count may reach this; one more fails.
inline constexpr std::size_t kMaxNestingDepth = 256;
// Arguments of one call or invocation.
inline constexpr std::size_t kMaxArguments = 255;

// parse_formula_in with English.
ParseResult<Expr> parse_formula(std::string_view text);
// Reads one formula; the text may start with one "=". Also refuses any tree
// nested more than kMaxNestingDepth levels deep under the depth rule of the
// formula translation (Binary left operands at their parent's depth, every
// other child one level deeper), so every tree it returns can be printed in
// every formula language.
ParseResult<Expr> parse_formula_in(std::string_view text, FormulaLanguage lang);

// The message of a formula nested deeper than kMaxNestingDepth.
inline constexpr std::string_view kNestedTooDeeply = "formula is nested too deeply";
// The parse error of a formula beyond the length or nesting limit; none for
// a formula that parses or fails for any other reason. Readers that keep
// such a formula (it evaluates to #NAME?) say so with it.
std::optional<std::string> formula_limit_error(std::string_view text);

// The mode number of a trim operator written as a TRIMRANGE call: 1, 2, 3.
int trimrange_code(TrimOp op);

// How a token is named in messages: its source text between backquotes (a
// fall-back text without one), fixed texts for punctuation, "space" and
// "end of formula".
std::string describe_token(const Token& token, std::optional<std::string_view> source);

}  // namespace tabloom::formula
