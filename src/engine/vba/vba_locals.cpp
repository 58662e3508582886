// Scalar values of the limited VBA subset (literals, locals, CVar, CStr,
// CBool, Not and bounded arithmetic) and the local statements Dim, Const
// and the assignment of a local, all evaluated at plan time.
#include <cmath>
#include <string>

#include "core/unicode.h"
#include "engine/file/internal/file_b64.h"
#include "engine/vba/internal/vba_subset.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Dim and Const draw on the same allowance, because apply_const adds its names to `declared` as
// well.
constexpr std::size_t kVbaDeclaredNameLimit = 256;
// This is 2^53 - 1. Up to this size each whole number has its own exact double, so the cast to a
// 64-bit integer loses nothing.
constexpr double kMaxExactInteger = 9007199254740991.0;

// apply_const and apply_local_statement replace this text with a message of their own that lists
// the accepted forms.
core::Result<JsonValue> scalar_failure() { return core::make_error("scalar value is outside the subset"); }

// The operand when the whole text is one identifier.
std::optional<std::string_view> sole_identifier(std::string_view text) {
  const auto split = split_leading_identifier(text);
  if (!split || !vba_trim(split->second).empty()) return std::nullopt;
  return split->first;
}

bool is_true_or_false(std::string_view word) {
  return core::equals_ascii_ci(word, "True") || core::equals_ascii_ci(word, "False");
}

// A literal (or local) that fills the whole operand.
std::optional<JsonValue> whole_literal(std::string_view operand, const VbaLocals& locals) {
  // A failed parse is dropped and becomes nullopt, so the caller can go on to read the same text
  // as arithmetic.
  StatementCursor cursor{operand, 0, &locals};
  core::Result<JsonValue> value = parse_scalar_literal(cursor);
  if (!value.ok()) return std::nullopt;
  skip_spaces(cursor);
  // Anything but blanks left after the value means that the operand is more than one literal, as
  // in `1 + 2`.
  if (cursor.position != operand.size()) return std::nullopt;
  return std::move(value).value();
}

// In Const mode a bare name must be a constant.
bool name_allowed(std::string_view name, const VbaNameSet* constants) {
  // Null `constants` means ordinary assignment, where any name may pass. True and False are let
  // through because they are literals, not names.
  if (constants == nullptr || is_true_or_false(name)) return true;
  return constants->contains(core::to_ascii_lower(name));
}

core::Result<std::string> cstr_number_text(double value) {
  // The finite test comes first, and the range test keeps the cast below defined. 3.0 becomes `3`,
  // while 2.5 is an error and is not rounded.
  if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > kMaxExactInteger)
    return core::make_error("CStr needs a whole number");
  return std::to_string(static_cast<std::int64_t>(value));
}

// Strings pass unchanged and Booleans become the words True or False. Any other kind of value,
// such as null, is a failure.
core::Result<JsonValue> cstr_of(const JsonValue& value) {
  if (value.is_string()) return value;
  if (value.is_bool()) return JsonValue(value.as_bool() ? "True" : "False");
  if (value.is_number()) {
    YXO_ASSIGN_OR_RETURN(std::string text, cstr_number_text(value.as_number().as_f64()));
    return JsonValue(std::move(text));
  }
  return scalar_failure();
}

core::Result<JsonValue> eval_cvar(std::string_view operand, const VbaLocals& locals, const VbaNameSet* constants) {
  const std::optional<std::string_view> name = sole_identifier(operand);
  if (name && !name_allowed(*name, constants)) return scalar_failure();
  // The literal reading comes before arithmetic so that strings and Booleans keep their type; what
  // falls through must evaluate to a number.
  if (std::optional<JsonValue> literal = whole_literal(operand, locals)) return *literal;
  YXO_ASSIGN_OR_RETURN(const double value, eval_numeric_expression(operand, &locals));
  return JsonValue(value);
}

core::Result<JsonValue> eval_cstr(std::string_view operand, const VbaLocals& locals, const VbaNameSet* constants) {
  const std::optional<std::string_view> name = sole_identifier(operand);
  if (name && !name_allowed(*name, constants)) return scalar_failure();
  // Same order as in eval_cvar, but both paths end in text: `CStr(1 + 2)` goes through arithmetic
  // and gives the string `3`.
  if (std::optional<JsonValue> literal = whole_literal(operand, locals)) return cstr_of(*literal);
  YXO_ASSIGN_OR_RETURN(const double value, eval_numeric_expression(operand, &locals));
  YXO_ASSIGN_OR_RETURN(std::string text, cstr_number_text(value));
  return JsonValue(std::move(text));
}

core::Result<JsonValue> eval_cbool(std::string_view operand, const VbaLocals& locals, const VbaNameSet* constants) {
  if (is_true_or_false(operand)) return JsonValue(core::equals_ascii_ci(operand, "True"));
  if (const std::optional<std::string_view> name = sole_identifier(operand)) {
    if (!name_allowed(*name, constants)) return scalar_failure();
    const auto found = locals.find(core::to_ascii_lower(*name));
    // A local that is not Boolean falls through to arithmetic, where its number decides: zero is
    // False and any other value is True.
    if (found != locals.end() && found->second.is_bool()) return found->second;
  }
  YXO_ASSIGN_OR_RETURN(const double value, eval_numeric_expression(operand, &locals));
  return JsonValue(value != 0.0);
}

// Logical negation only. The operand must be True, False or a local holding a Boolean; a number
// such as `Not 5` fails, with no bitwise meaning.
core::Result<JsonValue> eval_not(std::string_view operand, const VbaLocals& locals, const VbaNameSet* constants) {
  if (is_true_or_false(operand)) return JsonValue(!core::equals_ascii_ci(operand, "True"));
  const std::optional<std::string_view> name = sole_identifier(operand);
  if (!name || !name_allowed(*name, constants)) return scalar_failure();
  const auto found = locals.find(core::to_ascii_lower(*name));
  if (found == locals.end() || !found->second.is_bool()) return scalar_failure();
  return JsonValue(!found->second.as_bool());
}

// Only checks; the caller inserts the name afterwards. The size test runs first, so at 256 names
// even a duplicate is reported as the limit.
core::Status check_new_name(std::string_view name, const VbaNameSet& declared, std::string_view duplicate) {
  if (declared.size() >= kVbaDeclaredNameLimit) return core::make_error("VBA procedure exceeds the 256-variable limit");
  if (declared.contains(core::to_ascii_lower(name)))
    return core::make_error(std::string(duplicate) + " `" + std::string(name) + "`");
  return {};
}

core::Result<bool> apply_dim(std::string_view rest, VbaNameSet& declared) {
  const auto split = split_leading_identifier(rest);
  if (!split) return core::make_error("Dim requires one local variable name");
  const std::string_view tail = vba_trim(split->second);
  // The whole tail is compared, so a list such as `Dim a, b` or another type is refused.
  if (!tail.empty() && !core::equals_ascii_ci(tail, "As Variant"))
    return core::make_error("the limited runner supports only Variant locals (Dim name or Dim name As Variant)");
  YXO_TRY(check_new_name(split->first, declared, "duplicate local variable"));
  // The name goes into `declared` but not into `locals`: it may now be assigned, yet it has no
  // value until that happens.
  declared.insert(core::to_ascii_lower(split->first));
  return true;
}

core::Result<bool> apply_const(std::string_view rest, VbaLocals& locals, VbaNameSet& declared,
                               VbaNameSet& constants) {
  const auto split = split_leading_identifier(rest);
  if (!split) return core::make_error("Const requires one local constant name");
  std::string_view after = split->second;
  if (const std::optional<std::string_view> type = strip_keyword(after, "As")) {
    const auto type_name = split_leading_identifier(*type);
    if (!type_name) return core::make_error("Const As requires a type name");
    if (!core::equals_ascii_ci(type_name->first, "Variant"))
      return core::make_error("the limited runner supports only Variant constants");
    after = type_name->second;
  }
  after = vba_trim(after);
  if (after.empty() || after.front() != '=') return core::make_error("Const requires a literal value");
  // Evaluated before the name is registered, so a constant cannot see itself in its own value.
  // `constants` is passed to switch on Const mode.
  core::Result<JsonValue> value = eval_scalar_value(vba_trim(after.substr(1)), locals, &constants);
  if (!value.ok())
    return core::make_error(
        "Const supports a scalar literal, an earlier local variable, or a bounded numeric arithmetic expression");
  YXO_TRY(check_new_name(split->first, declared, "duplicate local or constant name"));
  const std::string key = core::to_ascii_lower(split->first);
  // One lower-case key goes into three containers: `declared` blocks a second declaration,
  // `constants` blocks reassignment and `locals` supplies the value. All checks are done by now,
  // so a rejected Const changes none of them.
  declared.insert(key);
  constants.insert(key);
  locals[key] = std::move(value).value();
  return true;
}

}  // namespace

// Tries the conversion calls, then Not, then a single literal or local, and last arithmetic. The
// first form that matches by name decides the result, with no fallback to the later ones.
core::Result<JsonValue> eval_scalar_value(std::string_view text, const VbaLocals& locals,
                                          const VbaNameSet* constants) {
  if (const auto split = split_leading_identifier(text)) {
    using Eval = core::Result<JsonValue> (*)(std::string_view, const VbaLocals&, const VbaNameSet*);
    const std::pair<std::string_view, Eval> forms[] = {{"CVar", eval_cvar}, {"CStr", eval_cstr}, {"CBool", eval_cbool}};
    for (const auto& [name, eval] : forms) {
      if (!core::equals_ascii_ci(split->first, name)) continue;
      const std::string_view rest = vba_trim(split->second);
      // The parentheses must enclose everything after the name. For `CVar(1) + 2` the rest ends in
      // `2`, so the text fails here. The size test keeps a lone parenthesis from counting as both
      // ends.
      if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return scalar_failure();
      const std::string_view operand = vba_trim(rest.substr(1, rest.size() - 2));
      if (operand.empty()) return scalar_failure();
      return eval(operand, locals, constants);
    }
  }
  if (const std::optional<std::string_view> operand = strip_keyword(text, "Not"))
    return eval_not(vba_trim(*operand), locals, constants);
  if (std::optional<JsonValue> literal = whole_literal(text, locals)) return *literal;
  YXO_ASSIGN_OR_RETURN(const double value, eval_numeric_expression(text, &locals));
  return JsonValue(value);
}

// True means the statement was applied and false that it is not a local statement, so the caller
// may try other kinds. An error means it was recognised but is not acceptable.
core::Result<bool> apply_local_statement(std::string_view statement, VbaLocals& locals, VbaNameSet& declared,
                                         VbaNameSet& constants) {
  if (const std::optional<std::string_view> rest = strip_keyword(statement, "Dim")) return apply_dim(*rest, declared);
  if (const std::optional<std::string_view> rest = strip_keyword(statement, "Const"))
    return apply_const(*rest, locals, declared, constants);
  const auto split = split_leading_identifier(statement);
  if (!split) return false;
  std::string_view rest = split->second;
  while (!rest.empty() && is_vba_space(rest.front())) rest.remove_prefix(1);
  if (rest.empty() || rest.front() != '=') return false;
  const std::string name(split->first);
  const std::string key = core::to_ascii_lower(name);
  // An undeclared target is an error and not false: the `=` has already settled that this is an
  // assignment.
  if (!declared.contains(key)) return core::make_error("`" + name + "` must be declared with Dim or Const before assignment");
  if (constants.contains(key)) return core::make_error("Const `" + name + "` cannot be reassigned");
  core::Result<JsonValue> value = eval_scalar_value(vba_trim(rest.substr(1)), locals, nullptr);
  if (!value.ok())
    return core::make_error(
        "local Variant assignment supports a scalar literal, an earlier local variable, or a bounded numeric "
        "arithmetic expression");
  // Tested before the store, so an overlong string leaves the variable's earlier value in place.
  if (value->is_string() && value->as_string().size() > kVbaStringLimit)
    return core::make_error("local variable strings are limited to 16384 bytes");
  locals[key] = std::move(value).value();
  return true;
}

}  // namespace tabloom::engine
