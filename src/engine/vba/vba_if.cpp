// If conditions of the limited VBA subset, decided at plan time over the
// planner's locals: block If and ElseIf headers, single-line If with an
// optional Else, comparisons, And, Or and Boolean Not.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <variant>

#include "core/unicode.h"
#include "engine/vba/internal/vba_subset.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Counts the tokens that next_if_token consumes in one condition: names, literals, operators, And,
// Or and Not. The closing Then is matched by strip_if_keyword instead and does not count.
constexpr std::uint32_t kIfTokenLimit = 64;
constexpr std::string_view kIfSyntax =
    "If conditions support local Boolean or numeric comparisons, And, Or, and Boolean Not";

// A read position inside the caller's line. Tokens are views into that same text, so the line must
// outlive the cursor and the tokens taken from it.
struct IfTokenCursor {
  std::string_view rest;
  std::uint32_t count = 0;
};

using IfOperand = std::variant<bool, double, std::string>;

// The text after `keyword` and whitespace; `may_end`: the keyword may end the text.
std::optional<std::string_view> strip_if_keyword(std::string_view text, std::string_view keyword, bool may_end) {
  while (!text.empty() && is_vba_space(text.front())) text.remove_prefix(1);
  // The length test comes first, so a text shorter than the keyword yields nullopt and is not
  // compared.
  if (text.size() < keyword.size() || !core::equals_ascii_ci(text.substr(0, keyword.size()), keyword))
    return std::nullopt;
  text.remove_prefix(keyword.size());
  // An empty view and nullopt differ here: with `may_end`, a line that stops right at the keyword
  // is a match with nothing after it.
  if (text.empty()) return may_end ? std::optional<std::string_view>(text) : std::nullopt;
  // Whitespace must follow, otherwise a longer word that merely starts with the keyword would
  // match, such as `Iffy` for `If`.
  if (!is_vba_space(text.front())) return std::nullopt;
  while (!text.empty() && is_vba_space(text.front())) text.remove_prefix(1);
  return text;
}

// The first token of `text` (which starts at a non-blank byte); empty when none.
std::string_view scan_if_token(std::string_view text) {
  if (text.empty()) return {};
  if (text.front() == '"') {
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (text[i] != '"') continue;
      // A doubled quote is an escaped quote and does not close the literal, so `"a""b"` is one
      // six-byte token.
      if (i + 1 < text.size() && text[i + 1] == '"') {
        ++i;
        continue;
      }
      return text.substr(0, i + 1);
    }
    // A literal without a closing quote gives an empty token, which next_if_token reports as a
    // condition that ended too early.
    return {};
  }
  // Two-byte operators are tried before the one-byte ones; the other way round, `<=` would come
  // out as `<` followed by `=`.
  for (std::string_view op : {"<>", "<=", ">="}) {
    if (text.starts_with(op)) return text.substr(0, 2);
  }
  if (text.front() == '<' || text.front() == '=' || text.front() == '>') return text.substr(0, 1);
  std::size_t end = 0;
  // Blanks and comparison signs end a bare token, so `x<=10` splits into `x`, `<=` and `10`
  // without spaces. Other punctuation stays in the token: `(x` is one token and fails later as an
  // operand.
  while (end < text.size() && !is_vba_space(text[end]) && text[end] != '<' && text[end] != '=' && text[end] != '>')
    ++end;
  return text.substr(0, end);
}

std::string_view skip_if_spaces(std::string_view text) {
  while (!text.empty() && is_vba_space(text.front())) text.remove_prefix(1);
  return text;
}

// Looks ahead without moving the cursor or adding to its count, so the parsers can test for an
// operator and leave it in place when it is not theirs.
std::string_view peek_if_token(const IfTokenCursor& c) { return scan_if_token(skip_if_spaces(c.rest)); }

core::Result<std::string_view> next_if_token(IfTokenCursor& c) {
  c.rest = skip_if_spaces(c.rest);
  const std::string_view token = scan_if_token(c.rest);
  if (token.empty()) return core::make_error("If condition ended before Then");
  c.rest.remove_prefix(token.size());
  // The increment stops at the type's maximum, so the count cannot wrap to zero and slip under the
  // limit. The 65th token is the first to fail.
  if (c.count < std::numeric_limits<std::uint32_t>::max()) ++c.count;
  if (c.count > kIfTokenLimit) return core::make_error("If condition exceeds the 64-token limit");
  return token;
}

bool is_comparison(std::string_view t) {
  return t == "=" || t == "<>" || t == "<" || t == "<=" || t == ">" || t == ">=";
}

// The identifier must fill the whole token, and the condition's own keywords are refused, so `x =
// Then` cannot read Then as a variable.
bool is_if_identifier(std::string_view t) {
  const auto split = split_leading_identifier(t);
  if (!split || split->first.size() != t.size()) return false;
  for (std::string_view reserved : {"Then", "And", "Or", "Not", "True", "False"}) {
    if (core::equals_ascii_ci(t, reserved)) return false;
  }
  return true;
}

// Keys are looked up in lower case, which makes names case-insensitive. The pointer refers into
// `locals` and holds as long as that entry does; null means no value is stored under the name.
const JsonValue* find_local(const VbaLocals& locals, std::string_view name) {
  const auto found = locals.find(core::to_ascii_lower(name));
  return found == locals.end() ? nullptr : &found->second;
}

// Tries the Boolean words first, then a quoted literal, a local's name and last a number. The
// variant alternative chosen here is the operand's type for the comparison, and nothing is
// converted between types.
core::Result<IfOperand> if_operand_value(std::string_view token, const VbaLocals& locals) {
  if (core::equals_ascii_ci(token, "True")) return IfOperand(true);
  if (core::equals_ascii_ci(token, "False")) return IfOperand(false);
  if (!token.empty() && token.front() == '"') {
    YXO_ASSIGN_OR_RETURN(std::string text, parse_if_string_literal(token));
    return IfOperand(std::move(text));
  }
  const std::string name(token);
  if (is_if_identifier(token)) {
    const JsonValue* local = find_local(locals, token);
    if (local == nullptr) return core::make_error("If comparison `" + name + "` must resolve to an earlier local variable");
    if (local->is_bool()) return IfOperand(local->as_bool());
    if (local->is_number()) return IfOperand(local->as_number().as_f64());
    if (local->is_string()) {
      if (local->as_string().size() > kVbaStringLimit) return core::make_error("If string values are limited to 16384 bytes");
      return IfOperand(local->as_string());
    }
    return core::make_error("If comparison `" + name + "` must be a finite number, Boolean, or bounded string");
  }
  std::string_view digits = token;
  // from_chars does not accept a leading plus sign, so one is removed first: `+5` is read as 5.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const bool parsed = !digits.empty() && digits.front() != '+' && ec == std::errc() &&
                      end == digits.data() + digits.size();
  // The number must use up the whole token, so `12abc` fails although 12 was read. from_chars also
  // accepts spellings such as `-inf`, which the finite test turns away.
  if (!parsed || !std::isfinite(value))
    return core::make_error("If comparison operand `" + name + "` must be a local scalar or finite numeric/string literal");
  return IfOperand(value);
}

core::Result<bool> compare_if_operands(std::string_view left, std::string_view op, std::string_view right,
                                       const VbaLocals& locals) {
  // A comparison of two literals such as `1 = 1` is refused. The name must have a stored value:
  // apply_dim records a declaration without one, so a variable that has only been declared does
  // not count.
  const bool has_local = (is_if_identifier(left) && find_local(locals, left) != nullptr) ||
                         (is_if_identifier(right) && find_local(locals, right) != nullptr);
  if (!has_local) return core::make_error("If comparisons require at least one initialized local variable");
  YXO_ASSIGN_OR_RETURN(const IfOperand a, if_operand_value(left, locals));
  YXO_ASSIGN_OR_RETURN(const IfOperand b, if_operand_value(right, locals));
  // Equal variant indexes mean equal types. A Boolean local compared with 1 is an error, not a
  // conversion.
  if (a.index() != b.index()) return core::make_error("If comparisons cannot mix Boolean, numeric, and string values");
  if (const double* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    if (op == "=") return *x == y;
    if (op == "<>") return *x != y;
    if (op == "<") return *x < y;
    if (op == "<=") return *x <= y;
    if (op == ">") return *x > y;
    // What remains is `>=`, because parse_if_unary passes on only operators that is_comparison
    // accepted.
    return *x >= y;
  }
  if (op != "=" && op != "<>") {
    return core::make_error(std::holds_alternative<bool>(a) ? "Boolean comparisons support only = and <>"
                                                            : "string comparisons support only = and <>");
  }
  // Covers both operators at once: for `<>` with unequal operands, a == b is false and op == "="
  // is false, so the result is true. Strings compare byte by byte, so case matters.
  return (a == b) == (op == "=");
}

// Reads one term, either a comparison or a local Boolean with an optional Not. The first operand
// is consumed before the kind of term is known; the token after it decides.
core::Result<bool> parse_if_unary(IfTokenCursor& c, const VbaLocals& locals) {
  YXO_ASSIGN_OR_RETURN(std::string_view operand, next_if_token(c));
  bool negate = false;
  if (core::equals_ascii_ci(operand, "Not")) {
    negate = true;
    // Just one Not is taken. In `Not Not x` the second one becomes the operand and is refused as a
    // reserved word.
    YXO_ASSIGN_OR_RETURN(operand, next_if_token(c));
  }
  if (is_comparison(peek_if_token(c))) {
    if (negate) return core::make_error("Not must be applied directly to a local Boolean variable");
    YXO_ASSIGN_OR_RETURN(const std::string_view op, next_if_token(c));
    YXO_ASSIGN_OR_RETURN(const std::string_view right, next_if_token(c));
    return compare_if_operands(operand, op, right, locals);
  }
  if (is_if_identifier(operand)) {
    const std::string name(operand);
    const JsonValue* local = find_local(locals, operand);
    if (local == nullptr) return core::make_error("If condition `" + name + "` must be a previously initialized local Boolean");
    if (!local->is_bool()) return core::make_error("If condition `" + name + "` must resolve to True or False");
    // Inequality with `negate` acts as a conditional flip: a True local under Not gives true !=
    // true, which is false.
    return local->as_bool() != negate;
  }
  return core::make_error("If conditions require a previously initialized local Boolean variable or a comparison");
}

// And sits below Or in the call chain and so binds tighter. With a and b True and c False, `a Or b
// And c` is True Or False, hence True; reading strictly left to right would give False.
core::Result<bool> parse_if_and(IfTokenCursor& c, const VbaLocals& locals) {
  YXO_ASSIGN_OR_RETURN(bool value, parse_if_unary(c, locals));
  while (core::equals_ascii_ci(peek_if_token(c), "And")) {
    YXO_TRY(next_if_token(c));
    // The right side is parsed before it is combined, even when the left is already False. There
    // is no short circuit, so an error in a later term still fails the whole condition.
    YXO_ASSIGN_OR_RETURN(const bool right, parse_if_unary(c, locals));
    value = value && right;
  }
  return value;
}

core::Result<bool> parse_if_or(IfTokenCursor& c, const VbaLocals& locals) {
  YXO_ASSIGN_OR_RETURN(bool value, parse_if_and(c, locals));
  while (core::equals_ascii_ci(peek_if_token(c), "Or")) {
    YXO_TRY(next_if_token(c));
    YXO_ASSIGN_OR_RETURN(const bool right, parse_if_and(c, locals));
    value = value || right;
  }
  return value;
}

// A missing `else_statement` means there was no Else; a present but empty one means Else had
// nothing after it, which parse_inline_if rejects.
struct ElseSplit {
  std::string_view then_statement;
  std::optional<std::string_view> else_statement;
};

core::Result<ElseSplit> split_inline_else(std::string_view text) {
  std::optional<std::size_t> at;
  bool twice = false;
  const bool open = for_each_byte_outside_strings(text, [&](std::size_t i) {
    // Else must stand as a word of its own outside string literals, with a blank or the text's
    // edge on both sides. `ElseIf` therefore does not match.
    if (i + 4 > text.size() || !core::equals_ascii_ci(text.substr(i, 4), "Else")) return;
    if (i > 0 && !is_vba_space(text[i - 1])) return;
    if (i + 4 < text.size() && !is_vba_space(text[i + 4])) return;
    twice = twice || at.has_value();
    if (!at) at = i;
  });
  if (twice) return core::make_error("an inline If may contain only one Else branch");
  if (open) return core::make_error("unterminated string literal in inline If");
  if (!at) return ElseSplit{text, std::nullopt};
  std::string_view then_part = text.substr(0, *at);
  while (!then_part.empty() && is_vba_space(then_part.back())) then_part.remove_suffix(1);
  if (then_part.empty()) return core::make_error("Then must be followed by one supported assignment");
  // For `x = 1 Else y = 2` the keyword is at index 6, which leaves `x = 1` before it and `y = 2`
  // after the four keyword bytes.
  return ElseSplit{then_part, vba_trim(text.substr(*at + 4))};
}

core::Result<std::optional<bool>> parse_if_header(std::string_view line, std::string_view keyword,
                                                  const VbaLocals& locals) {
  const std::optional<std::string_view> rest = strip_if_keyword(line, keyword, false);
  // An empty optional says that the line does not open with this keyword, so the caller can try
  // another reading. Once the keyword matches, a bad condition is an error.
  if (!rest) return std::optional<bool>();
  return parse_if_condition(*rest, locals);
}

}  // namespace

core::Result<std::optional<bool>> parse_if_condition(std::string_view text, const VbaLocals& locals) {
  IfTokenCursor c{text};
  YXO_ASSIGN_OR_RETURN(const bool value, parse_if_or(c, locals));
  const std::optional<std::string_view> after = strip_if_keyword(c.rest, "Then", true);
  if (!after) return core::make_error(std::string(kIfSyntax));
  // A statement after Then marks the single-line form, which is not a block header. The condition
  // has been evaluated by now, so its errors come out even for such a line.
  if (!vba_trim(*after).empty()) return std::optional<bool>();
  return std::optional<bool>(value);
}

core::Result<std::optional<bool>> parse_block_if_header(std::string_view line, const VbaLocals& locals) {
  return parse_if_header(line, "If", locals);
}

core::Result<std::optional<bool>> parse_elseif_header(std::string_view line, const VbaLocals& locals) {
  return parse_if_header(line, "ElseIf", locals);
}

core::Result<std::optional<InlineIf>> parse_inline_if(std::string_view line, const VbaLocals& locals) {
  const std::optional<std::string_view> rest = strip_if_keyword(line, "If", false);
  if (!rest) return std::optional<InlineIf>();
  IfTokenCursor c{*rest};
  YXO_ASSIGN_OR_RETURN(const bool value, parse_if_or(c, locals));
  // Unlike in parse_if_condition, Then may not end the text here, since this form needs a
  // statement behind it.
  const std::optional<std::string_view> after = strip_if_keyword(c.rest, "Then", false);
  if (!after) return core::make_error(std::string(kIfSyntax));
  const std::string_view body = vba_trim(*after);
  YXO_ASSIGN_OR_RETURN(const ElseSplit split, split_inline_else(body));
  if (split.then_statement.empty())
    return core::make_error("block If statements are not supported; put one assignment after Then");
  if (split.else_statement && split.else_statement->empty())
    return core::make_error("Else must be followed by one supported assignment");
  // Both branches are returned with the condition's value, whichever one it selects; nothing is
  // executed here.
  return std::optional<InlineIf>(InlineIf{value, split.then_statement, split.else_statement});
}

core::Result<std::string> parse_if_string_literal(std::string_view token) {
  if (token.empty() || token.front() != '"') return core::make_error("If string literal must start with a double quote");
  std::string out;
  // Two bytes fewer than the token, for the quotes, and capped so that an oversized token cannot
  // force an oversized allocation.
  out.reserve(std::min(token.size() >= 2 ? token.size() - 2 : 0, kVbaStringLimit));
  for (std::size_t i = 1; i < token.size(); ++i) {
    if (token[i] == '"') {
      if (i + 1 < token.size() && token[i + 1] == '"') {
        out.push_back('"');
        ++i;
      } else {
        // The closing quote must be the token's last byte. From `"a""b"` the result is the three
        // bytes a, quote and b.
        if (i + 1 != token.size()) return core::make_error("unexpected text after an If string literal");
        return out;
      }
    } else {
      out.push_back(token[i]);
    }
    if (out.size() > kVbaStringLimit) return core::make_error("If string literals are limited to 16384 bytes");
  }
  return core::make_error("unterminated If string literal");
}

// A textual test for a name followed by `=`, with the right side left unchecked. The loop unroller
// uses it to find writes to a loop counter.
bool statement_assigns_local(std::string_view statement, std::string_view name) {
  const auto split = split_leading_identifier(vba_trim(statement));
  if (!split || !core::equals_ascii_ci(split->first, name)) return false;
  const std::string_view rest = skip_if_spaces(split->second);
  return !rest.empty() && rest.front() == '=';
}

}  // namespace tabloom::engine
