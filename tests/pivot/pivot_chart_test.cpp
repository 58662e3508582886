// PivotCharts: link texts written, read and matched; references of charted
// rows; series built from rendered reports; and linked charts following a
// placement with their error bars kept by series name.
#include "model/chart.h"
#include "model/pivot_table.h"
#include "pivot/pivot_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/workbook.h"
#include "pivot/pivot_place.h"
#include "pivot/pivot_render.h"

namespace tabloom::pivot {
namespace pivot_chart_test {
namespace {

using core::CellRef;
using core::Value;

// A link is the sheet name, "!" and the table name. A space or an apostrophe in the sheet name
// calls for quotes, with inner apostrophes doubled.
TEST(PivotChartLinks, WriteParseAndMatch) {
  EXPECT_EQ(pivot_link_text("Sales", "PivotTable1"), "Sales!PivotTable1");
  EXPECT_EQ(pivot_link_text("Q1 data", "PivotTable1"), "'Q1 data'!PivotTable1");
  EXPECT_EQ(pivot_link_text("Bob's", "P"), "'Bob''s'!P");

  using Parsed = std::optional<std::pair<std::string, std::string>>;
  struct Case {
    std::string text;
    Parsed parsed;
  };
  // A leading [workbook] part is dropped, as are blanks at the ends and around the "!". The last
  // "!" is the divider, so "a!b!P" splits into "a!b" and "P". An empty name on either side gives
  // no link.
  const Case cases[] = {
      {"Sales!PivotTable1", std::pair<std::string, std::string>{"Sales", "PivotTable1"}},
      {" [Book1.xlsx]'my data'!pivottable1 ", std::pair<std::string, std::string>{"my data", "pivottable1"}},
      {"'It''s' ! P ", std::pair<std::string, std::string>{"It's", "P"}},
      {"a!b!P", std::pair<std::string, std::string>{"a!b", "P"}},
      {"NoBang", std::nullopt},
      {"!P", std::nullopt},
      {"Sales!", std::nullopt},
      {"[Book1.xlsx", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_pivot_link(c.text), c.parsed) << c.text;

  // Parsing keeps the letter case as written, and it is the matching that ignores it. Both names
  // must agree in full: "Sale" does not match "Sales".
  EXPECT_TRUE(pivot_link_matches("[Book1.xlsx]'my data'!pivottable1", "My Data", "PivotTable1"));
  EXPECT_FALSE(pivot_link_matches("Sales!PivotTable1", "Sales", "PivotTable2"));
  EXPECT_FALSE(pivot_link_matches("Sales!PivotTable1", "Sale", "PivotTable1"));
}

TEST(PivotChartLinks, CellReferences) {
  struct Case {
    std::string sheet;
    std::vector<std::uint32_t> rows;
    std::optional<std::string> expected;
  };
  // Rows and the column count from the report's corner. With the corner at zero-based row 2,
  // report row 1 is sheet row 3, written $4. Consecutive rows join into one area, so 1, 2, 4, 5, 7
  // gives three areas, put in parentheses with the sheet name repeated in each.
  const Case cases[] = {
      {"Sheet1", {1, 2}, "Sheet1!$B$4:$B$5"},
      {"Sheet1", {1}, "Sheet1!$B$4"},
      {"My data", {1, 2, 4, 5, 7}, "('My data'!$B$4:$B$5,'My data'!$B$7:$B$8,'My data'!$B$10)"},
      {"Sheet1", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pivot_cells_reference(c.sheet, CellRef{2, 0}, 1, c.rows), c.expected) << c.sheet;
  }
}

TEST(PivotChartSeries, FromALaidOutReport) {
  RenderedPivot r;
  // The report is filled in by hand with just the members the series are built from. Each
  // chart_series entry pairs a report column with a label, so columns 1 and 2 become B and C.
  r.chart_rows = {1, 2};
  r.category_column = 0;
  r.chart_series = {{1, "2023 - Sum of Sales"}, {2, "Say \"hi\""}};
  const std::vector<model::Series> series = pivot_chart_series("Sheet1", CellRef{2, 0}, r);
  ASSERT_EQ(series.size(), 2u);
  // The name is stored as a quoted text literal, so quotes inside the label are doubled.
  EXPECT_EQ(series[0].name, std::optional<std::string>("\"2023 - Sum of Sales\""));
  EXPECT_EQ(series[0].categories, std::optional<std::string>("Sheet1!$A$4:$A$5"));
  EXPECT_EQ(series[0].values, "Sheet1!$B$4:$B$5");
  EXPECT_EQ(series[1].name, std::optional<std::string>("\"Say \"\"hi\"\"\""));
  EXPECT_EQ(series[1].values, "Sheet1!$C$4:$C$5");
  EXPECT_TRUE(series[1].error_bars.empty());
  EXPECT_FALSE(series[1].secondary);

  // Without a category column the series have no categories; without
  // charted rows there are no series.
  r.category_column.reset();
  EXPECT_FALSE(pivot_chart_series("Sheet1", CellRef{2, 0}, r)[0].categories);
  r.chart_rows.clear();
  EXPECT_TRUE(pivot_chart_series("Sheet1", CellRef{2, 0}, r).empty());

  // At most 10,000 charted rows are referenced.
  RenderedPivot big;
  // The rows follow one another from 0 and form a single area, so the cut shows up as its last
  // row, 10000.
  for (std::uint32_t i = 0; i < 10'005; ++i) big.chart_rows.push_back(i);
  big.chart_series = {{1, "S"}};
  EXPECT_EQ(pivot_chart_series("Sheet1", CellRef{0, 0}, big)[0].values, "Sheet1!$B$1:$B$10000");
}

// Row and column are zero-based, as is the sheet index.
void put(model::Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t col, Value v) {
  wb.sheet_mut(sheet)->set_cell(row, col, model::Cell::from_value(std::move(v)));
}

TEST(PivotChartSeries, OutlineWithSubtotalsChartsOnlyInnerRows) {
  model::Workbook wb;
  wb.sheet_mut(0)->name = "My data";
  const char* rows[][3] = {{"Region", "Product", "Sales"},
                           {"East", "Apple", "1"},
                           {"East", "Pear", "2"},
                           {"West", "Apple", "3"},
                           {"West", "Pear", "4"}};
  for (std::uint32_t r = 0; r < 5; ++r) {
    for (std::uint32_t c = 0; c < 3; ++c) {
      // The header row must stay text: std::stod would throw on "Sales".
      put(wb, 0, r, c, r > 0 && c == 2 ? Value::number(std::stod(rows[r][c])) : Value::text(rows[r][c]));
    }
  }
  model::PivotTable p;
  p.source = "A1:C5";
  // The report starts at F1, clear of its source in A1:C5 on the same sheet.
  p.anchor = CellRef{0, 5};
  p.layout = model::PivotLayout::Outline;
  // Totals go below their group, so East Total gets a row of its own between the two runs of
  // product rows.
  p.subtotals_top = false;
  p.rows = {model::PivotField{"Region", model::PivotSort::Asc, model::PivotDateGroup::None, {}},
            model::PivotField{"Product", model::PivotSort::Asc, model::PivotDateGroup::None, {}}};
  p.values = {
      model::PivotValue{"Sales", model::PivotFunc::Sum, "Sum of Sales", model::PivotShowAs::Normal, {}}};
  const core::Result<RenderedPivot> r = render_pivot(wb, p, 0);
  // The assertion must come before *r below, which needs a report to be there.
  ASSERT_TRUE(r.ok()) << r.error();
  // Header F1, East F2, items rows 3-4, East Total 5, West 6, items 7-8.
  const std::vector<model::Series> series = pivot_chart_series("My data", p.anchor, *r);
  ASSERT_EQ(series.size(), 1u);
  // Categories come from column G, where the inner field Product stands. The region rows and
  // totals are left out, so each region adds one area: rows 3 to 4 and rows 7 to 8.
  EXPECT_EQ(series[0].categories, std::optional<std::string>("('My data'!$G$3:$G$4,'My data'!$G$7:$G$8)"));
  EXPECT_EQ(series[0].values, "('My data'!$H$3:$H$4,'My data'!$H$7:$H$8)");
}

TEST(PivotChartSeries, LinkedChartsFollowPlacement) {
  model::Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  // The report's sheet has to exist before the table is added to it at index 1. The charts go on
  // sheet 0, so the update must reach charts on other sheets than the report's.
  wb.push_sheet(model::Sheet::new_named("Report"));
  put(wb, 0, 0, 0, Value::text("Region"));
  put(wb, 0, 0, 1, Value::text("Sales"));
  put(wb, 0, 1, 0, Value::text("East"));
  put(wb, 0, 1, 1, Value::number(5));
  put(wb, 0, 2, 0, Value::text("West"));
  put(wb, 0, 2, 1, Value::number(7));
  model::PivotTable p;
  p.source = "Data!A1:B3";
  p.anchor = CellRef{2, 0};
  p.rows = {model::PivotField{"Region", model::PivotSort::Asc, model::PivotDateGroup::None, {}}};
  p.values = {
      model::PivotValue{"Sales", model::PivotFunc::Sum, "Sum of Sales", model::PivotShowAs::Normal, {}}};
  wb.sheet_mut(1)->pivots.push_back(p);

  model::ErrorBars bars;
  model::Series kept;
  // Error bars are carried over by series name, so this must be spelled as the built series spells
  // it, quotes included.
  kept.name = "\"Sum of Sales\"";
  kept.values = "Report!$B$1";
  kept.error_bars = {bars};
  model::Series gone;
  gone.name = "\"Old\"";
  gone.values = "Report!$C$1";
  model::Chart linked;
  // The letter case differs from the sheet name "Report", and the table is given no name here, yet
  // the link has to find it.
  linked.pivot = "report!pivottable1";
  // `gone` stands first and has no error bars. Carrying them over by position instead of by name
  // would leave the one new series without any.
  linked.series = {gone, kept};
  model::Chart plain;
  // This chart has the same series but no link, so placing the report must leave it alone.
  plain.series = {kept};
  wb.sheet_mut(0)->charts = {linked, plain};

  ASSERT_TRUE(place_pivot(wb, 1, 0, false).ok());
  const model::Chart& followed = wb.sheet(0)->charts[0];
  // The old series are replaced, not added to: "Old" has no counterpart in the report and
  // disappears.
  ASSERT_EQ(followed.series.size(), 1u);
  EXPECT_EQ(followed.series[0].name, kept.name);
  // The corner is A3, so the header takes row 3 and East and West follow in rows 4 and 5. The old
  // reference to $B$1 is gone.
  EXPECT_EQ(followed.series[0].values, "Report!$B$4:$B$5");
  EXPECT_EQ(followed.series[0].categories, std::optional<std::string>("Report!$A$4:$A$5"));
  EXPECT_EQ(followed.series[0].error_bars.size(), 1u);
  EXPECT_EQ(wb.sheet(0)->charts[1], plain);
}

}  // namespace
}  // namespace pivot_chart_test
}  // namespace tabloom::pivot
