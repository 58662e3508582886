// Table parts: names, header and totals rows, columns, style options, the
// filter and its buttons, XML tables; and the table parts of real workbooks.
#include <gtest/gtest.h>

#include <string>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace table_reader_test {
namespace {

using testing::PackageContext;
using testing::xml;

// Dereferences the parse result unchecked, so the text must be a valid A1 range.
core::RangeRef range(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

// Each call gets a fresh PackageContext that dies on return, so a caller sees the table but not
// the warnings of the read.
std::optional<model::Table> read_table(std::string_view text) {
  PackageContext fixture;
  return read_table_part(fixture.context(), xml(text));
}

TEST(TablePart, ReadsTheWholeTable) {
  const auto table =
      read_table(R"(<table id="7" name="Raw" displayName="Sales" ref="B2:D10" totalsRowCount="1">
      <autoFilter ref="B2:D9"><filterColumn colId="1"><filters><filter val="x"/></filters></filterColumn>
        <filterColumn colId="5"><filters><filter val="dropped"/></filters></filterColumn></autoFilter>
      <tableColumns count="3">
        <tableColumn id="1" name="Item_x000A_Name" uniqueName="u1" totalsRowLabel="Total"/>
        <tableColumn id="2" name="Qty" totalsRowFunction="sum" totalsRowLabel="Sum label">
          <calculatedColumnFormula> =_xlfn.XLOOKUP(1,2,3) </calculatedColumnFormula></tableColumn>
        <tableColumn id="3" name="Note" totalsRowFunction="custom" totalsRowLabel="ignored">
          <totalsRowFormula>_xlfn.CONCAT("a","_xlfn.b")</totalsRowFormula></tableColumn>
      </tableColumns>
      <tableStyleInfo name="TableStyleLight9" showFirstColumn="1" showLastColumn="0" showRowStripes="1" showColumnStripes="1"/>
    </table>)");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->id, 7u);
  // displayName wins over name, so "Raw" is dropped; name counts only when displayName is absent,
  // as with "Plain" in the next test.
  EXPECT_EQ(table->name, "Sales");
  // The range takes in the header and totals rows: the table runs to row 10 although its filter
  // ends at row 9.
  EXPECT_EQ(table->range, range("B2:D10"));
  EXPECT_TRUE(table->header_row);
  EXPECT_TRUE(table->totals_row);
  ASSERT_EQ(table->columns.size(), 3u);
  // The escape _x000A_ in the name is decoded to a line feed. A label without a function is kept
  // beside TotalsFn::None.
  EXPECT_EQ(table->columns[0], (model::TableColumn{"Item\nName", model::TotalsFn::None, "Total", std::nullopt,
                                                   "u1", std::nullopt, {}}));
  // The formula loses its surrounding blanks, the leading "=" and the _xlfn. prefix, so "
  // =_xlfn.XLOOKUP(1,2,3) " becomes "XLOOKUP(1,2,3)".
  EXPECT_EQ(table->columns[1], (model::TableColumn{"Qty", model::TotalsFn::Sum, "Sum label", "XLOOKUP(1,2,3)",
                                                   std::nullopt, std::nullopt, {}}));
  // With a custom function, totals_label carries the totals formula and the label attribute is
  // ignored. The prefix goes only outside string literals, so the quoted "_xlfn.b" stays whole.
  EXPECT_EQ(table->columns[2],
            (model::TableColumn{"Note", model::TotalsFn::Custom, "CONCAT(\"a\",\"_xlfn.b\")", std::nullopt,
                                std::nullopt, std::nullopt, {}}));
  EXPECT_EQ(table->style, "TableStyleLight9");
  EXPECT_TRUE(table->banded_rows);
  EXPECT_TRUE(table->banded_cols);
  EXPECT_TRUE(table->first_col);
  EXPECT_FALSE(table->last_col);
  EXPECT_TRUE(table->filter_button);
  // Column ids count from 0 at the table's left edge. B2:D10 has columns 0 to 2, so the criterion
  // on column 1 stays and the one on column 5 is dropped.
  const std::vector<model::FilterPair> filter = {{1, model::ValuesFilter{{"x"}, false, {}}}};
  EXPECT_EQ(table->filter, filter);
  EXPECT_EQ(table->table_type, std::nullopt);
  EXPECT_EQ(table->connection_id, std::nullopt);
}

TEST(TablePart, DefaultsOfABareTable) {
  const auto table = read_table(R"(<table ref="A1:B3"/>)");
  ASSERT_TRUE(table);
  // With neither displayName nor name the reader falls back to "Table".
  EXPECT_EQ(table->name, "Table");
  EXPECT_EQ(table->id, 0u);
  EXPECT_TRUE(table->header_row);
  EXPECT_FALSE(table->totals_row);
  EXPECT_TRUE(table->columns.empty());
  EXPECT_EQ(table->style, "");
  EXPECT_FALSE(table->banded_rows || table->banded_cols || table->first_col || table->last_col);
  // A missing autoFilter does not mean hidden buttons. The writer has to say so explicitly when
  // buttons are off.
  EXPECT_TRUE(table->filter_button);
  EXPECT_TRUE(table->filter.empty());

  EXPECT_EQ(read_table(R"(<table name="Plain" ref="A1:B3"/>)")->name, "Plain");
  // The range is the one thing a table cannot do without: a missing or unparsable ref gives no
  // table at all, even if the name is good.
  EXPECT_FALSE(read_table(R"(<table name="NoRange"/>)"));
  EXPECT_FALSE(read_table(R"(<table name="BadRange" ref="A1:"/>)"));
}

TEST(TablePart, WithoutAHeaderRowThereAreNoFilterButtons) {
  // The autoFilter here hides nothing, so the missing header row alone must turn filter_button
  // off.
  const auto table = read_table(R"(<table ref="A1:B3" headerRowCount="0"><autoFilter ref="A1:B3"/></table>)");
  ASSERT_TRUE(table);
  EXPECT_FALSE(table->header_row);
  EXPECT_FALSE(table->filter_button);
}

TEST(TablePart, XmlTablesKeepTheirConnection) {
  const auto xml_table = read_table(R"(<table ref="A1:B3" tableType="xml" connectionId="3"/>)");
  EXPECT_EQ(xml_table->table_type, "xml");
  EXPECT_EQ(xml_table->connection_id, 3u);
  // Both fields are kept only for the type "xml". For another type the connection id is dropped
  // together with the type, though the part states it.
  const auto query = read_table(R"(<table ref="A1:B3" tableType="queryTable" connectionId="3"/>)");
  EXPECT_EQ(query->table_type, std::nullopt);
  EXPECT_EQ(query->connection_id, std::nullopt);
}

TEST(TableColumn, TotalsFunctionsAndXmlBindings) {
  // Names match by exact case: "Sum" is not "sum" and reads as None, just as the explicit "none"
  // does.
  const std::pair<std::string_view, model::TotalsFn> functions[] = {
      {"average", model::TotalsFn::Average},
      {"count", model::TotalsFn::Count},
      {"countNums", model::TotalsFn::CountNums},
      {"max", model::TotalsFn::Max},
      {"min", model::TotalsFn::Min},
      {"sum", model::TotalsFn::Sum},
      {"stdDev", model::TotalsFn::StdDev},
      {"var", model::TotalsFn::Var},
      {"custom", model::TotalsFn::Custom},
      {"none", model::TotalsFn::None},
      {"Sum", model::TotalsFn::None},
  };
  for (const auto& [name, fn] : functions) {
    EXPECT_EQ(read_table_column(xml("<tableColumn totalsRowFunction='" + std::string(name) + "'/>")).totals,
              fn)
        << name;
  }
  // Without a totalsRowFormula child a custom column has no label; the attribute is not used as a
  // fallback.
  EXPECT_EQ(
      read_table_column(xml("<tableColumn totalsRowFunction='custom' totalsRowLabel='L'/>")).totals_label,
      std::nullopt);

  const auto bound =
      read_table_column(xml(R"(<tableColumn name="A"><xmlColumnPr mapId="2" xpath="/r/a"/></tableColumn>)"));
  // A binding that names no data type gets "string", and one that does not mention denormalized
  // gets false.
  EXPECT_EQ(bound.xml, (model::XmlColumnPr{2, "/r/a", "string", false}));
  const auto typed = read_table_column(xml(
      R"(<tableColumn><xmlColumnPr mapId="1" xpath="/r/@b" xmlDataType="integer" denormalized="1"/></tableColumn>)"));
  EXPECT_EQ(typed.xml, (model::XmlColumnPr{1, "/r/@b", "integer", true}));
  // A binding needs both a numeric mapId and a non-empty xpath; otherwise the column is read
  // without one.
  for (const char* unbound : {R"(<tableColumn><xmlColumnPr mapId="1"/></tableColumn>)",
                              R"(<tableColumn><xmlColumnPr mapId="1" xpath=""/></tableColumn>)",
                              R"(<tableColumn><xmlColumnPr mapId="x" xpath="/r"/></tableColumn>)"}) {
    EXPECT_EQ(read_table_column(xml(unbound)).xml, std::nullopt) << unbound;
  }
}

TEST(AllFilterButtonsHidden, OnlyWhenEveryColumnHidesItsButton) {
  struct Case {
    // Children of the autoFilter element, followed by the number of table columns they must cover.
    const char* columns;
    std::size_t count;
    bool hidden;
  };
  // Two entries are not enough in themselves: they must cover each id from 0 to count - 1. Ids 0
  // and 2, or 0 twice, leave column 1 uncovered, and an entry without colId does not stand for
  // column 0. showButton hides with "0" but not with "false". A count of zero is not hidden
  // either, although no column then shows a button.
  const Case cases[] = {
      {R"(<filterColumn colId="0" hiddenButton="1"/><filterColumn colId="1" showButton="0"/>)", 2, true},
      {R"(<filterColumn colId="0" hiddenButton="1"/>)", 2, false},
      {R"(<filterColumn colId="0" hiddenButton="1"/><filterColumn colId="1" showButton="false"/>)", 2, false},
      {R"(<filterColumn colId="0" hiddenButton="1"/><filterColumn colId="2" hiddenButton="1"/>)", 2, false},
      {R"(<filterColumn colId="0" hiddenButton="1"/><filterColumn colId="0" hiddenButton="1"/>)", 2, false},
      {R"(<filterColumn hiddenButton="1"/><filterColumn colId="1" hiddenButton="1"/>)", 2, false},
      {R"(<filterColumn colId="0" hiddenButton="1"/><filterColumn colId="1" hiddenButton="1"/>)", 3, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    const package::XmlElement filter =
        xml(std::string("<autoFilter ref='A1:C3'>") + c.columns + "</autoFilter>");
    EXPECT_EQ(all_filter_buttons_hidden(&filter, c.count), c.hidden) << c.columns << " / " << c.count;
  }
  // A null pointer stands for a table without an autoFilter, whose buttons are not hidden.
  EXPECT_FALSE(all_filter_buttons_hidden(nullptr, 2));
  // The part lists no columns, yet the two entries count as covering both columns of A1:B3.
  const auto table = read_table(R"(<table ref="A1:B3"><autoFilter ref="A1:B3">
      <filterColumn colId="0" hiddenButton="1"/><filterColumn colId="1" hiddenButton="1"/></autoFilter></table>)");
  EXPECT_FALSE(table->filter_button);
}

// What one table part of a shared workbook must read as; columns holds the expected names from
// left to right.
struct RealTable {
  const char* workbook;
  const char* part;
  const char* name;
  const char* range;
  std::vector<std::string> columns;
  const char* style;
};

TEST(TablePart, OfRealWorkbooks) {
  const RealTable cases[] = {
      {"inventory-table.xlsx",
       "xl/tables/table1.xml",
       "Table1",
       "A1:C5",
       {"Item", "Type", "Quantity"},
       "TableStyleMedium9"},
      {"table_with_absolute_paths.xlsx",
       "xl/tables/table1.xml",
       "Table1",
       "A1:B5",
       {"Item", "Name"},
       "TableStyleLight1"},
      {"temperature-table.xlsx",
       "xl/tables/table1.xml",
       "Temperature",
       "A1:B3",
       {"label", "value"},
       "TableStyleMedium2"},
      {"temperature-table.xlsx",
       "xl/tables/table2.xml",
       "OtherTable",
       "A1:B3",
       {"label2", "value2"},
       "TableStyleMedium2"},
  };
  for (const RealTable& c : cases) {
    // The workbook is opened anew for each case, so the warnings checked below belong to this
    // table alone.
    PackageContext fixture(testing::shared_fixture(c.workbook));
    const auto table = read_table_part(fixture.context(), fixture.part(c.part));
    ASSERT_TRUE(table) << c.workbook;
    EXPECT_EQ(table->name, c.name);
    EXPECT_EQ(table->range, range(c.range));
    std::vector<std::string> names;
    // Names are gathered and compared as one list, which checks their count and order as well.
    for (const model::TableColumn& column : table->columns) {
      names.push_back(column.name);
      EXPECT_EQ(column.totals, model::TotalsFn::None);
      EXPECT_EQ(column.formula, std::nullopt);
    }
    EXPECT_EQ(names, c.columns) << c.workbook;
    EXPECT_EQ(table->style, c.style);
    EXPECT_TRUE(table->header_row);
    EXPECT_FALSE(table->totals_row);
    EXPECT_TRUE(table->banded_rows);
    EXPECT_FALSE(table->banded_cols || table->first_col || table->last_col);
    EXPECT_TRUE(table->filter_button);
    EXPECT_TRUE(table->filter.empty());
    // Parts of ordinary workbooks must read without a single warning.
    EXPECT_TRUE(fixture.warnings().empty());
  }
}

}  // namespace
}  // namespace table_reader_test
}  // namespace tabloom::io::xlsx
