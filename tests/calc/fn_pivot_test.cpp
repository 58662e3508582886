// GETPIVOTDATA over a PivotTable rendered in the test: locating the table,
// queries with and without pairs, arrays of queries, a report that is not
// current, and the argument, per-element and size failures.
#include "calc/internal/fn_pivot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc_test_util.h"
#include "model/pivot_fingerprint.h"
#include "model/pivot_report.h"
#include "model/pivot_source.h"
#include "model/pivot_table.h"

namespace tabloom::calc {
namespace fn_pivot_test {
namespace {

using namespace testing;
using core::RangeRef;

struct Case {
  const char* formula;
  Value expected;
};

model::ReportItem item(Value v, std::string label) {
  return model::ReportItem{std::move(v), std::move(label)};
}

// Sheet1 holds a PivotTable rendered at A3:D6:
//            2023   2024   Grand Total
//   East       10     20      30
//   West        5    (empty)   5
//   Total      15     20      35
// with a second, unrendered PivotTable listed before it.
class GetPivotDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* rows[4][4] = {{"Sum of Amount", "2023", "2024", "Grand Total"},
                              {"East", "10", "20", "30"},
                              {"West", "5", "", "5"},
                              {"Grand Total", "15", "20", "35"}};
    for (std::uint32_t r = 0; r < 4; ++r) {
      for (std::uint32_t c = 0; c < 4; ++c) {
        const std::string text = rows[r][c];
        if (text.empty()) continue;
        const bool number = std::isdigit(static_cast<unsigned char>(text[0])) != 0;
        wb.sheet_mut(0)->set_cell(2 + r, c,
                                  model::Cell::from_value(number ? num(std::stod(text)) : txt(text)));
      }
    }
    place_pivot(0);
  }

  model::PivotReport make_report() const {
    model::PivotReport r;
    r.range = RangeRef::make(2, 0, 5, 3);
    r.row_fields = {model::ReportField{"Region", {item(txt("East"), "East"), item(txt("West"), "West")}}};
    r.column_fields = {model::ReportField{"Year", {item(num(2023), "2023"), item(num(2024), "2024")}}};
    r.values = {model::ReportValue{"Amount", "Sum of Amount"}};
    r.rows = {model::ReportAxis{1, {0}, std::nullopt}, model::ReportAxis{2, {1}, std::nullopt},
              model::ReportAxis{3, {}, std::nullopt}};
    r.columns = {model::ReportAxis{1, {0}, std::nullopt}, model::ReportAxis{2, {1}, std::nullopt},
                 model::ReportAxis{3, {}, std::nullopt}};
    r.present.assign((r.range.cell_count() + 7) / 8, 0);
    for (std::uint64_t row = 1; row <= 3; ++row) {
      for (std::uint64_t col = 1; col <= 3; ++col) {
        const std::uint64_t i = row * r.range.col_count() + col;
        r.present[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
      }
    }
    return r;
  }

  // Sheet `sheet` gets an unrendered table, then the rendered one with a
  // current report of `extra_axes` more row items.
  void place_pivot(std::size_t sheet, std::size_t extra_axes = 0) {
    model::PivotTable unrendered;
    unrendered.name = "Empty";
    model::PivotTable pivot;
    pivot.rows.resize(1);
    pivot.rows[0].source_col = "Region";
    pivot.columns.resize(1);
    pivot.columns[0].source_col = "Year";
    pivot.values.resize(1);
    pivot.values[0].source_col = "Amount";
    model::PivotReport report = make_report();
    for (std::size_t i = 0; i < extra_axes; ++i)
      report.rows.push_back(model::ReportAxis{3, {}, std::nullopt});
    pivot.last_range = report.range;
    report.definition = *model::pivot_definition_key(pivot);
    report.checksum = *model::pivot_source_checksum(model::WorkbookPivotSource(wb), sheet, report.range);
    ASSERT_TRUE(report.validate());
    pivot.report = std::make_shared<const model::PivotReport>(std::move(report));
    wb.sheet_mut(sheet)->pivots = {unrendered, pivot};
  }

  Value eval(std::string_view formula) { return eval_at(wb, formula, "H1"); }

  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
};

TEST_F(GetPivotDataTest, Queries) {
  const Case cases[] = {
      {"=GETPIVOTDATA(\"Sum of Amount\",A3)", num(35)},
      {"=GETPIVOTDATA(\"amount\",C5)", num(35)},              // any cell of the report, the source name
      {"=GETPIVOTDATA(\"Sum of Amount\",Z1:B3)", num(35)},    // a range that only overlaps it
      {"=GETPIVOTDATA(\"Sum of Amount\",(Z9,B4))", num(35)},  // the second area meets it
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",\"East\")", num(30)},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",\"East\",\"Year\",2024)", num(20)},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Year\",\"2023\")", num(15)},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",\"West\",\"Year\",2024)", num(0)},  // empty cell
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",\"East\",\"REGION\",\"east\")", num(30)},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",\"East\",\"region\",\"West\")", err(CellError::Ref)},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",\"North\")", err(CellError::Ref)},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Colour\",\"Red\")", err(CellError::Ref)},
      {"=GETPIVOTDATA(\"Count of Amount\",A3)", err(CellError::Ref)},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",1/0)", err(CellError::Div0)},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,#N/A,\"East\")", err(CellError::NA)},
      {"=GETPIVOTDATA(1/0,A3)", err(CellError::Div0)},
  };
  for (const Case& c : cases) EXPECT_EQ(show(eval(c.formula)), show(c.expected)) << c.formula;
}

TEST_F(GetPivotDataTest, ArraysOfQueries) {
  const Case cases[] = {
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",{\"East\";\"West\"})", arr({{num(30)}, {num(5)}})},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,{\"Region\",\"Year\"},{\"East\";2024})",
       arr({{num(30), err(CellError::Ref)}, {err(CellError::Ref), num(20)}})},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",{\"East\";\"West\"},\"Year\",{2023,2024})",
       arr({{num(10), num(20)}, {num(5), num(0)}})},
      // One failing element does not stop the others.
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",{\"East\",#N/A,\"North\"})",
       arr({{num(30), err(CellError::NA), err(CellError::Ref)}})},
      // Outside a shorter array: #N/A.
      {"=GETPIVOTDATA({\"Sum of Amount\";\"Amount\";\"x\"},A3,\"Region\",{\"East\";\"West\"})",
       arr({{num(30)}, {num(5)}, {err(CellError::NA)}})},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",A4:A5)", arr({{num(30)}, {num(5)}})},
  };
  for (const Case& c : cases) EXPECT_EQ(show(eval(c.formula)), show(c.expected)) << c.formula;
}

TEST_F(GetPivotDataTest, ArgumentAndLocationFailures) {
  const Case cases[] = {
      {"=GETPIVOTDATA(\"Sum of Amount\")", err(CellError::Value)},
      {"=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\")", err(CellError::Value)},
      {"=GETPIVOTDATA(\"Sum of Amount\",5)", err(CellError::Ref)},
      {"=GETPIVOTDATA(\"Sum of Amount\",\"A3\")", err(CellError::Ref)},
      {"=GETPIVOTDATA(\"Sum of Amount\",1/0)", err(CellError::Div0)},
      {"=GETPIVOTDATA(\"Sum of Amount\",F1)", err(CellError::Ref)},
      {"=GETPIVOTDATA(\"Sum of Amount\",Sheet2!A3)", err(CellError::Ref)},
      // Evaluated only after the table is found.
      {"=GETPIVOTDATA(1/0,F1)", err(CellError::Ref)},
  };
  for (const Case& c : cases) EXPECT_EQ(show(eval(c.formula)), show(c.expected)) << c.formula;

  // 254 arguments are accepted, 256 are not (the call is built as a tree:
  // formula text stops at 255 arguments).
  std::vector<formula::Expr> args;
  args.push_back(formula::Expr::text("Sum of Amount"));
  args.push_back(formula::parse_formula("=A3").value());
  for (int i = 0; i < 126; ++i) {
    args.push_back(formula::Expr::text("Region"));
    args.push_back(formula::Expr::text("East"));
  }
  const core::CellRef at = cell("H1");
  EXPECT_EQ(evaluate_formula_once(wb, 0, at.row, at.col, formula::Expr::function("GETPIVOTDATA", args)),
            num(30));
  args.push_back(formula::Expr::text("Region"));
  args.push_back(formula::Expr::text("East"));
  EXPECT_EQ(evaluate_formula_once(wb, 0, at.row, at.col, formula::Expr::function("GETPIVOTDATA", args)),
            err(CellError::Value));
}

TEST_F(GetPivotDataTest, ReportNotCurrentUntilRefreshed) {
  wb.sheet_mut(0)->set_cell(3, 1, model::Cell::from_value(num(11)));  // B4 changed by hand
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3)"), err(CellError::Ref));
  place_pivot(0);
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",\"East\",\"Year\",2023)"), num(11));

  wb.sheet_mut(0)->pivots[1].report.reset();
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3)"), err(CellError::Ref));
}

TEST_F(GetPivotDataTest, ErrorValuesOfReportCellsPassThrough) {
  wb.sheet_mut(0)->set_cell(3, 3, model::Cell::from_value(err(CellError::Div0)));  // D4
  place_pivot(0);
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",\"East\")"), err(CellError::Div0));
}

TEST_F(GetPivotDataTest, FindPivotAt) {
  const auto at = [](std::uint64_t sheet, std::string_view a1) {
    return Reference{SheetRange{*RangeRef::parse_a1(a1), sheet}};
  };
  using Found = std::optional<std::pair<std::uint64_t, std::size_t>>;
  EXPECT_EQ(find_pivot_at(wb, at(0, "D6")), (Found{{0, 1}}));
  EXPECT_EQ(find_pivot_at(wb, at(0, "E7:F9")), Found{});
  EXPECT_EQ(find_pivot_at(wb, at(1, "A3")), Found{});
  EXPECT_EQ(find_pivot_at(wb, at(9, "A3")), Found{});  // no such sheet
  place_pivot(1);
  Reference both = at(0, "Z1");
  both.push_back(SheetRange{*RangeRef::parse_a1("B4"), 1});
  both.push_back(SheetRange{*RangeRef::parse_a1("B4"), 0});
  EXPECT_EQ(find_pivot_at(wb, both), (Found{{1, 1}}));  // areas in order
}

TEST_F(GetPivotDataTest, SizeLimits) {
  put(wb, 0, "K1000001", txt("East"));
  // 1,000,001 elements.
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",K1:K1000001)"), err(CellError::Num));
  // 14 more row items: 20 items in all, so 500,000 elements are 10,000,000
  // units of work and 500,001 are over the limit.
  place_pivot(0, 14);
  put(wb, 0, "L500001", txt("East"));
  EXPECT_EQ(eval("=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",L1:L500001)"), err(CellError::Num));
  const Value ok = eval("=GETPIVOTDATA(\"Sum of Amount\",A3,\"Region\",L2:L500001)");
  ASSERT_TRUE(ok.is_array());
  EXPECT_EQ(*ok.array_value().get(499'999, 0), num(30));
}

}  // namespace
}  // namespace fn_pivot_test
}  // namespace tabloom::calc
