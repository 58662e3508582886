// The database functions' criteria through formulas with the real registry:
// criteria rows (AND within a row, OR across rows), the plain word prefix
// rule, DGET and empty selections, dates and computed criteria. Reductions,
// field resolution and errors are cases in cases/database.txt.
#include <gtest/gtest.h>

#include <cmath>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace database_test {
namespace {

using namespace testing;

// The book with criteria cells from F1 on, given column by column as
// (cell, value) pairs.
model::Workbook with_criteria(std::initializer_list<std::pair<const char*, Value>> cells) {
  model::Workbook wb = *case_workbook("database");
  for (const auto& [a1, v] : cells) put(wb, 0, a1, v);
  return wb;
}

TEST(DatabaseTest, PlainWordsMatchPrefixes) {
  struct Criteria {
    Value cell;
    double count;
  };
  const Criteria cases[] = {
      {txt("app"), 3},     // Apple, application, app; not pineapple
      {txt("APP*"), 3},
      {txt("=app"), 1},    // only app itself
      {txt("*apple"), 2},  // Apple, pineapple
      {txt("b"), 1},
      {txt("<b"), 3},      // Apple, application, app
      {txt("zz"), 0},
  };
  for (const Criteria& c : cases) {
    const model::Workbook wb = with_criteria({{"F1", txt("Name")}, {"F2", c.cell}});
    EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DCOUNT(A1:C6,,F1:F2)"), num(c.count)) << show(c.cell);
  }
  // A number matches the number and the numeric text.
  const model::Workbook wb = with_criteria({{"F1", txt("Score")}, {"F2", num(5)}});
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DCOUNT(A1:C6,,F1:F2)"), num(2));
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DSUM(A1:C6,\"Score\",F1:F2)"), num(5));
}

TEST(DatabaseTest, RowsAreJoinedWithOrAndCellsWithAnd) {
  // (Name starts with "a" and Age > 15) or Name is Banana.
  const model::Workbook wb = with_criteria({{"F1", txt("Name")},
                                            {"G1", txt("Age")},
                                            {"F2", txt("a")},
                                            {"G2", txt(">15")},
                                            {"F3", txt("Banana")}});
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DSUM(A1:C6,\"Age\",F1:G3)"), num(20 + 40 + 50));
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DSUM(A1:C6,\"Age\",F1:G2)"), num(20 + 50));
  // A criteria row with every cell blank selects every record.
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DSUM(A1:C6,\"Age\",F1:G4)"), num(150));
}

TEST(DatabaseTest, DgetAndEmptySelections) {
  struct Row {
    const char* age_criterion;
    const char* formula;
    Value expected;
  };
  const Row cases[] = {
      {">=30", "=DGET(A1:C6,\"Score\",F1:F2)", num(7)},  // the two blank scores are left out
      {">=40", "=DGET(A1:C6,\"Score\",F1:F2)", err(CellError::Value)},
      {">=20", "=DGET(A1:C6,\"Score\",F1:F2)", err(CellError::Num)},
      {"20", "=DGET(A1:C6,\"Score\",F1:F2)", txt("5")},
      {"40", "=DSUM(A1:C6,\"Score\",F1:F2)", num(0)},
      {"40", "=DPRODUCT(A1:C6,\"Score\",F1:F2)", num(0)},
      {"40", "=DMAX(A1:C6,\"Score\",F1:F2)", num(0)},
      {"40", "=DMIN(A1:C6,\"Score\",F1:F2)", num(0)},
      {"40", "=DAVERAGE(A1:C6,\"Score\",F1:F2)", err(CellError::Div0)},
      {"40", "=DVARP(A1:C6,\"Score\",F1:F2)", err(CellError::Div0)},
      {"30", "=DVAR(A1:C6,\"Score\",F1:F2)", err(CellError::Div0)},
      {"30", "=DSTDEV(A1:C6,\"Score\",F1:F2)", err(CellError::Div0)},
      {"30", "=DVARP(A1:C6,\"Score\",F1:F2)", num(0)},
      {"50", "=DCOUNTA(A1:C6,\"Score\",F1:F2)", num(1)},  // empty text counts
      {"50", "=DCOUNT(A1:C6,\"Score\",F1:F2)", num(0)},
  };
  for (const Row& c : cases) {
    const model::Workbook wb = with_criteria({{"F1", txt("Age")}, {"F2", txt(c.age_criterion)}});
    const Value v = evaluate_formula_text(wb, 0, 0, 25, c.formula);
    EXPECT_EQ(v, c.expected) << c.age_criterion << ": " << c.formula << " gave " << show(v);
  }
}

TEST(DatabaseTest, DateCriteriaFollowTheWorkbooksDateSystem) {
  // 1 January 2024 is serial 45292 in the 1900 system and 43830 in the 1904 one.
  for (const bool d1904 : {false, true}) {
    model::Workbook wb = workbook_with_sheets({"Sheet1"});
    wb.date_system = d1904 ? core::DateSystem::D1904 : core::DateSystem::D1900;
    const double jan1 = d1904 ? 43830 : 45292;
    put(wb, 0, "A1", txt("Day"));
    put(wb, 0, "A2", num(jan1 - 1));
    put(wb, 0, "A3", num(jan1));
    put(wb, 0, "A4", num(jan1 + 1));
    put(wb, 0, "F1", txt("Day"));
    put(wb, 0, "F2", txt(">=1/1/2024"));
    SCOPED_TRACE(d1904 ? "1904" : "1900");
    EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DCOUNT(A1:A4,,F1:F2)"), num(2));
    EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DMIN(A1:A4,1,F1:F2)"), num(jan1));
  }
}

TEST(DatabaseTest, ComputedCriteria) {
  // A criteria column whose header names no field holds computed criteria:
  // the formula's relative references move down with the record, and the
  // database's labels stand for the record's values.
  model::Workbook wb = *case_workbook("database");
  put(wb, 0, "F1", txt("Old"));
  put_formula(wb, 0, "F2", "=B2>25", boolean(false));
  put_formula(wb, 0, "G2", "=Age<45", boolean(true));
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DCOUNT(A1:C6,,F1:F2)"), num(3));
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DSUM(A1:C6,\"Age\",G1:G2)"), num(100));
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DSUM(A1:C6,\"Age\",F1:G2)"), num(70));
  // Without criteria cells to evaluate (an array constant), such a condition
  // matches no record.
  EXPECT_EQ(evaluate_formula_text(wb, 0, 0, 25, "=DCOUNT(A1:C6,,{\"x\";TRUE})"), num(0));
}

}  // namespace
}  // namespace database_test
}  // namespace tabloom::calc
