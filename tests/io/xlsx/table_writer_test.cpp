// Table parts as written: names repaired and unique across the workbook,
// column names, the part text with its AutoFilter and columns, numbering
// across sheets, and the reader giving the tables back.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/preserve/internal/write_back.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace table_writer_test {
namespace {

using testing::PackageContext;
using testing::xml;

core::RangeRef range(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

// The columns may be fewer or more than the range is wide, since unique_column_names evens that
// out. Fields not set here keep the model's defaults, and each test changes only those it is
// about.
model::Table table(std::string name, std::string_view a1, std::vector<std::string> columns = {}) {
  model::Table t;
  t.name = std::move(name);
  t.range = range(a1);
  for (std::string& column : columns) {
    model::TableColumn c;
    c.name = std::move(column);
    t.columns.push_back(std::move(c));
  }
  return t;
}

// Starts without sheets so that a sheet's index in the workbook is its index in the vector, which
// the tests pass to prepare_tables.
model::Workbook workbook_of(std::vector<model::Sheet> sheets) {
  model::Workbook workbook = model::Workbook::without_sheets();
  for (model::Sheet& sheet : sheets) workbook.push_sheet(std::move(sheet));
  return workbook;
}

// A missing part is reported here and then read as empty text, so the caller's search fails too
// instead of following a null pointer.
std::string part_text(const PackageWriter& package, std::string_view name) {
  const WrittenPart* part = package.part(name);
  EXPECT_NE(part, nullptr) << name;
  return part == nullptr ? std::string() : part->bytes;
}

TEST(TableWriter, NamesAreRepairedAndMadeUnique) {
  struct Case {
    std::string name;
    std::uint32_t id;
    std::string written;
  };
  // The id serves only as a fallback. Names that are empty, start with a digit or look like a cell
  // reference become "Table" plus the id, so "XFD10" with id 4 gives "Table4". Otherwise each
  // character that is not allowed turns into an underscore: "$B$2" becomes "_B_2". A backslash is
  // kept only in first place, and letters beyond ASCII stay.
  const std::vector<Case> cases = {
      {"2024 Sales", 1, "Table1"}, {"Q1 Sales", 2, "Q1_Sales"},
      {"A1", 3, "Table3"},         {"XFD10", 4, "Table4"},
      {"$B$2", 5, "_B_2"},         {R"(\back\slash)", 6, R"(\back_slash)"},
      {"", 7, "Table7"},           {"Ünïcode.name_1", 8, "Ünïcode.name_1"},
      {" lead", 9, "_lead"},       {"_under", 10, "_under"},
      {"a-b", 11, "a_b"},
  };
  for (const Case& c : cases) {
    // A fresh set for each case keeps clashes out, so only the repair of the name shows.
    std::unordered_set<std::string> used;
    EXPECT_EQ(unique_table_name(c.name, used, c.id), c.written) << c.name;
  }
  // One set shared by three calls: names are compared without regard to case, but the written name
  // keeps its own spelling and gains a number.
  std::unordered_set<std::string> used;
  EXPECT_EQ(unique_table_name("Data", used, 1), "Data");
  EXPECT_EQ(unique_table_name("DATA", used, 2), "DATA2");
  EXPECT_EQ(unique_table_name("data", used, 3), "data3");
}

TEST(TableWriter, ColumnNamesFillTheRangeAndAreUnique) {
  model::Table amounts = table("T", "A1:D3", {"Amount", "amount", " ", "Amount"});
  // "amount" clashes with "Amount" and becomes "amount2". The blank third name is replaced by its
  // position, "Column3". For the last one "Amount2" is already taken when case is ignored, so it
  // ends as "Amount3".
  EXPECT_EQ(unique_column_names(amounts),
            (std::vector<std::string>{"Amount", "amount2", "Column3", "Amount3"}));
  // The range decides the number of names: five columns with three names get "Column4" and
  // "Column5", while a range of two drops the third name.
  model::Table wide = table("T", "A1:E3", {"A", "B", "C"});
  EXPECT_EQ(unique_column_names(wide), (std::vector<std::string>{"A", "B", "C", "Column4", "Column5"}));
  model::Table narrow = table("T", "A1:B3", {"A", "B", "C"});
  EXPECT_EQ(unique_column_names(narrow), (std::vector<std::string>{"A", "B"}));
  // Unicode case: Ä and ä are the same name.
  model::Table unicode = table("T", "A1:C3", {"Ä", "ä", "Column3"});
  EXPECT_EQ(unique_column_names(unicode), (std::vector<std::string>{"Ä", "ä2", "Column3"}));
}

TEST(TableWriter, PartTextOfAPlainTable) {
  // The second name only looks like an escape. Its underscore must be written as _x005F_, or a
  // reader would decode the name to "PriceA".
  model::Table t = table("Sales", "B2:C5", {"Item", "Price_x0041_"});
  t.banded_rows = true;
  PackageWriter package;
  // The name and id come from the caller, since only the workbook-wide naming knows them. The
  // model's empty style is written as TableStyleMedium2, and totalsRowShown="0" stands where a
  // table with totals has totalsRowCount.
  EXPECT_EQ(write_table_part(t, unique_column_names(t), "Sales", 3, package),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            R"(<table xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" id="3" name="Sales" )"
            R"(displayName="Sales" ref="B2:C5" totalsRowShown="0"><autoFilter ref="B2:C5"/>)"
            R"(<tableColumns count="2"><tableColumn id="1" name="Item"/>)"
            R"(<tableColumn id="2" name="Price_x005F_x0041_"/></tableColumns>)"
            R"(<tableStyleInfo name="TableStyleMedium2" showFirstColumn="0" showLastColumn="0" )"
            R"(showRowStripes="1" showColumnStripes="0"/></table>)");
}

TEST(TableWriter, AutoFilterFollowsHeaderDataAndButtons) {
  struct Case {
    const char* what;
    model::Table table;
    std::string filter;
  };
  // Without a header row there is nowhere to put buttons, so no autoFilter is written although
  // filter_button was left as it was.
  model::Table no_header = table("T", "A1:B4");
  no_header.header_row = false;
  // Two rows, both taken by header and totals, leave no data to filter, so the element is normally
  // left out.
  model::Table header_totals = table("T", "A1:B2");
  header_totals.totals_row = true;
  // With buttons off the element must still appear, because the reader takes a missing autoFilter
  // as buttons shown. Its range shrinks to the header row, A1:B1.
  model::Table header_totals_hidden = header_totals;
  header_totals_hidden.filter_button = false;
  // Hiding needs an entry for each column, and the criterion of column 1 has to go inside that
  // column's entry, not into a second one.
  model::Table hidden_criterion = table("T", "A1:B9");
  hidden_criterion.filter_button = false;
  hidden_criterion.filter = {{1, model::ValuesFilter{{"x"}, false, {}}}};
  // The totals row is not data: for A1:B9 the filter ends at row 8.
  model::Table with_totals = table("T", "A1:B9");
  with_totals.totals_row = true;
  const std::vector<Case> cases = {
      {"no header row", no_header, ""},
      {"header and totals, buttons on", header_totals, ""},
      {"header and totals, buttons off", header_totals_hidden,
       R"(<autoFilter ref="A1:B1"><filterColumn colId="0" hiddenButton="1"></filterColumn>)"
       R"(<filterColumn colId="1" hiddenButton="1"></filterColumn></autoFilter>)"},
      {"hidden buttons and a criterion", hidden_criterion,
       R"(<autoFilter ref="A1:B9"><filterColumn colId="0" hiddenButton="1"></filterColumn>)"
       R"(<filterColumn colId="1" hiddenButton="1"><filters><filter val="x"/></filters></filterColumn>)"
       R"(</autoFilter>)"},
      {"above the totals row", with_totals, R"(<autoFilter ref="A1:B8"/>)"},
  };
  for (const Case& c : cases) {
    PackageWriter package;
    const std::string text = write_table_part(c.table, unique_column_names(c.table), "T", 1, package);
    // Cuts out the text from the autoFilter up to tableColumns, which follows it directly. When
    // there is no filter the search finds nothing and the case expects empty text.
    const std::size_t start = text.find("<autoFilter");
    const std::size_t end = text.find("<tableColumns");
    EXPECT_EQ(start == std::string::npos ? std::string() : text.substr(start, end - start), c.filter)
        << c.what;
  }
  PackageWriter package;
  // headerRowCount is written only when the header is missing. The closing bracket in the pattern
  // shows that nothing comes after these two attributes.
  EXPECT_NE(
      write_table_part(no_header, {"a"}, "T", 1, package).find(R"( headerRowCount="0" totalsRowShown="0">)"),
      std::string::npos);
}

TEST(TableWriter, ColumnsWithTotalsFormulasAndBindings) {
  // Five columns wide with four described, so the last one has to be filled in as "Column5".
  model::Table t = table("T", "A1:E6");
  t.totals_row = true;
  t.style = "TableStyleLight9";
  t.first_col = t.last_col = t.banded_cols = true;
  t.table_type = "xml";
  t.connection_id = 4;
  // Covers what each field does to the output. A label is written only where there is no function,
  // so "ignored" disappears. Custom takes its formula from totals_label. Formulas lose their "=",
  // and an empty formula writes no element. An empty unique_name is still written, while nullopt
  // leaves the attribute out.
  t.columns = {
      model::TableColumn{"Label", model::TotalsFn::None, "Total", std::nullopt, std::nullopt, std::nullopt, {}},
      model::TableColumn{"Sum", model::TotalsFn::Sum, "ignored", "=A2*2", "u1", std::nullopt, {}},
      model::TableColumn{"Custom", model::TotalsFn::Custom, "=SUM(C2:C5)<>0", std::nullopt, "", std::nullopt, {}},
      model::TableColumn{"Bound", model::TotalsFn::None, std::nullopt, "", std::nullopt,
                         model::XmlColumnPr{2, "/r/a", "integer", true}, {}},
  };
  PackageWriter package;
  const std::string text = write_table_part(t, unique_column_names(t), "T", 9, package);
  // With a totals row, totalsRowCount="1" takes the place of totalsRowShown.
  EXPECT_NE(text.find(R"( ref="A1:E6" totalsRowCount="1" tableType="xml" connectionId="4">)"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find(R"(<tableColumns count="5"><tableColumn id="1" name="Label" totalsRowLabel="Total"/>)"
                R"(<tableColumn id="2" uniqueName="u1" name="Sum" totalsRowFunction="sum">)"
                R"(<calculatedColumnFormula>A2*2</calculatedColumnFormula></tableColumn>)"
                R"(<tableColumn id="3" uniqueName="" name="Custom" totalsRowFunction="custom">)"
                R"(<totalsRowFormula>SUM(C2:C5)&lt;&gt;0</totalsRowFormula></tableColumn>)"
                R"(<tableColumn id="4" name="Bound"><xmlColumnPr mapId="2" xpath="/r/a" denormalized="1" )"
                R"(xmlDataType="integer"/></tableColumn><tableColumn id="5" name="Column5"/></tableColumns>)"
                R"(<tableStyleInfo name="TableStyleLight9" showFirstColumn="1" showLastColumn="1" )"
                R"(showRowStripes="0" showColumnStripes="1"/></table>)"),
      std::string::npos)
      << text;
  // Without a totals row neither functions nor labels are written.
  t.totals_row = false;
  const std::string plain = write_table_part(t, unique_column_names(t), "T", 9, package);
  // The first "totalsRow" in the text must be the start of totalsRowShown, so no totalsRowCount
  // comes before it.
  EXPECT_EQ(plain.find("totalsRow"), plain.find("totalsRowShown"));
  EXPECT_EQ(plain.find("totalsRowFormula"), std::string::npos);
}

TEST(TableWriter, NumberingRunsAcrossSheetsAndNamesAcrossTheWorkbook) {
  model::Sheet first("First");
  model::Sheet second("Second");
  // "One row" cannot hold both a header and a totals row in its single row. It is skipped before
  // numbering and uses up neither a name nor an id, so "data" gets id 2.
  second.tables = {table("Data", "A1:B3", {"x", "y"}), table("One row", "D1:E1"), table("data", "G1:G4")};
  second.tables[1].totals_row = true;  // a one-row table with a totals row is left out
  model::Sheet third("Third");
  third.tables = {table("Data", "A1:A2"), table("5th", "C1:C2")};
  const model::Workbook workbook = workbook_of({first, second, third});

  PackageWriter package;
  SheetWriteBack write_back;
  std::vector<std::string> names;
  // Sheets are written in order with the naming kept in the package, which carries used names and
  // the running number from one sheet to the next.
  for (std::size_t s = 0; s < 3; ++s) {
    const std::vector<PreparedTable> prepared = prepare_tables(workbook, s, package.table_naming);
    for (const PreparedTable& p : prepared) names.push_back(p.name);
    // Relationships belong to one sheet, so rId starts again at 1 for each, while part numbers run
    // on through the workbook.
    Relationships relationships;
    const std::string element = write_table_parts(prepared, workbook, s, package, relationships, write_back);
    // A sheet without tables writes neither an element nor a relationship.
    if (s == 0) {
      EXPECT_EQ(element, "");
      EXPECT_TRUE(relationships.empty());
    }
    if (s == 1) {
      EXPECT_EQ(element,
                R"(<tableParts count="2"><tablePart r:id="rId1"/><tablePart r:id="rId2"/></tableParts>)");
      ASSERT_EQ(relationships.entries().size(), 2u);
      // The target is relative to the sheet's own folder, hence the step up.
      EXPECT_EQ(relationships.entries()[1].target, "../tables/table2.xml");
    }
  }
  // "5th" starts with a digit and falls back to its id, 4; the third "Data" takes the next free
  // number, 3.
  EXPECT_EQ(names, (std::vector<std::string>{"Data", "data2", "Data3", "Table4"}));
  EXPECT_NE(part_text(package, "xl/tables/table1.xml").find(R"(id="1" name="Data")"), std::string::npos);
  EXPECT_NE(part_text(package, "xl/tables/table3.xml").find(R"(id="3" name="Data3")"), std::string::npos);
  EXPECT_NE(part_text(package, "xl/tables/table4.xml").find(R"(id="4" name="Table4")"), std::string::npos);
  // Four tables were written, so there is no fifth part, and each part has exactly one content
  // type override.
  EXPECT_EQ(package.part("xl/tables/table5.xml"), nullptr);
  EXPECT_EQ(package.overrides().size(), 4u);
  EXPECT_EQ(package.overrides()[0].second,
            "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml");
}

// The naming carried from sheet to sheet gives every sheet the names a
// naming from the first sheet gives it, in whatever order sheets are asked for.
TEST(TableWriter, NamesDoNotDependOnTheOrderSheetsAreAskedFor) {
  model::Sheet first("First");
  first.tables = {table("Data", "A1:A2")};
  model::Sheet second("Second");
  model::Sheet third("Third");
  third.tables = {table("data", "A1:A2"), table("9", "C1:C2")};
  model::Sheet fourth("Fourth");
  fourth.tables = {table("Data", "A1:A2"), table("Table3", "C1:C2")};
  const model::Workbook workbook = workbook_of({first, second, third, fourth});
  // The number added to a clashing name is the first free one, not the table id. The fourth
  // sheet's "Data" is the fourth table, yet becomes "Data3", since "data2" is the only numbered
  // form in use. "9" falls back to its id as "Table3", so the later table that really has that
  // name must become "Table32".
  const std::vector<std::vector<std::string>> expected = {
      {"Data"}, {}, {"data2", "Table3"}, {"Data3", "Table32"}};
  // The orders cover starting late, going back and asking twice. Asking for sheet 3 alone must
  // still account for the names of sheets 0 to 2.
  const std::vector<std::vector<std::size_t>> orders = {
      {0, 1, 2, 3}, {3}, {2, 3}, {3, 2, 3}, {3, 3}, {1, 3, 0, 2}, {2, 2, 1, 3}};
  for (const std::vector<std::size_t>& order : orders) {
    // One naming serves a whole order, so anything it carries over wrongly shows in a later
    // request.
    TableNaming naming;
    for (std::size_t s : order) {
      std::vector<std::string> names;
      for (const PreparedTable& p : prepare_tables(workbook, s, naming)) names.push_back(p.name);
      EXPECT_EQ(names, expected[s]) << "sheet " << s << " of order starting " << order.front();
    }
  }
}

TEST(TableWriter, TheSheetFilterOverTheTableIsSavedInIt) {
  model::Sheet sheet("S");
  sheet.tables = {table("T", "A1:B9", {"a", "b"})};
  // The table has a criterion of its own on column 0, and the sheet filter over the same range has
  // one on column 1. The sheet's wins: the expected text goes straight from the autoFilter to
  // column 1.
  sheet.tables[0].filter = {{0, model::Top10Filter{}}};
  sheet.autofilter = model::AutoFilter{range("A1:B9"), {{1, model::AboveAverageFilter{true}}}};
  const model::Workbook workbook = workbook_of({sheet});
  PackageWriter package;
  SheetWriteBack write_back;
  Relationships relationships;
  write_table_parts(prepare_tables(workbook, 0, package.table_naming), workbook, 0, package, relationships,
                    write_back);
  EXPECT_NE(
      part_text(package, "xl/tables/table1.xml")
          .find(R"(<autoFilter ref="A1:B9"><filterColumn colId="1"><dynamicFilter type="aboveAverage"/>)"),
      std::string::npos);
}

TEST(TableWriter, TheReaderGivesTheTablesBack) {
  std::vector<model::Table> tables;
  // Markup characters and text that looks like an escape must both survive the round trip
  // unchanged.
  model::Table plain = table("Plain", "B2:D10", {"One", "Two & <three>", "Drei_x0041_"});
  plain.style = "TableStyleDark1";
  plain.banded_rows = plain.first_col = true;
  plain.filter = {{0, model::ValuesFilter{{"a", "b"}, true, {}}}, {2, model::Top10Filter{true, true, 4}}};
  tables.push_back(plain);
  model::Table totals = table("Totals", "A1:C5", {"Name", "Qty", "Price"});
  totals.totals_row = true;
  totals.filter_button = false;
  totals.banded_cols = totals.last_col = true;
  totals.columns[0].totals_label = "Total";
  // Count has no label here, because a label beside a function is not written and the comparison
  // would fail.
  totals.columns[1].totals = model::TotalsFn::Count;
  totals.columns[1].formula = "B2*2";
  totals.columns[1].unique_name = "Qty";
  totals.columns[2].totals = model::TotalsFn::Custom;
  // Stored without a leading "=", since the writer strips it and the reader does not put it back.
  totals.columns[2].totals_label = "SUM(C2:C4)/2";
  totals.columns[2].xml = model::XmlColumnPr{1, "/root/price", "double", true};
  totals.table_type = "xml";
  totals.connection_id = 12;
  tables.push_back(totals);
  model::Table headless = table("Headless", "E5:F6", {"A", "B"});
  headless.header_row = false;
  // The reader reports no buttons for a table without a header, so the flag must already be false
  // to compare equal.
  headless.filter_button = false;
  tables.push_back(headless);

  std::uint32_t id = 0;
  for (const model::Table& written : tables) {
    PackageWriter package;
    const std::string text =
        write_table_part(written, unique_column_names(written), written.name, ++id, package);
    PackageContext fixture;
    // Gives the reader the dxfs left in the package by the write, so that both sides work with the
    // same list.
    fixture.context().dxfs = package.dxfs;
    const auto read = read_table_part(fixture.context(), xml(text));
    ASSERT_TRUE(read) << text;
    model::Table expected = written;
    // The model tables carry no id of their own; the reader returns the one passed to the writer.
    expected.id = id;
    // An empty style is written as the default style.
    if (expected.style.empty()) expected.style = "TableStyleMedium2";
    // Compares whole tables, so a field lost on either side fails the test.
    EXPECT_EQ(*read, expected) << text;
    EXPECT_TRUE(fixture.warnings().empty()) << text;
  }
}

}  // namespace
}  // namespace table_writer_test
}  // namespace tabloom::io::xlsx
