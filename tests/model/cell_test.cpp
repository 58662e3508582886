// Tests of cells and stored formulas: typed text, cached trees, file
// prefixes across rewrites and edits, formula shapes, LAMBDA definitions,
// and the JSON form of Cell and SavedFormula.
#include <gtest/gtest.h>

#include "core/json.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/cell.h"

namespace tabloom::model {
namespace cell_test {
namespace {

using core::Value;
using formula::Expr;

Expr parse(std::string_view text) {
  auto r = formula::parse_formula(text);
  // ASSERT_ macros return without a value, so a helper that returns an Expr has to use EXPECT_.
  // The value is taken even after a failure is reported, so pass text that parses.
  EXPECT_TRUE(r.ok()) << text;
  return std::move(r).value();
}

TEST(SavedFormulaTest, FromTextStoresCanonicalFormWithTree) {
  // The stored text is printed back from the tree rather than copied from the input, which is why
  // the extra spaces are gone in "1+2".
  const SavedFormula f = SavedFormula::from_text("=1 +  2");
  EXPECT_EQ(f.text(), "1+2");
  ASSERT_TRUE(f.cached_expr());
  EXPECT_EQ(f.expr_view(), f.cached_expr());  // shared, not parsed again
  EXPECT_TRUE(f.file_functions().empty());
  EXPECT_FALSE(f.array());
  EXPECT_FALSE(f.legacy_implicit());
  // Only one "=" is removed before parsing.
  EXPECT_EQ(SavedFormula::from_text("===1").text(), "==1");
  // The "==1" that is left does not parse, so the formula keeps that text and has no tree.
  EXPECT_FALSE(SavedFormula::from_text("===1").cached_expr());
}

TEST(SavedFormulaTest, TextThatDoesNotParseIsKept) {
  const SavedFormula f = SavedFormula::from_text("=SUM(");
  EXPECT_EQ(f.text(), "SUM(");
  EXPECT_FALSE(f.cached_expr());
  // The two accessors report the same failure differently: expr() returns a failed result,
  // expr_view() an empty pointer.
  EXPECT_FALSE(f.expr().ok());
  EXPECT_FALSE(f.expr_view());
}

TEST(SavedFormulaTest, ExprOfFormulaWithoutTreeParsesText) {
  // The constructor stores the text as given and does not parse it. Its last two arguments are the
  // array range and the legacy_implicit flag.
  const SavedFormula f("A1*2", {}, std::nullopt, false);
  EXPECT_FALSE(f.cached_expr());
  // With no stored tree, expr() has to parse the text when it is called.
  auto e = f.expr();
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(formula::print_formula(*e), "A1*2");
  EXPECT_TRUE(f.expr_view());
}

TEST(SavedFormulaTest, WithExprKeepsEntriesWhoseCallCountStillMatches) {
  SavedFormula old("SORT(A1:A3)+SORT(B1:B3)+XLOOKUP(1,A1:A3,B1:B3)", {}, std::nullopt, true);
  // The list under a name has one slot per call of that function: two for the two SORT calls, one
  // for XLOOKUP. A nullopt slot is a call without a prefix.
  old = old.with_file_functions(FileFunctions{{"SORT", {FileFunctionPrefix::Xlfn, std::nullopt}}, {"XLOOKUP", {FileFunctionPrefix::XlfnXlws}}});
  struct Case {
    const char* tree;
    bool keeps_sort;
    bool keeps_xlookup;
  };
  // An entry survives when the new tree calls the function as often as the entry has slots.
  // "SORT(A1)+XLOOKUP(1,A1,B1)" has one SORT against two slots, so SORT is dropped, while its
  // single XLOOKUP still matches. Nested calls count too: "SORT(SORT(A1))" has two and keeps SORT.
  const Case cases[] = {
      {"SORT(A1)+SORT(A2)+XLOOKUP(1,A1,B1)", true, true},
      {"SORT(A1)+XLOOKUP(1,A1,B1)", false, true},
      {"SORT(A1)+SORT(A2)+SORT(A3)", false, false},
      {"SORT(SORT(A1))", true, false},
  };
  for (const Case& c : cases) {
    const SavedFormula f = SavedFormula::with_expr(old, parse(c.tree));
    EXPECT_EQ(f.file_functions().count("SORT") == 1, c.keeps_sort) << c.tree;
    EXPECT_EQ(f.file_functions().count("XLOOKUP") == 1, c.keeps_xlookup) << c.tree;
    // The old formula was built with the flag set to true, so this shows that with_expr does not
    // carry it over.
    EXPECT_FALSE(f.legacy_implicit());
    EXPECT_FALSE(f.array());
  }
}

TEST(SavedFormulaTest, FromEdit) {
  SavedFormula plain = SavedFormula::from_text("=SORT(A1:A3)");
  const SavedFormula a = SavedFormula::from_edit(plain, parse("SORT(B1:B3)"));
  EXPECT_TRUE(a.file_functions().empty());
  EXPECT_EQ(a.text(), "SORT(B1:B3)");

  SavedFormula let("LET(x,SORT(A1:A3),x)", {}, std::nullopt, false);
  let = let.with_file_functions(FileFunctions{{"SORT", {FileFunctionPrefix::Xlfn}}});
  // Same shape (a reference changed): the prefixes stay.
  EXPECT_EQ(SavedFormula::from_edit(let, parse("LET(x,SORT(B1:B3),x)")).file_functions().size(), 1u);
  // A declared name changed: every prefix is dropped.
  EXPECT_TRUE(SavedFormula::from_edit(let, parse("LET(y,SORT(A1:A3),y)")).file_functions().empty());
  // Old text that does not parse: nothing carried.
  SavedFormula broken("SORT(", {}, std::nullopt, false);
  // The new text has one SORT call, matching the one slot here, so a call count alone would keep
  // the prefix. It is dropped because the old text gives no tree to compare with.
  broken = broken.with_file_functions(FileFunctions{{"SORT", {FileFunctionPrefix::Xlfn}}});
  EXPECT_TRUE(SavedFormula::from_edit(broken, parse("SORT(A1)")).file_functions().empty());
}

TEST(SavedFormulaTest, ShapeTellsDeclaredNamesApart) {
  // A shape ignores the values of literals but keeps declared names, operators and argument
  // counts, as the next cases show one by one.
  EXPECT_EQ(formula_shape(parse("LET(x,1,x)")), formula_shape(parse("LET(x,2,x)")));
  EXPECT_NE(formula_shape(parse("LET(x,1,x)")), formula_shape(parse("LET(y,1,y)")));
  EXPECT_NE(formula_shape(parse("LAMBDA(a,b,a+b)")), formula_shape(parse("LAMBDA(a,c,a+c)")));
  EXPECT_NE(formula_shape(parse("1+2")), formula_shape(parse("1-2")));
  EXPECT_NE(formula_shape(parse("SUM(1,2)")), formula_shape(parse("SUM(1)")));
  // Another reference, or a text literal in place of a number, leaves the shape as it was.
  EXPECT_EQ(formula_shape(parse("SUM(A1,2)")), formula_shape(parse("SUM(B7,\"x\")")));
  // The search goes below the top of the tree: here the LAMBDA is called inside the right operand
  // of "+".
  EXPECT_TRUE(contains_let_or_lambda(parse("1+LAMBDA(x,x)(2)")));
  EXPECT_FALSE(contains_let_or_lambda(parse("SUM(1)")));
}

TEST(SavedFormulaTest, LambdaDefinitionText) {
  // The check works on the text alone, so "LAMBDA(" passes although it is no complete formula.
  // Leading "=" signs, spaces and letter case are ignored, but the bracket must follow the name
  // directly, which rules out "LAMBDA" and "LAMBDAX(1)".
  EXPECT_TRUE(is_lambda_definition("==  lambda(x, x+1)"));
  EXPECT_TRUE(is_lambda_definition("LAMBDA("));
  EXPECT_FALSE(is_lambda_definition("LAMBDA"));
  EXPECT_FALSE(is_lambda_definition("=LAMBDAX(1)"));
  EXPECT_FALSE(is_lambda_definition(""));
  // White space outside ASCII is skipped as well. The escape \x83 ends at "L" because that is no
  // hex digit; a letter from A to F there would be read as part of it.
  EXPECT_TRUE(is_lambda_definition("=\xE2\x80\x83LAMBDA(x,x)"));  // em space
}

TEST(SavedFormulaTest, NormalizeFunctionNames) {
  // Names match as a whole and without regard to case, then take the spelling in the list. MYFNX
  // merely starts with a listed name and stays.
  const Expr out = normalize_function_names(parse("MYFN(1)+MYFNX(2)+myfn(3)"), {"MyFn"});
  EXPECT_EQ(formula::print_formula(out), "MyFn(1)+MYFNX(2)+MyFn(3)");
  const Expr same = normalize_function_names(parse("MYFN(1)"), {});
  EXPECT_EQ(formula::print_formula(same), "MYFN(1)");
}

TEST(SavedFormulaTest, EqualityComparesTrees) {
  const SavedFormula parsed = SavedFormula::from_text("=A1+1");
  const SavedFormula bare("A1+1", {}, std::nullopt, false);
  EXPECT_NE(parsed, bare);  // one tree absent
  EXPECT_EQ(parsed, SavedFormula::from_text("=A1 + 1"));
  // Adding the tree makes the two equal, so the tree was their only difference.
  EXPECT_EQ(SavedFormula(bare).with_parsed_tree(), parsed);
}

TEST(CellTest, BlankAndFilled) {
  EXPECT_TRUE(Cell{}.is_blank());
  EXPECT_FALSE(Cell{}.is_filled());
  // The members are value, formula and style. A style alone makes a cell not blank, yet it does
  // not fill it.
  const Cell styled{Value(), nullptr, 4};
  EXPECT_FALSE(styled.is_blank());
  EXPECT_FALSE(styled.is_filled());
  const Cell formula = Cell::with_formula(SavedFormula::from_text("=1"));
  EXPECT_TRUE(formula.is_filled());
  // with_formula() computes nothing: the value stays empty, and the formula alone makes the cell
  // filled.
  EXPECT_TRUE(formula.value.is_empty());
  EXPECT_TRUE(Cell::from_value(Value::number(0)).is_filled());
}

TEST(CellTest, InputText) {
  EXPECT_EQ(Cell::with_formula(SavedFormula("A1*2", {}, std::nullopt, false)).input_text(), "=A1*2");
  // A text value comes back as it is, without quoting, so its input text can look just like that
  // of a formula.
  EXPECT_EQ(Cell::from_value(Value::text("=not a formula")).input_text(), "=not a formula");
  EXPECT_EQ(Cell::from_value(Value::number(1.5)).input_text(), "1.5");
  EXPECT_EQ(Cell::from_value(Value::error(core::CellError::Div0)).input_text(), "#DIV/0!");
  EXPECT_EQ(Cell{}.input_text(), "");
}

TEST(CellTest, CopiesShareTheFormula) {
  const Cell a = Cell::with_formula(SavedFormula::from_text("=1+2"));
  const Cell b = a;
  EXPECT_EQ(a.formula.get(), b.formula.get());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, Cell::with_formula(SavedFormula::from_text("=1+3")));
  // Two formulas built apart are equal by content; sharing the pointer is not required.
  EXPECT_EQ(a, Cell::with_formula(SavedFormula::from_text("=1+2")));
}

TEST(FileFunctionPrefixTest, Names) {
  EXPECT_EQ(prefixed_name(FileFunctionPrefix::Xlfn, "SORT"), "_xlfn.SORT");
  EXPECT_EQ(prefixed_name(FileFunctionPrefix::XlfnXlws, "SORT"), "_xlfn._xlws.SORT");
  EXPECT_EQ(variant_name(FileFunctionPrefix::XlfnXlws), "XlfnXlws");
}

// ---- JSON ----

std::string to_json(const Cell& c) {
  core::json::Writer w;
  c.write_json(w);
  return w.take();
}

core::Result<Cell> cell_from(std::string_view text) {
  return core::json::read_document(text, [](core::json::Source& src) { return Cell::read_json(src); });
}

TEST(CellJsonTest, Writes) {
  EXPECT_EQ(to_json(Cell::from_value(Value::number(2))),
            R"({"value":{"t":"Number","v":2.0},"formula":null,"style":0})");
  // Empty file_functions are left out, while a missing array range is written as null. The tree is
  // not written, so a reader has to get it from the text.
  EXPECT_EQ(to_json(Cell::with_formula(SavedFormula::from_text("=1+2"))),
            R"({"value":{"t":"Empty"},"formula":{"text":"1+2","array":null,"legacy_implicit":false},"style":0})");
  SavedFormula f("SORT(A1:A2)", {}, core::RangeRef::make(0, 0, 1, 0), true);
  f = f.with_file_functions(FileFunctions{{"SORT", {FileFunctionPrefix::Xlfn, std::nullopt}}});
  Cell c = Cell::with_formula(f);
  c.style = 9;
  const std::string text = to_json(c);
  // The text holds )" after "SORT(A1:A2", which would end a plain raw string, hence the j
  // delimiter.
  EXPECT_EQ(text,
            R"j({"value":{"t":"Empty"},"formula":{"text":"SORT(A1:A2)","file_functions":{"SORT":["Xlfn",null]},)j"
            R"j("array":{"start":{"row":0,"col":0},"end":{"row":1,"col":0}},"legacy_implicit":true},"style":9})j");
  auto back = cell_from(text);
  ASSERT_TRUE(back.ok()) << back.error();
  // Reading parses the text and equality compares trees, so the expected formula needs its tree
  // too.
  const Cell want{Value(), std::make_shared<const SavedFormula>(std::move(f).with_parsed_tree()), 9};
  EXPECT_EQ(*back, want);
}

TEST(CellJsonTest, ReadsDefaultsAndParsesText) {
  // A cell without a formula key gets a null formula, and the unknown key is skipped together with
  // its nested value.
  auto c = cell_from(R"({"value": {"t": "Number", "v": 1}, "style": 2, "extra": [1, {"a": null}]})");
  ASSERT_TRUE(c.ok()) << c.error();
  EXPECT_FALSE(c->formula);
  EXPECT_EQ(c->style, 2u);
  auto f = cell_from(R"({"value": {"t": "Empty"}, "formula": {"text": "A1 + 1"}, "style": 0})");
  ASSERT_TRUE(f.ok()) << f.error();
  ASSERT_TRUE(f->formula);
  EXPECT_EQ(f->formula->text(), "A1 + 1");  // stored as read
  EXPECT_TRUE(f->formula->cached_expr());
  // An array lists the fields in order, and the missing fourth one, legacy_implicit, reads as
  // false. Text that does not parse is no read error; the formula just has no tree.
  auto broken = cell_from(R"({"value": {"t": "Empty"}, "formula": ["SUM(", {}, null], "style": 0})");
  ASSERT_TRUE(broken.ok()) << broken.error();
  EXPECT_FALSE(broken->formula->cached_expr());
  EXPECT_FALSE(broken->formula->legacy_implicit());
  auto dup = cell_from(
      R"({"value": {"t": "Empty"}, "formula": {"text": "1", "file_functions": {"A": ["Xlfn"], "A": [null]}}, "style": 0})");
  ASSERT_TRUE(dup.ok()) << dup.error();
  // With a repeated function name the later entry wins, whereas a repeated field of the cell
  // itself is an error.
  EXPECT_EQ(dup->formula->file_functions().at("A"), FileFunctionSlots{std::nullopt});
  // A variant without data may also be written as an object with a null under its name.
  auto unit = cell_from(
      R"({"value": {"t": "Empty"}, "formula": {"text": "1", "file_functions": {"A": [{"XlfnXlws": null}]}}, "style": 0})");
  ASSERT_TRUE(unit.ok()) << unit.error();
  EXPECT_EQ(unit->formula->file_functions().at("A"), FileFunctionSlots{FileFunctionPrefix::XlfnXlws});
}

TEST(CellJsonTest, Errors) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The length in an array error is the position of the first missing element that has no default,
  // not the number given. ["x"] holds one element; file_functions gets its default, and the array
  // range after it is missing, so the message says 2.
  const Case cases[] = {
      {R"({"value": {"t": "Empty"}})", "missing field `style`"},
      {R"({"style": 0})", "missing field `value`"},
      {R"([{"t": "Empty"}])", "invalid length 1, expected struct Cell with 3 elements"},
      {R"({"value": {"t": "Empty"}, "style": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"value": {"t": "Empty"}, "style": 0, "style": 0})", "duplicate field `style`"},
      {R"({"value": {"t": "Empty"}, "formula": {}, "style": 0})", "missing field `text`"},
      {R"({"value": {"t": "Empty"}, "formula": ["x"], "style": 0})",
       "invalid length 2, expected struct SavedFormula with 4 elements"},
      {R"({"value": {"t": "Empty"}, "formula": [], "style": 0})",
       "invalid length 0, expected struct SavedFormula with 4 elements"},
      {R"({"value": {"t": "Empty"}, "formula": {"text": "1", "file_functions": {"A": ["xlfn"]}}, "style": 0})",
       "unknown variant `xlfn`, expected `Xlfn` or `XlfnXlws`"},
      {R"({"value": {"t": "Empty"}, "formula": {"text": null}, "style": 0})",
       "invalid type: null, expected a string"},
      {R"(7)", "invalid type: integer `7`, expected struct Cell"},
  };
  for (const Case& c : cases) {
    auto r = cell_from(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    // The message is searched for inside the error, which may hold more text around it.
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.text << " -> " << r.error();
  }
}

}  // namespace
}  // namespace cell_test
}  // namespace tabloom::model
