// The round trip's workbook comparison and finding sections: counts beyond
// the kept texts, error forms the round trip may change, cells lost and
// gained, renamed sheets, conditional formats by priority, scoped names,
// and spilled values compared as spills.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "check.h"
#include "model/cond_format.h"
#include "model/pivot_table.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::cli {
namespace check_compare_test {
namespace {

using core::Value;

// `a1` must be a valid reference and `sheet` an existing index. A new Workbook already has a sheet
// named Sheet1 at index 0, so the tests write to it without adding one.
void put(model::Workbook& wb, std::size_t sheet, std::string_view a1, Value v) {
  const core::CellRef pos = *core::CellRef::parse_a1(a1);
  wb.sheet_mut(sheet)->set_cell(pos.row, pos.col, model::Cell::from_value(std::move(v)));
}

// Returns a reference into `sections`, so the vector must outlive it: tests that name the result
// keep the vector in a local, while the others use it within one expression. An unknown name fails
// the test and yields the first section, which needs a vector that is not empty.
const FindingSection& section(const std::vector<FindingSection>& sections, std::string_view name) {
  for (const FindingSection& s : sections) {
    if (s.name() == name) return s;
  }
  ADD_FAILURE() << "no section " << name;
  return sections.front();
}

TEST(CheckCompare, IdenticalWorkbooksGiveThirteenEmptySections) {
  model::Workbook wb;
  put(wb, 0, "A1", Value::number(1));
  const std::vector<FindingSection> sections = compare_workbooks(wb, wb.duplicate(), 20);
  std::vector<std::string> names;
  for (const FindingSection& s : sections) {
    names.push_back(s.name());
    EXPECT_EQ(s.diffs(), 0u) << s.name();
  }
  // Compares names and order exactly. A section that is added, renamed or moved has to be changed
  // here too, even when it finds nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"sheets", "values", "formulas", "numFmts", "merges", "tables",
                                             "condFormats", "validations", "charts", "comments", "hyperlinks",
                                             "pivots", "names"}));
}

// The writer must store a bare table name as `tbl[]`; the two spellings mean
// the same and are no finding, while other differences still are.
TEST(CheckCompare, BareTableNamesAndWholeTableReferencesCompareEqual) {
  model::Workbook a;
  model::Table table;
  table.name = "Sales";
  table.range = *core::RangeRef::parse_a1("D1:E5");
  table.header_row = true;
  table.columns.resize(2);
  table.columns[0].name = "Item";
  table.columns[1].name = "Amount";
  // The table goes in before duplicate(), so both workbooks know the name Sales and the formulas
  // below differ in spelling alone.
  a.sheet_mut(0)->tables.push_back(table);
  model::Workbook b = a.duplicate();
  const auto formula = [](model::Workbook& wb, std::string_view a1, std::string_view text) {
    const core::CellRef pos = *core::CellRef::parse_a1(a1);
    wb.sheet_mut(0)->set_cell(pos.row, pos.col, model::Cell::with_formula(model::SavedFormula::from_text(text)));
  };
  formula(a, "A1", "ROWS(Sales)");
  formula(b, "A1", "ROWS(Sales[])");
  // A1 and A2 must compare equal: the bare name matches whatever its case, and the literal
  // "Sales[]" is the same on both sides. A3 changes the function, and A4 differs inside a string
  // literal, where the brackets are plain text and not a table reference, so those two remain
  // findings.
  formula(a, "A2", "ROWS(sales)+LEN(\"Sales[]\")");
  formula(b, "A2", "ROWS(sales[])+LEN(\"Sales[]\")");
  formula(a, "A3", "ROWS(Sales)");
  formula(b, "A3", "COLUMNS(Sales[])");
  formula(a, "A4", "LEN(\"Sales\")");
  formula(b, "A4", "LEN(\"Sales[]\")");
  const std::vector<FindingSection> sections = compare_workbooks(a, b, 20);
  const FindingSection& formulas = section(sections, "formulas");
  // The texts show the formulas as stored: A3 keeps ROWS(Sales) without brackets, so the equal
  // treatment of the two spellings does not leak into the report.
  EXPECT_EQ(formulas.examples(), (std::vector<std::string>{
                                     "Sheet1!A3: =ROWS(Sales) \u2192 =COLUMNS(Sales[])",
                                     "Sheet1!A4: =LEN(\"Sales\") \u2192 =LEN(\"Sales[]\")"}));
}

// PivotTables are compared definition by definition: a field that moved from
// the rows to the values is a finding even though the count is the same.
TEST(CheckCompare, PivotTableDefinitionsAreCompared) {
  model::Workbook a;
  model::PivotTable pivot;
  pivot.name = "Sales";
  pivot.source = "Sheet1!$A$1:$C$9";
  model::PivotField region;
  region.source_col = "Region";
  model::PivotField month;
  month.source_col = "Date";
  month.date_group = model::PivotDateGroup::Months;
  pivot.rows = {region, month};
  a.sheet_mut(0)->pivots.push_back(pivot);
  model::Workbook same = a.duplicate();
  const std::vector<FindingSection> unchanged = compare_workbooks(a, same, 20);
  EXPECT_EQ(section(unchanged, "pivots").diffs(), 0u);
  model::Workbook regrouped = a.duplicate();
  regrouped.sheet_mut(0)->pivots[0].rows[1].date_group = model::PivotDateGroup::Quarters;
  model::Workbook reordered = a.duplicate();
  std::swap(reordered.sheet_mut(0)->pivots[0].rows[0], reordered.sheet_mut(0)->pivots[0].rows[1]);
  // Both copies still hold one pivot with two row fields. One changes the second field's date
  // grouping, the other swaps the fields, so neither a count nor an unordered comparison would
  // notice. A changed definition gives one finding, not one per field.
  for (const model::Workbook* changed : {&regrouped, &reordered}) {
    const std::vector<FindingSection> sections = compare_workbooks(a, *changed, 20);
    const FindingSection& pivots = section(sections, "pivots");
    EXPECT_EQ(pivots.diffs(), 1u);
    ASSERT_EQ(pivots.examples().size(), 1u);
    EXPECT_TRUE(pivots.examples()[0].starts_with("Sheet1: \"Sales\" Sheet1!$A$1:$C$9 ")) << pivots.examples()[0];
  }
}

TEST(CheckCompare, ValueFindingsUseComparableErrorsAndTheCheckValueText) {
  model::Workbook a;
  model::Workbook b;
  // Errors are brought to a comparable form first. Spill against Value is no finding, nor is a
  // circular error against 0. Calc turns into #VALUE!, which still differs from #N/A, and the
  // report prints that form, so A3 reads #VALUE!.
  put(a, 0, "A1", Value::error(core::CellError::Spill));
  put(b, 0, "A1", Value::error(core::CellError::Value));
  put(a, 0, "A2", Value::error(core::CellError::Circ));
  put(b, 0, "A2", Value::number(0));
  put(a, 0, "A3", Value::error(core::CellError::Calc));
  put(b, 0, "A3", Value::error(core::CellError::NA));
  // Type counts as well as content: the text "12" is quoted in the report to set it apart from the
  // number 12.
  put(a, 0, "A4", Value::text("12"));
  put(b, 0, "A4", Value::number(12));
  put(a, 0, "A5", Value::number(0.5));
  // C9 exists in b alone. Cells of both workbooks have to be visited, or a gained value would go
  // unseen.
  put(b, 0, "C9", Value::boolean(true));
  const std::vector<FindingSection> sections = compare_workbooks(a, b, 20);
  const FindingSection& values = section(sections, "values");
  EXPECT_EQ(values.examples(), (std::vector<std::string>{
                                   "Sheet1!A3: #VALUE! \u2192 #N/A",
                                   "Sheet1!A4: \"12\" \u2192 12",
                                   "Sheet1!A5: 0.5 \u2192 (blank)",
                                   "Sheet1!C9: (blank) \u2192 TRUE",
                               }));
}

TEST(CheckCompare, SectionsCountPastTheirLimit) {
  model::Workbook a;
  for (int i = 1; i <= 25; ++i) put(a, 0, "A" + std::to_string(i), Value::number(i));
  const model::Workbook b;
  const std::vector<FindingSection> with_limit = compare_workbooks(a, b, 20);
  const FindingSection& kept = section(with_limit, "values");
  // The limit of 20 cuts the kept texts, not the count: A1 to A20 are kept in order, and A21 to
  // A25 only add to diffs().
  EXPECT_EQ(kept.diffs(), 25u);
  // ASSERT, because front() and back() below need a list that is not empty.
  ASSERT_EQ(kept.examples().size(), 20u);
  EXPECT_EQ(kept.examples().front(), "Sheet1!A1: 1 \u2192 (blank)");
  EXPECT_EQ(kept.examples().back(), "Sheet1!A20: 20 \u2192 (blank)");
  // A limit of 0 keeps no texts and still counts, for callers that want the number alone.
  const std::vector<FindingSection> without_texts = compare_workbooks(a, b, 0);
  const FindingSection& none = section(without_texts, "values");
  EXPECT_EQ(none.diffs(), 25u);
  EXPECT_TRUE(none.examples().empty());
}

TEST(CheckCompare, RenamedSheetsArePairedByPosition) {
  model::Workbook a;
  model::Workbook b;
  a.sheet_mut(0)->name = "My \"Data\"";
  put(a, 0, "B2", Value::number(1));
  put(b, 0, "B2", Value::number(2));
  b.push_sheet(model::Sheet::new_named("Extra"));
  const std::vector<FindingSection> sections = compare_workbooks(a, b, 20);
  // The two sheet lists form one finding, with quotes inside a name escaped by a backslash.
  EXPECT_EQ(section(sections, "sheets").examples(),
            std::vector<std::string>{"[\"My \\\"Data\\\"\"] \u2192 [\"Sheet1\", \"Extra\"]"});
  // The first sheets are compared although their names differ, and the finding uses a's name, set
  // in apostrophes as in a formula. Extra has no partner and adds nothing here.
  EXPECT_EQ(section(sections, "values").examples(), std::vector<std::string>{"'My \"Data\"'!B2: 1 \u2192 2"});
}

TEST(CheckCompare, ConditionalFormatsAreComparedInPriorityOrder) {
  const auto format = [](std::uint32_t priority, bool stop) {
    model::CondFormat f;
    f.ranges = {*core::RangeRef::parse_a1("A1:A3")};
    f.priority = priority;
    f.stop_if_true = stop;
    return f;
  };
  model::Workbook a;
  model::Workbook b;
  a.sheet_mut(0)->cond_formats = {format(1, true), format(2, false)};
  // The same two formats stored in the opposite order. Priority decides which rule applies first,
  // so the storage order is no finding.
  b.sheet_mut(0)->cond_formats = {format(2, false), format(1, true)};
  EXPECT_EQ(section(compare_workbooks(a, b, 20), "condFormats").diffs(), 0u);

  // Now both positions differ in stop_if_true, yet one finding is expected for the sheet.
  b.sheet_mut(0)->cond_formats = {format(1, false), format(2, true)};
  const std::vector<FindingSection> reordered = compare_workbooks(a, b, 20);
  const FindingSection& changed = section(reordered, "condFormats");
  ASSERT_EQ(changed.diffs(), 1u);  // only the first differing position
  EXPECT_NE(changed.examples()[0].find("stopIfTrue=true \u2192 A1:A3 "), std::string::npos)
      << changed.examples()[0];

  // With unequal counts the finding gives just the counts, 2 and 3; the formats that still differ
  // are not listed beside it.
  b.sheet_mut(0)->cond_formats.push_back(format(3, false));
  EXPECT_EQ(section(compare_workbooks(a, b, 20), "condFormats").examples(),
            std::vector<std::string>{"Sheet1: 2 \u2192 3"});
}

TEST(CheckCompare, NamesAreDescribedWithTheirScope) {
  model::Workbook a;
  a.names.push_back(model::DefinedName{"Rate", std::nullopt, "0.1", {}, false});
  // Scope 7 names a sheet index this one-sheet workbook does not have. The description must fall
  // back to '?' and not fail on the lookup.
  a.names.push_back(model::DefinedName{"Local", 7, "Sheet1!$A$1", {}, false});
  model::Workbook b;
  b.names.push_back(model::DefinedName{"Rate", std::nullopt, "0.2", {}, false});
  // Rate with a new definition appears as one name lost and another gained. Local comes before
  // Rate although it was added second, so the order of insertion does not show in the report.
  EXPECT_EQ(section(compare_workbooks(a, b, 20), "names").examples(),
            (std::vector<std::string>{"workbook: lost '?'!Local=Sheet1!$A$1", "workbook: lost Rate=0.1",
                                      "workbook: gained Rate=0.2"}));
}

TEST(CheckCompare, SpilledValuesAreComparedAsSpills) {
  // The source holds a spill in its calculation state; the workbook read
  // back keeps the spilled values as plain cells. Neither side is a loss.
  model::Workbook a;
  const core::CellRef anchor{0, 0};
  a.sheet_mut(0)->set_cell(
      0, 0,
      model::Cell{Value::number(1),
                  std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("SEQUENCE(2)")),
                  0});
  a.sheet_mut(0)->spill_ranges.emplace(anchor, *core::RangeRef::parse_a1("A1:A2"));
  // Row 1, column 0 is A2, the one covered cell of A1:A2; the anchor's value 1 sits in its own
  // cell.
  a.sheet_mut(0)->spill_values.emplace(core::CellRef{1, 0}, Value::number(2));
  model::Workbook b = a.duplicate();
  b.sheet_mut(0)->spill_ranges.clear();
  b.sheet_mut(0)->spill_values.clear();
  // After the spill state is cleared, A2 in b is a plain cell. It must be compared with the
  // spilled 2 in a, or A2 would be reported as gained.
  put(b, 0, "A2", Value::number(2));
  EXPECT_EQ(section(compare_workbooks(a, b, 20), "values").diffs(), 0u);

  // The pairing must not hide a real change: 3 in the plain cell against the spilled 2 is one
  // finding, at A2.
  put(b, 0, "A2", Value::number(3));
  EXPECT_EQ(section(compare_workbooks(a, b, 20), "values").examples(),
            std::vector<std::string>{"Sheet1!A2: 2 \u2192 3"});
}

}  // namespace
}  // namespace check_compare_test
}  // namespace tabloom::cli
