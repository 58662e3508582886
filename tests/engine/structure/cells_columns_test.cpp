// Cells inserted and deleted with a shift, and whole columns moved: what
// moves, which references follow, the table refusals, and the result and
// selection of a column move. A column move's refusals at the sheet's edge
// are in move_columns.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "structure_test_util.h"

namespace tabloom::engine {
namespace structure_cells_test {
namespace {

using structure_test_util::run;
using test_util::at;
using test_util::js;
using test_util::rng;

// Sheet1 with the text of its own address in A1:G12 and, on Sheet2, the
// formulas given.
Engine grid_with_formulas(const std::vector<std::string>& formulas) {
  model::Workbook wb;
  // The default workbook is expected to come with one sheet, which is filled here and is the sheet
  // the commands act on.
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < 12; ++r) {
    for (std::uint32_t c = 0; c < 7; ++c) {
      // Each cell holds its own starting address, so after a shift the text tells where the cell
      // came from: B4 reading "B2" has moved down two rows.
      s.set_cell(r, c, model::Cell::from_value(core::Value::text(core::CellRef{r, c}.to_a1())));
    }
  }
  model::Sheet two = model::Sheet::new_named("Sheet2");
  for (std::uint32_t i = 0; i < formulas.size(); ++i) {
    // Formula i goes into column A, row index i, of Sheet2. No edit is made on that sheet, so
    // formula_of can find each one by the same index afterwards.
    two.set_cell(i, 0, model::Cell::with_formula(model::SavedFormula::from_text(formulas[i])));
  }
  wb.push_sheet(std::move(two));
  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

std::string text_at(const Engine& engine, std::string_view a1) {
  const core::CellRef c = at(a1);
  const core::Value v = engine.active_document()->workbook->sheet(0)->value_at(c.row, c.col);
  // An emptied cell reads as "-", which no address can equal, and text_value is asked only of
  // cells that hold something.
  return v.is_empty() ? "-" : std::string(v.text_value());
}

// The cell must hold a formula, since the pointer is followed without a test. Texts come back
// without a leading equals sign.
std::string formula_of(const Engine& engine, std::uint32_t row) {
  return engine.active_document()->workbook->sheet(1)->cell(row, 0)->formula()->text();
}

TEST(StructureCells, ShiftsMoveTheCellsBesideOrBelowAndNarrowReferencesFollow) {
  struct Case {
    std::string id;
    std::string params;
    std::vector<std::pair<std::string, std::string>> cells;  // address, text now there
    std::vector<std::string> formulas;
  };
  // The first range is exactly as wide as the block B2:C3, the second is one column wider, and the
  // third is a single cell inside the block.
  const std::vector<std::string> formulas = {"SUM(Sheet1!B2:C10)", "SUM(Sheet1!A2:C10)", "Sheet1!C3"};
  // Without a shift, insertion pushes down; an unknown shift such as "sideways" deletes upwards. A
  // range follows only if the shifted strip covers its full width or height. Inserting B2:C3
  // downwards turns B2:C10 into B4:C12, but A2:C10 stays because column A does not move. A right
  // shift touches only rows 2 and 3, so both sums stay and C3 alone becomes E3. Deleting B2:C3
  // upwards takes two rows from B2:C10, giving B2:C8, and leaves the reference to C3 as #REF!.
  const std::vector<Case> cases = {
      {"home.insertCells",
       R"({"range":"B2:C3"})",
       {{"B2", "-"}, {"B4", "B2"}, {"C12", "C10"}, {"A2", "A2"}, {"D2", "D2"}},
       {"SUM(Sheet1!B4:C12)", "SUM(Sheet1!A2:C10)", "Sheet1!C5"}},
      {"home.insertCells",
       R"({"range":"B2:C3","shift":"right"})",
       {{"B2", "-"}, {"D2", "B2"}, {"E3", "C3"}, {"B4", "B4"}},
       {"SUM(Sheet1!B2:C10)", "SUM(Sheet1!A2:C10)", "Sheet1!E3"}},
      {"home.deleteCells",
       R"({"range":"B2:B3","shift":"left"})",
       {{"B2", "C2"}, {"B3", "C3"}, {"F2", "G2"}, {"G2", "-"}, {"B4", "B4"}},
       {"SUM(Sheet1!B2:C10)", "SUM(Sheet1!A2:C10)", "Sheet1!B3"}},
      {"home.deleteCells",
       R"({"range":"B2:C3","shift":"sideways"})",
       {{"B2", "B4"}, {"C10", "C12"}, {"C11", "-"}, {"A2", "A2"}},
       {"SUM(Sheet1!B2:C8)", "SUM(Sheet1!A2:C10)", "#REF!"}},
  };
  for (const Case& c : cases) {
    // Every case starts from a new grid, so the shifts do not add up.
    Engine engine = grid_with_formulas(formulas);
    ASSERT_EQ(run(engine, c.id, c.params), "null") << c.params;
    for (const auto& [cell, text] : c.cells)
      EXPECT_EQ(text_at(engine, cell), text) << c.params << " " << cell;
    for (std::uint32_t i = 0; i < c.formulas.size(); ++i)
      EXPECT_EQ(formula_of(engine, i), c.formulas[i]) << c.params;
  }
}

TEST(StructureCells, AShiftThatWouldCutATableIsRefused) {
  const std::string refused =
      "This operation isn't allowed: it would shift cells in a table on your worksheet.";
  struct Case {
    std::string table;
    std::string id;
    std::string params;
    bool allowed;
  };
  // A table may move whole or go whole, but not in part. Inserting at B2:C3 pushes columns B and C
  // down, which would tear column D off B5:D9 but carries B5:C9 along complete. In the same way a
  // right shift of rows 2 and 3 carries E2:F3, while E2:F4 would leave its row 4 behind.
  const std::vector<Case> cases = {
      {"B5:D9", "home.insertCells", R"({"range":"B2:C3"})", false},
      {"B5:C9", "home.insertCells", R"({"range":"B2:C3"})", true},
      {"B5:C9", "home.deleteCells", R"({"range":"B5:C5"})", false},  // the header row alone
      {"B5:C9", "home.deleteCells", R"({"range":"B5:C9"})", true},
      {"E2:F3", "home.insertCells", R"({"range":"B2:C3","shift":"right"})", true},
      {"E2:F4", "home.insertCells", R"({"range":"B2:C3","shift":"right"})", false},
  };
  for (const Case& c : cases) {
    Engine engine = grid_with_formulas({});
    // The workbook is copied, given the table and put back under a new reference, so the setup
    // runs no command of its own.
    model::Workbook wb = *engine.active_document()->workbook;
    model::Table t;
    t.id = 1;
    t.name = "T";
    t.range = rng(c.table);
    for (std::uint32_t k = 0; k < t.range.col_count(); ++k) {
      model::TableColumn column;
      // Column names repeat the header cells' text, which in this grid is their address: a table
      // at B5:D9 gets B5, C5 and D5.
      column.name = core::CellRef{t.range.start.row, t.range.start.col + k}.to_a1();
      t.columns.push_back(column);
    }
    wb.sheet_mut(0)->tables.push_back(t);
    engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
    EXPECT_EQ(run(engine, c.id, c.params), c.allowed ? "null" : refused) << c.table << c.params;
  }
}

TEST(StructureColumns, MovesCarryCellsAndReferencesAndSelectTheBlock) {
  struct Case {
    std::string params;
    std::string result;
    std::string order;  // row 1 from A to G after the move
  };
  // The "before" index is zero-based and counted before the move. For B:C and 4, which is column
  // E, D slides left and the block lands in C:D. An index inside the block, or just past its end
  // as with B:C and 3, moves nothing, yet the answer still names the block.
  const std::vector<Case> cases = {
      {R"({"cols":"B:C","before":4})", R"({"cols":"C:D"})", "A1 D1 B1 C1 E1 F1 G1"},
      {R"({"cols":"E:F","before":1})", R"({"cols":"B:C"})", "A1 E1 F1 B1 C1 D1 G1"},
      {R"({"cols":"B:D","before":2})", R"({"cols":"B:D"})", "A1 B1 C1 D1 E1 F1 G1"},
      {R"({"cols":"B:C","before":3})", R"({"cols":"B:C"})", "A1 B1 C1 D1 E1 F1 G1"},
  };
  for (const Case& c : cases) {
    Engine engine = grid_with_formulas({"SUM(Sheet1!B1:C5)", "SUM(Sheet1!A1:C5)"});
    engine.active_document_mut()->selection = Selection::at_cell(6, 0);
    ASSERT_EQ(run(engine, "sheet.moveColumns", c.params), c.result);
    std::string order;
    for (std::uint32_t col = 0; col < 7; ++col) {
      order += text_at(engine, core::CellRef{0, col}.to_a1()) + (col < 6 ? " " : "");
    }
    EXPECT_EQ(order, c.order) << c.params;
  }
  Engine engine = grid_with_formulas({"SUM(Sheet1!B1:C5)", "SUM(Sheet1!A1:C5)"});
  // Row index 6 is row 7. The move should keep this row and take the block's first column, which
  // makes C7 the active cell below.
  engine.active_document_mut()->selection = Selection::at_cell(6, 0);
  ASSERT_EQ(run(engine, "sheet.moveColumns", R"({"cols":"B:C","before":4})"), R"({"cols":"C:D"})");
  EXPECT_EQ(formula_of(engine, 0), "SUM(Sheet1!C1:D5)");  // follows the block
  EXPECT_EQ(formula_of(engine, 1), "SUM(Sheet1!A1:A5)");  // the block left it
  const Selection& sel = engine.active_document()->selection;
  EXPECT_EQ(sel.ranges, std::vector<core::RangeRef>{rng("C:D")});
  EXPECT_EQ(sel.active, at("C7"));
  // Cells, formulas and selection all changed, yet the move leaves a single undo step.
  EXPECT_EQ(engine.active_document()->undo.size(), 1u);
}

}  // namespace
}  // namespace structure_cells_test
}  // namespace tabloom::engine
