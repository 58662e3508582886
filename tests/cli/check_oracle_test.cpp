// The recalculation oracle of `check` on workbooks built in memory: cached
// values set by hand against a real recalculation, volatile formulas and
// names, missing and distrusted caches, booleans saved as numbers, kinds,
// signatures, and primary against downstream mismatches.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calc/state.h"
#include "check.h"
#include "model/workbook.h"

namespace tabloom::cli {
namespace check_oracle_test {
namespace {

using core::Value;

// Writes one cell of the first sheet exactly as a saved file would hold it: `cached` is stored as
// given and nothing is calculated, so a test can plant a wrong result. `formula` goes in without
// its leading "="; left empty, `f` stays null and the cell is a plain constant. `a1` must be a
// valid reference, because the parse result is dereferenced unchecked.
void put(model::Workbook& wb, std::string_view a1, Value cached, std::string_view formula = "") {
  const core::CellRef pos = *core::CellRef::parse_a1(a1);
  model::FormulaRef f;
  if (!formula.empty())
    f = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text(formula));
  wb.sheet_mut(0)->set_cell(pos.row, pos.col, model::Cell{std::move(cached), f, 0});
}

// Recalculates a duplicate, so the hand-set values in `cached` survive for the comparison. The
// oracle also gets the `CalcState` of that same recalculation, so the two must stay paired.
// `trusted` set to false stands for a file whose cached values are not to be believed.
CalcReport oracle(const model::Workbook& cached, CheckOptions options = {}, bool trusted = true) {
  model::Workbook recalculated = cached.duplicate();
  calc::CalcState state;
  state.recalc_all(recalculated);
  return recalculation_oracle(cached, recalculated, state, options, trusted);
}

// The tolerance is not purely proportional. 1000000 against 1000000.0009 is off by 9e-10 of its
// value and agrees, but 0.1 against 0.1000000005 is off by 5e-9 of its value and agrees too, since
// its absolute gap of 5e-10 is below 1e-9. Text is compared with its case, and two blanks do not
// count as agreement.
TEST(CheckOracle, NumbersAgreeWithinARelativeTolerance) {
  const struct {
    Value a;
    Value b;
    double tolerance;
    bool agree;
  } cases[] = {
      {Value::number(1000000), Value::number(1000000.0009), 1e-9, true},
      {Value::number(0.1), Value::number(0.1000000005), 1e-9, true},
      {Value::number(0), Value::number(1e-8), 1e-9, false},
      {Value::number(0.1), Value::number(0.1000000005), 0, false},
      {Value::number(3), Value::number(3), 0, true},
      {Value::text("abc"), Value::text("ABC"), 1e-9, false},
      {Value::error(core::CellError::NA), Value::error(core::CellError::NA), 1e-9, true},
      {Value::error(core::CellError::NA), Value::error(core::CellError::Value), 1e-9, false},
      {Value::boolean(true), Value::number(1), 1e-9, false},
      {Value(), Value(), 1e-9, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(values_match(c.a, c.b, c.tolerance), c.agree) << c.a.to_text() << " " << c.b.to_text();
  }
}

// The cached value comes first and the recalculated one second. An error is labelled by its own
// text, which keeps different errors apart in the signatures.
TEST(CheckOracle, KindsAndLabelsOfMismatches) {
  EXPECT_EQ(mismatch_kind(Value::number(1), Value()), "blank");
  EXPECT_EQ(mismatch_kind(Value::text("abc"), Value::text("ABC")), "text");
  EXPECT_EQ(mismatch_kind(Value::error(core::CellError::NA), Value::number(5)), "error");
  EXPECT_EQ(mismatch_kind(Value::number(2), Value::boolean(true)), "type");
  EXPECT_EQ(value_kind_label(Value::error(core::CellError::NA)), "#N/A");
  EXPECT_EQ(value_kind_label(Value()), "blank");
  // Only 0 for FALSE and 1 for TRUE count as a saved boolean; a cached 2 against TRUE remains a
  // real mismatch of kind "type".
  EXPECT_TRUE(bool_saved_as_number(Value::number(0), Value::boolean(false)));
  EXPECT_FALSE(bool_saved_as_number(Value::number(2), Value::boolean(true)));
}

TEST(CheckOracle, CountsMatchesMismatchesAndSignatures) {
  model::Workbook wb;
  put(wb, "A1", Value::number(2));
  put(wb, "A2", Value::number(3));
  put(wb, "B1", Value::number(5), "A1+A2");             // agrees
  put(wb, "B2", Value::number(1), "A1<A2");             // TRUE saved as 1
  put(wb, "B3", Value::number(2), "A1<A2");             // 2 against TRUE
  put(wb, "B4", Value::text("abc"), "UPPER(\"abc\")");  // case differs
  // Recalculates to (2+3)+2 = 7. SUM occurs twice so that the per-function counts can show that a
  // cell is counted once for each distinct function.
  put(wb, "B5", Value::error(core::CellError::NA), "SUM(A1,A2)+SUM(A1)");
  put(wb, "B6", Value(), "A1*2");  // no cached value
  const CalcReport r = oracle(wb);
  EXPECT_EQ(r.formula_cells, 6u);
  EXPECT_EQ(r.checked, 5u);
  // B1 and B2: a boolean saved as a number counts as matched and is counted in `bool_as_number`
  // besides. B6 is in neither `matched` nor `mismatched`, so 2 + 3 gives the 5 checked.
  EXPECT_EQ(r.matched, 2u);
  EXPECT_EQ(r.mismatched, 3u);
  EXPECT_EQ(r.no_oracle, 1u);
  EXPECT_EQ(r.bool_as_number, 1u);
  EXPECT_EQ(r.signatures,
            (std::map<std::string, std::uint64_t>{
                {"#N/A \u2192 number", 1}, {"number \u2192 bool", 1}, {"text \u2192 text", 1}}));
  // B1, B2 and B3. B6 calls no function either, but without a cached value it is never checked.
  EXPECT_EQ(r.functions.at("(no function)").checked, 3u);
  EXPECT_EQ(r.functions.at("(no function)").mismatched, 1u);
  EXPECT_EQ(r.functions.at("SUM").checked, 1u);
  ASSERT_EQ(r.mismatch_examples.size(), 3u);
  const MismatchExample& e = r.mismatch_examples[2];
  EXPECT_EQ(e.cell, "Sheet1!B5");
  EXPECT_EQ(e.formula, "=SUM(A1,A2)+SUM(A1)");
  EXPECT_EQ(e.functions, std::vector<std::string>{"SUM"});
  EXPECT_EQ(e.kind, "error");
  EXPECT_EQ(e.actual, Value::number(7));
  EXPECT_EQ(r.mismatch_examples[0].kind, "type");
  EXPECT_EQ(r.mismatch_examples[1].kind, "text");

  // The second option caps the examples that are kept, not the counting, so the totals stay
  // complete at 0.
  const CalcReport none = oracle(wb, CheckOptions{1e-9, 0});
  EXPECT_TRUE(none.mismatch_examples.empty());
  EXPECT_EQ(none.mismatched, 3u);
}

TEST(CheckOracle, VolatileFormulasAndTheirDependentsAreNotCompared) {
  model::Workbook wb;
  put(wb, "A1", Value::number(0.5), "RAND()");
  put(wb, "A2", Value::number(99), "A1*2");
  put(wb, "A3", Value::number(99), "SEQUENCE(2,1,A1)");
  put(wb, "A5", Value::number(99), "A4+1");  // reads a cell of the spill anchored at a volatile cell
  put(wb, "B1", Value::number(99), "LEN(CELL(\"FileName\",A1))");
  // The one cell that is compared: Z9 lies in row 9, which equals the cached 9, so this use of
  // CELL does not make the formula volatile.
  put(wb, "B2", Value::number(9), "CELL(\"row\",Z9)");
  // C1 reaches NOW() only through two names, Later and then Stamp. Its result would be 0 whatever
  // the time, yet it is left out, or its cached 99 would show up as a mismatch.
  wb.names.push_back(model::DefinedName{"Stamp", std::nullopt, "=NOW()", {}, false});
  wb.names.push_back(model::DefinedName{"Later", std::nullopt, "=Stamp+1", {}, false});
  put(wb, "C1", Value::number(99), "Later*0");
  const CalcReport r = oracle(wb);
  EXPECT_EQ(r.formula_cells, 7u);
  EXPECT_EQ(r.volatile_cells, 6u);
  EXPECT_EQ(r.checked, 1u);
  EXPECT_EQ(r.matched, 1u);
}

TEST(CheckOracle, DistrustedCachesCompareNothing) {
  model::Workbook wb;
  put(wb, "A1", Value::number(1), "RAND()");
  put(wb, "A2", Value::number(99), "1+1");
  // A2 recalculates to 2 against a cached 99, but with distrusted caches it lands in `no_oracle`
  // instead of `mismatched`. Volatile cells keep their own count.
  const CalcReport r = oracle(wb, {}, false);
  EXPECT_TRUE(r.stale_cache);
  EXPECT_EQ(r.volatile_cells, 1u);
  EXPECT_EQ(r.no_oracle, 1u);
  EXPECT_EQ(r.checked, 0u);
}

TEST(CheckOracle, MismatchesWithAMismatchingPrecedentAreDownstream) {
  model::Workbook wb;
  put(wb, "A1", Value::number(1));
  put(wb, "B1", Value::number(100), "A1*2");        // primary
  put(wb, "C1", Value::number(100), "B1+1");        // downstream of B1
  put(wb, "D1", Value::number(100), "SUM(A1:B1)");  // downstream through a range
  put(wb, "E1", Value::number(100), "A1+5");        // primary, its precedent agrees
  const CalcReport r = oracle(wb);
  ASSERT_EQ(r.mismatched, 4u);
  ASSERT_EQ(r.mismatch_examples.size(), 4u);
  EXPECT_EQ(r.mismatch_examples[0].cell, "Sheet1!B1");
  EXPECT_TRUE(r.mismatch_examples[0].primary);
  // Primary mismatches are listed ahead of downstream ones, so E1 comes before C1 and D1 although
  // it was put last.
  EXPECT_EQ(r.mismatch_examples[1].cell, "Sheet1!E1");
  EXPECT_TRUE(r.mismatch_examples[1].primary);
  EXPECT_EQ(r.mismatch_examples[2].cell, "Sheet1!C1");
  EXPECT_FALSE(r.mismatch_examples[2].primary);
  EXPECT_EQ(r.mismatch_examples[3].cell, "Sheet1!D1");
  EXPECT_FALSE(r.mismatch_examples[3].primary);
  // D1 is a checked SUM cell that mismatches, but only because B1 does, so it must not be held
  // against SUM.
  EXPECT_EQ(r.functions.at("SUM").primary, 0u);
  EXPECT_EQ(r.functions.at("(no function)").primary, 2u);
}

TEST(CheckOracle, ACycleTheFileDidNotHaveIsAPrimaryMismatch) {
  // Saved as a chain, recalculated as a cycle (iterative calculation off):
  // the cell met as closing the cycle is primary although its precedent
  // mismatches too; a cell that only reads the cycle stays downstream.
  model::Workbook wb;
  // The cached values satisfy all three formulas: 1+1 = 2, 2-1 = 1 and 2*2 = 4. The mismatches
  // therefore come from recalculating the cycle, not from wrong saved numbers.
  put(wb, "A1", Value::number(2), "B1+1");
  put(wb, "B1", Value::number(1), "A1-1");
  put(wb, "C1", Value::number(4), "A1*2");
  const CalcReport r = oracle(wb);
  ASSERT_EQ(r.mismatched, 3u);
  ASSERT_EQ(r.mismatch_examples.size(), 3u);
  EXPECT_TRUE(r.mismatch_examples[0].primary);
  EXPECT_EQ(r.mismatch_examples[0].cell, "Sheet1!A1");
  // This is B1, the other member of the cycle: only the cell that closes it is primary, so one
  // cycle gives one primary mismatch.
  EXPECT_FALSE(r.mismatch_examples[1].primary);
  EXPECT_FALSE(r.mismatch_examples[2].primary);
  EXPECT_EQ(r.mismatch_examples[2].cell, "Sheet1!C1");
}

// The only precedent of A1 is A1 itself, and it mismatches. If a cell counted as its own
// precedent, this mismatch would be downstream of itself and no primary one would be left to
// report.
TEST(CheckOracle, ASelfReferenceAloneStaysPrimary) {
  model::Workbook wb;
  wb.calc.iterative = true;
  put(wb, "A1", Value::number(-5), "A1+1");
  const CalcReport r = oracle(wb);
  ASSERT_EQ(r.mismatch_examples.size(), 1u);
  EXPECT_TRUE(r.mismatch_examples[0].primary);
}

}  // namespace
}  // namespace check_oracle_test
}  // namespace tabloom::cli
