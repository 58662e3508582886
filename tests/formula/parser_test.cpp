// The formula parser: tree shapes by operator power, words as references,
// names and functions, file forms, array constants, limits and messages with
// their positions.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/addr.h"
#include "core/general_number.h"
#include "formula/parser.h"

namespace tabloom::formula {
namespace parser_test {

void PrintTo(const ParseError& e, std::ostream* os) { *os << "\"" << e.message << "\" @" << e.position; }

namespace {

// Rows and columns are stored from zero while the text counts rows from one: row 0, column 0 with
// both parts absolute gives $A$1.
std::string coord_text(const RefCoord& c) {
  return std::string(c.col_absolute ? "$" : "") + core::column_letters(c.col) + (c.row_absolute ? "$" : "") +
         std::to_string(c.row + 1);
}

// A compact structural rendering of a tree, independent of the printer:
// operators in prefix form, references as R(...), names as N(...).
std::string dump(const Expr& e) {
  // The kind decides which node type get_if can find, so the pointers are used without a null
  // check. Each case must ask for the type that belongs to its kind.
  switch (e.kind()) {
    case Expr::Kind::Number: return core::format_general_number(e.get_if<NumberNode>()->value);
    case Expr::Kind::Text: return "\"" + std::string(e.get_if<TextNode>()->view()) + "\"";
    case Expr::Kind::Bool: return e.get_if<BoolNode>()->value ? "T" : "F";
    case Expr::Kind::Error: return std::string(core::as_str(e.get_if<ErrorNode>()->error));
    case Expr::Kind::Array: {
      std::string out = "{";
      const auto& rows = e.get_if<ArrayNode>()->rows;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r) out += ";";
        for (std::size_t c = 0; c < rows[r].size(); ++c) out += (c ? "," : "") + dump(rows[r][c]);
      }
      return out + "}";
    }
    case Expr::Kind::Ref: {
      const auto& ref = *e.get_if<RefExpr>();
      std::string out = "R(";
      if (ref.sheet.is_single()) out += ref.sheet.first + "!";
      // A bar joins the sheets of a span, so it can't be mistaken for the colon of a cell range.
      if (ref.sheet.is_span()) out += ref.sheet.first + "|" + ref.sheet.last + "!";
      if (const auto* c = std::get_if<RefCoord>(&ref.target)) out += coord_text(*c);
      if (const auto* r = std::get_if<RangeTarget>(&ref.target)) out += coord_text(r->start) + ":" + coord_text(r->end);
      if (const auto* rows = std::get_if<RowsTarget>(&ref.target)) {
        // Whole rows and columns show the stored zero-based numbers, not sheet labels, in the
        // order typed: 3:1 gives "rows 2-0".
        out += "rows " + std::string(rows->first_absolute ? "$" : "") + std::to_string(rows->first) + "-" +
               (rows->last_absolute ? "$" : "") + std::to_string(rows->last);
      }
      if (const auto* cols = std::get_if<ColumnsTarget>(&ref.target)) {
        out += "cols " + std::string(cols->first_absolute ? "$" : "") + std::to_string(cols->first) + "-" +
               (cols->last_absolute ? "$" : "") + std::to_string(cols->last);
      }
      return out + ")";
    }
    case Expr::Kind::Name: return "N(" + e.get_if<NameNode>()->name + ")";
    case Expr::Kind::Structured: {
      const auto& s = *e.get_if<StructuredRef>();
      std::string out = "S(" + s.table;
      for (auto item : s.items) out += " " + std::string(structured_item_text(item));
      if (s.first_column) out += " [" + *s.first_column + "]";
      if (s.last_column) out += " [" + *s.last_column + "]";
      return out + ")";
    }
    case Expr::Kind::Unary: {
      const auto& u = *e.get_if<UnaryNode>();
      // Indexed by the numeric value of UnaryOp, so the order must follow the enum. An operator
      // added there needs an entry here, or the index picks a wrong label or runs past the array.
      static const char* const kOps[] = {"neg", "plus", "pct", "@", "spill", "trim"};
      std::string op = kOps[static_cast<int>(u.op)];
      if (u.op == UnaryOp::Trim) op += std::string(trim_op_text(u.trim));
      return "(" + op + " " + dump(*u.operand) + ")";
    }
    case Expr::Kind::Binary: {
      const auto& b = *e.get_if<BinaryNode>();
      std::string op(binary_op_text(b.op));
      // Intersection is written as a space in a formula, so it gets a visible word here.
      if (b.op == BinaryOp::Intersect) op = "isect";
      return "(" + op + " " + dump(*b.left) + " " + dump(*b.right) + ")";
    }
    case Expr::Kind::Function: {
      const auto& f = *e.get_if<FunctionNode>();
      std::string out = f.name + "(";
      // An omitted argument is a node of its own, shown as _, which keeps F(,) with two arguments
      // apart from F() with none.
      for (std::size_t i = 0; i < f.args.size(); ++i) out += (i ? "," : "") + dump(f.args[i]);
      return out + ")";
    }
    case Expr::Kind::Invoke: {
      const auto& f = *e.get_if<InvokeNode>();
      std::string out = "invoke " + dump(*f.callee) + "(";
      for (std::size_t i = 0; i < f.args.size(); ++i) out += (i ? "," : "") + dump(f.args[i]);
      return out + ")";
    }
    case Expr::Kind::Missing: return "_";
    case Expr::Kind::Paren: return "[" + dump(*e.get_if<ParenNode>()->inner) + "]";
  }
  return "?";
}

// A failed parse becomes text with its message and position, so the same kind of case table serves
// for trees and for errors.
std::string parse_dump(const std::string& text, FormulaLanguage lang = FormulaLanguage::English) {
  auto r = parse_formula_in(text, lang);
  if (!r) return "error: " + r.error().message + " @" + std::to_string(r.error().position);
  return dump(*r);
}

struct Case {
  const char* text;
  const char* tree;
};

// Prefix minus binds tighter than "^", so -2^2 squares -2, and "^" groups from the left: 2^3^2 is
// 8 squared. "%" binds tighter than minus but looser than "@" and the union comma, so in (A1,B1%)
// it covers the whole union. A space is an intersection only between two operands; before "+" it
// is ignored. A comma directly inside a call separates arguments, and needs its own parentheses to
// be a union.
TEST(FormulaParser, OperatorPowersAndAssociativity) {
  const Case cases[] = {
      {"=-2^2", "(^ (neg 2) 2)"},
      {"=2^3^2", "(^ (^ 2 3) 2)"},
      {"=1-2-3", "(- (- 1 2) 3)"},
      {"=1+2&3", "(& (+ 1 2) 3)"},
      {"=1+2*3", "(+ 1 (* 2 3))"},
      {"=1=2<>3", "(<> (= 1 2) 3)"},
      {"=2^-1", "(^ 2 (neg 1))"},
      {"=-5%", "(neg (pct 5))"},
      {"=2^50%", "(^ 2 (pct 50))"},
      {"=@A1%", "(pct (@ R(A1)))"},
      {"=+A1", "(plus R(A1))"},
      {"=A1 B1", "(isect R(A1) R(B1))"},
      {"=A1 +B1", "(+ R(A1) R(B1))"},
      {"=( A1 , B1 )", "[(, R(A1) R(B1))]"},
      {"=SUM(A1,B1)", "SUM(R(A1),R(B1))"},
      {"=SUM((A1,B1))", "SUM([(, R(A1) R(B1))])"},
      {"=(A1,B1%)", "[(pct (, R(A1) R(B1)))]"},
      {"=A1:B2 B2:C3", "(isect R(A1:B2) R(B2:C3))"},
      {"=A1:B2:C3", "(: R(A1:B2) R(C3))"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_dump(c.text), c.tree) << c.text;
}

// Two plain ends of the same sort fold into one reference, while a mixed pair such as A1:3 or A:3
// stays a binary ":" node. A further ":" or a sheet name on the right end also gives a binary
// node. In 1:.5 the dot belongs to the trim operator, so the right end is row 5 and not the number
// 0.5.
TEST(FormulaParser, WordsBecomeReferencesNamesAndFunctions) {
  // What follows a word decides its meaning: TRUE alone is a boolean, TRUE() a function and
  // TRUE[Col] a table, and A1(2) is a call. The prefixes _xlfn. and _xlws. are dropped from
  // function names, but _xludf. stays as part of the name.
  const Case cases[] = {
      {"=$A$1", "R($A$1)"},
      {"=B5:A1", "R(B5:A1)"},
      {"=Sheet1!A1:B2", "R(Sheet1!A1:B2)"},
      {"=Sheet1:Sheet3!B2:C4", "R(Sheet1|Sheet3!B2:C4)"},
      {"='Jan 1:Mar'!A1", "R(Jan 1|Mar!A1)"},
      {"=A1:'Sheet2'!B2", "(: R(A1) R(Sheet2!B2))"},
      {"=$A:$C", "R(cols $0-$2)"},
      {"=A:A", "R(cols 0-0)"},
      {"=3:1", "R(rows 2-0)"},
      {"=$1:3", "R(rows $0-2)"},
      {"=A1:3", "(: R(A1) 3)"},
      {"=A:3", "(: N(A) 3)"},
      {"=A1.:.C9", "(trim.:. R(A1:C9))"},
      {"=1:.5", "(trim:. R(rows 0-4))"},
      {"=A.:C", "(trim.: R(cols 0-2))"},
      {"=A1.:B1.:C1", "(trim.: (: (trim.: R(A1:B1)) R(C1)))"},
      {"=B2#", "(spill R(B2))"},
      {"=Sheet1!#REF!", "#REF!"},
      {"='My Sheet'!Total", "N(My Sheet!Total)"},
      {"=Total", "N(Total)"},
      {"=_xleta.sum", "N(SUM)"},
      {"=A1(2)", "A1(2)"},
      {"=TRUE()", "TRUE()"},
      {"=true", "T"},
      {"=LAMBDA(x,x+1)(2)", "invoke LAMBDA(N(x),(+ N(x) 1))(2)"},
      {"=(A1)(2)", "invoke [R(A1)](2)"},
      {"=F(1)(2)(3)", "invoke invoke F(1)(2)(3)"},
      {"=F()", "F()"},
      {"=F(,)", "F(_,_)"},
      {"=IF(A1,,2)", "IF(R(A1),_,2)"},
      {"=F(1,)", "F(1,_)"},
      {"=_xlfn._xlws.sort(A1:A3)", "SORT(R(A1:A3))"},
      {"=_xludf.mine(1)", "_xludf.MINE(1)"},
      {"=BYROW(A1:B2,_xleta.SUM)", "BYROW(R(A1:B2),N(SUM))"},
      {"=Table1[Col1]", "S(Table1 [Col1])"},
      {"=Table1 [Col1]", "S(Table1 [Col1])"},
      {"=[@Price]", "S( #This Row [Price])"},
      {"=TRUE[Col]", "S(TRUE [Col])"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_dump(c.text), c.tree) << c.text;
}

// A file form turns into its operator only if the arguments fit: ANCHORARRAY needs a single cell
// here, so B2:C3 leaves an ordinary call, and SINGLE with two arguments stays a call too.
TEST(FormulaParser, FileFormsOfOperators) {
  const Case cases[] = {
      {"=_xlfn.ANCHORARRAY(B2)", "(spill R(B2))"},
      {"=_xlfn.ANCHORARRAY(B2:C3)", "ANCHORARRAY(R(B2:C3))"},
      {"=_xlfn.SINGLE(A1:A3)", "(@ R(A1:A3))"},
      {"=_xlfn.SINGLE(1,2)", "SINGLE(1,2)"},
      {"=_xlfn._TRO_ALL(A1:C9)", "(trim.:. R(A1:C9))"},
      {"=_xlfn._TRO_LEADING((A1):B1)", "(trim.: (: [R(A1)] R(B1)))"},
      {"=TRIMRANGE(A1:B2)", "TRIMRANGE(R(A1:B2))"},
      // A trim of anything but a range is the TRIMRANGE call it prints as.
      {"=_xlfn._TRO_ALL(A1)", "TRIMRANGE(R(A1),3,3)"},
      {"=_xlfn._TRO_TRAILING(x)", "TRIMRANGE(N(x),2,2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_dump(c.text), c.tree) << c.text;
  // These compare the trees themselves, so a difference that dump doesn't render would still show
  // up.
  EXPECT_TRUE(*parse_formula("=_xlfn.ANCHORARRAY(B2)") == *parse_formula("=B2#"));
  EXPECT_TRUE(*parse_formula("=_xlfn._TRO_ALL(A1:C9)") == *parse_formula("=A1.:.C9"));
}

TEST(FormulaParser, ArrayConstants) {
  // A sign in an array is folded into the number: -2 is dumped as a constant and not as (neg 2),
  // and +3 becomes plain 3.
  const Case cases[] = {
      {"={1,-2;+3,TRUE}", "{1,-2;3,T}"},
      {"={\"a\",#N/A}", "{\"a\",#N/A}"},
      {"={TRUE,FALSE}", "{T,F}"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_dump(c.text), c.tree) << c.text;
  EXPECT_EQ(parse_dump("={WAHR;FALSCH}", FormulaLanguage::German), "{T;F}");
  // In German the comma is the decimal sign, the backslash separates columns and the semicolon
  // rows, so this is two rows of two numbers.
  EXPECT_EQ(parse_dump("={1,5\\2;3\\4}", FormulaLanguage::German), "{1.5,2;3,4}");
  // Boolean words depend on the language: in English WAHR is just a name, which an array can't
  // hold. Position 5 is the closing brace, the token after the rejected word.
  EXPECT_EQ(parse_dump("={WAHR}", FormulaLanguage::English),
            "error: array constants may only contain constants, found `WAHR` @5");
}

// Positions are offsets that leave out the leading "=". An error raised after the offending token
// was taken points at the next token: in "=*1" the star is at 0 but 1 is reported. An error raised
// while only looking at the token points at the token itself, as for the comma in "=A1,B1" at 2.
// If the end of the formula itself was taken, nothing follows and the position is 0.
TEST(FormulaParser, ErrorsWithPositions) {
  const Case cases[] = {
      {"", "error: unexpected end of formula @0"},
      {"=", "error: unexpected end of formula @0"},
      {"==", "error: unexpected `=` @1"},
      {"=1+", "error: unexpected end of formula @0"},
      {"=(1", "error: expected `)`, found end of formula @2"},
      {"=(1 2)", "error: expected `)`, found `2` @3"},
      {"=A1,B1", "error: unexpected `,` @2"},
      {"=A1:B2#", "error: unexpected `#` @5"},
      {"=*1", "error: unexpected `*` @1"},
      {"=Sheet1!#N/A", "error: expected a reference after the sheet name, found `#N/A` @11"},
      {"=Sheet1:Sheet3!Total", "error: invalid 3-D reference @19"},
      {"=0:3", "error: unexpected `0` @1"},
      {"=1:1048577", "error: unexpected `1` @1"},
      // With a sheet part the same word is no name either (it would print as
      // a sheet name followed by a number).
      {"=Sheet1!1:1048577", "error: unexpected `1` @8"},
      {"=F(1 2)", "error: expected `,` or `)`, found `2` @5"},
      {"={1,2;3}", "error: array rows must have the same length @7"},
      {"={}", "error: array constants may only contain constants, found `}` @2"},
      {"={-A1}", "error: expected a number in array, found `A1` @4"},
      {"={1 2}", "error: expected `,`, `;` or `}`, found `2` @4"},
      {"=A1[x]", "error: unexpected `[x]` @2"},
      {"=Table1[[A],[B],[C]]", "error: a structured reference names at most two columns @6"},
      {"=[[A],[B],[C]]", "error: a structured reference names at most two columns @13"},
      {"=T[[A]x[B]]", "error: unexpected `x` in structured reference @1"},
      {"=\"abc", "error: unterminated text @0"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_dump(c.text), c.tree) << c.text;
}

TEST(FormulaParser, LengthLimitCountsCharactersAfterTheEquals) {
  // 8,192 two-byte characters inside a text literal: 8,190 plus the quotes.
  std::string body = "\"";
  for (int i = 0; i < 8190; ++i) body += "\xC3\xA9";
  body += "\"";
  EXPECT_TRUE(parse_formula("=" + body).ok());
  // The trailing "&" is the 8,193rd character. It would also be a syntax error, so the message
  // shows that the length is checked first.
  auto longer = parse_formula("=" + body + "&");
  ASSERT_FALSE(longer.ok());
  EXPECT_EQ(longer.error(), (ParseError{"formula is longer than 8192 characters", 0}));
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(FormulaParser, NestingAndArgumentLimits) {
  EXPECT_TRUE(parse_formula("=" + repeat("(", 255) + "1" + repeat(")", 255)).ok());
  // The 256th parenthesis sits at offset 255, so the reported 256 is the token after it, the
  // digit.
  auto deep = parse_formula("=" + repeat("(", 256) + "1" + repeat(")", 256));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error(), (ParseError{"formula is nested too deeply", 256}));
  EXPECT_TRUE(parse_formula("=" + repeat("-", 255) + "1").ok());
  EXPECT_EQ(parse_formula("=" + repeat("-", 256) + "1").error().message, "formula is nested too deeply");
  // Postfix signs count towards the same limit although they open nothing. The digit takes offset
  // 0, so the 256th sign starts at 256, the position expected below.
  EXPECT_TRUE(parse_formula("=1" + repeat("%", 255)).ok());
  auto percents = parse_formula("=1" + repeat("%", 256));
  ASSERT_FALSE(percents.ok());
  EXPECT_EQ(percents.error(), (ParseError{"formula is nested too deeply", 256}));

  std::string args = "1" + repeat(",1", 254);
  auto call = parse_formula("=F(" + args + ")");
  ASSERT_TRUE(call.ok());
  EXPECT_EQ(call->get_if<FunctionNode>()->args.size(), 255u);
  // The text is kept without "=", so its size is directly the offset where the End token starts.
  std::string text = "F(" + args + ",1)";
  auto too_many = parse_formula("=" + text);
  ASSERT_FALSE(too_many.ok());
  // Reported after the ")", at the start of the End token.
  EXPECT_EQ(too_many.error(), (ParseError{"too many arguments", text.size()}));
}

TEST(FormulaParser, LongOperatorChainsStayAtOneLevel) {
  // The formula has 1 + 4000 * 2 = 8001 characters after "=", below the length limit, so only a
  // wrong count of nesting could refuse it.
  std::string text = "=1" + repeat("+1", 4000);
  auto chain = parse_formula(text);
  ASSERT_TRUE(chain.ok());
  EXPECT_EQ(chain->kind(), Expr::Kind::Binary);
}

// The parser refuses trees that nest deeper than the formula translation
// accepts: every trim link of a chain and every "%" or invocation after a
// nested operand puts the operand one level deeper.
TEST(FormulaParser, RefusesTreesDeeperThanTheTranslationAccepts) {
  // Each trim link of "(A1).:(A1).:..." nests the chain one level deeper.
  std::string trims = "=(A1)" + repeat(".:(A1)", 254);
  EXPECT_TRUE(parse_formula(trims).ok());
  trims += ".:(A1)";
  auto too_deep = parse_formula(trims);
  ASSERT_FALSE(too_deep.ok());
  // One is taken off for the "=" and six for the length of ".:(A1)", which gives the start of the
  // link that went over the limit.
  EXPECT_EQ(too_deep.error(), (ParseError{"formula is nested too deeply", trims.size() - 1 - 6}));

  // 253 parentheses right of a union, then "%" signs: within the parser's
  // own count, but with two of them the number ends up 257 levels deep.
  std::string inner = repeat("(", 253) + "1" + repeat(")", 253);
  // The levels above the number are 253 parentheses, the union, the outer parentheses and one "%",
  // 256 in all, which is still accepted.
  EXPECT_TRUE(parse_formula("=(A1," + inner + ")%").ok());
  auto percent = parse_formula("=(A1," + inner + ")%%");
  ASSERT_FALSE(percent.ok());
  EXPECT_EQ(percent.error().message, "formula is nested too deeply");
  // The call and its 254 parentheses put the number 255 levels deep. Each invocation wraps the
  // whole call once more, so the first reaches 256 and the second goes over.
  std::string call = "=F(" + repeat("(", 254) + "1" + repeat(")", 254) + ")";
  EXPECT_TRUE(parse_formula(call + "(1)").ok());
  auto invoked = parse_formula(call + "(1)(2)");
  ASSERT_FALSE(invoked.ok());
  EXPECT_EQ(invoked.error().message, "formula is nested too deeply");
}

// These are the numbers that stand in a TRIMRANGE call, given twice: _TRO_TRAILING(x) above
// becomes TRIMRANGE(x,2,2).
TEST(FormulaParser, TrimRangeCodes) {
  EXPECT_EQ(trimrange_code(TrimOp::Leading), 1);
  EXPECT_EQ(trimrange_code(TrimOp::Trailing), 2);
  EXPECT_EQ(trimrange_code(TrimOp::Both), 3);
}

// Without source text, numbers and sheets get a generic word, while booleans and errors are named
// by their value. Operators and commas keep their own text even when a different source is passed,
// so a comma token with source ";" is still described as a comma. Space and end of formula have no
// backquotes.
TEST(FormulaParser, TokenDescriptionsWithoutSource) {
  EXPECT_EQ(describe_token(Token::make_number(2), std::nullopt), "`number`");
  EXPECT_EQ(describe_token(Token::make_bool(false), std::nullopt), "`FALSE`");
  EXPECT_EQ(describe_token(Token::make_error(core::CellError::NA), std::nullopt), "`#N/A`");
  EXPECT_EQ(describe_token(Token::make_sheet("S"), std::nullopt), "`sheet reference`");
  EXPECT_EQ(describe_token(Token::make_operator("<>"), std::string_view("x")), "`<>`");
  EXPECT_EQ(describe_token(Token::make(TokenKind::Space), std::nullopt), "space");
  EXPECT_EQ(describe_token(Token::make(TokenKind::End), std::nullopt), "end of formula");
  EXPECT_EQ(describe_token(Token::make(TokenKind::Comma), std::string_view(";")), "`,`");
}

}  // namespace
}  // namespace parser_test
}  // namespace tabloom::formula
