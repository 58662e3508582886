// PivotTable rendering: the grids of the three layout forms with row and
// column fields, several value fields, every summary function and show-as
// mode, totals on and off, the Values entry on rows, date groups, filters,
// blank items, calculated fields, the empty PivotTable and the limits.
#include "pivot/pivot_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../support/show_value.h"
#include "core/date.h"
#include "model/pivot_table.h"
#include "model/workbook.h"

namespace tabloom::pivot {
namespace pivot_render_test {
namespace {

using core::Value;
using model::PivotFunc;
using model::PivotLayout;
using model::PivotShowAs;
using test_support::show;
using Grid = std::vector<std::vector<std::string>>;

// The data every test starts from, held independently of the sheet so that
// expected totals are computed here.
struct Sale {
  std::string_view region;
  std::string_view product;
  double year;
  double sales;
  double cost;
};
// Sums used throughout: East 10 + 30 + 5 = 45, West 20 + 40 = 60, 105 overall; the costs are 17,
// 24 and 41. East and Apple are met first, which fixes the order of unsorted items, and West has
// no Apple sale in 2024, which gives one empty combination.
const std::vector<Sale> kSales = {
    {"East", "Apple", 2023, 10, 4}, {"West", "Apple", 2023, 20, 8}, {"East", "Pear", 2024, 30, 12},
    {"West", "Pear", 2024, 40, 16}, {"East", "Apple", 2024, 5, 1},
};

// The member pointer picks the column to add up, sales unless the caller passes another such as
// &Sale::cost, so one helper serves both value fields.
double total(const std::function<bool(const Sale&)>& keep, double Sale::*field = &Sale::sales) {
  double sum = 0;
  for (const Sale& s : kSales)
    if (keep(s)) sum += s.*field;
  return sum;
}
// The region is captured by value, because the returned predicate lives on after this function's
// parameter is gone.
auto region_is(std::string r) {
  return [r](const Sale& s) { return s.region == r; };
}
auto all() {
  return [](const Sale&) { return true; };
}

// Expected and rendered values pass through the same show(), so whole grids can be compared as
// text and a mismatch prints readably.
std::string T(std::string_view s) { return show(Value::text(s)); }
std::string N(double x) { return show(Value::number(x)); }
const std::string E = show(Value());

// Rows and columns count from zero here, unlike the A1 text in the source ranges. The style
// defaults to id 0; the date test passes its own.
void put(model::Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t col, Value v,
         model::StyleId style = 0) {
  model::Cell c = model::Cell::from_value(std::move(v));
  c.style = style;
  wb.sheet_mut(sheet)->set_cell(row, col, std::move(c));
}

// Data!A1:E6 holds kSales under Region, Product, Year, Sales, Cost; a second
// sheet Report holds the PivotTable.
model::Workbook sales_workbook() {
  model::Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  wb.push_sheet(model::Sheet::new_named("Report"));
  const char* headers[] = {"Region", "Product", "Year", "Sales", "Cost"};
  for (std::uint32_t c = 0; c < 5; ++c) put(wb, 0, 0, c, Value::text(headers[c]));
  // Record r goes to row r + 1 below the headers, so five records end in sheet row 6 and fill
  // A1:E6.
  for (std::uint32_t r = 0; r < kSales.size(); ++r) {
    const Sale& s = kSales[r];
    put(wb, 0, r + 1, 0, Value::text(s.region));
    put(wb, 0, r + 1, 1, Value::text(s.product));
    put(wb, 0, r + 1, 2, Value::number(s.year));
    put(wb, 0, r + 1, 3, Value::number(s.sales));
    put(wb, 0, r + 1, 4, Value::number(s.cost));
  }
  return wb;
}

// Only the column name is set; sort, date grouping, collapsed items and item order keep the
// defaults of the model unless a test changes them.
model::PivotField field(std::string name) {
  model::PivotField f;
  f.source_col = std::move(name);
  return f;
}

model::PivotValue value(std::string source, PivotFunc func, std::string caption,
                        PivotShowAs show_as = PivotShowAs::Normal) {
  model::PivotValue v;
  v.source_col = std::move(source);
  v.func = func;
  v.name = std::move(caption);
  v.show_as = show_as;
  return v;
}

model::PivotTable pivot_by_region() {
  model::PivotTable p;
  p.source = "Data!A1:E6";
  // Row 2, column 0 is A3. The anchor does not move anything within the rendered grid, whose rows
  // count from zero, but it does set the range in the report.
  p.anchor = core::CellRef{2, 0};
  p.rows = {field("Region")};
  p.values = {value("Sales", PivotFunc::Sum, "Sum of Sales")};
  return p;
}

// Keeps the values and drops cell kinds, indents and number formats, so tests that care about
// those look at the rendered result itself.
Grid texts(const RenderedPivot& r) {
  Grid g;
  for (const auto& row : r.grid) {
    std::vector<std::string> out;
    for (const PivotCell& c : row) out.push_back(show(c.value));
    g.push_back(std::move(out));
  }
  return g;
}

// A failed rendering is recorded with its message, and an empty result is returned so that the
// helper can still hand back a value. The last argument of render_pivot is the index of the sheet
// the PivotTable is on.
RenderedPivot render_ok(const model::Workbook& wb, const model::PivotTable& p) {
  core::Result<RenderedPivot> r = render_pivot(wb, p, 1);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : RenderedPivot{};
}

// Success becomes the marker "<ok>", so allowed and refused definitions can be checked with the
// same kind of comparison.
std::string render_error(const model::Workbook& wb, const model::PivotTable& p) {
  core::Result<RenderedPivot> r = render_pivot(wb, p, 1);
  return r.ok() ? std::string("<ok>") : r.error();
}

std::vector<PivotRowKind> kinds(const RenderedPivot& r) {
  std::vector<PivotRowKind> out;
  for (const PivotRowInfo& i : r.row_kinds) out.push_back(i.kind);
  return out;
}

TEST(PivotRender, CompactRowsWithGrandTotal) {
  const model::Workbook wb = sales_workbook();
  const RenderedPivot r = render_ok(wb, pivot_by_region());
  // With the data above the value column reads 45, 60 and 105.
  const Grid expected = {
      {T("Row Labels"), T("Sum of Sales")},
      {T("East"), N(total(region_is("East")))},
      {T("West"), N(total(region_is("West")))},
      {T("Grand Total"), N(total(all()))},
  };
  EXPECT_EQ(texts(r), expected);
  EXPECT_EQ(r.width, 2u);
  EXPECT_EQ(r.rows_above, 0u);
  EXPECT_EQ(r.category_column, std::optional<std::uint32_t>(0));
  // Chart rows are grid rows: the header in row 0 and the grand total in row 3 are left out, since
  // a total plotted beside its parts would distort the chart.
  EXPECT_EQ(r.chart_rows, (std::vector<std::uint32_t>{1, 2}));
  ASSERT_EQ(r.chart_series.size(), 1u);
  EXPECT_EQ(r.chart_series[0].column, 1u);
  EXPECT_EQ(r.chart_series[0].header, "Sum of Sales");
  EXPECT_EQ(kinds(r), (std::vector<PivotRowKind>{PivotRowKind::Header, PivotRowKind::Item, PivotRowKind::Item,
                                                 PivotRowKind::GrandTotal}));
  EXPECT_EQ(r.grid[1][0].kind, PivotCellKind::RowLabel);
  EXPECT_EQ(r.grid[1][1].kind, PivotCellKind::Value);
  EXPECT_EQ(r.grid[3][1].kind, PivotCellKind::GrandTotal);
}

TEST(PivotRender, ColumnFieldWithGrandTotalColumn) {
  const model::Workbook wb = sales_workbook();
  model::PivotTable p = pivot_by_region();
  p.columns = {field("Year")};
  const RenderedPivot r = render_ok(wb, p);
  // An empty region takes in all regions, which gives the total row: 10 + 20 = 30 for 2023 and 30
  // + 40 + 5 = 75 for 2024.
  auto cell = [](std::string region, double year) {
    return N(total([=](const Sale& s) { return (region.empty() || s.region == region) && s.year == year; }));
  };
  const Grid expected = {
      {T("Sum of Sales"), T("Column Labels"), E, E},
      {T("Row Labels"), N(2023), N(2024), T("Grand Total")},
      {T("East"), cell("East", 2023), cell("East", 2024), N(total(region_is("East")))},
      {T("West"), cell("West", 2023), cell("West", 2024), N(total(region_is("West")))},
      {T("Grand Total"), cell("", 2023), cell("", 2024), N(total(all()))},
  };
  EXPECT_EQ(texts(r), expected);
  EXPECT_EQ(r.grid[1][1].kind, PivotCellKind::ColumnLabel);
  // Series for the item columns only, not the grand-total column.
  ASSERT_EQ(r.chart_series.size(), 2u);
  // With one value field the column item alone names the series; the caption is added once there
  // are several value fields.
  EXPECT_EQ(r.chart_series[0].header, "2023");
  EXPECT_EQ(r.chart_series[1].column, 2u);
}

TEST(PivotRender, LayoutFormsWithTwoRowFields) {
  const model::Workbook wb = sales_workbook();
  const auto cell = [](std::string region, std::string product) {
    return N(total([=](const Sale& s) { return s.region == region && s.product == product; }));
  };
  const std::string east = N(total(region_is("East")));
  const std::string west = N(total(region_is("West")));
  const std::string grand = N(total(all()));
  struct Case {
    PivotLayout layout;
    bool subtotals_top;
    Grid expected;
  };
  // Compact puts both fields in one column and the group's sum on its heading row. Outline gives
  // each field a column, and with subtotals_top off the heading stays empty and a Total row
  // follows the items. Tabular starts the first item on the group's own row. The sums are the same
  // in all three: East 15 + 30 = 45, West 20 + 40 = 60.
  const Case cases[] = {
      {PivotLayout::Compact,
       true,
       {{T("Row Labels"), T("Sum of Sales")},
        {T("East"), east},
        {T("Apple"), cell("East", "Apple")},
        {T("Pear"), cell("East", "Pear")},
        {T("West"), west},
        {T("Apple"), cell("West", "Apple")},
        {T("Pear"), cell("West", "Pear")},
        {T("Grand Total"), grand}}},
      {PivotLayout::Outline,
       false,
       {{T("Region"), T("Product"), T("Sum of Sales")},
        {T("East"), E, E},
        {E, T("Apple"), cell("East", "Apple")},
        {E, T("Pear"), cell("East", "Pear")},
        {T("East Total"), E, east},
        {T("West"), E, E},
        {E, T("Apple"), cell("West", "Apple")},
        {E, T("Pear"), cell("West", "Pear")},
        {T("West Total"), E, west},
        {T("Grand Total"), E, grand}}},
      // Tabular ignores subtotals_top: the subtotal row follows its group.
      {PivotLayout::Tabular,
       true,
       {{T("Region"), T("Product"), T("Sum of Sales")},
        {T("East"), T("Apple"), cell("East", "Apple")},
        {E, T("Pear"), cell("East", "Pear")},
        {T("East Total"), E, east},
        {T("West"), T("Apple"), cell("West", "Apple")},
        {E, T("Pear"), cell("West", "Pear")},
        {T("West Total"), E, west},
        {T("Grand Total"), E, grand}}},
  };
  for (const Case& c : cases) {
    model::PivotTable p = pivot_by_region();
    p.rows = {field("Region"), field("Product")};
    p.layout = c.layout;
    p.subtotals_top = c.subtotals_top;
    const RenderedPivot r = render_ok(wb, p);
    EXPECT_EQ(texts(r), c.expected) << static_cast<int>(c.layout);
  }
}

TEST(PivotRender, CompactIndentsAndOutlineKindsAndChartRows) {
  const model::Workbook wb = sales_workbook();
  model::PivotTable p = pivot_by_region();
  p.rows = {field("Region"), field("Product")};
  RenderedPivot r = render_ok(wb, p);
  // Compact form has a single label column, so the indent is what tells a product from its region.
  EXPECT_EQ(r.grid[1][0].indent, 0);
  EXPECT_EQ(r.grid[2][0].indent, 1);
  EXPECT_TRUE(r.row_kinds[1].outer);
  EXPECT_FALSE(r.row_kinds[2].outer);
  // Rows 1 and 4 are the region headings and row 7 is the grand total. Leaving them out keeps each
  // sale from being charted twice.
  EXPECT_EQ(r.chart_rows, (std::vector<std::uint32_t>{2, 3, 5, 6}));
  EXPECT_EQ(r.category_column, std::optional<std::uint32_t>(0));

  p.layout = PivotLayout::Outline;
  p.subtotals_top = false;
  r = render_ok(wb, p);
  // In outline form the products have a column of their own, so the chart categories move from
  // column 0 to column 1.
  EXPECT_EQ(r.category_column, std::optional<std::uint32_t>(1));
  // A group heading has the kind Item like the rows below it; the separate Subtotal kind is for
  // the Total row after the group.
  EXPECT_EQ(kinds(r), (std::vector<PivotRowKind>{PivotRowKind::Header, PivotRowKind::Item, PivotRowKind::Item,
                                                 PivotRowKind::Item, PivotRowKind::Subtotal,
                                                 PivotRowKind::Item, PivotRowKind::Item, PivotRowKind::Item,
                                                 PivotRowKind::Subtotal, PivotRowKind::GrandTotal}));
}

TEST(PivotRender, CollapsedItems) {
  const model::Workbook wb = sales_workbook();
  const auto cell = [](std::string region, std::string product) {
    return N(total([=](const Sale& s) { return s.region == region && s.product == product; }));
  };
  model::PivotTable p = pivot_by_region();
  p.rows = {field("Region"), field("Product")};
  // Collapsed items are matched without regard to case, so "EAST" closes East.
  p.rows[0].collapsed_items = {"EAST"};
  p.rows[1].collapsed_items = {"Apple"};  // innermost: nothing deeper to hide
  RenderedPivot r = render_ok(wb, p);
  EXPECT_EQ(texts(r), (Grid{{T("Row Labels"), T("Sum of Sales")},
                            {T("East"), N(total(region_is("East")))},
                            {T("West"), N(total(region_is("West")))},
                            {T("Apple"), cell("West", "Apple")},
                            {T("Pear"), cell("West", "Pear")},
                            {T("Grand Total"), N(total(all()))}}));
  EXPECT_TRUE(r.row_kinds[1].outer);
  // The closed East row has no product rows to speak for it, so it joins the chart itself, while
  // the open West heading in row 2 stays out. The plotted rows 1, 3 and 4 therefore still add up
  // to 105.
  EXPECT_EQ(r.chart_rows, (std::vector<std::uint32_t>{1, 3, 4}));

  p.layout = PivotLayout::Tabular;
  r = render_ok(wb, p);
  // A closed group shows its sum on its own row, so no "East Total" row follows; West is open and
  // keeps its total row, here in row 4.
  EXPECT_EQ(texts(r)[1], (std::vector<std::string>{T("East"), E, N(total(region_is("East")))}));
  EXPECT_FALSE(r.row_kinds[1].outer);
  EXPECT_EQ(texts(r)[4], (std::vector<std::string>{T("West Total"), E, N(total(region_is("West")))}));

  // A collapsed column item stands for its whole group.
  p = pivot_by_region();
  p.columns = {field("Year"), field("Product")};
  p.columns[0].collapsed_items = {"2023"};
  r = render_ok(wb, p);
  // An empty region or product widens the sum to all of them, which serves the total row and the
  // columns that stand for a whole year.
  auto at = [](std::string region, double year, std::string product) {
    return N(total([=](const Sale& s) {
      return (region.empty() || s.region == region) && s.year == year &&
             (product.empty() || s.product == product);
    }));
  };
  // 2023 is closed into one column, while 2024 opens into Apple, Pear and its own total. West's
  // row reads 20, empty, 40, 40 and 60: with no Apple sale in 2024 the cell is empty and not 0.
  EXPECT_EQ(texts(r), (Grid{{T("Sum of Sales"), T("Column Labels"), E, E, E, E},
                            {E, N(2023), N(2024), E, T("2024 Total"), T("Grand Total")},
                            {T("Row Labels"), E, T("Apple"), T("Pear"), E, E},
                            {T("East"), at("East", 2023, ""), at("East", 2024, "Apple"),
                             at("East", 2024, "Pear"), at("East", 2024, ""), N(total(region_is("East")))},
                            {T("West"), at("West", 2023, ""), E, at("West", 2024, "Pear"),
                             at("West", 2024, ""), N(total(region_is("West")))},
                            {T("Grand Total"), at("", 2023, ""), at("", 2024, "Apple"), at("", 2024, "Pear"),
                             at("", 2024, ""), N(total(all()))}}));
}

TEST(PivotRender, TotalsSwitchedOff) {
  const model::Workbook wb = sales_workbook();
  model::PivotTable p = pivot_by_region();
  p.rows = {field("Region"), field("Product")};
  p.columns = {field("Year")};
  p.subtotals = false;
  // The two grand-total switches work independently: this one controls the total column at the end
  // of the rows, and the next one the total row at the bottom.
  p.grand_totals_rows = false;
  p.grand_totals_cols = false;
  const RenderedPivot r = render_ok(wb, p);
  // Caption row, one column header row, then the East and West headings
  // without values and their items; no grand-total row or column.
  ASSERT_EQ(r.grid.size(), 2u + 6u);
  // One label column and one column for each of the two years.
  EXPECT_EQ(r.width, 3u);
  // With subtotals off, a heading must not show the sum of its group, although compact form would
  // otherwise put it there.
  EXPECT_EQ(texts(r)[2], (std::vector<std::string>{T("East"), E, E}));
  EXPECT_EQ(texts(r)[3], (std::vector<std::string>{T("Apple"), N(10), N(5)}));
  EXPECT_EQ(r.row_kinds.back().kind, PivotRowKind::Item);
}

TEST(PivotRender, SortModes) {
  const model::Workbook wb = sales_workbook();
  struct Case {
    model::PivotSort sort;
    std::vector<std::string> order;
  };
  // Pear first appears after Apple; Desc reverses the item order.
  for (const Case& c : {Case{model::PivotSort::Asc, {T("Apple"), T("Pear")}},
                        Case{model::PivotSort::Desc, {T("Pear"), T("Apple")}},
                        Case{model::PivotSort::None, {T("Apple"), T("Pear")}}}) {
    model::PivotTable p = pivot_by_region();
    p.rows = {field("Product")};
    p.rows[0].sort = c.sort;
    const Grid g = texts(render_ok(wb, p));
    // Row 0 is the header, so the two items stand in rows 1 and 2. Apple is met first, so the
    // unsorted order happens to agree with the ascending one.
    EXPECT_EQ((std::vector<std::string>{g[1][0], g[2][0]}), c.order);
  }
}

// A field without a sort that keeps an order of its own shows the items it
// names in that order (letter case aside), the others after them in the
// order the data meets them; a sort overrides it.
TEST(PivotRender, AStoredItemOrderLeadsAFieldWithoutASort) {
  const model::Workbook wb = sales_workbook();
  struct Case {
    model::PivotSort sort;
    std::vector<std::string> item_order;
    std::vector<std::string> order;
  };
  // "PEAR" alone moves Pear to the front and leaves Apple to follow. "Banana" is not in the data
  // and adds no row. In the last case the ascending sort wins over the stored order.
  for (const Case& c : {Case{model::PivotSort::None, {"PEAR"}, {T("Pear"), T("Apple")}},
                        Case{model::PivotSort::None, {"Banana", "Apple"}, {T("Apple"), T("Pear")}},
                        Case{model::PivotSort::None, {"Pear", "Apple"}, {T("Pear"), T("Apple")}},
                        Case{model::PivotSort::Asc, {"Pear"}, {T("Apple"), T("Pear")}}}) {
    model::PivotTable p = pivot_by_region();
    p.rows = {field("Product")};
    p.rows[0].sort = c.sort;
    p.rows[0].item_order = c.item_order;
    const Grid g = texts(render_ok(wb, p));
    EXPECT_EQ((std::vector<std::string>{g[1][0], g[2][0]}), c.order);
  }
}

TEST(PivotRender, TwoValueFieldsUnderColumnItems) {
  const model::Workbook wb = sales_workbook();
  model::PivotTable p = pivot_by_region();
  p.columns = {field("Year")};
  p.values = {value("Sales", PivotFunc::Sum, "Sum of Sales"),
              value("Sales", PivotFunc::Count, "Count of Sales")};
  const RenderedPivot r = render_ok(wb, p);
  const Grid g = texts(r);
  // Three header rows, namely the caption, the years and the value captions, and then East, West
  // and the grand total.
  ASSERT_EQ(g.size(), 3u + 3u);
  // With two value fields no single caption fits the corner, so it stays empty.
  EXPECT_EQ(g[0], (std::vector<std::string>{E, T("Column Labels"), E, E, E, E, E}));
  // Each year covers two columns and is written over the first of them. The grand totals carry
  // their full captions in this row, so the cells below them in the next row are empty.
  EXPECT_EQ(g[1], (std::vector<std::string>{E, N(2023), E, N(2024), E, T("Total Sum of Sales"),
                                            T("Total Count of Sales")}));
  EXPECT_EQ(g[2], (std::vector<std::string>{T("Row Labels"), T("Sum of Sales"), T("Count of Sales"),
                                            T("Sum of Sales"), T("Count of Sales"), E, E}));
  // East has one sale in 2023 and two in 2024: 10 and 1, then 30 + 5 = 35 and 2, then 45 and 3 for
  // both years.
  EXPECT_EQ(g[3], (std::vector<std::string>{T("East"), N(10), N(1), N(30 + 5), N(2), N(45), N(3)}));
  // Two years times two value fields; the two grand-total columns give no series.
  EXPECT_EQ(r.chart_series.size(), 4u);
  EXPECT_EQ(r.chart_series[1].header, "2023 - Count of Sales");
  // A count gets no number format; a sum takes the source column's (General: none).
  EXPECT_FALSE(r.number_format(r.grid[3][2]).has_value());
}

TEST(PivotRender, ValuesOnRows) {
  const model::Workbook wb = sales_workbook();
  model::PivotTable p = pivot_by_region();
  p.values = {value("Sales", PivotFunc::Sum, "Sum of Sales"), value("Cost", PivotFunc::Sum, "Sum of Cost")};
  // The value captions now act like one more row field. By default this entry comes innermost, so
  // each region is a heading with an empty value cell, followed by one row per value field.
  p.values_on_rows = true;
  const Grid expected = {
      {T("Row Labels"), T("Total")},
      {T("East"), E},
      {T("Sum of Sales"), N(total(region_is("East")))},
      {T("Sum of Cost"), N(total(region_is("East"), &Sale::cost))},
      {T("West"), E},
      {T("Sum of Sales"), N(total(region_is("West")))},
      {T("Sum of Cost"), N(total(region_is("West"), &Sale::cost))},
      {T("Total Sum of Sales"), N(total(all()))},
      {T("Total Sum of Cost"), N(total(all(), &Sale::cost))},
  };
  RenderedPivot r = render_ok(wb, p);
  EXPECT_EQ(texts(r), expected);
  EXPECT_EQ(r.grid[2][0].indent, 1);

  // The Values entry first, in outline form: captions take column 0.
  p.layout = PivotLayout::Outline;
  // Position 0 moves the captions outside the regions, so the report is a block of sales by region
  // followed by a block of cost by region.
  p.values_position = 0;
  r = render_ok(wb, p);
  const Grid g = texts(r);
  EXPECT_EQ(g[0], (std::vector<std::string>{T("Values"), T("Region"), T("Total")}));
  EXPECT_EQ(g[1], (std::vector<std::string>{T("Sum of Sales"), E, E}));
  EXPECT_EQ(g[2], (std::vector<std::string>{E, T("East"), N(total(region_is("East")))}));

  // No row field: one body row per value caption and no grand-total row.
  p.rows.clear();
  p.layout = PivotLayout::Compact;
  r = render_ok(wb, p);
  // Each row already sums the whole source, 105 and 41, so a grand-total row would just repeat it.
  EXPECT_EQ(texts(r), (Grid{{T("Row Labels"), T("Total")},
                            {T("Sum of Sales"), N(total(all()))},
                            {T("Sum of Cost"), N(total(all(), &Sale::cost))}}));
}

TEST(PivotRender, EverySummaryFunction) {
  const model::Workbook wb = sales_workbook();
  auto stats = [](const std::function<bool(const Sale&)>& keep) {
    std::vector<double> xs;
    for (const Sale& s : kSales)
      if (keep(s)) xs.push_back(s.sales);
    double sum = 0, product = 1;
    for (double x : xs) sum += x, product *= x;
    const double n = static_cast<double>(xs.size());
    const double mean = sum / n;
    double ss = 0;
    for (double x : xs) ss += (x - mean) * (x - mean);
    // The position in this list is the numeric value of PivotFunc, so the order must follow the
    // enumeration; the loop below uses the same index for both. For East the sales 10, 30 and 5
    // have the mean 15 and squared deviations of 25 + 225 + 100 = 350, so Var is 350 / 2 = 175 and
    // VarP is 350 / 3.
    return std::vector<double>{sum,
                               n,
                               mean,
                               *std::max_element(xs.begin(), xs.end()),
                               *std::min_element(xs.begin(), xs.end()),
                               product,
                               n,
                               std::sqrt(ss / (n - 1)),
                               std::sqrt(ss / n),
                               ss / (n - 1),
                               ss / n};
  };
  const std::vector<double> east = stats(region_is("East"));
  const std::vector<double> grand = stats(all());
  // Runs through the enumeration by number and relies on VarP being the last entry; a function
  // added after it would need this bound moved and another expected value.
  for (std::size_t f = 0; f <= static_cast<std::size_t>(PivotFunc::VarP); ++f) {
    model::PivotTable p = pivot_by_region();
    p.values = {value("Sales", static_cast<PivotFunc>(f), "V")};
    const RenderedPivot r = render_ok(wb, p);
    ASSERT_EQ(r.grid.size(), 4u);
    ASSERT_TRUE(r.grid[1][1].value.is_number()) << f;
    // The tolerance scales with the expected value, because products and variances differ widely
    // in size and rounding may differ in the last digits.
    EXPECT_NEAR(r.grid[1][1].value.number_value(), east[f], 1e-9 * std::abs(east[f])) << f;
    EXPECT_NEAR(r.grid[3][1].value.number_value(), grand[f], 1e-9 * std::abs(grand[f])) << f;
  }
}

TEST(PivotRender, SummaryFunctionEdges) {
  // One number per West/East item under a Product row: Var of one number is
  // #DIV/0!, VarP 0; texts only give #DIV/0! for Average and count for Count.
  model::Workbook wb = sales_workbook();
  // Zero-based rows 6 to 8 follow the five records, so the source is extended to row 9 below. Each
  // new region has a single entry: a text, a number or an error.
  put(wb, 0, 6, 0, Value::text("North"));
  put(wb, 0, 6, 3, Value::text("n/a"));
  put(wb, 0, 7, 0, Value::text("South"));
  put(wb, 0, 7, 3, Value::number(8));
  put(wb, 0, 8, 0, Value::text("Err"));
  put(wb, 0, 8, 3, Value::error(core::CellError::NA));
  struct Case {
    PivotFunc func;
    std::string north, south, err;
  };
  const std::string div0 = show(Value::error(core::CellError::Div0));
  const std::string na = show(Value::error(core::CellError::NA));
  // Count takes in texts and errors, while CountNumbers takes neither. Without any number, Sum,
  // Max and Product give 0, but Average and the variances would divide by zero. One number leaves
  // n - 1 = 0 for Var, yet gives 0 for VarP. An error passes into every result here except the two
  // counts.
  const Case cases[] = {
      {PivotFunc::Average, div0, N(8), na},
      {PivotFunc::Count, N(1), N(1), N(1)},
      {PivotFunc::CountNumbers, N(0), N(1), N(0)},
      {PivotFunc::Max, N(0), N(8), na},
      {PivotFunc::Product, N(0), N(8), na},
      {PivotFunc::Var, div0, div0, na},
      {PivotFunc::VarP, div0, N(0), na},
      {PivotFunc::StdDevP, div0, N(0), na},
      {PivotFunc::Sum, N(0), N(8), na},
  };
  for (const Case& c : cases) {
    model::PivotTable p = pivot_by_region();
    p.source = "Data!A1:E9";
    p.values = {value("Sales", c.func, "V")};
    const Grid g = texts(render_ok(wb, p));
    // Items in order: East, Err, North, South, West.
    ASSERT_EQ(g.size(), 7u);
    EXPECT_EQ(g[2][1], c.err) << static_cast<int>(c.func);
    EXPECT_EQ(g[3][1], c.north) << static_cast<int>(c.func);
    EXPECT_EQ(g[4][1], c.south) << static_cast<int>(c.func);
  }
}

TEST(PivotRender, ShowAsModes) {
  const model::Workbook wb = sales_workbook();
  // An empty region and the year 0 each mean no restriction, so at("", 0) is the grand total of
  // 105.
  auto at = [](std::string region, double year) {
    return total([=](const Sale& s) {
      return (region.empty() || s.region == region) && (year == 0 || s.year == year);
    });
  };
  struct Case {
    PivotShowAs mode;
    int row;  // 2 East, 3 West, 4 grand total
    int col;  // 1 2023, 2 2024, 3 grand total
    std::string expected;
  };
  // Traced on the data: East 2023 is 10 / 105 of the whole, West 2024 is 40 / 75 of its column,
  // and East 2024 is 35 / 45 of its row. The running total goes down a column, 10 and then 10 + 20
  // = 30, and the total row keeps its plain 75 without adding on. Rank 1 is the largest, so West's
  // 20 beats East's 10, and the total row has no rank.
  const Case cases[] = {
      {PivotShowAs::PercentOfGrandTotal, 2, 1, N(at("East", 2023) / at("", 0))},
      {PivotShowAs::PercentOfGrandTotal, 4, 3, N(1)},
      {PivotShowAs::PercentOfColumnTotal, 3, 2, N(at("West", 2024) / at("", 2024))},
      {PivotShowAs::PercentOfColumnTotal, 4, 1, N(1)},
      {PivotShowAs::PercentOfRowTotal, 2, 2, N(at("East", 2024) / at("East", 0))},
      {PivotShowAs::PercentOfRowTotal, 3, 3, N(1)},
      {PivotShowAs::RunningTotal, 2, 1, N(at("East", 2023))},
      {PivotShowAs::RunningTotal, 3, 1, N(at("East", 2023) + at("West", 2023))},
      {PivotShowAs::RunningTotal, 3, 3, N(at("East", 0) + at("West", 0))},
      {PivotShowAs::RunningTotal, 4, 2, N(at("", 2024))},
      {PivotShowAs::Rank, 2, 1, N(2)},
      {PivotShowAs::Rank, 3, 1, N(1)},
      {PivotShowAs::Rank, 4, 1, E},
  };
  for (const Case& c : cases) {
    model::PivotTable p = pivot_by_region();
    p.columns = {field("Year")};
    p.values = {value("Sales", PivotFunc::Sum, "V", c.mode)};
    const RenderedPivot r = render_ok(wb, p);
    EXPECT_EQ(texts(r)[c.row][c.col], c.expected) << static_cast<int>(c.mode) << " " << c.row << "," << c.col;
  }
  model::PivotTable p = pivot_by_region();
  p.values = {value("Sales", PivotFunc::Sum, "V", PivotShowAs::PercentOfGrandTotal)};
  const RenderedPivot r = render_ok(wb, p);
  // A percentage mode brings its own number format, since the format of the source column would
  // show the share as a bare fraction.
  EXPECT_EQ(r.number_format(r.grid[1][1]), std::optional<std::string_view>("0.00%"));
}

TEST(PivotRender, RankSharesPlacesAndRowTotalOfZeroIsDiv0) {
  model::Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  wb.push_sheet(model::Sheet::new_named("Report"));
  put(wb, 0, 0, 0, Value::text("K"));
  put(wb, 0, 0, 1, Value::text("V"));
  // B and C tie at 20 and share rank 1, so A with 10 gets rank 3 and rank 2 is not given; D and Z
  // follow with 4 and 5. Z also serves as the row whose total is zero.
  const std::vector<std::pair<const char*, double>> rows = {
      {"A", 10}, {"B", 20}, {"C", 20}, {"D", 5}, {"Z", 0}};
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    put(wb, 0, i + 1, 0, Value::text(rows[i].first));
    put(wb, 0, i + 1, 1, Value::number(rows[i].second));
  }
  model::PivotTable p;
  p.source = "Data!A1:B6";
  p.rows = {field("K")};
  p.values = {value("V", PivotFunc::Sum, "Rank", PivotShowAs::Rank)};
  Grid g = texts(render_ok(wb, p));
  EXPECT_EQ((std::vector<std::string>{g[1][1], g[2][1], g[3][1], g[4][1], g[5][1]}),
            (std::vector<std::string>{N(3), N(1), N(1), N(4), N(5)}));

  // Without a column field the row total is the value itself, so A gives 10 / 10 = 1 while Z would
  // be 0 / 0 and shows the error.
  p.values = {value("V", PivotFunc::Sum, "Pct", PivotShowAs::PercentOfRowTotal)};
  g = texts(render_ok(wb, p));
  EXPECT_EQ(g[5][1], show(Value::error(core::CellError::Div0)));
  EXPECT_EQ(g[1][1], N(1));
}

TEST(PivotRender, DateGroups) {
  model::Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  wb.push_sheet(model::Sheet::new_named("Report"));
  model::Style date_style;
  // The format is needed for the last part of the test, where ungrouped dates take their labels
  // from it.
  date_style.num_fmt = model::NumFmt("yyyy-mm-dd");
  const model::StyleId date_id = wb.styles.intern(date_style);
  put(wb, 0, 0, 0, Value::text("Date"));
  put(wb, 0, 0, 1, Value::text("Amount"));
  struct Day {
    int y, m, d;
    double amount;
  };
  // The amounts are powers of two, so every sum tells which records went into it: 9 can only be 1
  // + 8, the two January days. The dates are out of order, so the expected item order has to come
  // from sorting.
  const std::vector<Day> days = {{2024, 1, 15, 1}, {2023, 12, 31, 2}, {2024, 4, 2, 4}, {2024, 1, 1, 8}};
  for (std::uint32_t i = 0; i < days.size(); ++i) {
    put(wb, 0, i + 1, 0,
        Value::number(*core::date_to_serial(core::DateSystem::D1900, days[i].y, days[i].m, days[i].d)),
        date_id);
    put(wb, 0, i + 1, 1, Value::number(days[i].amount));
  }
  struct Case {
    model::PivotDateGroup group;
    std::vector<std::pair<std::string, double>> items;
  };
  // Except for Years, a group pools all years and follows the calendar: December 2023 comes after
  // the 2024 items in Quarters, Months and Days. Periods without a record, such as the third
  // quarter, get no row.
  const Case cases[] = {
      {model::PivotDateGroup::Years, {{"2023", 2}, {"2024", 1 + 4 + 8}}},
      {model::PivotDateGroup::Quarters, {{"Qtr1", 1 + 8}, {"Qtr2", 4}, {"Qtr4", 2}}},
      {model::PivotDateGroup::Months, {{"Jan", 1 + 8}, {"Apr", 4}, {"Dec", 2}}},
      {model::PivotDateGroup::Days, {{"1-Jan", 8}, {"15-Jan", 1}, {"2-Apr", 4}, {"31-Dec", 2}}},
  };
  for (const Case& c : cases) {
    model::PivotTable p;
    p.source = "Data!A1:B5";
    p.rows = {field("Date")};
    p.rows[0].date_group = c.group;
    p.values = {value("Amount", PivotFunc::Sum, "Sum of Amount")};
    const Grid g = texts(render_ok(wb, p));
    // The two extra rows are the header and the grand total.
    ASSERT_EQ(g.size(), c.items.size() + 2) << static_cast<int>(c.group);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(g[i + 1][0], T(c.items[i].first));
      EXPECT_EQ(g[i + 1][1], N(c.items[i].second));
    }
  }
  // Without a group the dates are number items labelled by the column's format
  // and shown as numbers with that format.
  model::PivotTable p;
  p.source = "Data!A1:B5";
  p.rows = {field("Date")};
  p.values = {value("Amount", PivotFunc::Sum, "Sum of Amount")};
  const RenderedPivot r = render_ok(wb, p);
  EXPECT_EQ(r.number_format(r.grid[1][0]), std::optional<std::string_view>("yyyy-mm-dd"));
  // The report keeps its items in the order the data meets them, so index 1 is the second record.
  EXPECT_EQ(r.report->row_fields[0].items[1].label, "2023-12-31");
}

TEST(PivotRender, PageAndLabelFilters) {
  const model::Workbook wb = sales_workbook();
  model::PivotTable p = pivot_by_region();
  p.rows = {field("Product")};
  // Region is on neither axis, so this filter gets its own row above the report, followed by a
  // spacer row, and limits the sums to East: 15 + 30 = 45.
  p.filters = {model::PivotFilter{"Region", std::vector<std::string>{"East"}}};
  RenderedPivot r = render_ok(wb, p);
  const auto east = [](std::string product) {
    return N(total([=](const Sale& s) { return s.region == "East" && s.product == product; }));
  };
  EXPECT_EQ(texts(r), (Grid{{T("Region"), T("East")},
                            {E, E},
                            {T("Row Labels"), T("Sum of Sales")},
                            {T("Apple"), east("Apple")},
                            {T("Pear"), east("Pear")},
                            {T("Grand Total"), N(total(region_is("East")))}}));
  EXPECT_EQ(r.rows_above, 2u);
  EXPECT_EQ(r.row_kinds[0].kind, PivotRowKind::PageFilter);
  EXPECT_EQ(r.row_kinds[1].kind, PivotRowKind::Spacer);
  ASSERT_TRUE(r.report);
  ASSERT_EQ(r.report->page_filters.size(), 1u);
  // The stored report remembers the single selected item of a page filter along with the field.
  EXPECT_EQ(r.report->page_filters[0].second->label, "East");

  struct Case {
    std::optional<std::vector<std::string>> selected;
    std::string shown;
    std::size_t body_rows;
  };
  // No selection and both regions selected keep every record, but they are shown differently. An
  // empty selection is not the same as none: it excludes every record and leaves just the
  // grand-total row. A single selection is shown by its own text even when it matches nothing.
  const Case cases[] = {
      {std::nullopt, "(All)", 3},
      {std::vector<std::string>{"East", "West"}, "(Multiple Items)", 3},
      {std::vector<std::string>{}, "(Multiple Items)", 1},
      // Selections compare labels exactly: "east" matches no item.
      {std::vector<std::string>{"east"}, "east", 1},
  };
  for (const Case& c : cases) {
    p.filters = {model::PivotFilter{"Region", c.selected}};
    const Grid g = texts(render_ok(wb, p));
    EXPECT_EQ(g[0][1], T(c.shown));
    // The fixed three rows are the filter, the spacer and the header.
    EXPECT_EQ(g.size(), 3 + c.body_rows) << c.shown;
  }

  // A filter on a row field hides that field's items and shows no filter row.
  p = pivot_by_region();
  // Field names are matched without regard to case, unlike the selected labels. The grand total
  // follows the filter and is West's 60, not 105.
  p.filters = {model::PivotFilter{"region", std::vector<std::string>{"West"}}};
  r = render_ok(wb, p);
  EXPECT_EQ(texts(r), (Grid{{T("Row Labels"), T("Sum of Sales")},
                            {T("West"), N(total(region_is("West")))},
                            {T("Grand Total"), N(total(region_is("West")))}}));
}

TEST(PivotRender, BlankItemsAndCaseFolding) {
  model::Workbook wb = sales_workbook();
  put(wb, 0, 6, 1, Value::text("apple"));  // Region left empty
  put(wb, 0, 6, 3, Value::number(7));
  model::PivotTable p = pivot_by_region();
  p.source = "Data!A1:E7";
  RenderedPivot r = render_ok(wb, p);
  const Grid g = texts(r);
  // The record without a region forms an item of its own, listed after East and West, so none of
  // its 7 is lost from the total.
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g[3], (std::vector<std::string>{T("(blank)"), N(7)}));

  p.rows = {field("Product")};
  p.rows[0].sort = model::PivotSort::Desc;
  r = render_ok(wb, p);
  // Apple and apple are one item labelled as first met; Desc puts it last.
  EXPECT_EQ(texts(r)[1][0], T("Pear"));
  // The fourth term is the lower-case record: 10 + 20 + 5 + 7 = 42 under one label.
  EXPECT_EQ(texts(r)[2], (std::vector<std::string>{T("Apple"), N(10 + 20 + 5 + 7)}));
}

TEST(PivotRender, CalculatedFields) {
  const model::Workbook wb = sales_workbook();
  model::PivotTable p = pivot_by_region();
  // The equals sign may be left out, a formula may use another calculated field, and "sales" finds
  // Sales. The third formula is incomplete on purpose.
  p.calculated_fields = {{"Profit", "=Sales - Cost"}, {"Margin", "Profit / sales"}, {"Broken", "=Sales +"}};
  p.values = {value("Profit", PivotFunc::Sum, "Sum of Profit"), value("Margin", PivotFunc::Sum, "Margin"),
              value("Broken", PivotFunc::Sum, "Broken")};
  const Grid g = texts(render_ok(wb, p));
  // For East 45 - 17 = 28, so the margin is 28 / 45. The total row gives 64 / 105, which differs
  // from adding up the margins of the regions.
  const double east_profit = total(region_is("East")) - total(region_is("East"), &Sale::cost);
  const double profit = total(all()) - total(all(), &Sale::cost);
  EXPECT_EQ(g[1][1], N(east_profit));
  EXPECT_EQ(g[1][2], N(east_profit / total(region_is("East"))));
  // Totals apply the formula to the summed fields, not a sum of ratios.
  EXPECT_EQ(g[3][1], N(profit));
  EXPECT_EQ(g[3][2], N(profit / total(all())));
  // A formula that cannot be read shows its error in its own column; the other two value fields
  // are still computed.
  EXPECT_EQ(g[1][3], show(Value::error(core::CellError::Name)));
}

TEST(PivotRender, EmptyPivotShowsPlaceholder) {
  const model::Workbook wb = sales_workbook();
  // The source is valid, but there are no row, column or value fields, so the rendering succeeds
  // with one text cell and has no report for GETPIVOTDATA to read.
  model::PivotTable p;
  p.source = "Data!A1:E6";
  p.name = "Sales pivot";
  RenderedPivot r = render_ok(wb, p);
  EXPECT_EQ(texts(r), (Grid{{T("Sales pivot \u2014 choose fields")}}));
  EXPECT_EQ(r.row_kinds[0].kind, PivotRowKind::Placeholder);
  EXPECT_FALSE(r.report);
  EXPECT_FALSE(r.category_column);

  // Page filters only: filter rows, spacer, then the placeholder, two columns wide.
  p.filters = {model::PivotFilter{"Region", std::nullopt}, model::PivotFilter{"Year", std::nullopt}};
  r = render_ok(wb, p);
  // Two filter rows and the spacer put the placeholder in grid row 3. The second column comes from
  // the filters, which show a name and a selection.
  EXPECT_EQ(r.rows_above, 3u);
  EXPECT_EQ(r.width, 2u);
  EXPECT_EQ(texts(r)[3][0], T("Sales pivot \u2014 choose fields"));
}

TEST(PivotRender, ReportMatchesTheGrid) {
  const model::Workbook wb = sales_workbook();
  model::PivotTable p = pivot_by_region();
  p.columns = {field("Year")};
  const RenderedPivot r = render_ok(wb, p);
  ASSERT_TRUE(r.report);
  const model::PivotReport& rep = *r.report;
  // Sheet rows 2 to 6 and columns 0 to 3, that is A3:D7: two header rows, two regions and the
  // total, starting at the anchor.
  EXPECT_EQ(rep.range, (core::RangeRef::make(2, 0, 6, 3)));
  // Rendering writes no cells, so there is nothing to take a checksum of yet and the report
  // carries the marker for an unplaced one.
  EXPECT_EQ(rep.checksum, std::string(model::kUnplacedReportChecksum));
  EXPECT_EQ(rep.definition, model::pivot_definition_key(p));
  ASSERT_EQ(rep.row_fields.size(), 1u);
  EXPECT_EQ(rep.row_fields[0].name, "Region");
  // Items in first-appearance order, so paths index them.
  EXPECT_EQ(rep.row_fields[0].items[0].label, "East");
  ASSERT_EQ(rep.rows.size(), 3u);
  // Offsets count from the top of the report, and the two header rows come before East.
  EXPECT_EQ(rep.rows[0].offset, 2u);
  ASSERT_EQ(rep.columns.size(), 3u);
  // An empty path means that no item restricts the column, which is how the grand total is marked.
  EXPECT_EQ(rep.columns[2].path.size(), 0u);
  // Every present bit stands on a value cell; GETPIVOTDATA's lookup finds West/2024.
  const std::vector<model::PivotLookupPair> pairs = {{"Region", Value::text("West")},
                                                     {"Year", Value::number(2024)}};
  const std::optional<core::CellRef> at = rep.find_data_cell("Sum of Sales", pairs);
  ASSERT_TRUE(at);
  // The lookup returns a sheet position while the grid starts at the anchor, so the anchor's row 2
  // is taken off; its column is 0 and needs no change.
  EXPECT_EQ(show(r.grid_value(at->row - 2, at->col)), N(40));
}

TEST(PivotRender, Limits) {
  const model::Workbook wb = sales_workbook();
  model::PivotTable p = pivot_by_region();
  p.rows.assign(33, field("Region"));
  EXPECT_EQ(render_error(wb, p), "A PivotTable can have at most 32 row and column fields.");
  // The limit counts both axes together: 31 row fields and one column field make exactly 32, which
  // is still allowed. The same field may be repeated.
  p.rows.assign(31, field("Region"));
  p.columns = {field("Year")};
  EXPECT_EQ(render_error(wb, p), "<ok>");
  // Fields that name no column neither count nor appear.
  p.rows.push_back(field("Nope"));
  EXPECT_EQ(render_error(wb, p), "<ok>");

  p = pivot_by_region();
  p.values.assign(257, value("Sales", PivotFunc::Sum, "S"));
  EXPECT_EQ(render_error(wb, p), "A PivotTable can have at most 256 value fields.");
  // Back to 256, the largest number that is accepted.
  p.values.pop_back();
  EXPECT_EQ(render_error(wb, p), "<ok>");

  p = pivot_by_region();
  p.source = "Nowhere!A1:B2";
  EXPECT_EQ(render_error(wb, p), "The reference isn't valid.");
}

TEST(PivotRender, TooManyColumnsDoNotFit) {
  model::Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  wb.push_sheet(model::Sheet::new_named("Report"));
  put(wb, 0, 0, 0, Value::text("K"));
  put(wb, 0, 0, 1, Value::text("V"));
  // Every key is different, so each record becomes a column item of its own. Record i stands in
  // zero-based row i, which makes sheet row 8193 the last one.
  for (std::uint32_t i = 1; i <= 8192; ++i) {
    put(wb, 0, i, 0, Value::number(i));
    put(wb, 0, i, 1, Value::number(1));
  }
  model::PivotTable p;
  p.source = "Data!A1:B8193";
  p.columns = {field("K")};
  p.values = {value("V", PivotFunc::Sum, "A"), value("V", PivotFunc::Count, "B")};
  // (8,192 items + the grand-total column) x 2 value fields > 16,384 columns.
  EXPECT_EQ(render_error(wb, p), "The PivotTable report will not fit on the sheet.");
  // Without the grand-total column there are 8,192 x 2 = 16,384 columns, exactly the width of a
  // sheet; with it there would be 8,193 x 2 = 16,386.
  p.grand_totals_rows = false;
  EXPECT_EQ(render_error(wb, p), "<ok>");
}

}  // namespace
}  // namespace pivot_render_test
}  // namespace tabloom::pivot
