// Tables where a case file cannot say it: creation with found, made or
// inserted header rows and the options it sets, header rows and options,
// renames followed by charts, pivots and formulas, names and styles. The
// total row, conversion to a range and protection are in tables.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/tables/internal/table_names.h"
#include "engine/tables/internal/table_style.h"
#include "model/chart.h"
#include "model/pivot_table.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "structure_test_util.h"

namespace tabloom::engine {
namespace structure_tables_test {
namespace {

using structure_test_util::run;
using test_util::at;
using test_util::rng;

// Sheet1 with the rows given (a leading "=" makes a formula, digits a
// number, anything else a text) from A1, and an empty Sheet2.
Engine sheet_with(const std::vector<std::vector<std::string>>& rows) {
  // A default workbook must already hold one sheet, since sheet_mut(0) is dereferenced unchecked;
  // the sheet pushed below then becomes index 1.
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < rows.size(); ++r) {
    for (std::uint32_t c = 0; c < rows[r].size(); ++c) {
      const std::string& t = rows[r][c];
      // An empty string leaves no cell at all, not an empty text, so `shown` gives "-" there and a
      // header cell can be missing.
      if (t.empty()) continue;
      if (t[0] == '=') {
        s.set_cell(r, c, model::Cell::with_formula(model::SavedFormula::from_text(t)));
      } else if (std::isdigit(static_cast<unsigned char>(t[0]))) {
        // Only the first character decides: "12" becomes a number, but "-5" becomes a text because
        // a minus sign is no digit.
        s.set_cell(r, c, model::Cell::from_value(core::Value::number(std::stod(t))));
      } else {
        s.set_cell(r, c, model::Cell::from_value(core::Value::text(t)));
      }
    }
  }
  wb.push_sheet(model::Sheet::new_named("Sheet2"));
  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

// The reference points into the snapshot current at the call. Commands and the hand-made edits
// below install another workbook, so call this again after each of them instead of keeping the
// result.
const model::Sheet& sheet(const Engine& engine, std::size_t i = 0) {
  return *engine.active_document()->workbook->sheet(i);
}

// A missing cell gives "-", a formula its text and not its value. Numbers are cut to whole ones,
// so 2.7 would read "2", and a value that isn't text is read as a number: use this on text and
// number cells only.
std::string shown(const Engine& engine, std::string_view a1, std::size_t s = 0) {
  const core::CellRef c = at(a1);
  const std::optional<model::CellView> cell = sheet(engine, s).cell(c);
  if (!cell) return "-";
  if (cell->has_formula()) return "=" + cell->formula()->text();
  const core::Value& v = cell->value();
  return v.is_text() ? std::string(v.text_value()) : std::to_string(static_cast<int>(v.number_value()));
}

std::vector<std::string> column_names(const model::Table& t) {
  std::vector<std::string> out;
  for (const model::TableColumn& c : t.columns) out.push_back(c.name);
  return out;
}

TEST(StructureTables, HeaderRowsAreFoundMadeUniqueOrInserted) {
  // Names are compared without case. "sales" clashes with "Sales" and gets a 2 but keeps its own
  // spelling; the third cell then has to skip sales2 and becomes Sales3. The empty fourth cell is
  // named after its place in the table, Column4.
  Engine engine = sheet_with({{"Sales", "sales", "Sales", ""}, {"1", "2", "3", "4"}, {"5", "6", "7", "8"}});
  ASSERT_EQ(run(engine, "insert.table", R"j({"range":"A1:D3","header":true})j"),
            R"j({"range":"A1:D3","table":"Table1"})j");
  const model::Table& t = sheet(engine).tables.at(0);
  EXPECT_EQ(column_names(t), (std::vector<std::string>{"Sales", "sales2", "Sales3", "Column4"}));
  EXPECT_EQ(shown(engine, "B1"), "sales2");
  EXPECT_EQ(shown(engine, "D1"), "Column4");
  EXPECT_TRUE(t.banded_rows && t.filter_button && !t.totals_row && t.style == "TableStyleMedium2");

  // A first row with a number is no header: a row is inserted above, and
  // references to the moved cells follow them.
  Engine numbers = sheet_with({{"1", "2"}, {"3", "4"}, {"", "", "=SUM(A1:A2)"}});
  ASSERT_EQ(
      run(numbers, "cell.set", R"j({"sheet":"Sheet2","cell":"A1","input":"=Sheet1!B2"})j").find("error"),
      std::string::npos);
  // Without "header" the command decides from the first row. The range returned is one row longer
  // than the one asked for, because the inserted header takes row 1 and the data moves to rows 2
  // and 3.
  ASSERT_EQ(run(numbers, "insert.table", R"j({"range":"A1:B2"})j"),
            R"j({"range":"A1:B3","table":"Table1"})j");
  EXPECT_EQ(shown(numbers, "A1"), "Column1");
  EXPECT_EQ(shown(numbers, "B1"), "Column2");
  EXPECT_EQ(shown(numbers, "A2"), "1");
  EXPECT_EQ(shown(numbers, "C3"), "=SUM(A2:A3)");  // outside the table's columns: not moved, but follows
  EXPECT_EQ(shown(numbers, "A1", 1), "=Sheet1!B3");
}

TEST(StructureTables, NamesFollowTheRules) {
  for (std::string_view bad : {"1abc", "A1", "$B$7", "Sales Q1", "", "a-b"})
    EXPECT_FALSE(is_valid_table_name(bad)) << bad;
  // An underscore or backslash may come first. "Q1.2024" begins like a cell reference, but the
  // rest keeps it from being one.
  for (std::string_view good : {"_x", "\\Totals", "Q1.2024", "Sales"})
    EXPECT_TRUE(is_valid_table_name(good)) << good;
  EXPECT_TRUE(is_valid_table_name(std::string(255, 'a')));
  EXPECT_FALSE(is_valid_table_name(std::string(256, 'a')));

  Engine engine = sheet_with({{"A", "B"}, {"1", "2"}, {}, {"C", "D"}, {"3", "4"}});
  ASSERT_EQ(run(engine, "insert.table", R"j({"range":"A1:B2"})j"), R"j({"range":"A1:B2","table":"Table1"})j");
  ASSERT_EQ(run(engine, "insert.table", R"j({"range":"A4:B5"})j"), R"j({"range":"A4:B5","table":"Table2"})j");
  // Case doesn't tell names apart: "table2" is refused because Table2 exists.
  EXPECT_EQ(run(engine, "table.rename", R"j({"table":"Table1","name":"table2"})j"),
            "The name entered already exists. Enter a unique name.");
  EXPECT_EQ(run(engine, "table.rename", R"j({"table":"Table1","name":"A1"})j"),
            "The name that you entered is not valid.");
  // A table does not clash with itself, so changing only the case of its name works. Success
  // without a result prints as "null".
  EXPECT_EQ(run(engine, "table.rename", R"j({"table":"Table1","name":"TABLE1"})j"), "null");
  EXPECT_EQ(run(engine, "insert.table", R"j({"range":"B2:C3"})j"), "A table can't overlap another table.");
  EXPECT_EQ(run(engine, "table.rename", R"j({"table":"Nope","name":"X"})j"),
            "invalid parameters for `table`: no table named `Nope`");
}

TEST(StructureTables, HeaderRowsAndOptions) {
  Engine engine = sheet_with({{}, {"H1", "H2"}, {"1", "2"}});
  ASSERT_EQ(run(engine, "insert.table", R"j({"range":"A2:B3"})j"), R"j({"range":"A2:B3","table":"Table1"})j");
  // Rows and columns count from zero here, so this is A2, the table's header cell. The command
  // below names no table and takes the one under the selection; without "on" it flips the option.
  engine.active_document_mut()->selection = Selection::at_cell(1, 0);
  ASSERT_EQ(run(engine, "table.headerRow"), "null");
  EXPECT_FALSE(sheet(engine).tables[0].header_row);
  // The header row leaves the table and its cells are cleared, but nothing shifts up: the data
  // stays in row 3.
  EXPECT_EQ(sheet(engine).tables[0].range, rng("A3:B3"));
  EXPECT_EQ(shown(engine, "A2"), "-");
  EXPECT_EQ(engine.active_document()->selection.active, at("A3"));
  EXPECT_EQ(engine.active_document()->selection.anchor.row, 2u);  // within the table's new first row
  ASSERT_EQ(run(engine, "table.filterButton", R"j({"on":false})j"), "null");  // no header: nothing changes
  EXPECT_TRUE(sheet(engine).tables[0].filter_button);
  // The cell B2 is gone, yet its text returns, because the table kept its column names while the
  // header was off. The selection at A3 still picks the table.
  ASSERT_EQ(run(engine, "table.headerRow", R"j({"on":true})j"), "null");
  EXPECT_EQ(shown(engine, "B2"), "H2");
  ASSERT_EQ(run(engine, "table.bandedColumns", R"j({"table":"Table1"})j"), "null");
  EXPECT_TRUE(sheet(engine).tables[0].banded_cols);
  ASSERT_EQ(run(engine, "table.style", R"j({"table":"Table1","style":"TableStyleDark9"})j"), "null");
  EXPECT_EQ(sheet(engine).tables[0].style, "TableStyleDark9");

  // A table without header row in the first row of the sheet.
  Engine top = sheet_with({{"1"}, {"2"}});
  // The table is placed by hand to get one without a header that starts in row 1: copy the
  // workbook, edit the copy, install it as the new snapshot.
  model::Workbook wb = *top.active_document()->workbook;
  model::Table t;
  t.id = 1;
  t.name = "Top";
  t.range = rng("A1:A2");
  t.header_row = false;
  t.columns.push_back(model::TableColumn{});
  t.columns[0].name = "Column1";
  wb.sheet_mut(0)->tables.push_back(t);
  top.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
  EXPECT_EQ(run(top, "table.headerRow", R"j({"table":"Top","on":true})j"),
            "There's no room above the table for a header row.");
  // This is C5, outside A1:A2, so with no "table" given there is nothing to act on.
  top.active_document_mut()->selection = Selection::at_cell(4, 2);
  EXPECT_EQ(run(top, "table.headerRow"), "invalid parameters for `table`: select a cell in a table");
}

TEST(StructureTables, RenamesReachEveryFormulaUnlessANameHidesTheTable) {
  Engine engine = sheet_with({{"Amount"}, {"5"}, {"7"}});
  ASSERT_EQ(run(engine, "insert.table", R"j({"range":"A1:A3","name":"Sales"})j"),
            R"j({"range":"A1:A3","table":"Sales"})j");
  ASSERT_EQ(run(engine, "cell.set", R"j({"cell":"C1","input":"=SUM(Sales[Amount])"})j").find("error"),
            std::string::npos);
  ASSERT_EQ(run(engine, "cell.set", R"j({"cell":"C2","input":"=ROWS(Sales)"})j").find("error"),
            std::string::npos);
  // Inside LET the bare Sales is the local variable with value 1, while Sales[Amount] can only
  // mean the table. The rename must change the second and leave the first.
  ASSERT_EQ(run(engine, "cell.set", R"j({"cell":"C3","input":"=LET(Sales,1,Sales+SUM(Sales[Amount]))"})j")
                .find("error"),
            std::string::npos);
  {
    // The chart and the pivot sit on Sheet2, so the rename has to look beyond the table's own
    // sheet.
    model::Workbook wb = *engine.active_document()->workbook;
    model::Chart chart;
    chart.id = 50;
    model::Series series;
    series.name = "Sales";  // a literal title
    series.values = "Sales[Amount]";
    chart.series.push_back(series);
    wb.sheet_mut(1)->charts.push_back(chart);
    model::PivotTable pivot;
    pivot.id = 51;
    pivot.source = "Sales";
    wb.sheet_mut(1)->pivots.push_back(pivot);
    engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
  }
  ASSERT_EQ(run(engine, "table.rename", R"j({"table":"Sales","name":"Revenue"})j"), "null");
  EXPECT_EQ(*sheet(engine, 1).charts[0].series[0].name, "Sales");
  EXPECT_EQ(sheet(engine, 1).charts[0].series[0].values, "Revenue[Amount]");
  EXPECT_EQ(sheet(engine, 1).pivots[0].source, "Revenue");
  EXPECT_EQ(shown(engine, "C1"), "=SUM(Revenue[Amount])");
  EXPECT_EQ(shown(engine, "C2"), "=ROWS(Revenue)");
  EXPECT_EQ(shown(engine, "C3"), "=LET(Sales,1,Sales+SUM(Revenue[Amount]))");
  EXPECT_EQ(sheet(engine).value_at(0, 2), core::Value::number(12));

  // A workbook-level name of the old name keeps bare names as they are.
  model::Workbook wb = *engine.active_document()->workbook;
  wb.names.push_back(model::DefinedName{"Revenue", std::nullopt, "Sheet1!$A$2", {}, false});
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
  // With a defined name Revenue present, a bare Revenue means that name and not the table, so
  // ROWS(Revenue) stays. Brackets with a column still mean the table, so C1 changes.
  ASSERT_EQ(run(engine, "table.rename", R"j({"table":"Revenue","name":"Income"})j"), "null");
  EXPECT_EQ(shown(engine, "C1"), "=SUM(Income[Amount])");
  EXPECT_EQ(shown(engine, "C2"), "=ROWS(Revenue)");
}

TEST(StructureTables, StyleNamesAndPalettes) {
  EXPECT_EQ(parse_table_style("TableStyleMedium2"), (TableStyleName{TableStyleKind::Medium, 2}));
  EXPECT_EQ(parse_table_style("TableStyleLight15"), (TableStyleName{TableStyleKind::Light, 15}));
  // A name outside the known pattern falls back to Medium 2. A known kind without a readable
  // number keeps its kind and takes 2, while number 0 is raised to 1.
  EXPECT_EQ(parse_table_style("Banded"), (TableStyleName{TableStyleKind::Medium, 2}));
  EXPECT_EQ(parse_table_style("TableStyleDarkX"), (TableStyleName{TableStyleKind::Dark, 2}));
  EXPECT_EQ(parse_table_style("TableStyleLight0"), (TableStyleName{TableStyleKind::Light, 1}));
  const TableStylePalette medium = table_style_palette("TableStyleMedium2");
  EXPECT_EQ(medium.header_fill, model::Color::theme(4, 0));
  EXPECT_EQ(medium.band_fill, model::Color::theme(4, 800));
  EXPECT_EQ(medium.header_rule, std::nullopt);
  const TableStylePalette light = table_style_palette("TableStyleLight1");
  EXPECT_EQ(light.header_fill, std::nullopt);
  EXPECT_EQ(light.header_font, model::Color::theme(1, -250));
  EXPECT_EQ(light.band_fill, model::Color::theme(0, -33));
  EXPECT_EQ(table_style_palette("TableStyleDark9").header_fill, model::Color::theme(1, 0));
}

}  // namespace
}  // namespace structure_tables_test
}  // namespace tabloom::engine
