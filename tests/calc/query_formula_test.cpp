// QUERY and FILTERXML in formulas with the real registry: ranges of a
// workbook, the sheet column that letter names count from, data that is not
// one range, blank cells, the workbook's date system and array lifting.
#include <gtest/gtest.h>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace query_formula_test {
namespace {

using namespace testing;

const Value E = txt("");

// A1:D7: a header row and six sales rows (region, rep, units, amount);
// D5 is blank.
model::Workbook sales_workbook() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const char* regions[] = {"East", "West", "East", "North", "West", "East"};
  const char* reps[] = {"Ann", "Bob", "Cid", "Ann", "Dee", "Eve"};
  const double units[] = {3, 5, 2, 7, 1, 4};
  const double amounts[] = {30, 50, 20, 0, 10, 40};
  put(wb, 0, "A1", txt("Region"));
  put(wb, 0, "B1", txt("Rep"));
  put(wb, 0, "C1", txt("Units"));
  put(wb, 0, "D1", txt("Amount"));
  for (int i = 0; i < 6; ++i) {
    const std::string row = std::to_string(i + 2);
    put(wb, 0, "A" + row, txt(regions[i]));
    put(wb, 0, "B" + row, txt(reps[i]));
    put(wb, 0, "C" + row, num(units[i]));
    if (i != 3) put(wb, 0, "D" + row, num(amounts[i]));
  }
  return wb;
}

TEST(QueryFormulaTest, OverRanges) {
  const model::Workbook wb = sales_workbook();
  expect_formula_cases(wb, {
      {"=QUERY(A1:D10,\"select A, sum(D) where C > 1 group by A order by sum(D) desc label sum(D) 'Total'\",1)",
       arr({{txt("Region"), txt("Total")}, {txt("East"), num(90)}, {txt("West"), num(50)}, {txt("North"), E}})},
      // Rows 8 to 10 are blank: typed as nulls, they pass "is null".
      {"=QUERY(A1:D10,\"select count(A) where A is null\",1)", arr({{txt("count Region")}, {num(0)}})},
      {"=QUERY(A1:D10,\"select count(C), sum(C) where D is null\",1)",
       arr({{txt("count Units"), txt("sum Units")}, {num(1), num(7)}})},
      {"=QUERY(A1:D7,\"select B where D > 25 and A = 'East'\")", arr({{txt("Rep")}, {txt("Ann")}, {txt("Eve")}})},
      // The data starts at column C: C is its first column, A and B name nothing.
      {"=QUERY(C1:D7,\"select C, Col2 where C >= 5\")", arr({{txt("Units"), txt("Amount")}, {num(5), num(50)}, {num(7), E}})},
      {"=QUERY(C1:D7,\"select A\")", err(CellError::Value)},
      {"=QUERY(C1:D7,\"select E\")", err(CellError::Value)},
      // Data that is not a reference: letters count from A.
      {"=QUERY({\"n\",\"v\";\"a\",1;\"b\",2},\"select B where A = 'b'\")", arr({{txt("v")}, {num(2)}})},
      {"=QUERY(TRANSPOSE(TRANSPOSE(C1:D3)),\"select A\")", arr({{txt("Units")}, {num(3)}, {num(5)}})},
      {"=QUERY(A1:D7,\"select B order by C desc limit 2 offset 1\")", arr({{txt("Rep")}, {txt("Bob")}, {txt("Eve")}})},
      // A region without rows of some unit count counts 0 there.
      {"=QUERY(A1:D7,\"select A, count(B) group by A pivot C\")",
       arr({{txt("Region"), txt("1 count Rep"), txt("2 count Rep"), txt("3 count Rep"), txt("4 count Rep"),
             txt("5 count Rep"), txt("7 count Rep")},
            {txt("East"), num(0), num(1), num(1), num(1), num(0), num(0)},
            {txt("North"), num(0), num(0), num(0), num(0), num(0), num(1)},
            {txt("West"), num(1), num(0), num(0), num(0), num(1), num(0)}})},
      {"=QUERY(A1:D7,\"select count(B) where C > 2 pivot A\")",
       arr({{txt("East count Rep"), txt("North count Rep"), txt("West count Rep")}, {num(2), num(1), num(1)}})},
      {"=QUERY(A1:D7,\"select A where C > 100\",0)", err(CellError::NA)},
      {"=QUERY(A1:D7,\"select A where\")", err(CellError::Value)},
      {"=QUERY(A1:D7,\"select A\",#N/A)", err(CellError::NA)},
      {"=QUERY(A1:D7)", err(CellError::Value)},
      {"=QUERY(A1:D7,\"\",1,2)", err(CellError::Value)},
  });
}

TEST(QueryFormulaTest, WorkbookDateSystem) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  wb.date_system = core::DateSystem::D1904;
  put(wb, 0, "A1", txt("When"));
  put(wb, 0, "A2", num(0));
  put(wb, 0, "A3", num(366));
  expect_formula_cases(wb, {
      {"=QUERY(A1:A3,\"select year(A) where A >= date '1905-01-01'\")", arr({{txt("year(When)")}, {num(1905)}})},
      {"=QUERY(A1:A3,\"select A format A 'MMM d, yyyy'\")",
       arr({{txt("When")}, {txt("Jan 1, 1904")}, {txt("Jan 1, 1905")}})},
      {"=FILTERXML(\"<r>1/2/1904</r>\",\"/r\")", num(1)},
  });
}

TEST(FilterXmlFormulaTest, InFormulas) {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt("<list><i>3</i><i>4</i></list>"));
  expect_formula_cases(wb, {
      {"=FILTERXML(A1,\"//i\")", arr({{num(3)}, {num(4)}})},
      {"=SUM(FILTERXML(A1,\"//i\"))", num(7)},
      {"=FILTERXML(A1,\"//i[2]\")", num(4)},
      {"=FILTERXML({\"<r>1</r>\",\"<r>x</r>\"},\"/r\")", arr({{num(1), txt("x")}})},
      {"=FILTERXML(A1,{\"//i[1]\";\"//i[2]\"})", arr({{num(3)}, {num(4)}})},
      {"=FILTERXML(A2,\"/r\")", err(CellError::Value)},
      {"=FILTERXML(A1)", err(CellError::Value)},
      {"=FILTERXML(\"<!DOCTYPE r><r>1</r>\",\"/r\")", err(CellError::Value)},
  });
}

}  // namespace
}  // namespace query_formula_test
}  // namespace tabloom::calc
