// edit.formatPainter through the executor: picking up the selection's
// formats and painting them (a single cell grows to the source's size, a
// larger range repeats the pattern, the sheet's edge stops it), one-shot and
// sticky pick-ups, the snapshot taken at pick-up, styles copied between
// workbooks, rows a filter hides, the painted-cell budget, undo and errors.
#include "calc/state.h"
#include "engine/edit/internal/format_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace format_painter_test {
namespace {

using namespace test_util;

using core::CellRef;
using core::Value;
using core::json::JsonValue;

// The fixture's starting selection is the painter's source: run("{}") names no range, so it picks
// up A1:B2 unless a test selects something else first.
class FormatPainterTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override {
    engine.new_workbook();
    // A1:B2 hold four styles (font sizes 21..24); A1 also holds a value.
    prepare([](model::Workbook& w) {
      model::Sheet& s = *w.sheet_mut(0);
      // k / 2 is the row and k % 2 the column, so A1 gets 21, B1 22, A2 23 and B2 24. The sizes
      // all differ, so a painted cell shows which source cell it came from.
      for (std::uint32_t k = 0; k < 4; ++k) s.set_style_at(k / 2, k % 2, sized(w, 21.0 + k));
      // Storing a cell also stores its style, so the style just set on A1 is passed back in; the 7
      // is there to show later that values stay behind.
      s.set_cell(0, 0, model::Cell{Value::number(7), nullptr, s.style_at(0, 0)});
    });
    doc().selection = Selection::from_range(rng("A1:B2"));
  }
  // Looked up on each call, so after engine.new_workbook() the helpers work on the new document.
  Document& doc() { return *engine.active_document_mut(); }
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }

  // The returned id has a meaning only in the style table of `w`, so it must be used in the same
  // workbook.
  static model::StyleId sized(model::Workbook& w, double size) {
    model::Style s = w.styles.get(0);
    s.font.size = size;
    return w.styles.intern(std::move(s));
  }
  // Changes a copy and swaps it in without going through the executor, so no undo step is
  // recorded. The dependencies are synced last because they must describe the workbook now in
  // place.
  template <class F>
  void prepare(F&& change) {
    model::Workbook w = doc().workbook->duplicate();
    change(w);
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  CommandResult<JsonValue> run(std::string_view params) {
    return dispatch_command(engine, "edit.formatPainter", js(params));
  }
  // The font size in force at the cell (0 for the default style).
  double size_at(CellRef c) {
    // Style 0 reads as 0 rather than as its real font size, which keeps unpainted cells distinct
    // from painted ones.
    const model::StyleId id = sheet().style_at(c.row, c.col);
    return id == 0 ? 0.0 : doc().workbook->styles.get(id).font.size;
  }
  double size_at(std::string_view a1) { return size_at(at(a1)); }
};

TEST_F(FormatPainterTest, SingleCellTargetTakesTheSourceSize) {
  ASSERT_TRUE(run("{}").ok());
  EXPECT_TRUE(doc().undo.empty());  // a pick-up changes no workbook
  CommandResult<JsonValue> r = run(R"({"apply":"D5"})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_TRUE(r.value().is_null());
  struct Case {
    std::string_view cell;
    double size;
  } cases[] = {{"D5", 21}, {"E5", 22}, {"D6", 23}, {"E6", 24}, {"F5", 0}, {"D7", 0}, {"C5", 0}};
  // D5:E6 takes the four source sizes in place, while F5, D7 and C5 lie just outside the grown
  // target and must stay at 0.
  for (const Case& c : cases) EXPECT_EQ(size_at(c.cell), c.size) << c.cell;
  EXPECT_EQ(doc().selection, Selection::from_range(rng("D5:E6")));
  ASSERT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(doc().undo.back().label, "Format Painter");
  // Values do not travel.
  const std::optional<model::CellView> d5 = sheet().cell(at("D5"));
  // The cell exists only because it carries a style; it has no value although its source A1 holds
  // 7.
  ASSERT_TRUE(d5.has_value());
  EXPECT_FALSE(d5->is_filled());
}

TEST_F(FormatPainterTest, LargerTargetRepeatsThePattern) {
  ASSERT_TRUE(run("{}").ok());
  ASSERT_TRUE(run(R"({"apply":"D5:H10"})").ok());
  for (std::uint32_t r = 4; r <= 9; ++r) {
    for (std::uint32_t c = 3; c <= 7; ++c) {
      // The pattern starts at the target's corner, D5 (r 4, c 3). For H10, r 9 and c 7 give 21 + 2
      // * 1 + 0 = 23. Five columns are no multiple of two, so the last repeat is cut.
      const double expected = 21.0 + 2 * ((r - 4) % 2) + (c - 3) % 2;
      EXPECT_EQ(size_at(CellRef{r, c}), expected) << CellRef{r, c}.to_a1();
    }
  }
  EXPECT_EQ(size_at("I5"), 0);
  EXPECT_EQ(size_at("D11"), 0);
}

TEST_F(FormatPainterTest, TargetStopsAtTheSheetEdge) {
  ASSERT_TRUE(run("{}").ok());
  ASSERT_TRUE(run(R"({"apply":"XFD1048576"})").ok());
  // The 2 x 2 source has room for one cell in the sheet's last corner, so only the size of A1
  // arrives and the selection is that cell alone.
  EXPECT_EQ(size_at("XFD1048576"), 21);
  EXPECT_EQ(doc().selection, Selection::from_range(rng("XFD1048576")));
  // Three columns from XFC would need one past XFD, so the width is cut to two while all three
  // rows, 3 to 5, fit.
  EXPECT_EQ(paint_target(rng("XFC3"), rng("A1:C3")), rng("XFC3:XFD5"));
}

TEST_F(FormatPainterTest, OneShotAndStickyPickUps) {
  EXPECT_EQ(run(R"({"apply":"D5"})").error().text(), "Pick up a format first.");
  ASSERT_TRUE(run("{}").ok());
  ASSERT_TRUE(run(R"({"apply":"D5"})").ok());
  // A successful apply uses up a pick-up that is not sticky, so the next one fails and paints
  // nothing.
  EXPECT_FALSE(engine.format_painter.has_value());
  EXPECT_EQ(run(R"({"apply":"G5"})").error().text(), "Pick up a format first.");
  EXPECT_EQ(size_at("G5"), 0);

  // Painting moved the selection to the target, so the source has to be selected again before the
  // second pick-up.
  doc().selection = Selection::from_range(rng("A1:B2"));
  ASSERT_TRUE(run(R"({"sticky":true})").ok());
  ASSERT_TRUE(run(R"({"apply":"G5"})").ok());
  ASSERT_TRUE(run(R"({"apply":"J5"})").ok());
  EXPECT_EQ(size_at("G5"), 21);
  EXPECT_EQ(size_at("K6"), 24);
  EXPECT_TRUE(engine.format_painter.has_value());
}

TEST_F(FormatPainterTest, TextThatIsNoRangePicksUpInstead) {
  doc().selection = Selection::from_range(rng("B2"));
  ASSERT_TRUE(run(R"({"apply":"not a range"})").ok());
  ASSERT_TRUE(engine.format_painter.has_value());
  // The unreadable text is no error: the command takes the selection, B2, as its source and
  // records no undo step.
  EXPECT_EQ(engine.format_painter->source, rng("B2"));
  EXPECT_TRUE(doc().undo.empty());
  ASSERT_TRUE(run(R"({"apply":"D5:E5"})").ok());
  EXPECT_EQ(size_at("D5"), 24);
  EXPECT_EQ(size_at("E5"), 24);
}

TEST_F(FormatPainterTest, FormatsArePaintedAsTheyWereAtPickUp) {
  ASSERT_TRUE(run("{}").ok());
  // A1 is restyled between pick-up and apply, so D5 gets 21 only if the painter kept its own copy
  // of the formats.
  prepare([](model::Workbook& w) { w.sheet_mut(0)->set_style_at(0, 0, sized(w, 30)); });
  ASSERT_TRUE(run(R"({"apply":"D5"})").ok());
  EXPECT_EQ(size_at("D5"), 21);
  EXPECT_EQ(size_at("A1"), 30);
}

TEST_F(FormatPainterTest, PaintingIntoAnotherWorkbookCopiesTheStyles) {
  ASSERT_TRUE(run("{}").ok());
  engine.new_workbook();
  prepare([](model::Workbook& w) { sized(w, 50); });  // a different style table
  const std::size_t styles_before = doc().workbook->styles.size();
  ASSERT_TRUE(run(R"({"apply":"B2"})").ok());
  EXPECT_EQ(size_at("B2"), 21);
  EXPECT_EQ(size_at("C3"), 24);
  // Each of the four source styles is added once to this workbook's table; ids from the source
  // workbook would mean nothing here.
  EXPECT_EQ(doc().workbook->styles.size(), styles_before + 4);
  EXPECT_EQ(doc().workbook->styles.get(sheet().style_at(1, 1)).font.size, 21);
}

TEST_F(FormatPainterTest, RowsHiddenByAFilterKeepTheirFormats) {
  prepare([](model::Workbook& w) {
    model::Sheet& s = *w.sheet_mut(0);
    model::AutoFilter f;
    f.range = rng("D4:D10");
    f.criteria.emplace_back(0, model::FilterCriterion{});
    s.autofilter = f;
    s.rows[5].hidden = true;   // row 6, inside the filter
    s.rows[11].hidden = true;  // row 12, hidden by hand
  });
  // With one source cell, each painted cell reads 21, so a 0 can only mean that the row was passed
  // over.
  doc().selection = Selection::from_range(rng("A1"));
  ASSERT_TRUE(run("{}").ok());
  ASSERT_TRUE(run(R"({"apply":"D5:D12"})").ok());
  EXPECT_EQ(size_at("D5"), 21);
  EXPECT_EQ(size_at("D6"), 0);
  EXPECT_EQ(size_at("D7"), 21);
  // Row 12 is hidden too, but it lies outside the filter's range D4:D10, so it is painted.
  EXPECT_EQ(size_at("D12"), 21);
}

TEST_F(FormatPainterTest, UndoRestoresAndAFailedApplyKeepsThePickUp) {
  ASSERT_TRUE(run("{}").ok());
  ASSERT_TRUE(run(R"({"apply":"D5"})").ok());
  ASSERT_TRUE(dispatch_command(engine, "edit.undo", js("{}")).ok());
  EXPECT_EQ(size_at("D5"), 0);

  // An unlocked style would open a locked cell of a protected sheet: refused.
  prepare([](model::Workbook& w) {
    model::Style open = w.styles.get(0);
    open.protection.locked = false;
    model::Sheet& s = *w.sheet_mut(0);
    s.set_style_at(0, 0, w.styles.intern(open));
    s.protection = model::SheetProtection{};
  });
  doc().selection = Selection::from_range(rng("A1"));
  ASSERT_TRUE(run("{}").ok());
  const WorkbookRef before = doc().workbook;
  CommandResult<JsonValue> r = run(R"({"apply":"D5"})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(doc().workbook, before);
  // A refused apply leaves even a one-shot pick-up in place, so the user can paint elsewhere
  // without picking up again.
  EXPECT_TRUE(engine.format_painter.has_value());
}

// 2,097,152 cells: the first 2,000,000 in row order are painted.
TEST_F(FormatPainterTest, PaintingStopsAfterTwoMillionCells) {
  ASSERT_TRUE(run("{}").ok());
  ASSERT_TRUE(run(R"({"apply":"D:E"})").ok());
  // Two columns use up 2,000,000 cells in 1,000,000 rows, so row 1000000 is the last one painted.
  // Row 999999 takes the pattern's first row (21 in D), row 1000000 its second (24 in E).
  EXPECT_EQ(size_at("D999999"), 21);
  EXPECT_EQ(size_at("E1000000"), 24);
  EXPECT_EQ(size_at("D1000001"), 0);
  EXPECT_EQ(size_at("E1048576"), 0);
  // The budget limits the painting only; the selection still covers the whole target.
  EXPECT_EQ(doc().selection, Selection::from_range(rng("D:E")));
}

}  // namespace
}  // namespace format_painter_test
}  // namespace tabloom::engine
