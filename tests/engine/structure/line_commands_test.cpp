// Rows and columns inserted and deleted: line records, tables, pictures and
// the clipboard. Spans from text, selection and count with one undo step
// and one journal entry per command, the refusals at the sheet's edges, and
// protection are in lines.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/structure/internal/sheet_shift.h"
#include "model/pivot_table.h"
#include "model/sheet.h"
#include "model/sparkline.h"
#include "model/table.h"
#include "model/workbook.h"
#include "structure_test_util.h"

namespace tabloom::engine {
namespace structure_lines_test {
namespace {

using structure_test_util::run;
using test_util::at;
using test_util::rng;

// Sheet1 whose column A holds the row numbers 1 to `rows` (A1 = 1).
Engine numbered_rows(std::uint32_t rows = 10) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < rows; ++r)
    s.set_cell(r, 0, model::Cell::from_value(core::Value::number(r + 1)));
  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

// This reads through the document's current workbook at each call. A command can put another
// workbook in its place, so the tests call this again after a command instead of holding on to a
// sheet or table reference from before it.
const model::Sheet& sheet1(const Engine& engine) { return *engine.active_document()->workbook->sheet(0); }

TEST(StructureLines, InsertedLinesCopyTheRecordBeforeThemWithoutItsOutlineState) {
  Engine engine = numbered_rows(3);
  // The workbook is copied, changed and put back under a new ref. This gives the sheet line
  // records that no command in this test has made, and it leaves the clipboard and undo list out
  // of the set-up.
  model::Workbook wb = *engine.active_document()->workbook;
  model::LineInfo info;
  info.size = 30.0f;
  info.hidden = true;
  info.collapsed = true;
  info.outline = 2;
  info.style = 0;
  // Indexes count from 0, so rows[1] is sheet row 2, the row just before the insertion at 3:4 and
  // the one whose record is copied.
  wb.sheet_mut(0)->rows[1] = info;
  wb.sheet_mut(0)->rows[0] = info;
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
  ASSERT_EQ(run(engine, "home.insertRows", R"({"rows":"3:4"})"), "null");
  const model::Sheet& s = sheet1(engine);
  // Rows 3:4 are indexes 2 and 3. Both take the height of 30 from row 2, but not its hidden and
  // collapsed flags or its outline level 2. Copying those would make new rows that can't be seen.
  for (std::uint32_t r : {2u, 3u}) {
    ASSERT_TRUE(s.rows.count(r)) << r;
    EXPECT_EQ(s.rows.at(r).size, 30.0f);
    EXPECT_FALSE(s.rows.at(r).hidden);
    EXPECT_FALSE(s.rows.at(r).collapsed);
    EXPECT_EQ(s.rows.at(r).outline, 0);
  }
  // Inserted at row 1: no record, and the old records move down.
  ASSERT_EQ(run(engine, "home.insertRows", R"({"rows":"1"})"), "null");
  // Row 1 has no row before it to copy from, so the new row gets no record at all. The hidden
  // records from indexes 0 and 1 are now at 1 and 2.
  EXPECT_EQ(sheet1(engine).rows.count(0), 0u);
  EXPECT_TRUE(sheet1(engine).rows.at(1).hidden);
  EXPECT_TRUE(sheet1(engine).rows.at(2).hidden);
}

TEST(StructureLines, TablesGrowShrinkAndVanishWithTheirLines) {
  Engine engine = numbered_rows(10);
  model::Workbook wb = *engine.active_document()->workbook;
  model::Table t;
  t.id = 1;
  t.name = "T";
  t.range = rng("B2:G5");
  // B2:G5 is six columns wide, so the table needs six column entries. Here k is also the sheet
  // column index (B is 1), and each name goes into the header row at index 1 so that cells and
  // entries agree from the start.
  for (std::uint32_t k = 1; k <= 6; ++k) {
    model::TableColumn column;
    column.name = k == 1 ? "column7" : "Head" + std::to_string(k);
    wb.sheet_mut(0)->set_cell(1, k, model::Cell::from_value(core::Value::text(column.name)));
    t.columns.push_back(column);
  }
  wb.sheet_mut(0)->tables.push_back(t);
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));

  // D:E lies inside the table, so its range grows by two columns to B2:I5. The new entries take
  // indexes 2 and 3, and Head3 moves from index 2 to 4.
  ASSERT_EQ(run(engine, "home.insertColumns", R"({"cols":"D:E"})"), "null");
  const model::Table& grown = sheet1(engine).tables.at(0);
  EXPECT_EQ(grown.range, rng("B2:I5"));
  ASSERT_EQ(grown.columns.size(), 8u);
  // The new columns' header cells are blank; the table upkeep names them and
  // writes the names into the header row.
  for (std::size_t k : {2u, 3u}) {
    // The table starts in column B, index 1, so entry k has its header cell in sheet column 1 + k.
    EXPECT_EQ(sheet1(engine).value_at(1, static_cast<std::uint32_t>(1 + k)).text_value(),
              grown.columns[k].name);
  }
  EXPECT_EQ(grown.columns[4].name, "Head3");

  ASSERT_EQ(run(engine, "home.deleteColumns", R"({"cols":"C:D"})"), "null");
  EXPECT_EQ(sheet1(engine).tables.at(0).range, rng("B2:G5"));
  EXPECT_EQ(sheet1(engine).tables.at(0).columns[2].name, "Head3");  // C (Head2) and D went

  // Rows 3 and 4 are data rows. The header in row 2 stays and the old row 5 moves up to row 3,
  // which leaves B2:G3. The next deletion takes these last two rows, and the table goes with them.
  ASSERT_EQ(run(engine, "home.deleteRows", R"({"rows":"3:4"})"), "null");
  EXPECT_EQ(sheet1(engine).tables.at(0).range, rng("B2:G3"));
  ASSERT_EQ(run(engine, "home.deleteRows", R"({"rows":"1:3"})"), "null");
  EXPECT_TRUE(sheet1(engine).tables.empty());
}

TEST(StructureLines, APivotReportWhoseAnchorRowGoesStartsWhereItsRestStarts) {
  Engine engine = numbered_rows(10);
  model::Workbook wb = *engine.active_document()->workbook;
  model::PivotTable p;
  p.id = 1;
  p.name = "P";
  p.anchor = at("D3");
  p.last_range = rng("D3:E6");
  p.written_range = rng("D3:E6");
  wb.sheet_mut(0)->pivots.push_back(p);
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));

  // Row 3, the first of the report, is deleted together with row 2 above it. The rest, rows 4 to
  // 6, moves up to rows 2 to 4, so both ranges become D2:E4 and the anchor must follow to D2 to
  // stay on the report's first cell.
  ASSERT_EQ(run(engine, "home.deleteRows", R"({"rows":"2:3"})"), "null");
  const model::PivotTable& moved = sheet1(engine).pivots.at(0);
  EXPECT_EQ(moved.last_range, rng("D2:E4"));
  EXPECT_EQ(moved.written_range, rng("D2:E4"));
  EXPECT_EQ(moved.anchor, at("D2"));
  // Lines above it still move it whole.
  ASSERT_EQ(run(engine, "home.insertRows", R"({"rows":"1"})"), "null");
  EXPECT_EQ(sheet1(engine).pivots.at(0).anchor, at("D3"));
}

TEST(StructureLines, NewTableColumnsTakeTheFirstFreeColumnNames) {
  model::Table t;
  t.range = rng("B2:G5");
  for (std::uint32_t k = 1; k <= 6; ++k) {
    model::TableColumn column;
    // The lower-case name counts as taking Column7. With six columns in the table the names
    // expected below are Column8 and Column9, although Column1 is free.
    column.name = k == 1 ? "column7" : "Head" + std::to_string(k);
    t.columns.push_back(column);
  }
  // The range passed is the one before the change, and the position is a sheet column counted from
  // 0: 3 is column D. The function changes the column list only as far as this test looks, so each
  // call states its own range.
  update_table_columns(t, t.range, 3, 2, true);
  ASSERT_EQ(t.columns.size(), 8u);
  EXPECT_EQ(t.columns[2].name, "Column8");
  EXPECT_EQ(t.columns[3].name, "Column9");
  EXPECT_EQ(t.columns[4].name, "Head3");
  // C:D are entries 1 and 2, Head2 and Column8, so Column9 moves down to index 1.
  update_table_columns(t, rng("B2:I5"), 2, 2, false);  // columns C:D
  EXPECT_EQ(t.columns[1].name, "Column9");
  update_table_columns(t, rng("B2:G5"), 0, 1, true);  // before the table: it only moves
  EXPECT_EQ(t.columns.size(), 6u);
}

TEST(StructureLines, PicturesMoveAndResizeByTheirAnchorMode) {
  Engine engine = numbered_rows(3);
  model::Workbook wb = *engine.active_document()->workbook;
  for (model::AnchorMode mode :
       {model::AnchorMode::MoveAndSize, model::AnchorMode::MoveOnly, model::AnchorMode::Absolute}) {
    model::Image image;
    // The ids run 1, 2, 3 in the order of the modes, so below images[0] moves and sizes, images[1]
    // only moves and images[2] is absolute.
    image.id = static_cast<std::uint32_t>(wb.sheet(0)->images.size() + 1);
    image.anchor = model::Anchor{at("B3"), 0.0f, 0.0f, 64.0f, 120.0f, mode};  // rows 3 to 8
    wb.sheet_mut(0)->images.push_back(image);
  }
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
  ASSERT_EQ(run(engine, "home.insertRows", R"({"rows":"5:6"})"), "null");
  const auto& images = sheet1(engine).images;
  EXPECT_EQ(images[0].anchor.cell, at("B3"));
  // The picture is 120 high over six rows, 20 to a row. Two rows inserted inside it make the first
  // picture 120 + 2 * 20 = 160 high, while the second keeps its 120.
  EXPECT_EQ(images[0].anchor.height, 160.0f);
  EXPECT_EQ(images[1].anchor.height, 120.0f);
  EXPECT_EQ(images[2].anchor.cell, at("B3"));
  // A row inserted above the pictures changes no height. The first two anchors move down to B4 and
  // the absolute one stays at B3.
  ASSERT_EQ(run(engine, "home.insertRows", R"({"rows":"1"})"), "null");
  EXPECT_EQ(sheet1(engine).images[0].anchor.cell, at("B4"));
  EXPECT_EQ(sheet1(engine).images[0].anchor.height, 160.0f);
  EXPECT_EQ(sheet1(engine).images[1].anchor.cell, at("B4"));
  EXPECT_EQ(sheet1(engine).images[2].anchor.cell, at("B3"));
  // The anchor row deleted: the picture moves to the first row after it.
  ASSERT_EQ(run(engine, "home.deleteRows", R"({"rows":"4"})"), "null");
  EXPECT_EQ(sheet1(engine).images[1].anchor.cell, at("B4"));
}

TEST(StructureLines, PivotReportsNotesLinksAndThePrintAreaMoveWithTheirCells) {
  Engine engine = numbered_rows(3);
  model::Workbook wb = *engine.active_document()->workbook;
  model::Sheet& s = *wb.sheet_mut(0);
  model::PivotTable pivot;
  pivot.id = 1;
  pivot.anchor = at("D10");
  pivot.last_range = rng("D10:F20");
  s.pivots.push_back(pivot);
  s.comments[at("B5")] = model::Comment::note("a", "n");
  s.hyperlinks[at("B6")] = model::Hyperlink{"https://example.com", std::nullopt, true};
  s.print.print_area = rng("B2:H40");
  s.merges.push_back(rng("B4:C9"));
  model::Sparkline spark;
  spark.cell = at("E7");
  spark.source = "A1:A3";
  s.sparklines.push_back(spark);
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
  // Two rows above everything move each object down by two. The sparkline's source is kept as
  // text, so it has to be rewritten as well: A1:A3 becomes A3:A5.
  ASSERT_EQ(run(engine, "home.insertRows", R"({"rows":"1:2"})"), "null");
  EXPECT_EQ(sheet1(engine).pivots[0].anchor, at("D12"));
  EXPECT_EQ(sheet1(engine).pivots[0].last_range, rng("D12:F22"));
  EXPECT_TRUE(sheet1(engine).comments.count(at("B7")));
  EXPECT_TRUE(sheet1(engine).hyperlinks.count(at("B8")));
  EXPECT_EQ(sheet1(engine).sparklines.at(0).cell, at("E9"));
  EXPECT_EQ(sheet1(engine).sparklines.at(0).source, "A3:A5");
  // The print area was B4:H42 after the insertion and loses three rows, giving B4:H39. The merge
  // B6:C11 ends just above row 12 and keeps its size.
  ASSERT_EQ(run(engine, "home.deleteRows", R"({"rows":"12:14"})"), "null");
  EXPECT_EQ(sheet1(engine).print.print_area, rng("B4:H39"));
  EXPECT_EQ(sheet1(engine).merges, std::vector<core::RangeRef>{rng("B6:C11")});
  EXPECT_EQ(sheet1(engine).pivots[0].anchor, at("D12"));  // its anchor row was deleted: the next row
  // The note is in B7 by now, so it is deleted with its row. The same deletion moves the sparkline
  // from E9 up to E8, the row deleted next.
  ASSERT_EQ(run(engine, "home.deleteRows", R"({"rows":"7"})"), "null");
  EXPECT_TRUE(sheet1(engine).comments.empty());
  ASSERT_EQ(run(engine, "home.deleteRows", R"({"rows":"8"})"), "null");  // the sparkline's own cell
  EXPECT_TRUE(sheet1(engine).sparklines.empty());
  // The deletion covers the whole print area, so the setting is cleared instead of being left with
  // an empty range.
  ASSERT_EQ(run(engine, "home.deleteRows", R"({"rows":"1:50"})"), "null");
  EXPECT_EQ(sheet1(engine).print.print_area, std::nullopt);
}

TEST(StructureLines, ASuccessfulEditForgetsACopyOfTheSameDocument) {
  Engine engine = numbered_rows(3);
  ASSERT_NE(run(engine, "edit.copy", R"({"range":"A1:A2"})").find("range"), std::string::npos);
  // The clipboard is checked before the insertion too, so that its loss can only come from the
  // insertion.
  ASSERT_TRUE(engine.has_clipboard());
  ASSERT_EQ(run(engine, "home.insertRows", R"({"rows":"1"})"), "null");
  EXPECT_FALSE(engine.has_clipboard());
}

}  // namespace
}  // namespace structure_lines_test
}  // namespace tabloom::engine
