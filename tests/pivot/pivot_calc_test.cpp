// Calculated fields: the formula scan and its error texts, binding of field
// names, the tree check, and evaluation with cycles, chains, uncompiled
// fields and the conversions of values in and out.
#include "pivot/pivot_calc.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "../support/show_value.h"
#include "formula/printer.h"
#include "model/pivot_table.h"
#include "model/workbook.h"

namespace tabloom::pivot {
namespace pivot_calc_test {
namespace {

using core::CellError;
using core::Value;
using formula::Expr;
using test_support::show;

// The spellings cover the awkward cases: a space means quotes in a formula, an apostrophe is
// doubled inside them, SUM is also a function name, and " Padded " is found without its outer
// blanks but reported with them.
const std::vector<std::string> kFields = {"Region", "Sales", "Cost",    "Unit Price",
                                          "Qty's",  "SUM",   " Padded "};

// The order given here becomes the order of set.formulas, which is why the tests can pick a
// formula by its index.
model::PivotTable with_calc(std::vector<std::pair<std::string, std::string>> fields) {
  model::PivotTable p;
  for (auto& [name, formula] : fields) p.calculated_fields.push_back({name, formula});
  return p;
}

// The outcome of compiling one formula against kFields: the bound fields
// joined by "|", or the error text.
std::string compiled(std::string formula) {
  const CalcFieldSet set = compile_calc_fields(with_calc({{"Calc", std::move(formula)}}), kFields);
  // Each entry holds either an error text or a CalcFormula. The error has to be ruled out first,
  // because std::get below throws when the entry holds the text.
  if (const auto* error = std::get_if<std::string>(&set.formulas[0])) return "error: " + *error;
  std::string out;
  // Fields come once each, in order of first use and in the source's own spelling, so "Sales /
  // sales + SALES" gives just "Sales". An empty result means the formula compiled and names no
  // field.
  for (const std::string& f : std::get<CalcFormula>(set.formulas[0]).fields)
    out += (out.empty() ? "" : "|") + f;
  return out;
}

TEST(PivotCalcFields, ParseOutcomes) {
  // "111" and 4,095 times "+1" make 3 + 8,190 = 8,193 characters. Without its first character the
  // text has 8,192 and still compiles, so the two cases stand on either side of the length limit.
  const std::string too_long = "111" + [] {
    std::string s;
    for (int i = 0; i < 4095; ++i) s += "+1";
    return s;
  }();
  struct Case {
    std::string formula;
    std::string expected;
  };
  // The leading "=" and outer blanks are optional. A name followed by "(" is a function and a bare
  // one a field, so "SUM(Sales) + SUM" binds both Sales and SUM. In an error text a doubled
  // apostrophe is shown as one.
  const Case cases[] = {
      {"=Sales - Cost", "Sales|Cost"},
      {"Sales - Cost", "Sales|Cost"},
      {"  = Sales - Cost  ", "Sales|Cost"},
      {"sales*2", "Sales"},
      {"Sales / sales + SALES", "Sales"},
      {"'Unit Price' * 'Qty''s'", "Unit Price|Qty's"},
      {"Padded * 2", " Padded "},
      {"SUM(Sales) + SUM", "Sales|SUM"},
      {"IF(TRUE, Sales, FALSE) & \"a\"\"b\"", "Sales"},
      {"1e5 + 1E+5 + .5 + 2.5e-3", ""},
      {"", "error: The formula is empty."},
      {"  =  ", "error: The formula is empty."},
      {too_long.substr(1), ""},
      {too_long, "error: The formula is too long."},
      {"\"abc", "error: The formula has an unterminated text value."},
      {"'Sales", "error: The formula has an unterminated field name."},
      {"'Nope''s' + 1", "error: There's no field named 'Nope's'."},
      {"Sales +", "error: The formula contains an error."},
      {"A1 * 2", "error: A calculated field can't refer to cells or tables; use field names."},
      {"Sheet1!B2", "error: A calculated field can't refer to cells or tables; use field names."},
      {"Table1[Sales]", "error: A calculated field can't refer to cells or tables; use field names."},
      {"Revenue + 1", "error: There's no field named 'Revenue'."},
  };
  // The message is cut to 40 characters so that a failure of the 8,193-character case stays
  // readable.
  for (const Case& c : cases) EXPECT_EQ(compiled(c.formula), c.expected) << c.formula.substr(0, 40);
}

TEST(PivotCalcFields, SpellingsOfOneFormulaCompileAlike) {
  const CalcFieldSet set = compile_calc_fields(
      with_calc({{"A", "=Sales - Cost"}, {"B", "Sales - Cost"}, {"C", "  = sales - COST  "}}), kFields);
  // The first spelling is the yardstick, so the loop below starts at 1.
  const Expr& first = std::get<CalcFormula>(set.formulas[0]).expr;
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_TRUE(Expr::equals(first, std::get<CalcFormula>(set.formulas[i]).expr)) << i;
  }
  // Bound names are replaced by placeholders numbered by their place in the formula's own field
  // list, not in kFields: Sales is 0 here although it stands at index 1 there.
  EXPECT_EQ(formula::print_formula(first), "__pcf0-__pcf1");
}

// Evaluates calculated field `name` with every source field standing for
// the value given in `totals` (0 when missing).
Value evaluate(const CalcFieldSet& set, std::string_view name,
               const std::vector<std::pair<std::string, Value>>& totals = {}) {
  const model::Workbook wb;
  // A field missing from the list yields an empty value, not the number 0, so these calls also
  // pass through the conversion of empty totals.
  auto total = [&](std::string_view field) {
    for (const auto& [n, v] : totals)
      if (n == field) return v;
    return Value();
  };
  // find gives an optional index and the dereference has no check, so `name` must be a calculated
  // field of the set.
  return set.evaluate(*set.find(name), wb, total);
}

TEST(PivotCalcFields, Evaluation) {
  // Margin reads Profit, another calculated field, so evaluation has to work through one formula
  // to finish the other: (40 - 10) / 40 = 0.75.
  const CalcFieldSet set = compile_calc_fields(with_calc({{"Profit", "Sales - Cost"},
                                                          {"Margin", "Profit / Sales"},
                                                          {"Label", "Region & \"!\""},
                                                          {"Nothing", "IF(FALSE, 1)"},
                                                          {"Nested", "{1,2} * Sales"},
                                                          {"Broken", "Sales +"},
                                                          {"UsesBroken", "Broken + 1"}}),
                                               kFields);
  const std::vector<std::pair<std::string, Value>> totals = {
      {"Sales", Value::number(40)}, {"Cost", Value::number(10)}, {"Region", Value::text("East")}};
  EXPECT_EQ(evaluate(set, "Profit", totals), Value::number(30));
  // The lookup ignores outer blanks and letter case.
  EXPECT_EQ(evaluate(set, " margin ", totals), Value::number(0.75));
  EXPECT_EQ(evaluate(set, "Label", totals), Value::text("East!"));
  // An empty total is bound as 0; a FALSE result stays FALSE; an array
  // result gives its first element.
  EXPECT_EQ(evaluate(set, "Profit", {{"Sales", Value::number(5)}}), Value::number(5));
  // With no totals both Profit and Sales are 0, and 0 / 0 is a division error.
  EXPECT_EQ(show(evaluate(set, "Margin", {})), "#DIV/0!");
  EXPECT_EQ(evaluate(set, "Nothing", totals), Value::boolean(false));
  // {1,2} * 40 is {40,80}, of which the first element counts.
  EXPECT_EQ(evaluate(set, "Nested", totals), Value::number(40));
  // A field that did not compile evaluates to #NAME?, and a formula naming it ends with the same
  // error.
  EXPECT_EQ(evaluate(set, "Broken", totals), Value::error(CellError::Name));
  EXPECT_EQ(evaluate(set, "UsesBroken", totals), Value::error(CellError::Name));
  // An error total travels through.
  EXPECT_EQ(evaluate(set, "Profit", {{"Sales", Value::error(CellError::NA)}}), Value::error(CellError::NA));
  EXPECT_EQ(set.error(*set.find("Broken")), std::optional<std::string>("The formula contains an error."));
  EXPECT_FALSE(set.error(*set.find("Profit")));

  // This part calls evaluate_calc_formula directly, without the set. The values run parallel to
  // the formula's fields, so one empty value stands for Sales, and the empty result comes out as
  // the number 0.
  const CalcFieldSet plain = compile_calc_fields(with_calc({{"E", "Sales"}}), kFields);
  const CalcFormula& empty_result = std::get<CalcFormula>(plain.formulas[0]);
  const std::vector<Value> empty_value = {Value()};
  EXPECT_EQ(evaluate_calc_formula(model::Workbook(), empty_result, empty_value), Value::number(0));
}

TEST(PivotCalcFields, CyclesAndChains) {
  // Self names itself directly, while A and B do so by way of each other. C shares the set with
  // them but stays outside the cycle.
  const CalcFieldSet cycle = compile_calc_fields(
      with_calc({{"Self", "Self + 1"}, {"A", "B * 2"}, {"B", "A + Sales"}, {"C", "Sales"}}), kFields);
  for (const char* name : {"Self", "A", "B"}) {
    EXPECT_EQ(evaluate(cycle, name), Value::error(CellError::Ref)) << name;
    // The cycle can also be asked about without evaluating anything, which tells it apart from
    // other causes of #REF!.
    EXPECT_TRUE(cycle.refers_to_itself(*cycle.find(name))) << name;
  }
  EXPECT_FALSE(cycle.refers_to_itself(*cycle.find("C")));

  // F0 names F1, ..., the last names Sales: a chain of 65 fields (depths 0
  // to 64) evaluates, one more field is reached at depth 65 and gives #REF!.
  for (const int length : {65, 66}) {
    std::vector<std::pair<std::string, std::string>> chain;
    for (int i = 0; i < length; ++i) {
      // Each formula names a field defined after it, so binding must know all the names before it
      // compiles the first formula.
      chain.emplace_back("F" + std::to_string(i),
                         i + 1 < length ? "F" + std::to_string(i + 1) + " + 1" : "Sales");
    }
    const CalcFieldSet set = compile_calc_fields(with_calc(chain), kFields);
    const Value v = evaluate(set, "F0", {{"Sales", Value::number(100)}});
    if (length == 65) {
      // F64 is Sales itself and each of the 64 fields before it adds 1, so 100 becomes 164.
      EXPECT_EQ(v, Value::number(100 + 64));
    } else {
      EXPECT_EQ(v, Value::error(CellError::Ref));
    }
  }
}

TEST(PivotCalcFields, BaseFieldsAndTheFieldLimit) {
  // B and C are calculated fields, so they are replaced by the source fields they lead to.
  const CalcFieldSet set = compile_calc_fields(
      with_calc({{"A", "B + Cost + sales"}, {"B", "Sales * C"}, {"C", "Region + cost"}, {"D", "1"}}),
      kFields);
  // A's own source fields, Cost and Sales, come before those reached through B and C, where Sales
  // and Cost turn up again and are not repeated. Only Region is new there.
  EXPECT_EQ(set.base_fields(0), (std::vector<std::string>{"Cost", "Sales", "Region"}));
  EXPECT_TRUE(set.base_fields(3).empty());

  // One field more than the 256 that are kept. The surplus one is named "Last" and the first
  // formula refers to it.
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 257; ++i) many.emplace_back("K" + std::to_string(i), "1");
  many.back().first = "Last";
  many.front().second = "Last + 1";
  const CalcFieldSet capped = compile_calc_fields(with_calc(many), kFields);
  EXPECT_EQ(capped.names.size(), 256u);
  EXPECT_FALSE(capped.find("Last"));
  // A field cut off by the limit is unknown to the others too, so the formula naming it reports a
  // missing field.
  EXPECT_EQ(capped.error(0), std::optional<std::string>("There's no field named 'Last'."));
}

}  // namespace
}  // namespace pivot_calc_test
}  // namespace tabloom::pivot
