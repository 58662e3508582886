// The engine and its documents: naming of new workbooks, sheet counts,
// sheet switching with saved selections, clean and dirty snapshots, the
// display region, closing, and engine copies.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include "engine/document.h"
#include "model/sheet.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace engine_test {
namespace {

using namespace test_util;

using core::CellRef;
using core::RangeRef;


// A default workbook already holds one sheet, so the loop starts at 1: n = 3 adds two, and n = 0
// or 1 adds none. The free name is asked for again on each pass, after the previous sheet is in
// place, so the names differ.
model::Workbook workbook_with_sheets(int n) {
  model::Workbook wb;
  for (int i = 1; i < n; ++i) wb.push_sheet(model::Sheet::new_named(wb.unused_sheet_name()));
  return wb;
}

TEST(Engine, NewWorkbooksTakeTheFirstFreeBookNumber) {
  Engine engine;
  EXPECT_EQ(engine.documents()[engine.new_workbook()].name, "Book1");
  EXPECT_EQ(engine.documents()[engine.new_workbook()].name, "Book2");
  EXPECT_EQ(engine.documents()[engine.new_workbook()].name, "Book3");
  // Index 1 holds Book2. Closing it leaves Book1 and Book3, so the next name must fill the gap at
  // 2 rather than continue with Book4.
  engine.close_document(1);
  EXPECT_EQ(engine.documents()[engine.new_workbook()].name, "Book2");

  // A document with a path does not reserve its own name.
  Engine saved;
  saved.add_document(Document::make_new(model::Workbook(), std::string("/tmp/x/Book1.xlsx"), "Book1"));
  EXPECT_EQ(saved.documents()[saved.new_workbook()].name, "Book1");
}

TEST(Engine, NewWorkbookFollowsThePreferences) {
  struct Case {
    std::uint64_t preferred;
    std::size_t sheets;
  };
  // The sheet count is kept between 1 and 255: a preference of 0 is raised to one sheet and 300 is
  // cut to 255, while 1 and 3 pass through unchanged.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{300, 255}}) {
    Engine engine;
    engine.prefs.sheets_in_new_workbook = c.preferred;
    engine.prefs.user_name = "Ada";
    const Document& doc = engine.documents()[engine.new_workbook()];
    ASSERT_EQ(doc.workbook->sheet_count(), c.sheets) << c.preferred;
    EXPECT_EQ(doc.workbook->sheet(c.sheets - 1)->name, "Sheet" + std::to_string(c.sheets));
    EXPECT_EQ(doc.workbook->props.author, "Ada");
    // Adding the preferred sheets and the author is part of making the workbook and must not count
    // as an edit.
    EXPECT_FALSE(doc.is_dirty());
    EXPECT_EQ(doc.selection, default_selection());
  }
}

TEST(Engine, DocumentIdsAreUniqueAndKeptByCopies) {
  Engine engine;
  engine.new_workbook();
  engine.new_workbook();
  EXPECT_NE(engine.documents()[0].id, engine.documents()[1].id);
  // Ids tell documents apart within one engine, not between an engine and its clone: both sides
  // carry the same id and, until one is edited, the same workbook handle.
  const Engine copy = engine.clone();
  EXPECT_EQ(copy.documents()[0].id, engine.documents()[0].id);
  EXPECT_EQ(copy.documents()[0].workbook, engine.documents()[0].workbook);  // shared snapshot
}

TEST(Engine, ActiveDocumentAccessorsAndClosing) {
  Engine engine;
  EXPECT_EQ(engine.active_document(), nullptr);
  ASSERT_FALSE(engine.active_document_or_err().ok());
  EXPECT_EQ(engine.active_document_or_err().error().text(), "no workbook open");
  engine.new_workbook();
  engine.new_workbook();
  engine.set_active_document(0);
  EXPECT_EQ(engine.active_document_index(), 0u);
  engine.set_active_document(7);  // ignored
  EXPECT_EQ(engine.active_document_index(), 0u);
  engine.set_active_document(1);
  // The active document is also the last one, so the active index has to step back to 0 to remain
  // within the list.
  engine.close_document(1);
  EXPECT_EQ(engine.active_document_index(), 0u);
  engine.close_document(5);  // ignored
  engine.close_document(0);
  // The index reads 0 with no document left, just as it does for a first document. Only the
  // pointer or the `_or_err` accessors show that nothing is open.
  EXPECT_EQ(engine.active_document_index(), 0u);
  EXPECT_FALSE(engine.active_document_mut_or_err().ok());
}

TEST(Engine, SwitchingSheetsKeepsEachSheetsSelectionAndCleanliness) {
  model::Workbook wb = workbook_with_sheets(3);
  model::Sheet* third = wb.sheet_mut(2);
  // Indexes count from 0, so {4, 4} is E5, a cell inside D4:F6 but not its corner. That shows the
  // saved active cell is restored itself and not derived from the range.
  third->view_active = CellRef{4, 4};
  third->view_ranges = {rng("D4:F6")};
  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  Document& doc = *engine.active_document_mut();
  doc.selection = Selection::from_range(rng("B2:C3"));

  // Leaving sheet 0 has to store B2:C3 on that sheet before the selection is replaced. The return
  // to sheet 0 further down reads it back.
  doc.activate_sheet(1);
  EXPECT_EQ(doc.workbook->active_sheet, 1u);
  EXPECT_EQ(doc.selection, default_selection());  // never visited, nothing saved
  EXPECT_FALSE(doc.is_dirty());
  doc.activate_sheet(2);
  EXPECT_EQ(doc.selection.primary_range(), rng("D4:F6"));
  EXPECT_EQ(doc.selection.active, (CellRef{4, 4}));
  doc.activate_sheet(0);
  EXPECT_EQ(doc.selection.primary_range(), rng("B2:C3"));
  doc.activate_sheet(9);  // ignored
  EXPECT_EQ(doc.workbook->active_sheet, 0u);

  // A dirty document stays dirty.
  model::Workbook edited = doc.workbook->duplicate();
  edited.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  // Snapshots are edited by duplicating, changing the copy and installing it under a new handle.
  // The saved workbook is left alone here, which is what makes the document dirty.
  doc.workbook = make_workbook_ref(std::move(edited));
  ASSERT_TRUE(doc.is_dirty());
  // The switch may keep a clean document clean, but it must not do so by treating the live
  // workbook as saved, or the edit to A1 would pass for saved work.
  doc.activate_sheet(1);
  EXPECT_TRUE(doc.is_dirty());
}

TEST(Engine, StoreViewStateWritesOnlyWhatChangedAndKeepsCleanDocumentsClean) {
  Engine engine;
  engine.new_workbook();
  Document& doc = *engine.active_document_mut();
  doc.store_view_state({{0, 0, 0}});  // a new sheet has no saved ranges yet: A1 is stored
  EXPECT_EQ(doc.workbook->sheet(0)->view_ranges, std::vector<RangeRef>{rng("A1")});
  const WorkbookRef before = doc.workbook;
  doc.store_view_state({{0, 0, 0}});
  EXPECT_EQ(doc.workbook, before);  // nothing differs: same handle

  doc.selection = Selection::from_range(rng("C3:D4"));
  // The triple is sheet index, top row and left column, so sheet 0 is scrolled to row 10, column
  // 2. The live selection is written along with it; its active cell {2, 2} is C3, the first cell
  // of the range.
  doc.store_view_state({{0, 10, 2}});
  EXPECT_NE(doc.workbook, before);
  EXPECT_FALSE(doc.is_dirty());
  const model::Sheet* s = doc.workbook->sheet(0);
  EXPECT_EQ(s->view_top_left, (CellRef{10, 2}));
  EXPECT_EQ(s->view_active, (CellRef{2, 2}));
  EXPECT_EQ(s->view_ranges, std::vector<RangeRef>{rng("C3:D4")});
}

TEST(Engine, TheRegionReachesEverySnapshotAndKeepsCleanliness) {
  Engine engine;
  engine.new_workbook();
  engine.new_workbook();
  Document& dirty = engine.documents_mut()[1];
  // With this entry, the second document holds snapshots in three places: live, saved and undo.
  // The title change below then separates its live workbook from the saved one.
  dirty.undo.push_back(UndoEntry{"Enter Cell", default_selection(), dirty.workbook});
  model::Workbook edited = dirty.workbook->duplicate();
  edited.props.title = "changed";
  dirty.workbook = make_workbook_ref(std::move(edited));

  const WorkbookRef clean_before = engine.documents()[0].workbook;
  engine.set_format_region(core::Region::EnUS);  // unchanged: no handle moves
  EXPECT_EQ(engine.documents()[0].workbook, clean_before);

  engine.set_format_region(core::Region::DeDE);
  for (const Document& d : engine.documents()) {
    EXPECT_EQ(d.workbook->region, core::Region::DeDE);
    // Live and saved workbooks must change region together but stay separate. Changing only the
    // live one would make the first document dirty, and merging the two would make the second look
    // clean.
    EXPECT_EQ(d.saved_workbook->region, core::Region::DeDE);
    // Undo snapshots change too, so that undoing an edit cannot bring the former region back.
    for (const UndoEntry& e : d.undo) EXPECT_EQ(e.workbook->region, core::Region::DeDE);
  }
  EXPECT_FALSE(engine.documents()[0].is_dirty());
  EXPECT_TRUE(engine.documents()[1].is_dirty());

  // A document added later takes the engine's region.
  engine.add_document(Document::make_new(model::Workbook(), std::nullopt, "Other"));
  EXPECT_EQ(engine.active_document()->workbook->region, core::Region::DeDE);
  EXPECT_FALSE(engine.active_document()->is_dirty());
}

TEST(Engine, DisplayNameAndHostRequests) {
  Document with_path = Document::make_new(model::Workbook(), std::string("/data/reports/Q1 sales.xlsx"), "Book1");
  EXPECT_EQ(with_path.display_name(), "Q1 sales.xlsx");
  Document without = Document::make_new(model::Workbook(), std::nullopt, "Book7");
  EXPECT_EQ(without.display_name(), "Book7");
  EXPECT_EQ(with_path.workbook->file_path, std::filesystem::path("/data/reports/Q1 sales.xlsx"));

  Engine engine;
  engine.push_host_request(HostRequest::message("hello"));
  engine.push_host_request(HostRequest::begin_edit(std::nullopt));
  // Taking the requests hands them over in the order they were pushed and empties the queue, so a
  // second take finds nothing.
  const std::vector<HostRequest> taken = engine.take_host_requests();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0], HostRequest::message("hello"));
  EXPECT_TRUE(engine.take_host_requests().empty());
}

TEST(Engine, DocumentsAreCalculatedWhenMade) {
  model::Workbook wb;
  wb.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(core::Value::number(2)));
  // Column 1 of row 0 is B1. The cell is given formula text and no result, so the 42 can only come
  // from the calculation in make_new: 2 * 21.
  wb.sheet_mut(0)->set_cell(0, 1, model::Cell::with_formula(model::SavedFormula::from_text("A1*21")));
  const Document doc = Document::make_new(std::move(wb), std::nullopt, "Book1");
  EXPECT_EQ(doc.workbook->sheet(0)->value_at(0, 1), core::Value::number(42));
}

}  // namespace
}  // namespace engine_test
}  // namespace tabloom::engine
