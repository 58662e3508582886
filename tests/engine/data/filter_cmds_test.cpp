// The AutoFilter commands where a case file cannot say it: the criteria
// Filter Column stores, a table's filter and its remembered criteria,
// protection set directly, and the drop-down menu's lists. Switching on and
// off, refused arguments and undo are in filter.cases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data_test_util.h"
#include "engine/data/filter_menu.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "model/autofilter.h"
#include "model/table.h"

namespace tabloom::engine::data_test {
namespace {

using test_util::rng;

// Each test starts with a header row and four records in A1:B5: x 5, y 9, x 7, z 1. The expected
// row strings follow from these values, so changing one shifts the results across the tests.
class FilterTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    column("A1", {"Name", "x", "y", "x", "z"});
    column("B1", {"Qty", "5", "9", "7", "1"});
  }
  void select(std::string_view range) {
    doc().selection = Selection::from_range(rng(range));
    doc().selection.active = rng(range).start;
  }
  // 'h' or 'v' for rows 2 to 5.
  std::string rows() {
    std::string out;
    // Row indexes are zero-based, so 1 to 4 skip the header, and the string's first letter stands
    // for the first record.
    for (std::uint32_t row = 1; row <= 4; ++row) out += sheet().row_hidden(row) ? 'h' : 'v';
    return out;
  }
};

// Setting a column's criterion again drops its old pair and appends the new one. Column 1 is set
// first, then 0, then 1 again, so the stored order ends as 0, 1. The active cell alone is enough
// to find the range when the sheet has no filter yet.
TEST_F(FilterTest, FilterByCreatesTheFilterAndKeepsOnePairPerColumnInSetOrder) {
  select("A2");
  EXPECT_EQ(run("data.filterBy", R"({"column":1,"top":{"count":2}})"), R"({"hiddenRows":2})");
  EXPECT_EQ(rows(), "hvvh");  // the top two quantities are 9 and 7
  run("data.filterBy", R"({"column":0,"custom":{"value":"x"}})");
  run("data.filterBy", R"({"column":"B","aboveAverage":false})");
  const model::AutoFilter& f = *sheet().autofilter;
  ASSERT_EQ(f.criteria.size(), 2u);
  EXPECT_EQ(f.criteria[0].first, 0u);
  EXPECT_EQ(f.criteria[1].first, 1u);
  const model::CustomFilter* custom = f.criteria[0].second.get_if<model::CustomFilter>();
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->a, (model::FilterCondition{"=", "x"}));
  // A custom filter with a single condition is stored with the "and" join.
  EXPECT_TRUE(custom->and_);
  // x with 5 and x with 7; the average of the quantities is 5.5.
  EXPECT_EQ(rows(), "vhhh");
  // The text "yes" is not a boolean, so no criterion is built and column B's earlier one is
  // dropped. Only the x criterion remains, which shows both x rows again, the one with 7 included.
  EXPECT_EQ(run("data.filterBy", R"({"column":1,"aboveAverage":"yes"})"), R"({"hiddenRows":2})");
  EXPECT_EQ(rows(), "vhvh");
}

TEST_F(FilterTest, DateGroupsValuesAndTheirLimits) {
  select("A2");
  // A text where a list is expected gives no criterion either, yet the filter itself is still
  // created, which the next line relies on when it dereferences it.
  EXPECT_EQ(run("data.filterBy", R"({"column":0,"values":"x"})"), R"({"hiddenRows":0})");
  EXPECT_TRUE(sheet().autofilter->criteria.empty());
  run("data.filterBy", R"({"column":0,"dates":[{"year":2024,"month":2}],"values":[null,true,1.5]})");
  const model::ValuesFilter* values = sheet().autofilter->criteria[0].second.get_if<model::ValuesFilter>();
  ASSERT_NE(values, nullptr);
  // Listed values are stored as texts: null becomes the empty text that stands for blanks, and
  // true takes its shown form.
  EXPECT_EQ(values->values, (std::vector<std::string>{"", "TRUE", "1.5"}));
  ASSERT_EQ(values->dates.size(), 1u);
  EXPECT_EQ(values->dates[0].grouping, model::DateGrouping::Month);
  EXPECT_EQ(values->dates[0].month, 2u);
  // The JSON is left open after the last group, so the same text can be closed as it is, with
  // 10,000 groups, or extended by one more to cross the limit.
  std::string many = R"({"column":0,"dates":[)";
  for (int i = 0; i < 10'000; ++i) many += std::string(i ? "," : "") + R"({"year":2024})";
  EXPECT_EQ(run("data.filterBy", many + "]}").rfind("{", 0), 0u);
  EXPECT_EQ(run("data.filterBy", many + R"(,{"year":2025}]})"),
            "error: invalid parameters for `data.filterBy`: `dates` contains too many groups");
}

TEST_F(FilterTest, ClearReapplyAndTheTableThatRemembersCriteria) {
  add_table("A1:B5");
  select("A3");
  EXPECT_EQ(run("data.filter", "{}"), R"({"filter":true,"range":"A1:B5"})");
  run("data.filterBy", R"({"column":0,"values":["y"]})");
  EXPECT_EQ(rows(), "hvhh");
  // The criteria are held twice, by the sheet's filter and by the table under it. Each command
  // that changes them has to update both, or the table would bring back stale ones.
  EXPECT_EQ(sheet().tables[0].filter.size(), 1u);
  EXPECT_EQ(run("data.filter", "{}"), R"({"filter":false})");
  EXPECT_EQ(rows(), "vvvv");
  EXPECT_TRUE(sheet().tables[0].filter.empty());
  // The filter was just switched off, so this call has to create it again before it can store the
  // criterion.
  run("data.filterBy", R"({"column":0,"values":["z"]})");
  EXPECT_EQ(rows(), "hhhv");
  // A5 was the only z and the one visible row. After the edit no record matches, so reapplying
  // hides all four.
  ASSERT_EQ(set("A5", "y"), "ok");
  EXPECT_EQ(rows(), "hhhv");  // edits inside the range do not re-filter
  EXPECT_EQ(run("data.reapply", "{}"), "null");
  EXPECT_EQ(rows(), "hhhh");
  EXPECT_EQ(run("data.clearFilter", "{}"), "null");
  EXPECT_EQ(rows(), "vvvv");
  // Clearing removes the criteria and shows the rows but leaves the filter switched on, unlike the
  // toggle above.
  EXPECT_TRUE(sheet().autofilter.has_value());
  EXPECT_TRUE(sheet().tables[0].filter.empty());
}

TEST_F(FilterTest, AnotherFilterBlocksTheTableToggleAndProtectionBlocksFiltering) {
  add_table("D1:D3");
  select("A1");
  // With A1 active this filters the region A1:B5. The sheet has room for one filter only, so the
  // toggle inside the table at D1:D3 is refused instead of replacing it.
  run("data.filter", "{}");
  select("D2");
  EXPECT_EQ(run("data.filter", "{}"),
            "error: command `data.filter` is not available right now: another filter range is already active "
            "on this sheet");
  // A default protection does not permit filtering; only its autofilter flag, set further down,
  // lets the same command through.
  prepare([](model::Workbook&, model::Sheet& s) { s.protection = model::SheetProtection{}; });
  EXPECT_EQ(run("data.filterBy", R"({"column":0,"values":["x"]})"),
            "error: The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(rows(), "vvvv");
  prepare([](model::Workbook&, model::Sheet& s) { s.protection->autofilter = true; });
  EXPECT_EQ(run("data.filterBy", R"({"column":0,"values":["x"]})"), R"({"hiddenRows":2})");
}

TEST_F(FilterTest, ATablesDropDownListsAndFiltersTheTableOnASheetWithoutAFilter) {
  add_table("A1:B5");
  select("A3");
  run("data.filter", "{}");
  run("data.filterBy", R"({"column":"B","values":["5","9","7"]})");
  // The table keeps its criteria while the sheet has no AutoFilter (as a file may hold it).
  const std::vector<model::FilterPair> kept = sheet().autofilter->criteria;
  prepare([&](model::Workbook&, model::Sheet& s) {
    s.autofilter.reset();
    s.tables[0].filter = kept;
  });
  ASSERT_TRUE(drop_down_filter(sheet(), 0, 0).has_value());
  EXPECT_EQ(drop_down_filter(sheet(), 0, 0)->range.to_a1(), "A1:B5");
  EXPECT_FALSE(drop_down_filter(sheet(), 0, 1).has_value());  // not the header row
  EXPECT_FALSE(drop_down_filter(sheet(), 2, 0).has_value());  // beside the table
  // Names listed only from the rows the Qty criterion lets through ("z" has 1).
  std::string listed;
  for (const auto& [text, checked] : filter_menu_items(*doc().workbook, 0, 0, 0).values) listed += text + " ";
  EXPECT_EQ(listed, "x y ");
  // Filtering from it with the active cell elsewhere makes the sheet's filter
  // over the table, keeping the table's other criterion.
  select("H9");
  // The explicit range stands in for the active cell, since H9 is outside the table. Rows 2 and 4
  // hold x, and their 5 and 7 also pass the Qty criterion, so two rows are hidden.
  EXPECT_EQ(run("data.filterBy", R"({"column":"A","values":["x"],"range":"A1:B5"})"), R"({"hiddenRows":2})");
  EXPECT_EQ(rows(), "vhvh");
  ASSERT_TRUE(sheet().autofilter.has_value());
  EXPECT_EQ(sheet().autofilter->range.to_a1(), "A1:B5");
  EXPECT_EQ(sheet().autofilter->criteria.size(), 2u);
  // The new criterion is written back to the table beside the one it kept.
  EXPECT_EQ(sheet().tables[0].filter.size(), 2u);
}

}  // namespace
}  // namespace tabloom::engine::data_test

namespace tabloom::engine::data_test {
namespace {

class FilterMenuTest : public DataTest {
 protected:
  // Lists the dates first, then the values, each followed by + when checked and - when not.
  // Grouping and time of day are left out here.
  std::string menu(std::uint32_t column) {
    const FilterMenuItems items = filter_menu_items(*doc().workbook, 0, column);
    std::string out;
    for (const auto& [item, checked] : items.dates) {
      out += std::to_string(item.year) + "-" + std::to_string(item.month) + "-" + std::to_string(item.day) +
             (checked ? "+" : "-") + " ";
    }
    for (const auto& [text, checked] : items.values) out += text + (checked ? "+" : "-") + " ";
    if (items.truncated) out += "(truncated)";
    return out;
  }
};

TEST_F(FilterMenuTest, DistinctValuesInKindOrderWithTheirChecks) {
  // The empty input leaves A6 without a cell, which is what puts the blanks entry in the list.
  column("A1", {"Name", "b", "B", "10", "2", "", "TRUE", "#N/A", "b"});
  column("B1", {"Pick", "x", "x", "x", "x", "x", "x", "x", "y"});
  run("data.filter", R"({"range":"A1:B9"})");
  // Numbers sort by value, so 2 precedes 10, followed by text, booleans, errors and blanks. The
  // repeated b is listed once, but B and b stay separate entries.
  EXPECT_EQ(menu(0), "2+ 10+ B+ b+ TRUE+ #N/A+ (Blanks)+ ");
  run("data.filterBy", R"({"column":0,"values":["b","2"]})");
  // Matching ignores case: the criterion names only b, yet B is checked too.
  EXPECT_EQ(menu(0), "2+ 10- B+ b+ TRUE- #N/A- (Blanks)- ");
  // Column B lists what column A's criterion leaves: rows with b, B and 2.
  EXPECT_EQ(menu(1), "x+ y+ ");
  // Column 5 lies outside A1:B9, so there is nothing to list.
  EXPECT_EQ(menu(5), "");
}

TEST_F(FilterMenuTest, DatesAreGroupedByDayUnlessTimesAppear) {
  column("A1", {"When", "2024-01-05", "2024-01-05", "2024-02-01", "plain"});
  run("data.filter", R"({"range":"A1:A5"})");
  EXPECT_EQ(menu(0), "2024-1-5+ 2024-2-1+ plain+ ");
  run("data.filterBy", R"({"column":0,"dates":[{"year":2024,"month":2}]})");
  // A month group checks each day that falls in it: February covers 2024-2-1, while the January
  // day and the text are unchecked.
  EXPECT_EQ(menu(0), "2024-1-5- 2024-2-1+ plain- ");
  const FilterMenuItems items = filter_menu_items(*doc().workbook, 0, 0);
  ASSERT_EQ(items.dates.size(), 2u);
  EXPECT_EQ(items.dates[0].first.grouping, model::DateGrouping::Day);
}

TEST_F(FilterMenuTest, ManyDistinctValuesAreCutAtTheEntryLimit) {
  prepare([](model::Workbook&, model::Sheet& s) {
    // The cells go straight into the sheet, below the header in row 0, and each holds a different
    // number, so none of them merge.
    for (std::uint32_t row = 1; row <= 10'050; ++row) {
      s.set_cell(row, 0, model::Cell::from_value(core::Value::number(row)));
    }
    s.autofilter = model::AutoFilter{core::RangeRef::make(0, 0, 10'050, 0), {}};
  });
  const FilterMenuItems items = filter_menu_items(*doc().workbook, 0, 0);
  EXPECT_EQ(items.values.size(), kMaxFilterMenuEntries);
  EXPECT_TRUE(items.truncated);
  prepare([](model::Workbook&, model::Sheet& s) { s.autofilter->range = test_util::rng("A:A"); });
  EXPECT_TRUE(filter_menu_items(*doc().workbook, 0, 0).truncated);
}

}  // namespace
}  // namespace tabloom::engine::data_test

namespace tabloom::engine::data_test {
namespace {

// Writes the grouping and the time as well, which the shorter menu text drops, so two lists that
// differ only there still compare as different.
std::string whole_menu_text(const FilterMenuItems& items) {
  std::string out;
  for (const auto& [d, checked] : items.dates) {
    out += std::to_string(static_cast<int>(d.grouping)) + ":" + std::to_string(d.year) + "-" + std::to_string(d.month) +
           "-" + std::to_string(d.day) + " " + std::to_string(d.hour) + ":" + std::to_string(d.minute) + ":" +
           std::to_string(d.second) + (checked ? "+ " : "- ");
  }
  for (const auto& [text, checked] : items.values) out += text + (checked ? "+ " : "- ");
  return out + (items.truncated ? "(truncated)" : "");
}

class FilterMenuWalkTest : public DataTest {};

// Walking the column's stored cells once lists what looking up every row
// lists: rows without a stored cell (blank, or holding a spilled value
// styled by its row or column), stored cells without a value but with a
// style, dates and times, other columns' criteria, the column's own
// criterion and the entry limit.
TEST_F(FilterMenuWalkTest, WalkingTheColumnListsWhatLookingUpEachRowLists) {
  // The fill step builds the sheet directly, and the commands then run in order on the result to
  // add criteria.
  struct WalkCase {
    const char* name;
    std::function<void(model::Workbook&, model::Sheet&)> fill;
    std::vector<std::pair<std::string, std::string>> commands;
  };
  auto styled = [](model::Workbook& wb, std::string_view code) {
    model::Style style;
    style.num_fmt = model::NumFmt(code);
    return wb.styles.intern(style);
  };
  const std::vector<WalkCase> cases = {
      {"gaps, spills styled by row and column, empty styled cells",
       [&](model::Workbook& wb, model::Sheet& s) {
         s.set_cell(0, 0, model::Cell::from_value(core::Value::text("Head")));
         s.set_cell(0, 1, model::Cell::from_value(core::Value::text("Other")));
         const model::StyleId date = styled(wb, "yyyy-mm-dd");
         const model::StyleId time = styled(wb, "yyyy-mm-dd hh:mm");
         // Filled rows are 1, 4, 7 up to 40, which leaves two rows without stored cells between
         // them. The special rows below (5, 8, 11, 14, 20) all fall in these gaps.
         for (std::uint32_t row = 1; row <= 40; row += 3) {
           s.set_cell(row, 0, model::Cell::from_value(core::Value::text(row % 2 ? "odd" : "Even")));
           s.set_cell(row, 1, model::Cell::from_value(core::Value::number(row % 5)));
         }
         model::Cell empty_dated;
         empty_dated.style = date;
         s.set_cell(5, 0, empty_dated);
         s.spill_values[core::CellRef{8, 0}] = core::Value::number(45000);
         s.rows[8].style = date;
         // The half is noon, so this row brings a time of day into a list that otherwise holds
         // whole days.
         s.spill_values[core::CellRef{11, 0}] = core::Value::number(45000.5);
         s.rows[11].style = time;
         s.spill_values[core::CellRef{14, 0}] = core::Value::number(45001);
         // Row 14 has no style of its own, so its spilled number becomes a date only through this
         // column style.
         s.cols[0].style = date;
         // The same number again, styled otherwise by its row: another entry.
         s.spill_values[core::CellRef{20, 0}] = core::Value::number(45000);
         s.rows[20].style = styled(wb, "0.00");
         // Row 41 is one past the filter's last row, 40, so neither listing may show it.
         s.spill_values[core::CellRef{41, 0}] = core::Value::text("past the range");
         s.autofilter = model::AutoFilter{core::RangeRef::make(0, 0, 40, 1), {}};
       },
       {}},
      {"rows hidden by another column's criterion, and the column's own",
       [](model::Workbook&, model::Sheet& s) {
         s.set_cell(0, 0, model::Cell::from_value(core::Value::text("Name")));
         s.set_cell(0, 1, model::Cell::from_value(core::Value::text("Qty")));
         // Each fourth row gets no name and counts as blank. The top ten quantities are in rows 21
         // to 30, so blanks remain at 24 and 28 when the names are listed.
         for (std::uint32_t row = 1; row <= 30; ++row) {
           if (row % 4 != 0) s.set_cell(row, 0, model::Cell::from_value(core::Value::text("n" + std::to_string(row % 6))));
           s.set_cell(row, 1, model::Cell::from_value(core::Value::number(row)));
         }
         s.autofilter = model::AutoFilter{core::RangeRef::make(0, 0, 30, 1), {}};
       },
       {{"data.filterBy", R"({"column":1,"top":{"count":10}})"},
        {"data.filterBy", R"({"column":0,"values":["n1","n3"],"blanks":true})"}}},
      {"more distinct values than the entry limit, a few repeated",
       [](model::Workbook&, model::Sheet& s) {
         s.set_cell(0, 0, model::Cell::from_value(core::Value::text("N")));
         for (std::uint32_t row = 1; row <= 10'100; ++row)
           s.set_cell(row, 0, model::Cell::from_value(core::Value::number(row % 7 == 0 ? 1 : row)));
         s.autofilter = model::AutoFilter{core::RangeRef::make(0, 0, 10'100, 0), {}};
       },
       {}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new workbook for each case keeps cells, styles and filters of the one before out of the
    // lists.
    engine.new_workbook();
    prepare(c.fill);
    for (const auto& [id, params] : c.commands) EXPECT_EQ(run(id, params).rfind("error", 0), std::string::npos) << id;
    // Column 2 lies outside the filter range in all the cases, so the two listings are also
    // compared there.
    for (std::uint32_t column = 0; column < 3; ++column) {
      const std::string walked = whole_menu_text(filter_menu_items(*doc().workbook, 0, column));
      EXPECT_EQ(walked, whole_menu_text(filter_menu_items_row_by_row(*doc().workbook, 0, column))) << column;
      if (column == 0) {
        // Two empty lists would be equal as well; this makes sure that the comparison had entries
        // to work on.
        EXPECT_NE(walked, "");
      }
    }
  }
}

}  // namespace
}  // namespace tabloom::engine::data_test
