// The limited VBA subset at plan time: literals, bounded arithmetic, scalar
// values and locals, If conditions and their exact refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/vba/internal/vba_subset.h"

namespace tabloom::engine {
namespace {

using core::json::JsonValue;

// Turns parser and evaluator results into short strings, so that values, error texts and stopping
// positions can be checked in flat tables of input and expected text. The tests fill a VbaLocals
// map first, with lower-case names as keys, and pass it with the text to be read. Small helpers
// wrap one call each and fold success and failure into a single string, while the remaining checks
// read a cursor or result directly. In the local statement test the order of lines matters,
// because each accepted statement changes the names and values that the next one sees.
std::string scalar_outcome(std::string_view text, const VbaLocals* locals = nullptr) {
  StatementCursor cursor{text, 0, locals};
  core::Result<JsonValue> value = parse_scalar_literal(cursor);
  if (!value.ok()) return "error: " + value.error();
  // The position shows how much text was used: `12)` gives `12.0 @2`, so the bracket is left for
  // the caller to read.
  return core::json::to_string(value.value()) + " @" + std::to_string(cursor.position);
}

TEST(VbaText, ScalarLiterals) {
  VbaLocals locals;
  // The key is lower case while the table asks for `TOTAL`, so the lookup has to ignore case.
  locals["total"] = JsonValue(3.0);
  struct Case {
    const char* text;
    std::string expected;
  };
  // One refusal covers unknown names, half-read numbers and empty text alike, so the rows below
  // share this string.
  const std::string right_side =
      "error: right side must be a string, finite number, True, False, or a declared local variable";
  // Positions count bytes: the accented letter takes two, so that literal ends at 7. A doubled
  // quote inside a string stands for one quote, which the JSON output then escapes. A number must
  // be followed by a delimiter such as a bracket, comma or the end, so `1-2` is refused whole
  // instead of being read as 1. `inf` and `NaN` get the finite-number error and are not looked up
  // as variable names.
  const Case cases[] = {
      {R"("a""b")", R"("a\"b" @6)"},
      {R"("")", R"("" @2)"},
      {R"("abc)", "error: unterminated string literal"},
      {"\"caf\xC3\xA9\"", "\"caf\xC3\xA9\" @7"},
      {"TRUE", "true @4"},
      {"false)", "false @5"},
      {"1.5e3", "1500.0 @5"},
      {"-5", "-5.0 @2"},
      {"+.5", "0.5 @3"},
      {"5.", "5.0 @2"},
      {"12)", "12.0 @2"},
      {"1 ,", "1.0 @1"},
      {"1e999", "error: number literal must be finite"},
      {"inf", "error: number literal must be finite"},
      {"NaN", "error: number literal must be finite"},
      {"TOTAL", "3.0 @5"},
      {"Truex", right_side},
      {"1-2", right_side},
      {"1_000", right_side},
      {"&H10", right_side},
      {"", right_side},
  };
  for (const Case& c : cases) EXPECT_EQ(scalar_outcome(c.text, &locals), c.expected) << c.text;
  // With no locals map, a name that was found above gets the ordinary refusal.
  EXPECT_EQ(scalar_outcome("TOTAL"), right_side);
}

TEST(VbaText, KeywordsAndLineHelpers) {
  // Keywords match in either case, and the cursor stops at 5, just before the bracket.
  StatementCursor a{"value("};
  EXPECT_TRUE(expect_keyword(a, "Value").ok());
  EXPECT_EQ(a.position, 5u);
  // The keyword must end where the word ends, so a longer word that merely starts with it is
  // refused.
  StatementCursor b{"Values"};
  EXPECT_EQ(expect_keyword(b, "Value").error(), "expected `Value`");
  StatementCursor c{""};
  EXPECT_EQ(expect_keyword(c, "Value").error(), "expected `Value`");
  StatementCursor d{"x"};
  EXPECT_EQ(expect_char(d, '(').error(), "expected `(`");

  // Both line endings are accepted, and a final newline adds no empty last line. The results are
  // views, so the source text must outlive them.
  EXPECT_EQ(split_vba_lines("a\r\nb\nc\n"), (std::vector<std::string_view>{"a", "b", "c"}));
  // An apostrophe inside a string starts no comment. The blank before the real comment is kept, so
  // callers must not expect trimmed text.
  EXPECT_EQ(strip_vba_comment(R"(x = "it's" ' note)"), R"(x = "it's" )");
  // `rem` is matched in lower case, after blanks and before a colon, but only as a whole word:
  // `Remark` stays code.
  EXPECT_EQ(strip_vba_comment("  rem: all of it"), "");
  EXPECT_EQ(strip_vba_comment("Remark = 1"), "Remark = 1");
  // The result is the offset of the underscore, here 6, and blanks after it are ignored. A blank
  // must come before it: in `x_` it belongs to the name, and a lone `_` does not count. Inside an
  // open string it is plain text.
  EXPECT_EQ(ends_with_line_continuation("a = 1 _  "), std::optional<std::size_t>(6));
  EXPECT_EQ(ends_with_line_continuation("a = x_"), std::nullopt);
  EXPECT_EQ(ends_with_line_continuation("_"), std::nullopt);
  EXPECT_EQ(ends_with_line_continuation(R"(a = "x _)"), std::nullopt);
  // Only colons outside strings separate statements. The pieces keep their blanks, and a closing
  // colon yields an empty last piece that callers have to tolerate.
  EXPECT_EQ(split_vba_statements(R"(a = ":" : b = 2:)"),
            (std::vector<std::string_view>{R"(a = ":" )", " b = 2", ""}));
  // Blanks before the name are dropped, but those after it stay in the remainder. A name may start
  // with an underscore, not with a digit.
  const auto ident = split_leading_identifier("  _x1 = 2");
  ASSERT_TRUE(ident);
  EXPECT_EQ(ident->first, "_x1");
  EXPECT_EQ(ident->second, " = 2");
  EXPECT_FALSE(split_leading_identifier("1x"));
}

// Whole results keep a `.0`, so expected values in the table must be written as `7.0`, not `7`.
std::string numeric(std::string_view text, const VbaLocals* locals = nullptr) {
  core::Result<double> v = eval_numeric_expression(text, locals);
  if (!v.ok()) return "error: " + v.error();
  return core::json::format_f64(v.value());
}

TEST(VbaNumeric, ValuesAndRefusals) {
  VbaLocals locals;
  locals["x"] = JsonValue(4.0);
  // The text and Boolean locals exist but are not numbers. They show that the evaluator does not
  // convert them and that the error names the variable.
  locals["s"] = JsonValue("text");
  locals["b"] = JsonValue(true);
  // This builds 64 ones joined by 63 plus signs: 127 tokens with the value 64. Adding `+1` makes
  // 129 and `+(1)` makes 131, both over the limit of 128.
  std::string sum63 = "1";
  for (int i = 0; i < 63; ++i) sum63 += "+1";
  struct Case {
    std::string text;
    std::string expected;
  };
  // Powers group from the right, so `2^3^2` is 2^9 = 512, and they bind tighter than a leading
  // minus, so `-2^2` is -4. Mod first rounds halves to the even number: 2.5 becomes 2 and leaves
  // 0. Its sign follows the left operand. CByte rounds before its range check, so 254.5 passes as
  // 254 while 255.5 becomes 256 and fails. Int goes down to -3 where Fix cuts to -2. Four nested
  // brackets pass and five do not, so the 32 levels in the message are not a count of brackets.
  const Case cases[] = {
      {"1+2*3", "7.0"},
      {"(1+2)*3", "9.0"},
      {"2^3^2", "512.0"},
      {"-2^2", "-4.0"},
      {"2^-2", "0.25"},
      {"--3", "3.0"},
      {"7 Mod 3", "1.0"},
      {"7 mod 3", "1.0"},
      {"-7 Mod 3", "-1.0"},
      {"7 Mod -3", "1.0"},
      {"2.5 Mod 2", "0.0"},
      {"3.5 Mod 2", "0.0"},
      {"5 Mod(3)", "2.0"},
      {"7Mod 3", "error: unsupported token in numeric expression"},
      {"1 Mod 0", "error: division by zero in Mod expression"},
      {"3000000000 Mod 2", "error: Mod operands are limited to rounded signed 32-bit integers"},
      {"-2147483648 Mod -1", "error: Mod result is outside the supported Long range"},
      {"1/0", "error: division by zero in numeric expression"},
      {"1/-0", "error: division by zero in numeric expression"},
      {"0^-1", "error: numeric expression produced a non-finite value"},
      {"1e400", "error: numeric expression produced a non-finite value"},
      {"abs(-3)", "3.0"},
      {"ABS(-3)", "3.0"},
      {"Abs(1, 2)", "error: Abs requires exactly one parenthesized numeric expression"},
      {"cint(2.5)", "2.0"},
      {"cint(40000)", "error: CInt result is outside the signed 16-bit Integer range"},
      {"CByte(254.5)", "254.0"},
      {"CByte(255.5)", "error: CByte result is outside the unsigned 8-bit Byte range"},
      {"CSng(0.1)", "0.10000000149011612"},
      {"Int(-2.5)", "-3.0"},
      {"Fix(-2.5)", "-2.0"},
      {"Sqr(-1)", "error: Sqr requires a non-negative numeric expression"},
      {"Log(0)", "error: Log requires a positive numeric expression"},
      {"x * 2", "8.0"},
      {"X*2", "8.0"},
      {"s + 1", "error: numeric expression variable `s` must be an earlier finite number"},
      {"b + 1", "error: numeric expression variable `b` must be an earlier finite number"},
      {".5", "0.5"},
      {"5.", "5.0"},
      {".", "error: numeric expression contains an invalid number"},
      {"1e", "error: numeric expression has an incomplete exponent"},
      {"1e+", "error: numeric expression has an incomplete exponent"},
      {"&H10", "error: numeric expression values must be finite numbers or earlier numeric locals"},
      {"((((1))))", "1.0"},
      {"(((((1)))))", "error: numeric expression exceeds the 32-level nesting limit"},
      {"(1", "error: unclosed parenthesis in numeric expression"},
      {"", "error: numeric expression ended before a value"},
      {sum63, "64.0"},
      {sum63 + "+1", "error: numeric expression exceeds the 128-token limit"},
      {sum63 + "+(1)", "error: numeric expression exceeds the 128-token limit"},
      {"12abc", "error: unsupported token in numeric expression"},
  };
  // The input is added to the failure message because many rows share the same expected error.
  for (const Case& c : cases) EXPECT_EQ(numeric(c.text, &locals), c.expected) << c.text;
}

TEST(VbaNumeric, ArgumentReaders) {
  VbaLocals locals;
  locals["i"] = JsonValue(3.0);
  // The reader takes the whole expression `i + 1` and stops at 5, on the comma, so the caller can
  // go on to the next argument.
  StatementCursor row{"i + 1, 2)", 0, &locals};
  ASSERT_TRUE(parse_cells_index_argument(row, "row", 1048576).ok());
  EXPECT_EQ(row.position, 5u);
  StatementCursor zero{"0, 1)", 0, &locals};
  EXPECT_EQ(parse_cells_index_argument(zero, "row", 1048576).error(), "Cells row must be between 1 and 1048576");
  // A fraction inside the limits is not rounded: 1.5 gets the same range error as a number that is
  // too small.
  StatementCursor half{"1.5)", 0, &locals};
  EXPECT_EQ(parse_cells_index_argument(half, "column", 16384).error(), "Cells column must be between 1 and 16384");
  StatementCursor bad{"q)", 0, &locals};
  EXPECT_EQ(parse_cells_index_argument(bad, "row", 1048576).error(),
            "Cells row must be a bounded numeric expression over earlier numeric locals");
  // Without a locals map even the plain number 1 is refused, with a message of its own, so the
  // cursor must carry a map for this reader.
  StatementCursor no_locals{"1)"};
  EXPECT_EQ(parse_cells_index_argument(no_locals, "row", 1048576).error(), "Cells row requires an integer expression");
  // The bracket inside the argument belongs to the expression and does not end it. Negative
  // offsets are allowed here, unlike in a Cells index.
  StatementCursor offset{"(-1), 0)", 0, &locals};
  core::Result<std::int32_t> value = parse_i32_argument(offset, "Offset row");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value(), -1);
  StatementCursor big{"3000000000)", 0, &locals};
  EXPECT_EQ(parse_i32_argument(big, "Resize row size").error(),
            "Resize row size must resolve to an integer within the signed 32-bit range");
}

// Errors collapse to `fails`, so these checks prove that a value is refused but not why.
std::string scalar_value(std::string_view text, const VbaLocals& locals, const VbaNameSet* constants = nullptr) {
  core::Result<JsonValue> v = eval_scalar_value(text, locals, constants);
  return v.ok() ? core::json::to_string(v.value()) : "fails";
}

TEST(VbaLocals, ScalarValues) {
  VbaLocals locals;
  locals["flag"] = JsonValue(true);
  locals["n"] = JsonValue(2.0);
  locals["k"] = JsonValue(5.0);
  // When this set is passed, an expression may use only the locals named in it. `k` is then
  // readable and `n` is refused, although both have values.
  const VbaNameSet constants{"k"};
  EXPECT_EQ(scalar_value("CStr(42)", locals), "\"42\"");
  EXPECT_EQ(scalar_value("CStr(-7)", locals), "\"-7\"");
  EXPECT_EQ(scalar_value("CStr(True)", locals), "\"True\"");
  // CStr takes whole numbers only. It writes them as plain digits, so 1e15 becomes sixteen digits
  // with no exponent.
  EXPECT_EQ(scalar_value("CStr(0.5)", locals), "fails");
  EXPECT_EQ(scalar_value("CStr(3 + 9)", locals), "\"12\"");
  EXPECT_EQ(scalar_value("CStr(1e15)", locals), "\"1000000000000000\"");
  EXPECT_EQ(scalar_value("cstr (5)", locals), "\"5\"");
  EXPECT_EQ(scalar_value("CBool(0)", locals), "false");
  EXPECT_EQ(scalar_value("CBool(2 - 1)", locals), "true");
  EXPECT_EQ(scalar_value("CBool(flag)", locals), "true");
  EXPECT_EQ(scalar_value("CBool(n)", locals), "true");
  EXPECT_EQ(scalar_value("CVar(\"a\")", locals), "\"a\"");
  EXPECT_EQ(scalar_value("CVar(1 + 1)", locals), "2.0");
  EXPECT_EQ(scalar_value("CVar()", locals), "fails");
  // Text after the closing bracket makes the whole value fail; the call is not evaluated on its
  // own.
  EXPECT_EQ(scalar_value("CStr(5) & \"x\"", locals), "fails");
  EXPECT_EQ(scalar_value("Not False", locals), "true");
  EXPECT_EQ(scalar_value("Not flag", locals), "false");
  // Not needs a Boolean literal or a Boolean local directly after it. Numbers are not treated as
  // truth values, and a call is refused even when it would return a Boolean.
  EXPECT_EQ(scalar_value("Not 1", locals), "fails");
  EXPECT_EQ(scalar_value("Not n", locals), "fails");
  EXPECT_EQ(scalar_value("Not CBool(flag)", locals), "fails");
  EXPECT_EQ(scalar_value("-2.5", locals), "-2.5");
  EXPECT_EQ(scalar_value("1 + 2", locals), "3.0");
  EXPECT_EQ(scalar_value("CStr(k)", locals, &constants), "\"5\"");
  EXPECT_EQ(scalar_value("CStr(n)", locals, &constants), "fails");
}

TEST(VbaLocals, LocalStatements) {
  VbaLocals locals;
  VbaNameSet declared;
  VbaNameSet constants;
  // The lambda works on the three collections by reference, so names and values build up from one
  // call to the next. A false result is no error: it means the statement is not about locals and
  // is left to another handler, as with the Range line below.
  auto apply = [&](std::string_view statement) -> std::string {
    core::Result<bool> r = apply_local_statement(statement, locals, declared, constants);
    if (!r.ok()) return "error: " + r.error();
    return r.value() ? "local" : "not local";
  };
  EXPECT_EQ(apply("Dim x"), "local");
  EXPECT_EQ(apply("Dim y As Variant"), "local");
  EXPECT_EQ(apply("Dim z As Long"),
            "error: the limited runner supports only Variant locals (Dim name or Dim name As Variant)");
  EXPECT_EQ(apply("Dim a, b"),
            "error: the limited runner supports only Variant locals (Dim name or Dim name As Variant)");
  // Names clash regardless of case, and the message repeats the spelling used in the statement.
  EXPECT_EQ(apply("Dim X"), "error: duplicate local variable `X`");
  EXPECT_EQ(apply("x = 3 * 2"), "local");
  EXPECT_EQ(core::json::to_string(locals["x"]), "6.0");
  EXPECT_EQ(apply("q = 1"), "error: `q` must be declared with Dim or Const before assignment");
  EXPECT_EQ(apply("Const K As Variant = 5"), "local");
  EXPECT_EQ(apply("k = 6"), "error: Const `k` cannot be reassigned");
  EXPECT_EQ(apply("Const k = 1"), "error: duplicate local or constant name `k`");
  // The three refused attempts on `m` each report their own cause, and none of them complains
  // about a duplicate name.
  EXPECT_EQ(apply("Const m As Long = 1"), "error: the limited runner supports only Variant constants");
  EXPECT_EQ(apply("Const m"), "error: Const requires a literal value");
  EXPECT_EQ(apply("Const m = CStr(x)"),
            "error: Const supports a scalar literal, an earlier local variable, or a bounded numeric arithmetic "
            "expression");
  EXPECT_EQ(apply("y = \"a\" & \"b\""),
            "error: local Variant assignment supports a scalar literal, an earlier local variable, or a bounded "
            "numeric arithmetic expression");
  // This string is one byte over the limit of 16384.
  EXPECT_EQ(apply("y = \"" + std::string(16385, 'a') + "\""), "error: local variable strings are limited to 16384 bytes");
  EXPECT_EQ(apply("Range(\"A1\").Value = 1"), "not local");
  // Starting from the current size fills the set to exactly 256 names however many the lines above
  // have declared, so the next Dim is the first one over the limit.
  for (int i = static_cast<int>(declared.size()); i < 256; ++i) EXPECT_EQ(apply("Dim v" + std::to_string(i)), "local");
  EXPECT_EQ(apply("Dim extra"), "error: VBA procedure exceeds the 256-variable limit");
}

// There are three outcomes: an error, `none` when the line is not a block If header, or the value
// of the condition.
std::string condition(std::string_view line, const VbaLocals& locals) {
  core::Result<std::optional<bool>> v = parse_block_if_header(line, locals);
  if (!v.ok()) return "error: " + v.error();
  if (!v.value()) return "none";
  return *v.value() ? "true" : "false";
}

TEST(VbaIf, Conditions) {
  VbaLocals locals;
  locals["flag"] = JsonValue(true);
  locals["off"] = JsonValue(false);
  locals["n"] = JsonValue(3.0);
  locals["s"] = JsonValue("abc");
  locals["q"] = JsonValue("say \"hi\"");
  // The loop gives 32 operands and 31 And words, 63 tokens in all. One more pair makes 65 and
  // passes the limit of 64.
  std::string long_condition = "If flag";
  for (int i = 0; i < 31; ++i) long_condition += " And flag";
  struct Case {
    std::string line;
    std::string expected;
  };
  // And binds tighter than Or: `flag Or off And off` is true, while reading from left to right
  // would give false. The right side is checked even when the left already decides, so `nope`
  // still fails. Text comparison is case-sensitive, unlike variable names. An If with a statement
  // after Then gives `none`, because it belongs to the inline parser, whereas a missing Then is an
  // error.
  const Case cases[] = {
      {"If flag Then", "true"},
      {"If FLAG Then", "true"},
      {"If Not flag Then", "false"},
      {"If Not Not flag Then",
       "error: If conditions require a previously initialized local Boolean variable or a comparison"},
      {"If (flag) Then", "error: If conditions require a previously initialized local Boolean variable or a comparison"},
      {"If True Then", "error: If conditions require a previously initialized local Boolean variable or a comparison"},
      {"If n>=3 Then", "true"},
      {"If n => 3 Then", "error: If comparison operand `>` must be a local scalar or finite numeric/string literal"},
      {"If 1 = 1 Then", "error: If comparisons require at least one initialized local variable"},
      {"If s = \"ABC\" Then", "false"},
      {"If s = \"abc\" Then", "true"},
      {"If q = \"say \"\"hi\"\"\" Then", "true"},
      {"If s < \"b\" Then", "error: string comparisons support only = and <>"},
      {"If flag > off Then", "error: Boolean comparisons support only = and <>"},
      {"If flag = 1 Then", "error: If comparisons cannot mix Boolean, numeric, and string values"},
      {"If flag Or off And nope Then", "error: If condition `nope` must be a previously initialized local Boolean"},
      {"If flag Or off And off Then", "true"},
      {"If n Then", "error: If condition `n` must resolve to True or False"},
      {"If Not n = 3 Then", "error: Not must be applied directly to a local Boolean variable"},
      {"If n = inf Then", "error: If comparison `inf` must resolve to an earlier local variable"},
      {"If n = -inf Then", "error: If comparison operand `-inf` must be a local scalar or finite numeric/string literal"},
      {"If n = 1,000 Then", "error: If comparison operand `1,000` must be a local scalar or finite numeric/string literal"},
      {"If n = .5 Then", "false"},
      {"If n = +3 Then", "true"},
      {"If flag Xor off Then", "error: If conditions support local Boolean or numeric comparisons, And, Or, and Boolean Not"},
      {"If flag", "error: If conditions support local Boolean or numeric comparisons, And, Or, and Boolean Not"},
      {"If n =", "error: If condition ended before Then"},
      {"If flag Then x = 1", "none"},
      {"Iffy", "none"},
      {long_condition + " Then", "true"},
      {long_condition + " And flag Then", "error: If condition exceeds the 64-token limit"},
  };
  for (const Case& c : cases) EXPECT_EQ(condition(c.line, locals), c.expected) << c.line;
}

TEST(VbaIf, InlineIfAndStrings) {
  VbaLocals locals;
  locals["flag"] = JsonValue(true);
  // The word Else inside the string must not be taken for the branch.
  core::Result<std::optional<InlineIf>> split = parse_inline_if("If flag Then x = \"Else\" Else x = 2", locals);
  ASSERT_TRUE(split.ok() && split.value());
  // The condition is already evaluated here, but both statements come back and the caller chooses
  // which to run.
  EXPECT_TRUE(split.value()->condition);
  EXPECT_EQ(split.value()->then_statement, "x = \"Else\"");
  EXPECT_EQ(split.value()->else_statement, std::optional<std::string_view>("x = 2"));
  EXPECT_EQ(parse_inline_if("If flag Then x = 1 Else", locals).error(),
            "Else must be followed by one supported assignment");
  // Nothing after Then is a block header, which this parser refuses with the general condition
  // error.
  EXPECT_EQ(parse_inline_if("If flag Then", locals).error(),
            "If conditions support local Boolean or numeric comparisons, And, Or, and Boolean Not");
  EXPECT_EQ(parse_inline_if("If flag Then Else x = 1", locals).error(),
            "Then must be followed by one supported assignment");
  EXPECT_EQ(parse_inline_if("If flag Then a = 1 Else b = 2 Else c = 3", locals).error(),
            "an inline If may contain only one Else branch");
  EXPECT_EQ(parse_inline_if("If flag Then a = \"x", locals).error(), "unterminated string literal in inline If");
  EXPECT_EQ(parse_if_string_literal("\"ab\"c").error(), "unexpected text after an If string literal");
  EXPECT_EQ(parse_if_string_literal("\"ab").error(), "unterminated If string literal");
  EXPECT_EQ(parse_if_string_literal("ab").error(), "If string literal must start with a double quote");
  // The limit counts the text between the quotes: 16384 bytes pass although the literal is two
  // bytes longer.
  EXPECT_TRUE(parse_if_string_literal("\"" + std::string(16384, 'a') + "\"").ok());
  EXPECT_EQ(parse_if_string_literal("\"" + std::string(16385, 'a') + "\"").error(),
            "If string literals are limited to 16384 bytes");
  // Leading blanks and case are ignored, but the whole name must match, so `ix` is not `i`.
  EXPECT_TRUE(statement_assigns_local("  I = 5", "i"));
  EXPECT_FALSE(statement_assigns_local("ix = 5", "i"));
}

}  // namespace
}  // namespace tabloom::engine
