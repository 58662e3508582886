// The database functions through formulas with the real registry: field
// resolution, criteria rows (AND within a row, OR across rows), the plain
// word prefix rule, computed criteria, and each function's reduction and
// errors.
#include <gtest/gtest.h>

#include <cmath>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace database_test {
namespace {

using namespace testing;

struct Case {
  const char* formula;
  Value expected;
};

// The database A1:C6:
//   Name         Age  Score
//   Apple        10   5
//   application  20   "5"
//   pineapple    30   7
//   Banana       40   <empty>
//   app          50   ""
model::Workbook db_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt("Name"));
  put(wb, 0, "B1", txt("Age"));
  put(wb, 0, "C1", txt("Score"));
  const char* names[] = {"Apple", "application", "pineapple", "Banana", "app"};
  const Value scores[] = {num(5), txt("5"), num(7), Value(), txt("")};
  for (int i = 0; i < 5; ++i) {
    const std::string row = std::to_string(i + 2);
    put(wb, 0, "A" + row, txt(names[i]));
    put(wb, 0, "B" + row, num(10 * (i + 1)));
    if (!scores[i].is_empty()) put(wb, 0, "C" + row, scores[i]);
  }
  return wb;
}

// The book with criteria cells from F1 on, given column by column as
// (cell, value) pairs.
model::Workbook with_criteria(std::initializer_list<std::pair<const char*, Value>> cells) {
  model::Workbook wb = db_book();
  for (const auto& [a1, v] : cells) put(wb, 0, a1, v);
  return wb;
}

void expect_cases(const model::Workbook& wb, std::span<const Case> cases) {
  for (const Case& c : cases) {
    const Value v = evaluate_formula_text(wb, 0, 0, 25, c.formula);
    EXPECT_EQ(v, c.expected) << c.formula << " gave " << show(v) << ", expected " << show(c.expected);
  }
}

TEST(DatabaseTest, ReductionsOverEveryRecord) {
  const model::Workbook wb = with_criteria({{"F1", txt("Name")}});  // headers only: every record
  const Case cases[] = {
      {"=DCOUNT(A1:C6,,F1)", num(5)},
      {"=DCOUNTA(A1:C6,,F1)", num(5)},
      {"=DSUM(A1:C6,\"Age\",F1)", num(150)},
      {"=DAVERAGE(A1:C6,\"Age\",F1)", num(30)},
      {"=DMAX(A1:C6,\"Age\",F1)", num(50)},
      {"=DMIN(A1:C6,\"Age\",F1)", num(10)},
      {"=DPRODUCT(A1:C6,\"Age\",F1)", num(12'000'000)},
      {"=DVAR(A1:C6,\"Age\",F1)", num(250)},
      {"=DVARP(A1:C6,\"Age\",F1)", num(200)},
      {"=DSTDEV(A1:C6,\"Age\",F1)", num(std::sqrt(250.0))},
      {"=DSTDEVP(A1:C6,\"Age\",F1)", num(std::sqrt(200.0))},
      // Only numbers take part: the text "5" and the blanks are passed over.
      {"=DSUM(A1:C6,\"Score\",F1)", num(12)},
      {"=DCOUNT(A1:C6,\"Score\",F1)", num(2)},
      {"=DCOUNTA(A1:C6,\"Score\",F1)", num(4)},  // the empty text counts
      {"=DAVERAGE(A1:C6,3,F1)", num(6)},
  };
  expect_cases(wb, cases);
}

TEST(DatabaseTest, FieldResolution) {
  const model::Workbook wb = with_criteria({{"F1", txt("Name")}});
  const Case cases[] = {
      {"=DCOUNTA(A1:C6,1.9,F1)", num(5)},
      {"=DSUM(A1:C6,2.5,F1)", num(150)},
      {"=DSUM(A1:C6,\"  aGe \",F1)", num(150)},
      {"=DSUM(A1:C6,0,F1)", err(CellError::Value)},
      {"=DSUM(A1:C6,4,F1)", err(CellError::Value)},
      {"=DSUM(A1:C6,TRUE,F1)", err(CellError::Value)},
      {"=DSUM(A1:C6,\"Height\",F1)", err(CellError::Value)},
      {"=DSUM(A1:C6,#N/A,F1)", err(CellError::NA)},
      {"=DSUM(A1:C6,,F1)", err(CellError::Value)},  // no field
      {"=DGET(A1:C6,,F1)", err(CellError::Value)},
      {"=DCOUNT(A1:C6,H1,F1)", num(5)},  // a blank field cell is no field
      {"=DSUM(A1:C6,{2,3},F1)", num(150)},
  };
  expect_cases(wb, cases);
}

TEST(DatabaseTest, NumberHeaders) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(2020));
  put(wb, 0, "B1", num(0.5));
  put(wb, 0, "A2", num(1));
  put(wb, 0, "B2", num(2));
  put(wb, 0, "A3", num(3));
  put(wb, 0, "B3", num(4));
  put(wb, 0, "F1", num(2020));  // a criteria header names the column by its General text
  put(wb, 0, "F2", txt(">1"));
  const Case cases[] = {
      {"=DSUM(A1:B3,\"2020\",F1:F2)", num(3)},
      {"=DSUM(A1:B3,1,F1:F2)", num(3)},
      {"=DSUM(A1:B3,\"0.5\",F1:F2)", num(4)},
      {"=DSUM(A1:B3,\"2020.0\",F1:F2)", err(CellError::Value)},
  };
  expect_cases(wb, cases);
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

TEST(DatabaseTest, ErrorsAndSingleValues) {
  const model::Workbook wb = with_criteria({{"F1", txt("Name")}});
  const Case cases[] = {
      {"=DSUM(#N/A,1,#DIV/0!)", err(CellError::NA)},  // the database first
      {"=DSUM(A1:C6,1,#DIV/0!)", err(CellError::Div0)},
      {"=DSUM(A1:C6,\"Height\",#DIV/0!)", err(CellError::Div0)},
      {"=DSUM(5,1,F1)", num(0)},  // a single value has no records
      {"=DCOUNT(5,,F1)", num(0)},
      {"=DGET(5,1,F1)", err(CellError::Value)},
      {"=DSUM(A1:C6,2)", err(CellError::Value)},  // the count check
  };
  expect_cases(wb, cases);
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
  model::Workbook wb = db_book();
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
