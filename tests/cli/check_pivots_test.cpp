// `check` reports a PivotTable whose report, laid out again from its source,
// differs from the cells the file stores for it, and says nothing of one
// whose cells are what it draws.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "check.h"
#include "engine/file/file_format.h"
#include "model/pivot_table.h"
#include "model/workbook.h"
#include "pivot/pivot_place.h"

namespace tabloom::cli {
namespace check_pivots_test {
namespace {

using core::Value;

void put(model::Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t col, const Value& v) {
  wb.sheet_mut(sheet)->set_cell(row, col, model::Cell::from_value(v));
}

// Data!A1:B5 (Region, Sales) and on Report a PivotTable at A3 summing Sales
// by Region, placed: Row Labels / Sum of Sales, East 40, North 30, West 20,
// Grand Total 90 in A3:B7.
model::Workbook placed_pivot() {
  model::Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  const char* regions[] = {"East", "West", "North", "East"};
  const double sales[] = {10, 20, 30, 30};
  put(wb, 0, 0, 0, Value::text("Region"));
  put(wb, 0, 0, 1, Value::text("Sales"));
  for (std::uint32_t i = 0; i < 4; ++i) {
    put(wb, 0, i + 1, 0, Value::text(regions[i]));
    put(wb, 0, i + 1, 1, Value::number(sales[i]));
  }
  model::Sheet report;
  report.name = "Report";
  wb.push_sheet(std::move(report));
  model::PivotTable pivot;
  pivot.name = "BySales";
  pivot.source = "Data!A1:B5";
  pivot.anchor = core::CellRef{2, 0};
  model::PivotField region;
  region.source_col = "Region";
  region.sort = model::PivotSort::Asc;
  pivot.rows.push_back(region);
  model::PivotValue value;
  value.source_col = "Sales";
  value.func = model::PivotFunc::Sum;
  value.name = "Sum of Sales";
  pivot.values.push_back(value);
  wb.sheet_mut(1)->pivots.push_back(pivot);
  EXPECT_TRUE(pivot::place_pivot(wb, 1, 0, false).ok());
  return wb;
}

std::vector<std::string> pivot_findings(const model::Workbook& wb) {
  auto bytes = engine::save_format_for_path(wb, "p.xlsx");
  EXPECT_TRUE(bytes.ok());
  const RoundTripResult r = run_round_trip(wb, bytes.ok() ? bytes.value() : std::string(), "p.xlsx", {});
  EXPECT_FALSE(r.error) << r.error.value_or("");
  for (const FindingSection& s : r.sections)
    if (s.name() == "pivots") return s.examples();
  ADD_FAILURE() << "no pivots section";
  return {};
}

TEST(CheckPivots, StoredCellsThatThePivotWouldDrawOtherwiseAreReported) {
  const model::Workbook placed = placed_pivot();
  ASSERT_EQ(placed.sheet(1)->value_at(3, 0), Value::text("East"));
  ASSERT_EQ(placed.sheet(1)->value_at(3, 1), Value::number(40));
  ASSERT_EQ(placed.sheet(1)->value_at(6, 1), Value::number(90));
  const struct {
    std::string what;
    std::function<void(model::Workbook&)> change;
    std::vector<std::string> findings;
  } cases[] = {
      {"as placed", [](model::Workbook&) {}, {}},
      {"a changed total",
       [](model::Workbook& wb) { put(wb, 1, 6, 1, Value::number(91)); },
       {"Report: PivotTable \"BySales\" would draw 1 cell otherwise than the file stores them, first B7: 91 \u2192 90"}},
      {"items in another order",
       [](model::Workbook& wb) {
         put(wb, 1, 3, 0, Value::text("West"));
         put(wb, 1, 3, 1, Value::number(20));
         put(wb, 1, 5, 0, Value::text("East"));
         put(wb, 1, 5, 1, Value::number(40));
       },
       {"Report: PivotTable \"BySales\" would draw 4 cells otherwise than the file stores them, first A4: "
        "\"West\" \u2192 \"East\""}},
      {"a stored report a row longer",
       [](model::Workbook& wb) {
         put(wb, 1, 7, 0, Value::text("South"));
         wb.sheet_mut(1)->pivots[0].last_range = core::RangeRef::make(2, 0, 7, 1);
       },
       {"Report: PivotTable \"BySales\" would draw 1 cell otherwise than the file stores them, first A8: "
        "\"South\" \u2192 (blank)"}},
      {"a number within the tolerance", [](model::Workbook& wb) { put(wb, 1, 6, 1, Value::number(90 + 1e-12)); }, {}},
  };
  for (const auto& c : cases) {
    model::Workbook wb = placed.duplicate();
    c.change(wb);
    EXPECT_EQ(pivot_findings(wb), c.findings) << c.what;
  }
}

// A GETPIVOTDATA over a PivotTable stored in the file is recalculated as the
// program's own Calculate Now does: its report is known, so the cached 3
// matches (the file was written by another program).
TEST(CheckPivots, GetPivotDataOverAStoredPivotTableMatchesItsCachedResult) {
  const std::string path = std::string(YXO_SHARED_FIXTURES_DIR) + "/../outside/54436.xlsx";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const FileReport report = check_file(path, bytes, {});
  ASSERT_FALSE(report.error) << report.error.value_or("");
  EXPECT_EQ(report.calc.checked, 1u);
  EXPECT_EQ(report.calc.matched, 1u);
  EXPECT_EQ(report.calc.mismatched, 0u);
}

}  // namespace
}  // namespace check_pivots_test
}  // namespace tabloom::cli
