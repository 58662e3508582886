// Placing PivotTable reports: written cells, styles, widths and the stored
// report that GETPIVOTDATA reads; every refusal with its message and an
// unchanged workbook; replacing a report; removal; the style palettes; the
// report synchronisation and the re-placement of missing reports.
#include "model/pivot_table.h"
#include "model/table.h"
#include "pivot/pivot_place.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/show_value.h"
#include "calc/once.h"
#include "model/workbook.h"
#include "pivot/pivot_render.h"

namespace tabloom::pivot {
namespace pivot_place_test {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;
using model::PivotFunc;
using test_support::show;

// Both parse helpers dereference the result unchecked, so they need well-formed A1 text. Rows and
// columns count from zero: "B5" becomes row 4, column 1.
CellRef at(std::string_view a1) { return *CellRef::parse_a1(a1); }
RangeRef rng(std::string_view a1) { return *RangeRef::parse_a1(a1); }

// The cell is built from the value alone, so no style or formula is passed along with it. The
// sheet must exist, because the pointer from sheet_mut is used directly.
void put(model::Workbook& wb, std::size_t sheet, std::string_view a1, Value v) {
  const CellRef c = at(a1);
  wb.sheet_mut(sheet)->set_cell(c.row, c.col, model::Cell::from_value(std::move(v)));
}

Value value_at(const model::Workbook& wb, std::size_t sheet, std::string_view a1) {
  const CellRef c = at(a1);
  return wb.sheet(sheet)->value_at(c.row, c.col);
}

// Goes through the style id stored for the cell to the entry in the workbook's style table.
// Callers hold the result by reference, so the workbook has to outlive it.
const model::Style& style_at(const model::Workbook& wb, std::size_t sheet, std::string_view a1) {
  const CellRef c = at(a1);
  return wb.styles.get(wb.sheet(sheet)->style_at(c.row, c.col));
}

struct Sale {
  std::string_view region;
  double year;
  double sales;
};
// The totals the expectations rest on are East 10 + 30 = 40, West 20 + 40 = 60 and 100 overall.
// East comes first, which lets a test shorten the source to the header and one record and still
// know which region is left.
const std::vector<Sale> kSales = {
    {"East", 2023, 10}, {"West", 2023, 20}, {"East", 2024, 30}, {"West", 2024, 40}};

// An empty region stands for every region, so sales_of("") gives the grand total of 100 while
// sales_of("East") gives 40.
double sales_of(std::string_view region) {
  double sum = 0;
  for (const Sale& s : kSales)
    if (region.empty() || s.region == region) sum += s.sales;
  return sum;
}

// Data!A1:C5 holds kSales; Report (sheet 1) holds one PivotTable at A3 by Region.
model::Workbook workbook() {
  model::Workbook wb;
  // A new workbook already has sheet 0, which is renamed here; the pushed sheet then gets index 1,
  // the index the tests and helper defaults use for Report.
  wb.sheet_mut(0)->name = "Data";
  wb.push_sheet(model::Sheet::new_named("Report"));
  put(wb, 0, "A1", Value::text("Region"));
  put(wb, 0, "B1", Value::text("Year"));
  put(wb, 0, "C1", Value::text("Sales"));
  for (std::size_t i = 0; i < kSales.size(); ++i) {
    // Row 1 holds the headers, so record 0 goes to row 2 and record 3 to row 5, which is where the
    // source range ends.
    const std::string row = std::to_string(i + 2);
    put(wb, 0, "A" + row, Value::text(kSales[i].region));
    put(wb, 0, "B" + row, Value::number(kSales[i].year));
    put(wb, 0, "C" + row, Value::number(kSales[i].sales));
  }
  model::PivotTable p;
  p.source = "Data!A1:C5";
  // With the anchor in A3 the plain report is a header row, East, West and the grand total by two
  // columns, hence the range A3:B6 that many tests expect.
  p.anchor = at("A3");
  p.rows = {model::PivotField{"Region", model::PivotSort::Asc, model::PivotDateGroup::None, {}}};
  p.values = {
      model::PivotValue{"Sales", PivotFunc::Sum, "Sum of Sales", model::PivotShowAs::Normal, std::nullopt}};
  wb.sheet_mut(1)->pivots.push_back(p);
  return wb;
}

// Folds both outcomes into one string, the A1 range on success or the message on refusal, so a
// single comparison checks either. The defaults aim at the one report on sheet 1 without
// permission to overwrite.
std::string place_result(model::Workbook& wb, bool replace = false, std::size_t sheet = 1,
                         std::size_t pivot = 0) {
  const core::Result<RangeRef> r = place_pivot(wb, sheet, pivot, replace);
  return r.ok() ? r->to_a1() : r.error();
}

// The formula is evaluated for sheet 0 and not entered in any cell, so the workbook stays
// unchanged. References to the report must therefore carry the Report! prefix.
Value getpivotdata(const model::Workbook& wb, std::string_view args) {
  return calc::evaluate_formula_text(wb, 0, 20, 20, "=GETPIVOTDATA(" + std::string(args) + ")");
}

TEST(PivotPlace, WritesTheReportAndKeepsItCurrent) {
  model::Workbook wb = workbook();
  ASSERT_EQ(place_result(wb), "A3:B6");
  const model::PivotTable& p = wb.sheet(1)->pivots[0];
  // The range is held twice, on the PivotTable and in its stored report, and both have to agree
  // with the range that placement returned.
  EXPECT_EQ(p.last_range, rng("A3:B6"));
  ASSERT_TRUE(p.report);
  EXPECT_EQ(p.report->range, rng("A3:B6"));
  EXPECT_TRUE(p.report->is_current(wb, 1, p));
  EXPECT_EQ(value_at(wb, 1, "A3"), Value::text("Row Labels"));
  EXPECT_EQ(value_at(wb, 1, "A5"), Value::text("West"));
  EXPECT_EQ(value_at(wb, 1, "B6"), Value::number(sales_of("")));

  struct Query {
    // The text is pasted between the parentheses of GETPIVOTDATA as it stands, so it needs its own
    // quotes and commas. The expected side is shown text, which lets numbers and errors be
    // compared in the same way.
    std::string args;
    std::string expected;
  };
  // The value field is found by its caption or by its source column, the cell may be any one tried
  // inside the report (A3 or B4), and "west" matches West. Without a field and item pair the
  // answer is the grand total, 100; an item that is not in the report gives #REF!.
  const Query queries[] = {
      {"\"Sum of Sales\",Report!A3,\"Region\",\"East\"", show(Value::number(sales_of("East")))},
      {"\"Sales\",Report!B4,\"Region\",\"west\"", show(Value::number(sales_of("West")))},
      {"\"Sum of Sales\",Report!A3", show(Value::number(sales_of("")))},
      {"\"Sum of Sales\",Report!A3,\"Region\",\"North\"", "#REF!"},
  };
  for (const Query& q : queries) EXPECT_EQ(show(getpivotdata(wb, q.args)), q.expected) << q.args;

  // An edited report cell makes the report stale, and GETPIVOTDATA refuses it.
  put(wb, 1, "B4", Value::number(1));
  // B4 held East's 40 and now holds 1. The stored report is still attached but no longer counts as
  // current, so the first query, which returned 40 before the edit, now fails.
  EXPECT_FALSE(wb.sheet(1)->pivots[0].report->is_current(wb, 1, wb.sheet(1)->pivots[0]));
  EXPECT_EQ(show(getpivotdata(wb, queries[0].args)), "#REF!");
}

TEST(PivotPlace, StylesFollowThePalette) {
  model::Workbook wb = workbook();
  // A column field adds a second header row and one column per year plus a grand total: rows 3 to
  // 7 and columns A to D.
  wb.sheet_mut(1)->pivots[0].columns = {
      model::PivotField{"Year", model::PivotSort::Asc, model::PivotDateGroup::None, {}}};
  ASSERT_EQ(place_result(wb), "A3:D7");
  // No style name is set on this PivotTable, so the default palette applies. Its fill and its rule
  // share theme colour 4 and differ in the second argument.
  const model::Color fill = model::Color::theme(4, 800);
  const model::Color rule = model::Color::theme(4, 400);
  // Caption row A3:D3, header row A4:D4 (the last header row carries the rule).
  const model::Style& caption = style_at(wb, 1, "A3");
  EXPECT_TRUE(caption.font.bold);
  EXPECT_EQ(caption.fill, model::Fill::solid(fill));
  // With two header rows the rule belongs under row 4, so the caption row above it must have none;
  // otherwise a line would cut through the header block.
  EXPECT_TRUE(caption.borders.bottom.is_none());
  const model::Style& header = style_at(wb, 1, "B4");
  EXPECT_EQ(header.borders.bottom, (model::BorderLine{model::BorderStyle::Thin, rule}));
  EXPECT_EQ(header.align.h, model::HAlign::Left);  // a column label
  // An empty header cell is written for its style.
  ASSERT_TRUE(wb.sheet(1)->cell(at("C3")));
  // C3 holds no text, yet the fill has to reach it, or the header band would show a gap between
  // the caption and the last column.
  EXPECT_EQ(style_at(wb, 1, "C3").fill, model::Fill::solid(fill));
  const model::Style& item = style_at(wb, 1, "A5");
  EXPECT_FALSE(item.font.bold);
  EXPECT_EQ(item.align.h, model::HAlign::Left);
  // Labels are set left even when they are numbers, such as the years, while value cells keep
  // general alignment. The same split is checked in the total row with A7 and D7.
  EXPECT_EQ(style_at(wb, 1, "B5").align.h, model::HAlign::General);
  const model::Style& total_label = style_at(wb, 1, "A7");
  EXPECT_TRUE(total_label.font.bold);
  EXPECT_EQ(total_label.borders.top, (model::BorderLine{model::BorderStyle::Thin, rule}));
  EXPECT_EQ(total_label.align.h, model::HAlign::Left);
  EXPECT_EQ(style_at(wb, 1, "D7").align.h, model::HAlign::General);
}

TEST(PivotPlace, Palettes) {
  struct Case {
    std::string name;
    model::Color header_fill, header_text, rule, filter_fill;
  };
  using model::Color;
  const Color a4_800 = Color::theme(4, 800);
  // The rows fit a cycle of seven on the trailing number: (n - 1) mod 7 gives theme colour 1 for 0
  // and colour k + 3 for any other k tried. Light16 gives 15 mod 7 = 1, so colour 4; Dark7 gives
  // 6, so colour 9; Light8 gives 0, so colour 1. Number 0 acts like 1, the PivotStyle prefix may
  // be missing, and a name without a usable number falls back to the Light16 colours.
  const Case cases[] = {
      {"PivotStyleLight16", a4_800, Color::automatic(), Color::theme(4, 400), a4_800},
      {"Light16", a4_800, Color::automatic(), Color::theme(4, 400), a4_800},
      {"Custom", a4_800, Color::automatic(), Color::theme(4, 400), a4_800},
      {"PivotStyleLight", a4_800, Color::automatic(), Color::theme(4, 400), a4_800},
      {"PivotStyleLight1", Color::theme(1, 800), Color::automatic(), Color::theme(1, 400),
       Color::theme(1, 800)},
      {"PivotStyleLight8", Color::theme(1, 800), Color::automatic(), Color::theme(1, 400),
       Color::theme(1, 800)},
      {"PivotStyleLight0", Color::theme(1, 800), Color::automatic(), Color::theme(1, 400),
       Color::theme(1, 800)},
      {"PivotStyleMedium9", Color::theme(4, 0), Color::theme(0, 0), Color::theme(4, 0), a4_800},
      {"PivotStyleMedium15", Color::theme(1, 0), Color::theme(0, 0), Color::theme(1, 0),
       Color::theme(1, 800)},
      {"PivotStyleDark2", Color::theme(1, 0), Color::theme(0, 0), Color::theme(4, 0), Color::theme(4, 600)},
      {"PivotStyleDark7", Color::theme(1, 0), Color::theme(0, 0), Color::theme(9, 0), Color::theme(9, 600)},
      {"PivotStyleDark8", Color::theme(1, 0), Color::theme(0, 0), Color::theme(1, 0), Color::theme(1, 600)},
  };
  for (const Case& c : cases) {
    const PivotStylePalette p = pivot_style_palette(c.name);
    EXPECT_EQ(p.header_fill, c.header_fill) << c.name;
    EXPECT_EQ(p.header_text, c.header_text) << c.name;
    EXPECT_EQ(p.rule, c.rule) << c.name;
    EXPECT_EQ(p.filter_fill, c.filter_fill) << c.name;
  }
}

TEST(PivotPlace, Refusals) {
  struct Case {
    std::string what;
    // Runs on a fresh workbook before placement and creates the single condition that must be
    // refused.
    std::function<void(model::Workbook&)> setup;
    bool replace;
    std::string message;
  };
  auto other_pivot = [](model::Workbook& wb) {
    // The second report is a copy whose recorded range B6:C9 shares just the cell B6 with the
    // A3:B6 that is about to be written. One common cell is enough for a refusal, and it is the
    // recorded range that counts, as no cells were written for it.
    model::PivotTable other = wb.sheet(1)->pivots[0];
    other.name = "PivotTable2";
    other.last_range = rng("B6:C9");
    wb.sheet_mut(1)->pivots.push_back(other);
  };
  // Shared ending of the messages about occupied cells; each case puts the sheet-qualified address
  // of the blocking cell in front.
  const std::string in_the_way = ". Do you want to replace it? (Run again with replace: true to overwrite.)";
  // The cases that pass replace as true show that it does not override the sheet edge, another
  // report, protection, the report's own source or a table. It matters for occupied cells alone,
  // so those cases pass false. XFD is the last column, and a report two columns wide cannot start
  // there.
  const Case cases[] = {
      {"missing pivot", [](model::Workbook& wb) { wb.sheet_mut(1)->pivots.clear(); }, false,
       "There's no such PivotTable."},
      {"bad source", [](model::Workbook& wb) { wb.sheet_mut(1)->pivots[0].source = "Nope!A1"; }, false,
       "The reference isn't valid."},
      {"off the sheet", [](model::Workbook& wb) { wb.sheet_mut(1)->pivots[0].anchor = at("XFD3"); }, true,
       "The PivotTable report will not fit on the sheet. Choose a different location."},
      {"other pivot", other_pivot, true, "A PivotTable report cannot overlap another PivotTable report."},
      {"protected", [](model::Workbook& wb) { wb.sheet_mut(1)->protection = model::SheetProtection{}; }, true,
       "The cell or chart you're trying to change is on a protected sheet."},
      {"own source",
       [](model::Workbook& wb) {
         // The copy moves to the Data sheet, where a source without a sheet name means that same
         // sheet. The report would take B4:C7 and so cover B4:C5 of its source A1:C5.
         model::PivotTable p = wb.sheet(1)->pivots[0];
         p.anchor = at("B4");
         p.source = "A1:C5";
         wb.sheet_mut(0)->pivots.push_back(p);
         wb.sheet_mut(1)->pivots.clear();
       },
       true, "The PivotTable report can't overlap its source data. Choose a different location."},
      {"table",
       [](model::Workbook& wb) {
         model::Table t;
         t.name = "T";
         // The planned report A3:B6 meets this table in B5:B6.
         t.range = rng("B5:C8");
         wb.sheet_mut(1)->tables.push_back(t);
       },
       true, "A PivotTable report cannot overlap a table."},
      {"data", [](model::Workbook& wb) { put(wb, 1, "B5", Value::text("x")); }, false,
       "There's already data in Report!B5" + in_the_way},
      {"quoted sheet",
       [](model::Workbook& wb) {
         // The space in the name forces quotes around it in the message. The blocking value is 0,
         // which still counts as data.
         wb.sheet_mut(1)->name = "Q1 Report";
         put(wb, 1, "A6", Value::number(0));
       },
       false, "There's already data in 'Q1 Report'!A6" + in_the_way},
      {"empty formula",
       [](model::Workbook& wb) {
         // Row 4, column 1 is B5. The formula yields an empty text, so the cell looks blank, but a
         // formula blocks placement whatever it shows.
         wb.sheet_mut(1)->set_cell(4, 1,
                                   model::Cell::with_formula(model::SavedFormula::from_text("=\"\"&\"\"")));
       },
       false, "There's already data in Report!B5" + in_the_way},
      {"spill", [](model::Workbook& wb) { wb.sheet_mut(1)->spill_values[at("A6")] = Value::number(1); },
       false, "There's already data in Report!A6" + in_the_way},
  };
  for (const Case& c : cases) {
    model::Workbook wb = workbook();
    c.setup(wb);
    // The copy is taken after the setup, so the comparison below covers just what the refused
    // placement did. A refusal must leave nothing half written, neither cells nor styles nor the
    // recorded range.
    const model::Workbook before = wb;
    // Only the own-source case keeps its PivotTable on sheet 0; in every case the index within the
    // sheet is 0.
    const std::size_t sheet = c.what == "own source" ? 0 : 1;
    EXPECT_EQ(place_result(wb, c.replace, sheet), c.message) << c.what;
    EXPECT_TRUE(wb == before) << c.what;
  }
}

TEST(PivotPlace, ReplaceOverwritesDataAndFormatsDoNotBlock) {
  model::Workbook wb = workbook();
  put(wb, 1, "B5", Value::text("x"));
  ASSERT_EQ(place_result(wb, true), "A3:B6");
  EXPECT_EQ(value_at(wb, 1, "B5"), Value::number(sales_of("West")));

  // A cell that only carries a format does not stop placement and loses it.
  model::Workbook styled = workbook();
  model::Style red;
  red.font.italic = true;
  const model::StyleId id = styled.styles.intern(red);
  // The cell has an empty value, no formula and a style id, which is what a formatted but unused
  // cell looks like.
  styled.sheet_mut(1)->set_cell(4, 1, model::Cell{Value(), nullptr, id});
  ASSERT_EQ(place_result(styled), "A3:B6");
  EXPECT_FALSE(style_at(styled, 1, "B5").font.italic);
}

TEST(PivotPlace, ReplacingItsOwnReportClearsLeftovers) {
  model::Workbook wb = workbook();
  ASSERT_EQ(place_result(wb), "A3:B6");
  // The source shrinks to the header and the first record, so the new report has three rows where
  // the old one had four.
  wb.sheet_mut(1)->pivots[0].source = "Data!A1:C2";  // East only
  // Replace is false although A3:B6 is full of values: the cells of its own last report do not
  // count as data in the way.
  ASSERT_EQ(place_result(wb), "A3:B5");
  EXPECT_EQ(value_at(wb, 1, "A5"), Value::text("Grand Total"));
  // Row 6 held the old grand total. The cells must be gone, not just blank, or a stale total would
  // stay below the new report.
  EXPECT_FALSE(wb.sheet(1)->cell(at("A6")));
  EXPECT_FALSE(wb.sheet(1)->cell(at("B6")));
  EXPECT_EQ(wb.sheet(1)->pivots[0].last_range, rng("A3:B5"));
}

TEST(PivotPlace, PageFiltersGoAboveTheAnchorWhenThereIsRoom) {
  struct Case {
    std::string anchor;
    std::string range;
  };
  // Two filters and a spacer row need three rows above the anchor. A10 has them, so the report
  // begins in row 7 and its body still starts in row 10. A2 has one row above, so the filters
  // start at the anchor and push the body down: 3 + 4 rows give A2:B8.
  for (const Case& c : {Case{"A10", "A7:B13"}, Case{"A2", "A2:B8"}}) {
    model::Workbook wb = workbook();
    model::PivotTable& p = wb.sheet_mut(1)->pivots[0];
    p.anchor = at(c.anchor);
    p.filters = {model::PivotFilter{"Year", std::nullopt}, model::PivotFilter{"Sales", std::nullopt}};
    EXPECT_EQ(place_result(wb), c.range) << c.anchor;
    const RangeRef placed = rng(c.range);
    // The first placed row is a filter row; column 0 holds the field name with the header look,
    // and column 1 shows "(All)" because nothing is selected.
    const model::Style& name = wb.styles.get(wb.sheet(1)->style_at(placed.start.row, 0));
    EXPECT_TRUE(name.font.bold);
    EXPECT_EQ(name.fill, model::Fill::solid(model::Color::theme(4, 800)));
    EXPECT_EQ(wb.sheet(1)->value_at(placed.start.row, 1), Value::text("(All)"));
  }
}

TEST(PivotPlace, ColumnWidthsOnlyGrow) {
  model::Workbook wb = workbook();
  // This replaces East in the first record, but East remains in the third, so there are now three
  // regions. Two header rows, three items and the total make A3:D8.
  put(wb, 0, "A2", Value::text(std::string(200, 'W')));
  // Columns are keyed from zero, so this is column B, made wider than its content needs; column C
  // is hidden, and placement must not bring it back.
  wb.sheet_mut(1)->cols[1].size = 500.0f;
  wb.sheet_mut(1)->cols[2].hidden = true;
  wb.sheet_mut(1)->pivots[0].columns = {
      model::PivotField{"Year", model::PivotSort::Asc, model::PivotDateGroup::None, {}}};
  ASSERT_EQ(place_result(wb), "A3:D8");
  const model::Sheet& s = *wb.sheet(1);
  EXPECT_EQ(s.col_width(0), kMaxPivotColumnWidth);  // the long label, capped
  EXPECT_EQ(s.col_width(1), 500.0f);                // already wider
  EXPECT_TRUE(s.col_hidden(2));
  EXPECT_GT(s.col_width(3), 64.0f);  // "Grand Total" in bold needs more than the default
}

TEST(PivotPlace, ClearingAReport) {
  model::Workbook wb = workbook();
  ASSERT_EQ(place_result(wb), "A3:B6");
  put(wb, 1, "D1", Value::text("keep"));
  clear_pivot_report(wb, 1, 0);
  // The cursor is done at once when the area holds no cells at all, which is stricter than
  // checking for empty values.
  EXPECT_TRUE(wb.sheet(1)->cells.iter_range(rng("A3:B6")).cursor().done());
  EXPECT_FALSE(wb.sheet(1)->pivots[0].last_range);
  EXPECT_FALSE(wb.sheet(1)->pivots[0].report);
  EXPECT_EQ(value_at(wb, 1, "D1"), Value::text("keep"));
  const model::Workbook before = wb;
  // A second clear finds no recorded range and the next call names a PivotTable that does not
  // exist; both must return without touching the workbook.
  clear_pivot_report(wb, 1, 0);
  clear_pivot_report(wb, 1, 5);
  EXPECT_TRUE(wb == before);
}

// A workbook whose report cells were written by placement but whose stored
// report was lost (as a file from elsewhere would hold it).
model::Workbook placed_without_report() {
  model::Workbook wb = workbook();
  // A fatal ASSERT cannot be used in a function that returns a value, so this is an EXPECT.
  EXPECT_EQ(place_result(wb), "A3:B6");
  // The recorded range stays, and with it the link between the PivotTable and its cells that
  // synchronisation starts from.
  wb.sheet_mut(1)->pivots[0].report = nullptr;
  return wb;
}

TEST(PivotSync, IntactReportsGetTheirReportBackWithoutWritingCells) {
  model::Workbook wb = placed_without_report();
  const model::Workbook before = wb;
  sync_pivot_reports(wb);
  const model::PivotTable& p = wb.sheet(1)->pivots[0];
  ASSERT_TRUE(p.report);
  EXPECT_TRUE(p.report->is_current(wb, 1, p));
  // An empty difference shows that the report was rebuilt in memory and compared with the cells,
  // not written over them.
  EXPECT_TRUE(model::CellStore::diff(wb.sheet(1)->cells, before.sheet(1)->cells).empty());
  EXPECT_EQ(show(getpivotdata(wb, "\"Sum of Sales\",Report!A3,\"Region\",\"West\"")),
            show(Value::number(sales_of("West"))));
}

TEST(PivotSync, SkipsWhatDoesNotMatchOrIsTooLarge) {
  struct Case {
    std::string what;
    std::function<void(model::Workbook&)> change;
  };
  // Each change breaks one condition. B4 holds 46 in place of 40; the anchor A2 no longer fits the
  // range A3:B6; 33,335 rows x 3 columns are 100,005 cells; rows 3 to 50,006 x 2 columns are
  // 100,008 cells.
  const Case cases[] = {
      {"edited value", [](model::Workbook& wb) { put(wb, 1, "B4", Value::number(46)); }},
      {"formula in the report",
       [](model::Workbook& wb) {
         // B4 keeps the right value, 40, so the formula is the sole difference; comparing values
         // alone would accept this cell.
         wb.sheet_mut(1)->set_cell(
             3, 1,
             model::Cell{
                 Value::number(sales_of("East")),
                 std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("=10+30")), 0});
       }},
      {"moved anchor", [](model::Workbook& wb) { wb.sheet_mut(1)->pivots[0].anchor = at("A2"); }},
      {"source over 100,000 cells",
       [](model::Workbook& wb) { wb.sheet_mut(1)->pivots[0].source = "Data!A1:C33335"; }},
      {"report over 100,000 cells",
       [](model::Workbook& wb) { wb.sheet_mut(1)->pivots[0].last_range = rng("A3:B50006"); }},
  };
  for (const Case& c : cases) {
    model::Workbook wb = placed_without_report();
    c.change(wb);
    sync_pivot_reports(wb);
    EXPECT_FALSE(wb.sheet(1)->pivots[0].report) << c.what;
  }
  // 33,333 rows x 3 columns is within 100,000 cells and still synchronised.
  model::Workbook wb = placed_without_report();
  // The added rows are empty and the report still matches its cells, so they bring no blank item
  // into it.
  wb.sheet_mut(1)->pivots[0].source = "Data!A1:C33333";
  sync_pivot_reports(wb);
  EXPECT_TRUE(wb.sheet(1)->pivots[0].report);
}

TEST(PivotSync, AtMost64Renderings) {
  model::Workbook wb = workbook();
  model::PivotTable p = wb.sheet(1)->pivots[0];
  wb.sheet_mut(1)->pivots.clear();
  for (std::uint32_t i = 0; i < 65; ++i) {
    // Each report takes four rows, so a step of five leaves one row free between neighbours and
    // every placement succeeds without replace.
    p.anchor = CellRef{i * 5, 0};
    p.name = "P" + std::to_string(i);
    wb.sheet_mut(1)->pivots.push_back(p);
    ASSERT_TRUE(place_pivot(wb, 1, i, false).ok());
  }
  for (model::PivotTable& q : wb.sheet_mut(1)->pivots) q.report = nullptr;
  sync_pivot_reports(wb);
  // Reports are handled in their order on the sheet, so indexes 0 to 63 get theirs back and the
  // last one stays without.
  for (std::size_t i = 0; i < 65; ++i) EXPECT_EQ(wb.sheet(1)->pivots[i].report != nullptr, i < 64) << i;
}

TEST(PivotStale, PlacesMissingReportsOnly) {
  model::Workbook wb = workbook();
  // Copied before any placement, so the copies carry neither a stored report nor a recorded range
  // until one is set below.
  model::PivotTable p = wb.sheet(1)->pivots[0];
  p.anchor = at("E3");
  p.last_range = rng("E3:F6");  // placed before, cells gone: placed again
  wb.sheet_mut(1)->pivots.push_back(p);
  p.anchor = at("H3");
  p.last_range = rng("H3:I6");  // a cell still there: left alone
  wb.sheet_mut(1)->pivots.push_back(p);
  put(wb, 1, "H4", Value::text("user"));
  p.anchor = at("K3");
  p.last_range.reset();  // never placed, but data is in the way: the failure is ignored
  wb.sheet_mut(1)->pivots.push_back(p);
  put(wb, 1, "L4", Value::text("in the way"));

  const StalePivotPlacements placed = place_stale_pivots(wb);
  // Each entry pairs the sheet index with the placed range. The reports at A3, never placed, and
  // at E3, whose cells are gone, are in the list; those at H3 and K3 are not.
  ASSERT_EQ(placed.placed.size(), 2u);
  EXPECT_EQ(placed.placed[0], (std::pair<std::size_t, RangeRef>{1, rng("A3:B6")}));
  EXPECT_EQ(placed.placed[1], (std::pair<std::size_t, RangeRef>{1, rng("E3:F6")}));
  EXPECT_FALSE(placed.large);
  EXPECT_EQ(value_at(wb, 1, "H4"), Value::text("user"));
  EXPECT_FALSE(wb.sheet(1)->pivots[3].last_range);
}

TEST(PivotStale, AtMost64AndOnlyAreasOfUpTo100000Cells) {
  model::Workbook wb = workbook();
  model::PivotTable p = wb.sheet(1)->pivots[0];
  wb.sheet_mut(1)->pivots.clear();
  // An empty area above 100,000 cells is left alone and does not count.
  p.anchor = CellRef{0, 5};
  // Rows 0 to 50,000 are 50,001 rows, and two columns make 100,002 cells, just above the limit.
  p.last_range = RangeRef::make(0, 5, 50'000, 6);
  wb.sheet_mut(1)->pivots.push_back(p);
  // Without a recorded range the 65 copies below count as never placed.
  p.last_range.reset();
  for (std::uint32_t i = 0; i < 65; ++i) {
    p.anchor = CellRef{i * 5, 0};
    wb.sheet_mut(1)->pivots.push_back(p);
  }
  const StalePivotPlacements placed = place_stale_pivots(wb);
  EXPECT_EQ(placed.placed.size(), 64u);
  EXPECT_FALSE(wb.sheet(1)->pivots[0].report);
  // Index 0 is the oversized report, so the 64 placements fall on indexes 1 to 64 and index 65 is
  // left over.
  EXPECT_TRUE(wb.sheet(1)->pivots[64].last_range);
  EXPECT_FALSE(wb.sheet(1)->pivots[65].last_range);
}

}  // namespace
}  // namespace pivot_place_test
}  // namespace tabloom::pivot
