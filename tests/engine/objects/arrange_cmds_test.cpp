// The Arrange commands through the dispatcher: each kind's own list,
// aligning and grouping objects, the selection pane, hiding and showing
// objects, and their errors, protection, journal and undo. The stacking
// order of shapes is in arrange.cases; that they need a workbook in
// objects_no_workbook.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "engine/document.h"
#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

// Fixture with three shapes on the sheet. The tests name a shape in two ways: commands take its
// id, while place, left_of and top_of take its position in the sheet's list. The two agree while
// the list is in its starting order, so a test that reorders shapes must undo that before it
// places them.
class Arrange : public test_util::CommandTest {
 protected:
  // Three rectangles a, b, c, in that order.
  void SetUp() override {
    // The base SetUp goes first, because run and sheet below work on the engine it prepares.
    test_util::CommandTest::SetUp();
    // run gives back the reply as text, and a refused command starts with "error". A fatal failure
    // here makes googletest skip the test body, so no test runs with fewer than three shapes.
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(run("insert.shape", R"({"kind": "rectangle"})").starts_with("error"));
    // Taken once and not refreshed, so ids stays the starting order that order() is compared with
    // later.
    for (const model::Shape& s : sheet().shapes) ids.push_back(s.id);
  }
  // Reads the live list from front to back. A later position means further forward: bringing an
  // object forward moves it towards the end.
  std::vector<std::uint32_t> order() {
    std::vector<std::uint32_t> out;
    for (const model::Shape& s : sheet().shapes) out.push_back(s.id);
    return out;
  }
  // The extra text is pasted in just before the closing brace, so it has to bring its own leading
  // comma, as in `, "toFront": true`.
  std::string id_params(std::uint32_t id, std::string_view extra = "") {
    return R"({"id": )" + std::to_string(id) + std::string(extra) + "}";
  }
  // Places shape i at offset x (row 0, dy 0) with the width w.
  void place(std::size_t i, float x, float w) {
    // Edits the model directly instead of running a command, so a following edit.undo takes back
    // the command under test and not this placement. The cell is reset too, because an alignment
    // may have anchored the shape in a later column. The height is left as it was.
    prepare([&](model::Workbook&, model::Sheet& s) {
      s.shapes[i].anchor.cell = core::CellRef{0, 0};
      s.shapes[i].anchor.dx = x;
      s.shapes[i].anchor.dy = 0;
      s.shapes[i].anchor.width = w;
    });
  }
  // Distance from the sheet's left edge. The offset dx counts from the anchor cell, so dx values
  // of shapes in different columns cannot be compared without adding the column's offset.
  double left_of(std::size_t i) {
    const model::Anchor& a = sheet().shapes[i].anchor;
    return sheet().col_offset(a.cell.col) + a.dx;
  }
  double top_of(std::size_t i) {
    const model::Anchor& a = sheet().shapes[i].anchor;
    return sheet().row_offset(a.cell.row) + a.dy;
  }
  // A header row and two rows of numbers in A1:B3. A failed ASSERT in a helper leaves just the
  // helper, not the test that called it.
  void chart_data() {
    const char* cells[][2] = {{"A1", "x"}, {"B1", "y"}, {"A2", "1"}, {"B2", "2"}, {"A3", "3"}, {"B3", "4"}};
    for (const auto& [cell, input] : cells) ASSERT_EQ(set(cell, input), "ok");
  }
  std::vector<std::uint32_t> ids;
};

// Reordering with kind "chart" swaps the two charts and leaves the shapes in their order.
TEST_F(Arrange, ChartsAndImagesHaveTheirOwnLists) {
  chart_data();
  ASSERT_FALSE(run("insert.chart", R"({"range": "A1:B3"})").starts_with("error"));
  ASSERT_FALSE(run("insert.chart", R"({"range": "A1:B3"})").starts_with("error"));
  // The ids are read before the command, because afterwards the same positions hold the other
  // chart.
  const std::uint32_t first = sheet().charts[0].id, second = sheet().charts[1].id;
  EXPECT_EQ(run("arrange.bringForward", R"({"kind": "chart", "id": )" + std::to_string(first) + "}"), "null");
  EXPECT_EQ(sheet().charts[0].id, second);
  EXPECT_EQ(sheet().charts[1].id, first);
  EXPECT_EQ(order(), ids);
}

// An id given as text or as a negative number gets the same reply as no id at all. The message
// says `arrange` for both commands, not the full command name.
TEST_F(Arrange, OrderNeedsANumericId) {
  for (const char* params : {"{}", R"({"id": "1"})", R"({"id": -1})"}) {
    SCOPED_TRACE(params);
    EXPECT_EQ(run("arrange.bringForward", params), "error: invalid parameters for `arrange`: missing `id`");
    EXPECT_EQ(run("arrange.sendBackward", params), "error: invalid parameters for `arrange`: missing `id`");
  }
}

// Each half runs one command, checks what it added, then undoes it and checks that the model is
// back where it was.
TEST_F(Arrange, OneUndoStepAndJournalEntryPerCommand) {
  const std::size_t undo_before = doc().undo.size();
  const std::size_t journal_before = engine.journal.size();
  ASSERT_EQ(run("arrange.bringForward", id_params(ids[0], R"(, "toFront": true)")), "null");
  EXPECT_EQ(doc().undo.size(), undo_before + 1);
  EXPECT_EQ(engine.journal.size(), journal_before + 1);
  EXPECT_EQ(engine.journal.back().id, "arrange.bringForward");
  run("edit.undo", "{}");
  EXPECT_EQ(order(), ids);

  // The undo above has put the list back in its starting order, so positions 0 and 1 are again
  // ids[0] and ids[1], the two named in the align command.
  place(0, 10, 50);
  place(1, 100, 20);
  // Counted afresh, so that nothing the first half left in the journal enters the check on the
  // align command.
  const std::size_t journal_align = engine.journal.size();
  ASSERT_EQ(run("arrange.align", R"({"ids": [)" + std::to_string(ids[0]) + "," + std::to_string(ids[1]) +
                                     R"(], "align": "right"})"),
            "null");
  EXPECT_EQ(engine.journal.size(), journal_align + 1);
  // The shared bounds run from 10 to 100 + 20 = 120, so the right-aligned shape of width 50 starts
  // at 120 - 50 = 70.
  EXPECT_NEAR(left_of(0), 70.0, 1e-3);
  run("edit.undo", "{}");
  EXPECT_NEAR(left_of(0), 10.0, 1e-3);
}

// The expected edges follow from bounds 10..120. Right: 120 - 50 = 70 and 120 - 20 = 100. Center:
// the middle is 65, so 65 - 25 = 40 and 65 - 10 = 55.
TEST_F(Arrange, AlignMovesToTheSharedBounds) {
  struct Case {
    const char* align;
    double x0, x1;  // expected left edges of shape 0 and 1
  };
  // Shape 0 at x = 10 width 50; shape 1 at x = 100 width 20: bounds 10..120.
  const Case cases[] = {
      {"left", 10, 10},
      {"right", 70, 100},
      {"center", 40, 55},
  };
  const std::string list = "[" + std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "]";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.align);
    // Both shapes are placed again in each round, since the previous alignment moved them and
    // would change the bounds.
    place(0, 10, 50);
    place(1, 100, 20);
    ASSERT_EQ(run("arrange.align", R"({"ids": )" + list + R"(, "align": ")" + k.align + "\"}"), "null");
    EXPECT_NEAR(left_of(0), k.x0, 1e-3);
    EXPECT_NEAR(left_of(1), k.x1, 1e-3);
  }
  // Wide offsets land in later columns with a small remainder.
  place(0, 10, 50);
  // The bounds are now 10..1020, so shape 0 should start at 1020 - 50 = 970, well past the first
  // column.
  place(1, 1000, 20);
  ASSERT_EQ(run("arrange.align", R"({"ids": )" + list + R"(, "align": "right"})"), "null");
  EXPECT_GT(sheet().shapes[0].anchor.cell.col, 0u);
  EXPECT_NEAR(left_of(0), 970.0, 1e-2);
  // The anchor must have moved to the column that holds the edge. Keeping column 0 with a dx of
  // 970 would give the same left_of but break this check. The 1 allows for rounding at a column
  // border.
  EXPECT_LT(sheet().shapes[0].anchor.dx, sheet().col_width(sheet().shapes[0].anchor.cell.col) + 1);
}

// The three alignments run one after another without placing the shapes again, so each starts from
// the tops the previous one left.
TEST_F(Arrange, AlignVerticallyAndUnknownTextCentres) {
  // Shape 0 covers 0 to 40 and shape 1 covers 100 to 120. Heights are set here because place sets
  // just the width.
  prepare([&](model::Workbook&, model::Sheet& s) {
    for (std::size_t i = 0; i < 2; ++i) {
      s.shapes[i].anchor.cell = core::CellRef{0, 0};
      s.shapes[i].anchor.dx = 0;
      s.shapes[i].anchor.dy = i == 0 ? 0.0f : 100.0f;
      s.shapes[i].anchor.height = i == 0 ? 40.0f : 20.0f;
    }
  });
  const std::string list = "[" + std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "]";
  // Bounds 0..120; "Left" is not "left": the middle rule centres at 60.
  ASSERT_EQ(run("arrange.align", R"({"ids": )" + list + R"(, "align": "Left"})"), "null");
  // Centred on 60, the shape of height 40 starts at 60 - 20 = 40 and the one of height 20 at 60 -
  // 10 = 50.
  EXPECT_NEAR(top_of(0), 40.0, 1e-3);
  EXPECT_NEAR(top_of(1), 50.0, 1e-3);
  // The unknown word moves shapes up or down, not sideways.
  EXPECT_NEAR(left_of(0), 0.0, 1e-3);
  ASSERT_EQ(run("arrange.align", R"({"ids": )" + list + R"(, "align": "bottom"})"), "null");
  EXPECT_NEAR(top_of(0), 40.0, 1e-3);  // bounds now 40..80
  // The lower edge of the bounds is 80, so the shape of height 20 starts at 80 - 20 = 60. Shape 0
  // fills the bounds and stays.
  EXPECT_NEAR(top_of(1), 60.0, 1e-3);
  ASSERT_EQ(run("arrange.align", R"({"ids": )" + list + R"(, "align": "top"})"), "null");
  EXPECT_NEAR(top_of(0), 40.0, 1e-3);
  EXPECT_NEAR(top_of(1), 40.0, 1e-3);
}

// With fewer than two objects found, align answers "null" like a success but moves nothing.
// Entries that are not usable ids are skipped, not refused, so the second list counts as one
// object.
TEST_F(Arrange, AlignNeedsTwoMatchingObjects) {
  place(0, 10, 50);
  place(1, 100, 20);
  // A full copy of the sheet, not a reference, so it keeps the state from before the commands.
  const model::Sheet before = sheet();
  // One id; ids that are not non-negative integers; the wrong kind; no list.
  for (const std::string& params :
       {R"({"ids": [)" + std::to_string(ids[1]) + R"(], "align": "left"})",
        R"({"ids": [-1, "x", 1.5, )" + std::to_string(ids[1]) + R"(], "align": "left"})",
        R"({"kind": "image", "ids": [)" + std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "]}",
        std::string(R"({"align": "left"})")}) {
    SCOPED_TRACE(params);
    EXPECT_EQ(run("arrange.align", params), "null");
    EXPECT_EQ(sheet().shapes, before.shapes);
  }
  // Only the low 32 bits of an id count: 2^32 + id names the object.
  const std::uint64_t wrapped = (std::uint64_t{1} << 32) + ids[1];
  ASSERT_EQ(run("arrange.align", R"({"ids": [)" + std::to_string(ids[0]) + "," + std::to_string(wrapped) + "]}"),
            "null");
  // Moving from 100 to 10 shows two things: the large id was matched, as one object alone would
  // not have moved, and align without an "align" parameter goes to the left.
  EXPECT_NEAR(left_of(1), 10.0, 1e-3);
}

// Grouping two shapes moves both to the left edge of their bounds, here 10, and the journal keeps
// the command under its own name.
TEST_F(Arrange, GroupIsALeftAlignment) {
  place(0, 10, 50);
  place(1, 100, 20);
  const std::string list = "[" + std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "]";
  ASSERT_EQ(run("arrange.group", R"({"ids": )" + list + "}"), "null");
  EXPECT_NEAR(left_of(0), 10.0, 1e-3);
  EXPECT_NEAR(left_of(1), 10.0, 1e-3);
  EXPECT_EQ(engine.journal.back().id, "arrange.group");
  // Group takes no alignment of its own: the dispatcher refuses the name.
  EXPECT_TRUE(run("arrange.group", R"({"ids": )" + list + R"(, "align": "top"})").starts_with("error"));
}

// The shapes are placed before the sheet is protected.
TEST_F(Arrange, ProtectedSheetRefusesChanges) {
  place(0, 10, 50);
  place(1, 100, 20);
  run("review.protectSheet", "{}");
  const std::string list = "[" + std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "]";
  const std::string refusal = "error: The cell or chart you're trying to change is on a protected sheet.";
  // The first shape can go forward and the last can go backward, so both commands would have had
  // something to do on an unprotected sheet.
  EXPECT_EQ(run("arrange.bringForward", id_params(ids[0])), refusal);
  EXPECT_EQ(run("arrange.sendBackward", id_params(ids[2])), refusal);
  EXPECT_EQ(run("arrange.align", R"({"ids": )" + list + R"(, "align": "right"})"), refusal);
  EXPECT_EQ(run("arrange.group", R"({"ids": )" + list + "}"), refusal);
  EXPECT_EQ(order(), ids);
  // A group that went through would have moved shape 1 from 100 to 10.
  EXPECT_NEAR(left_of(1), 100.0, 1e-3);
  // Listing still works on a protected sheet.
  EXPECT_FALSE(run("arrange.selectionPane", "{}").starts_with("error"));
}

// Starts without the three rectangles of Arrange, so the tests decide which objects the pane
// lists.
class SelectionPane : public test_util::CommandTest {};

TEST_F(SelectionPane, ListsShapesThenImagesThenCharts) {
  set("A1", "x");
  set("B1", "y");
  set("A2", "1");
  set("B2", "2");
  // The chart is inserted before the shape, yet the pane lists the shape first: the order goes by
  // kind, not by time of insertion.
  ASSERT_FALSE(run("insert.chart", R"({"range": "A1:B2"})").starts_with("error"));
  ASSERT_FALSE(run("insert.shape", R"({"kind": "ellipse", "at": "C4", "mode": "absolute"})").starts_with("error"));
  prepare([&](model::Workbook&, model::Sheet& s) { s.charts[0].title = "Sales"; });
  const std::uint32_t chart = sheet().charts[0].id, shape = sheet().shapes[0].id;
  const std::string c = std::to_string(chart), s = std::to_string(shape);
  // No place was given for the chart, so the expected cell is read from the model.
  const std::string chart_at = sheet().charts[0].anchor.cell.to_a1();
  // Compared as text, so the order of the keys counts as well. An object's name here is its kind
  // and id, and the chart's title is an extra field that the shape does not have.
  EXPECT_EQ(run("arrange.selectionPane", "{}"),
            R"([{"anchorMode":"absolute","at":"C4","hidden":false,"id":)" + s + R"(,"kind":"shape","name":"Ellipse )" + s +
                R"("},{"anchorMode":"moveAndSize","at":")" + chart_at + R"(","hidden":false,"id":)" + c +
                R"(,"kind":"chart","name":"Chart )" + c + R"(","title":"Sales"}])");
  // Listing changes nothing and must leave no journal entry.
  const std::size_t journal = engine.journal.size();
  run("arrange.selectionPane", "{}");
  EXPECT_EQ(engine.journal.size(), journal);
}


TEST_F(SelectionPane, ListsSlicersLastAndBringsThemForwardAndBackward) {
  ASSERT_FALSE(run("range.setValues", R"({"range":"A1:B3","values":[["Team","Area"],["Red","North"],["Blue","South"]]})")
                   .starts_with("error"));
  ASSERT_FALSE(run("insert.table", R"({"range":"A1:B3"})").starts_with("error"));
  // The slicer commands below give a column but no table. A2 lies inside the table made from
  // A1:B3.
  ASSERT_FALSE(run("selection.set", R"({"range":"A2"})").starts_with("error"));
  ASSERT_FALSE(run("insert.slicer", R"({"column":"Team","at":"D2"})").starts_with("error"));
  ASSERT_FALSE(run("insert.slicer", R"({"column":"Area","at":"H2"})").starts_with("error"));
  ASSERT_FALSE(run("insert.shape", R"({"kind":"ellipse","at":"C8"})").starts_with("error"));
  ASSERT_EQ(sheet().slicers.size(), 2u);
  const std::string first = std::to_string(sheet().slicers[0].id), second = std::to_string(sheet().slicers[1].id);
  const std::string listed = run("arrange.selectionPane", "{}");
  // After the shape, each slicer by its caption.
  const std::size_t shape_at = listed.find(R"("kind":"shape")");
  const std::size_t slicer_at = listed.find(R"("id":)" + first + R"(,"kind":"slicer","name":")" + sheet().slicers[0].caption + "\"");
  // These checks must come before the comparison: npos is the largest value of its type, so a
  // slicer that was not found would pass as coming after the shape.
  ASSERT_NE(shape_at, std::string::npos) << listed;
  ASSERT_NE(slicer_at, std::string::npos) << listed;
  EXPECT_LT(shape_at, slicer_at);
  // Bring Forward moves the first slicer above the second; Send Backward back again.
  EXPECT_FALSE(run("arrange.bringForward", R"({"kind":"slicer","id":)" + first + "}").starts_with("error"));
  // The slicer is followed by its id, since the command changes its position in the list.
  EXPECT_EQ(std::to_string(sheet().slicers[1].id), first);
  EXPECT_FALSE(run("arrange.sendBackward", R"({"kind":"slicer","id":)" + first + "}").starts_with("error"));
  EXPECT_EQ(std::to_string(sheet().slicers[0].id), first);
  EXPECT_EQ(std::to_string(sheet().slicers[1].id), second);
  EXPECT_EQ(sheet().shapes.size(), 1u) << "the shapes are untouched";
}

// A chart, a picture, a shape and a slicer on the first sheet; a shape on a
// second sheet.
class HideObjects : public test_util::CommandTest {
 protected:
  void SetUp() override {
    test_util::CommandTest::SetUp();
    ASSERT_FALSE(run("range.setValues", R"({"range":"A1:B3","values":[["Team","Score"],["Red",1],["Blue",2]]})")
                     .starts_with("error"));
    ASSERT_FALSE(run("insert.table", R"({"range":"A1:B3"})").starts_with("error"));
    ASSERT_FALSE(run("selection.set", R"({"range":"A2"})").starts_with("error"));
    ASSERT_FALSE(run("insert.slicer", R"({"column":"Team","at":"H2"})").starts_with("error"));
    ASSERT_FALSE(run("insert.chart", R"({"range":"A1:B3","at":"D2"})").starts_with("error"));
    ASSERT_FALSE(run("insert.shape", R"({"kind":"rectangle","at":"D12"})").starts_with("error"));
    // The picture is put straight into the model with a fixed id, and carries a type but no image
    // data.
    prepare([](model::Workbook&, model::Sheet& s) {
      model::Image picture;
      picture.id = 900;
      picture.anchor.cell = core::CellRef{20, 3};
      picture.anchor.width = 40;
      picture.anchor.height = 30;
      picture.mime = "image/png";
      s.images.push_back(std::move(picture));
    });
    // The new sheet goes in at index 1. It is made active just long enough to receive its shape,
    // then sheet 0 is active again, where commands without a "sheet" parameter act.
    ASSERT_FALSE(run("home.insertSheet", R"({"name":"Sheet2","before":1})").starts_with("error"));
    ASSERT_FALSE(run("sheet.activate", R"({"sheet":1})").starts_with("error"));
    ASSERT_FALSE(run("insert.shape", R"({"kind":"ellipse","at":"B2"})").starts_with("error"));
    ASSERT_FALSE(run("sheet.activate", R"({"sheet":0})").starts_with("error"));
    ASSERT_EQ(sheet(1).shapes.size(), 1u);
    other_shape = sheet(1).shapes[0].id;
  }
  // The hidden flags of the first sheet's objects: chart, picture, shape, slicer.
  std::vector<bool> flags(std::size_t sheet_index = 0) {
    // One flag per object, in a fixed order of kinds. The first sheet gives four flags and the
    // second, with its single shape, gives one.
    const model::Sheet& s = sheet(sheet_index);
    std::vector<bool> out;
    for (const model::Chart& o : s.charts) out.push_back(o.hidden);
    for (const model::Image& o : s.images) out.push_back(o.hidden);
    for (const model::Shape& o : s.shapes) out.push_back(o.hidden);
    for (const model::Slicer& o : s.slicers) out.push_back(o.hidden);
    return out;
  }
  // Returns the reply text for the caller to compare. Any extra parameters must begin with a
  // comma, because they are pasted in before the closing brace.
  std::string hide(std::uint32_t id, bool hidden, std::string_view extra = "") {
    return run("arrange.setHidden", R"({"id":)" + std::to_string(id) + R"(,"hidden":)" + (hidden ? "true" : "false") +
                                        std::string(extra) + "}");
  }
  // at() throws when the list is empty, so a missing object fails the test instead of reading past
  // the end.
  std::uint32_t chart() { return sheet().charts.at(0).id; }
  std::uint32_t picture() { return sheet().images.at(0).id; }
  std::uint32_t shape() { return sheet().shapes.at(0).id; }
  std::uint32_t slicer() { return sheet().slicers.at(0).id; }
  std::uint32_t other_shape = 0;
};

TEST_F(HideObjects, EachKindIsHiddenAndShownByItsIdAlone) {
  ASSERT_EQ(flags(), (std::vector<bool>{false, false, false, false}));
  struct Case {
    std::uint32_t id;
    bool hidden;
    std::vector<bool> expected;
  };
  // The rows build on each other: every expected list includes the changes of the rows above it,
  // so rows cannot be reordered or removed on their own.
  const Case cases[] = {
      {chart(), true, {true, false, false, false}},
      {picture(), true, {true, true, false, false}},
      {shape(), true, {true, true, true, false}},
      {slicer(), true, {true, true, true, true}},
      {chart(), false, {false, true, true, true}},
      // Hiding what is hidden changes nothing but is no error.
      {picture(), true, {false, true, true, true}},
      {slicer(), false, {false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.hidden ? " hide" : " show"));
    // The reply repeats the id and the state asked for, also when the object was already in that
    // state.
    EXPECT_EQ(hide(c.id, c.hidden),
              std::string(R"({"hidden":)") + (c.hidden ? "true" : "false") + R"(,"id":)" + std::to_string(c.id) + "}");
    EXPECT_EQ(flags(), c.expected);
  }
  EXPECT_EQ(flags(1), (std::vector<bool>{false})) << "the other sheet is untouched";
}

TEST_F(HideObjects, TheSelectionPaneListsHiddenObjectsWithTheirFlag) {
  ASSERT_EQ(hide(chart(), true), R"({"hidden":true,"id":)" + std::to_string(chart()) + "}");
  const core::json::JsonValue listed = test_util::js(run("arrange.selectionPane", "{}"));
  ASSERT_TRUE(listed.is_array());
  // One entry for each object of the active sheet; the shape on the second sheet is not listed.
  ASSERT_EQ(listed.items().size(), 4u);
  for (const core::json::JsonValue& entry : listed.items()) {
    const bool is_chart = entry.find("id")->as_number().u == chart();
    EXPECT_EQ(entry.find("hidden")->as_bool(), is_chart) << core::json::to_string(entry);
  }
}

TEST_F(HideObjects, OneUndoStepAndJournalEntryEach) {
  const std::size_t undo = doc().undo.size();
  const std::size_t journal = engine.journal.size();
  ASSERT_EQ(hide(shape(), true), R"({"hidden":true,"id":)" + std::to_string(shape()) + "}");
  EXPECT_EQ(doc().undo.size(), undo + 1);
  ASSERT_EQ(engine.journal.size(), journal + 1);
  EXPECT_EQ(engine.journal.back().id, "arrange.setHidden");
  // The shape is already hidden, so of the four objects three change. The reply counts changes,
  // not objects.
  ASSERT_EQ(run("arrange.setAllHidden", R"({"hidden":true})"), R"({"changed":3,"hidden":true})");
  EXPECT_EQ(flags(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(doc().undo.size(), undo + 2);
  ASSERT_EQ(engine.journal.size(), journal + 2);
  EXPECT_EQ(engine.journal.back().id, "arrange.setAllHidden");
  // Undo takes back all four of Hide All at once, then the one shape.
  run("edit.undo", "{}");
  // The shape stays hidden because it was so before Hide All: undo restores the earlier flags and
  // does not simply show everything.
  EXPECT_EQ(flags(), (std::vector<bool>{false, false, true, false}));
  run("edit.undo", "{}");
  EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, false}));
  run("edit.redo", "{}");
  EXPECT_EQ(flags(), (std::vector<bool>{false, false, true, false}));
  // After the redo the shape alone is hidden, so showing all changes one object.
  ASSERT_EQ(run("arrange.setAllHidden", R"({"hidden":false})"), R"({"changed":1,"hidden":false})");
  EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, false}));
}

// The sheet can be given by name or by index counted from 0, so "Sheet2" and 1 are the same sheet.
// Sheet 0 stays active throughout.
TEST_F(HideObjects, TheSheetParameterNamesAnotherSheet) {
  EXPECT_EQ(hide(other_shape, true, R"(,"sheet":"Sheet2")"), R"({"hidden":true,"id":)" + std::to_string(other_shape) + "}");
  EXPECT_EQ(flags(1), (std::vector<bool>{true}));
  EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(run("arrange.setAllHidden", R"({"hidden":false,"sheet":1})"), R"({"changed":1,"hidden":false})");
  EXPECT_EQ(flags(1), (std::vector<bool>{false}));
}

TEST_F(HideObjects, RefusalsChangeNothing) {
  const std::size_t undo = doc().undo.size();
  const std::string other = std::to_string(other_shape);
  struct Case {
    const char* command;
    std::string params;
    std::string error;
  };
  // Where the expected error is empty, the loop checks just that the reply is an error, not its
  // wording.
  const Case cases[] = {
      // An object of another sheet is not on this one.
      {"arrange.setHidden", R"({"id":)" + other + R"(,"hidden":true})",
       "error: invalid parameters for `arrange.setHidden`: no object with id " + other + " on the sheet"},
      {"arrange.setHidden", R"({"id":4000000,"hidden":true})",
       "error: invalid parameters for `arrange.setHidden`: no object with id 4000000 on the sheet"},
      {"arrange.setHidden", R"({"hidden":true})", ""},
      {"arrange.setHidden", R"({"id":1})", ""},
      {"arrange.setHidden", R"({"id":1,"hidden":"yes"})", ""},
      {"arrange.setAllHidden", "{}", ""},
      {"arrange.setAllHidden", R"({"hidden":true,"sheet":"Nowhere"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params);
    const std::string got = run(c.command, c.params);
    EXPECT_TRUE(got.starts_with("error: ")) << got;
    if (!c.error.empty()) {
      EXPECT_EQ(got, c.error);
    }
  }
  EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, false}));
  // Compared before the sheet is protected, so the count covers the refused commands alone.
  EXPECT_EQ(doc().undo.size(), undo);

  run("review.protectSheet", "{}");
  const std::string refusal = "error: The cell or chart you're trying to change is on a protected sheet.";
  // The chart is there and still shown, so protection is what stops this command.
  EXPECT_EQ(hide(chart(), true), refusal);
  EXPECT_EQ(run("arrange.setAllHidden", R"({"hidden":true})"), refusal);
  EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, false}));
}

}  // namespace
}  // namespace tabloom::engine
