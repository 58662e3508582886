// Defined names (lookup by scope, LAMBDA-call spelling), calculation
// settings (setters and the limits in force), document properties and the
// reference test of formula texts.
#include "model/names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formula/parser.h"
#include "formula/printer.h"
#include "model/workbook.h"

namespace tabloom::model {
namespace names_test {
namespace {

using core::Value;

// Builds small workbooks and settings objects to check name lookup, the respelling of calls to
// LAMBDA names, calculation limits, document properties and the reference test. A name's scope is
// a sheet index counted from zero, or nullopt for the whole workbook. The LAMBDA tests look for
// names whose formula is a LAMBDA call, then apply their spelling to one parsed tree or to a whole
// workbook.
DefinedName make_name(std::string name, std::optional<std::uint64_t> scope, std::string formula) {
  DefinedName dn;
  dn.name = std::move(name);
  dn.scope = scope;
  dn.formula = std::move(formula);
  return dn;
}

// A new workbook already has one sheet, so the two sheets have the indexes 0 and 1.
Workbook two_sheets() {
  Workbook wb;
  wb.push_sheet(Sheet::new_named("Sheet2"));
  return wb;
}

TEST(NamesTest, LocalNameShadowsWorkbookName) {
  Workbook wb = two_sheets();
  wb.names.push_back(make_name("Rate", std::nullopt, "0.1"));
  wb.names.push_back(make_name("rate", 0, "0.2"));
  wb.names.push_back(make_name("\u00c9t\u00e9", std::nullopt, "1"));
  // The fatal check protects the dereference on the next line. Sheet 0 finds its own "rate", while
  // sheet 1 falls back to the workbook-wide "Rate".
  ASSERT_NE(wb.defined_name("RATE", 0), nullptr);
  EXPECT_EQ(wb.defined_name("RATE", 0)->formula, "0.2");
  EXPECT_EQ(wb.defined_name("RATE", 1)->formula, "0.1");
  EXPECT_EQ(wb.defined_name("Missing", 0), nullptr);
  EXPECT_NE(wb.defined_name("\u00c9T\u00e9", 0), nullptr);  // ASCII letters fold
  EXPECT_EQ(wb.defined_name("\u00e9t\u00e9", 0), nullptr);  // others must match exactly
}

TEST(NamesTest, LambdaCallsTakeTheNamesSpelling) {
  Workbook wb = two_sheets();
  wb.names.push_back(make_name("Double", std::nullopt, "=LAMBDA(x, x*2)"));
  // The bare word LAMBDA without an argument list doesn't make this a callable name.
  wb.names.push_back(make_name("NotLambda", std::nullopt, "LAMBDA"));
  // Repeated equals signs, spaces and lower case before the parenthesis are all tolerated, and a
  // name local to one sheet is listed too.
  wb.names.push_back(make_name("Twice", 1, "==  lambda(y,y+y)"));
  EXPECT_EQ(wb.lambda_names(), (std::vector<std::string>{"Double", "Twice"}));

  auto tree = formula::parse_formula("=double(3)+twice(1)+doublex(2)");
  ASSERT_TRUE(tree.ok());
  // The name must match in full: doublex isn't Double and prints in capitals like an ordinary
  // function name.
  EXPECT_EQ(formula::print_formula(wb.normalize_lambda_calls(tree.value())), "Double(3)+Twice(1)+DOUBLEX(2)");
}

TEST(NamesTest, NormalizeAllLambdaCallsWritesOnlyChangedSheets) {
  Workbook wb = two_sheets();
  wb.names.push_back(make_name("MyFn", std::nullopt, "LAMBDA(a,a)"));
  wb.names.push_back(make_name("Use", std::nullopt, "=MYFN(1)+1"));
  // A formula that doesn't parse must stay as it is, down to its leading equals sign.
  wb.names.push_back(make_name("Broken", std::nullopt, "=SUM("));
  wb.sheet_mut(0)->set_cell(0, 0, Cell::with_formula(SavedFormula::from_text("=SUM(1,2)")));
  SavedFormula with_array = SavedFormula::from_text("=myfn(A1)");
  // The array range, the legacy flag, the value and the style are set so that the checks below can
  // show that rewriting the text keeps them.
  with_array = with_array.with_array(core::RangeRef::make(1, 0, 1, 0));
  with_array = with_array.with_legacy_implicit(true);
  Cell c = Cell::with_formula(with_array);
  c.value = Value::number(5);
  c.style = 2;
  wb.sheet_mut(1)->set_cell(1, 0, c);

  // The duplicate shares its sheets with the original, so comparing the sheet entries afterwards
  // tells which sheets were written.
  Workbook snapshot = wb.duplicate();
  wb.normalize_all_lambda_calls();
  EXPECT_EQ(wb.sheets[0], snapshot.sheets[0]);  // nothing to change: still shared
  EXPECT_NE(wb.sheets[1], snapshot.sheets[1]);
  auto cell = wb.sheet(1)->cell(1, 0);
  ASSERT_TRUE(cell && cell->has_formula());
  EXPECT_EQ(cell->formula()->text(), "MyFn(A1)");
  EXPECT_EQ(cell->formula()->array(), core::RangeRef::make(1, 0, 1, 0));
  EXPECT_TRUE(cell->formula()->legacy_implicit());
  EXPECT_EQ(cell->value(), Value::number(5));
  EXPECT_EQ(cell->style(), 2u);
  // The duplicate still has the old text, so the rewrite didn't reach through the shared sheet. It
  // reads MYFN although myfn was given, because a call to an unmatched function is spelled in
  // capitals.
  EXPECT_EQ(snapshot.sheet(1)->cell(1, 0)->formula()->text(), "MYFN(A1)");
  EXPECT_EQ(wb.names[1].formula, "MyFn(1)+1");
  EXPECT_EQ(wb.names[2].formula, "=SUM(");
  EXPECT_EQ(wb.names[0].formula, "LAMBDA(a,a)");
}

TEST(NamesTest, CalcSettingSetters) {
  CalcSettings s;
  // The sign is dropped, so -0.5 is stored as 0.5. The values that aren't finite below are ignored
  // and leave that 0.5 in place.
  s.set_max_change(-0.5);
  EXPECT_EQ(s.max_change, 0.5);
  for (double bad :
       {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    s.set_max_change(bad);
    EXPECT_EQ(s.max_change, 0.5);
  }
  // Counts are brought into the range 1 to 32767: 0 becomes 1 and 40000 becomes 32767.
  const std::pair<std::uint32_t, std::uint32_t> counts[] = {
      {0, 1}, {1, 1}, {100, 100}, {32767, 32767}, {40000, 32767}, {4294967295u, 32767}};
  for (auto [given, stored] : counts) {
    s.set_max_iterations(given);
    EXPECT_EQ(s.max_iterations, stored) << given;
  }
}

TEST(NamesTest, CalcSettingsLimitsInForceAreClamped) {
  // Assigning the fields directly bypasses the setters, so the limit methods must do their own
  // clamping. -2.0 counts as 2.0, and a change that isn't a number falls back to 0.001.
  CalcSettings s;  // as a file may hold them: not clamped on reading
  s.max_iterations = 4294967295u;
  s.max_change = -2.0;
  EXPECT_EQ(s.iteration_limit(), 32767u);
  EXPECT_EQ(s.change_limit(), 2.0);
  s.max_iterations = 0;
  s.max_change = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(s.iteration_limit(), 1u);
  EXPECT_EQ(s.change_limit(), 0.001);
}

TEST(NamesTest, DocPropsEquality) {
  DocProps a;
  EXPECT_TRUE(a.equals(DocProps{}));
  // Each field in turn is the single difference, so a field left out of equals would fail under
  // its own key.
  for (std::size_t i = 0; i < DocProps::kFieldCount; ++i) {
    DocProps b;
    b.field(i) = "x";
    EXPECT_FALSE(a.equals(b)) << DocProps::keys()[i];
  }
}

TEST(NamesTest, FormulaHasReferences) {
  // Text that doesn't parse counts as having references, and so does a LAMBDA call that names no
  // cell. Array constants and plain function calls on literals don't.
  const std::pair<const char*, bool> cases[] = {
      {"1+2", false},           {"=UPPER(\"abc\")", false}, {"{1,2;3,4}", false},
      {"SUM(A1:B2)", true},     {"UPPER(Rate)", true},      {"Table1[Col]", true},
      {"LAMBDA(x,x)(1)", true}, {"SUM((1", true},  // does not parse
  };
  for (auto [text, expected] : cases) EXPECT_EQ(formula_has_references(text), expected) << text;
}

}  // namespace
}  // namespace names_test
}  // namespace tabloom::model
