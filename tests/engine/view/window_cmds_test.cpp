// Workbook views and windows: view modes that never dirty a clean document,
// Unhide and the custom views' stores as found (saving, showing and
// deleting views and the ruler are in custom_views.cases, the split toggle
// in freeze_panes.cases).
#include <gtest/gtest.h>

#include <string>

#include "../engine_test_util.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/file/internal/json_store.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace extras_view_test {
namespace {

using namespace test_util;

// Runs view commands through the command fixture and checks both the returned JSON text and the
// state left on the document, the sheet and the engine. Where a test needs stored custom views, it
// duplicates the workbook, writes the store into the copy and swaps the copy in before the command
// runs, so the command meets a store it did not write itself.
class ExtrasViewTest : public CommandTest {
 protected:
  bool ok(const std::string& result) { return result.rfind("error", 0) == std::string::npos; }
};

TEST_F(ExtrasViewTest, ViewModeSetsTheSheetAndKeepsACleanDocumentClean) {
  ASSERT_FALSE(doc().is_dirty());
  EXPECT_EQ(run("view.pageLayout", "{}"), R"({"view":"pageLayout"})");
  EXPECT_EQ(sheet().view, model::SheetViewMode::PageLayout);
  EXPECT_FALSE(doc().is_dirty());
  EXPECT_TRUE(doc().undo.empty());

  // Dirty the document first: a view change must leave the flag as it found it, not clear it.
  ASSERT_EQ(set("A1", "5"), "ok");
  ASSERT_TRUE(doc().is_dirty());
  EXPECT_EQ(run("view.pageBreakPreview", "{}"), R"({"view":"pageBreakPreview"})");
  EXPECT_TRUE(doc().is_dirty());
  EXPECT_EQ(run("view.normal", R"({"sheet": 9})").rfind("error: ", 0), 0u);
}

TEST_F(ExtrasViewTest, UnhideShowsTheMostRecentlyHiddenWindowFirst) {
  engine.new_workbook();
  engine.new_workbook();
  // The back of the list is the window hidden last, so the first unhide shows 0 and leaves {1}.
  engine.hidden_windows = {1, 0};
  EXPECT_EQ(run("view.unhideWindow", "{}"), "null");
  EXPECT_EQ(engine.active_document_index(), 0u);
  EXPECT_EQ(engine.hidden_windows, (std::vector<std::size_t>{1}));
  // An index that is not in the list answers null and consumes nothing, so window 1 is still there
  // for the next call.
  EXPECT_EQ(run("view.unhideWindow", R"({"index": 7})"), "null");
  EXPECT_EQ(engine.active_document_index(), 0u);
  EXPECT_EQ(run("view.unhideWindow", "{}"), "null");
  EXPECT_EQ(engine.active_document_index(), 1u);
  EXPECT_TRUE(engine.hidden_windows.empty());
}

TEST_F(ExtrasViewTest, ShowWithoutAFreezeKeyLeavesThePanesAndDeleteCreatesTheStore) {
  EXPECT_EQ(run("view.customViews", R"({"delete":"nope"})"), "{}");
  model::Workbook wb = doc().workbook->duplicate();
  write_json_store(wb, kCustomViewsStore, js(R"({"V":{"sheet":0,"zoom":2.0}})"));
  // The stored view V has no freeze key, so panes still frozen after the show prove they were left
  // alone.
  wb.sheet_mut(0)->freeze = std::pair<std::uint32_t, std::uint32_t>{1, 1};
  doc().workbook = make_workbook_ref(std::move(wb));
  ASSERT_EQ(run("view.customViews", R"({"show":"V"})").rfind("error", 0), std::string::npos);
  EXPECT_TRUE(sheet().freeze.has_value());
  EXPECT_EQ(sheet().zoom, 100);  // 2.0 is not a whole number as written
}

TEST_F(ExtrasViewTest, AnArrayStoreIsListedAsItIsAndReplacedOnSave) {
  model::Workbook wb = doc().workbook->duplicate();
  write_json_store(wb, kCustomViewsStore, js("[1,2]"));
  doc().workbook = make_workbook_ref(std::move(wb));
  EXPECT_EQ(run("view.customViews", "{}"), "[1,2]");
  // An array has no place for a named view, so saving starts a fresh object that holds X alone.
  EXPECT_EQ(run("view.customViews", R"({"save":"X"})"),
            R"({"X":{"freeze":null,"selection":"A1","sheet":0,"zoom":100}})");
}

}  // namespace
}  // namespace extras_view_test
}  // namespace tabloom::engine
