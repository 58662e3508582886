// The PivotTable argument helpers and the what-if and sample-workbook helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/pivot_args/internal/pivot_args.h"
#include "engine/samples/internal/samples.h"
#include "engine/whatif/internal/whatif_helpers.h"

namespace tabloom::engine {
namespace pivot_whatif_helpers_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

// Folds both outcomes into one string, so a test can compare a spelling and a refusal the same
// way. The accepted view is copied into a std::string; a refusal gets the prefix "error: ".
std::string area(std::optional<std::string_view> text) {
  CommandResult<std::string_view> r = parse_pivot_area_arg("pivot.addField", text);
  return r.ok() ? std::string(r.value()) : "error: " + r.error().text();
}

TEST(PivotArgs, AreaSpellings) {
  for (std::string_view rows : {"Rows", "ROW", "row"}) EXPECT_EQ(area(rows), "rows");
  EXPECT_EQ(area("Cols"), "columns");
  EXPECT_EQ(area("Data"), "values");
  EXPECT_EQ(area("Filter"), "filters");
  // An absent argument gets its own "missing" message, while a present but unmatched one is quoted
  // back as an unknown area.
  EXPECT_EQ(area(std::nullopt),
            "error: invalid parameters for `pivot.addField`: missing `area` (rows|columns|values|filters)");
  // Blanks are not trimmed: " rows" is refused even though "rows" is accepted. The next case shows
  // that the quoted text has been lowercased, "Totals" coming back as `totals`.
  EXPECT_EQ(
      area(" rows"),
      "error: invalid parameters for `pivot.addField`: unknown area ` rows` (rows|columns|values|filters)");
  EXPECT_EQ(
      area("Totals"),
      "error: invalid parameters for `pivot.addField`: unknown area `totals` (rows|columns|values|filters)");
}

TEST(PivotArgs, FieldsAndTables) {
  model::PivotTable pivot;
  pivot.id = 2;
  pivot.name = "PivotTable1";
  model::PivotField region;
  region.source_col = "Region";
  pivot.columns.push_back(region);
  region.sort = model::PivotSort::Desc;
  // The same local field is pushed twice, with the sort set in between, so columns and rows hold
  // separate copies of Region and only the row copy sorts descending.
  pivot.rows.push_back(region);
  model::PivotValue sales;
  sales.source_col = "Sales";
  pivot.values.push_back(sales);
  pivot.calculated_fields.push_back(model::PivotCalcField{"Profit", "=Sales-Cost"});
  pivot.last_range = rng("B2:D5");

  CommandResult<model::PivotField*> found = find_row_or_column_field("pivot.sort", pivot, "region");
  ASSERT_TRUE(found.ok());
  // Comparing addresses proves that the row copy is found although the columns hold the same name,
  // and that the caller gets a pointer into the pivot, not to a copy.
  EXPECT_EQ(found.value(), &pivot.rows[0]);
  // Sales exists in this pivot, but only in the values area, which this lookup does not accept.
  CommandResult<model::PivotField*> missing = find_row_or_column_field("pivot.sort", pivot, "Sales");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(),
            "invalid parameters for `pivot.sort`: `Sales` isn't in the rows or columns area");

  // Calculated fields match after trimming and without regard to case. The assertion must stop the
  // test on null, because the next line dereferences the result.
  ASSERT_NE(find_calculated_field(pivot, "  PROFIT  "), nullptr);
  EXPECT_EQ(find_calculated_field(pivot, "  PROFIT  ")->name, "Profit");
  EXPECT_EQ(find_calculated_field(pivot, "Region"), nullptr);

  // A number is compared with the id and a text with the name in any letter case. 2.5 must not be
  // cut down to id 2, and a boolean matches nothing.
  EXPECT_TRUE(pivot_argument_matches(js("2"), pivot));
  EXPECT_FALSE(pivot_argument_matches(js("1"), pivot));
  EXPECT_TRUE(pivot_argument_matches(js(R"("pivottable1")"), pivot));
  EXPECT_FALSE(pivot_argument_matches(js("true"), pivot));
  EXPECT_FALSE(pivot_argument_matches(js("2.5"), pivot));
  // The last range B2:D5 includes its end corner, so D5 is inside and E5, one column further, is
  // outside.
  EXPECT_TRUE(pivot_contains_cell(pivot, at("D5")));
  EXPECT_FALSE(pivot_contains_cell(pivot, at("E5")));
  EXPECT_EQ(pivot_not_found_message(js("7")), "no PivotTable `7`");
  EXPECT_EQ(pivot_not_found_message(js(R"("Sales")")), "no PivotTable `Sales`");
}

TEST(WhatIfHelpers, SmallRoutines) {
  EXPECT_EQ(sample_title("budget"), "Household Budget");
  EXPECT_EQ(sample_title("grades"), "Gradebook");
  // Sample keys are case-sensitive; an unknown or empty key falls back to "Sample".
  EXPECT_EQ(sample_title("Budget"), "Sample");
  EXPECT_EQ(sample_title(""), "Sample");
  EXPECT_EQ(split_consolidate_sources("Sheet1!A1:B2"), std::vector<std::string>{"Sheet1!A1:B2"});
  // An empty piece between two semicolons is kept, so later sources keep their positions.
  EXPECT_EQ(split_consolidate_sources("a;;b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(consolidate_source_text(js("3")), std::nullopt);
  EXPECT_EQ(consolidate_source_text(js("null")), std::nullopt);
  EXPECT_EQ(consolidate_source_text(js(R"("x")")), "x");
  EXPECT_FALSE(consolidate_label_eq(core::Value::number(1), core::Value::text("1")));
  EXPECT_TRUE(consolidate_label_eq(core::Value::text("East"), core::Value::text("East")));
  EXPECT_TRUE(scenario_name_eq("Best", "Best"));
  EXPECT_FALSE(scenario_name_eq("Best", "best"));
  const std::vector<int> none;
  // With no criteria the row passes without asking the predicate, which would have said no.
  EXPECT_TRUE(advanced_filter_row_passes(none, [](int) { return false; }));
  int tried = 0;
  const std::vector<int> criteria = {1, 2, 3};
  // All criteria must hold and the check stops at the first failure: 1 passes, 2 fails, 3 is not
  // tried, so the counter ends at 2.
  EXPECT_FALSE(advanced_filter_row_passes(criteria, [&](int c) {
    ++tried;
    return c != 2;
  }));
  EXPECT_EQ(tried, 2);
  EXPECT_FALSE(data_table_input_given(""));
  // The two helpers take the last two arguments in opposite order: (1, 4, 7) here and (1, 7, 4)
  // for the column form both give the key {1, 4, 7}.
  EXPECT_EQ(data_table_cell_in_row(1, 4, 7), (calc::CellKey{1, 4, 7}));
  EXPECT_EQ(data_table_cell_in_column(1, 7, 4), (calc::CellKey{1, 4, 7}));
}

}  // namespace
}  // namespace pivot_whatif_helpers_test
}  // namespace tabloom::engine
