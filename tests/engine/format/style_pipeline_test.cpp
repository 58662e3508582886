// The style pipeline through the formatting commands: distinct styles mapped
// once, blocks, whole rows, whole columns and the whole sheet through their
// records, filtered rows, sheet protection, undo and journal, and the shared
// helpers (colour arguments, the JSON merge). The block limit is in
// style_pipeline.cases.
#include "engine/format/internal/style_pipeline.h"

#include <gtest/gtest.h>

#include "engine/document.h"
#include "format_fixture.h"
#include "model/sheet_protection.h"

namespace tabloom::engine::format_test {
namespace {

using core::Value;
using core::json::JsonValue;

class StylePipelineTest : public FormatFixture {};

TEST_F(StylePipelineTest, BlockMapsEachDistinctStyleOnceAndKeepsOtherMembers) {
  prepare([](model::Workbook& w) {
    model::Style big = w.styles.get(0);
    big.font.size = 20;
    model::Sheet& s = *w.sheet_mut(0);
    // Indices count from zero, so this is B2, and `rows[2]` below is row 3. The block B2:C3 then
    // starts from three styles: large for B2, default for C2, and italic for B3 and C3 from their
    // row.
    s.set_style_at(1, 1, w.styles.intern(big));
    s.rows[2].style = w.styles.intern([&] {
      model::Style italic = w.styles.get(0);
      italic.font.italic = true;
      return italic;
    }());
  });
  // Counted after the preparation, so the two styles interned there are not taken for the
  // command's own.
  const std::size_t before = book().styles.size();
  ASSERT_TRUE(run("home.bold", R"({"range":"B2:C3","on":true})").ok());
  EXPECT_TRUE(style("B2").font.bold);
  EXPECT_EQ(style("B2").font.size, 20);
  EXPECT_TRUE(style("C2").font.bold);
  EXPECT_TRUE(style("C3").font.bold);
  EXPECT_TRUE(style("C3").font.italic);  // started from the row's style
  EXPECT_FALSE(style("D3").font.bold);
  EXPECT_EQ(book().styles.size(), before + 3);  // three distinct old styles
  // Each cell of the block now has its own entry, including B3 and C3, which had drawn their style
  // from the row record.
  EXPECT_EQ(sheet().cells.len(), 4u);
}

TEST_F(StylePipelineTest, WholeColumnsAndRowsUseRecordsNotCells) {
  prepare(
      [](model::Workbook& w) { w.sheet_mut(0)->set_cell(4, 0, model::Cell::from_value(Value::number(1))); });
  // The two checks below cover both ways a cell can get the style: A1000000 has only the column
  // record, while A5 has held an entry since the preparation.
  ASSERT_TRUE(run("home.italic", R"({"range":"A:B","on":true})").ok());
  EXPECT_EQ(sheet().cells.len(), 1u);
  EXPECT_EQ(sheet().cols.size(), 2u);
  EXPECT_TRUE(style("A1000000").font.italic);
  EXPECT_TRUE(style("A5").font.italic);
  EXPECT_FALSE(style("C5").font.italic);

  // These rows cross the italic columns. A5 must end up with both styles, and the cell count must
  // stay at one, so the other crossings get no entries.
  ASSERT_TRUE(run("home.bold", R"({"range":"3:5","on":true})").ok());
  EXPECT_EQ(sheet().rows.size(), 3u);
  EXPECT_TRUE(style("XFD4").font.bold);
  EXPECT_TRUE(style("A5").font.bold && style("A5").font.italic);
  EXPECT_EQ(sheet().cells.len(), 1u);
}

TEST_F(StylePipelineTest, WholeSheetIsCheapInMemory) {
  // A:XFD and a million whole rows: records only, no cell is made.
  ASSERT_TRUE(run("home.fillColor", R"({"range":"A:XFD","color":"#FFFF00"})").ok());
  // Stops one million rows down on purpose, so that row 1000001 has no row record and shows what
  // the columns alone give: the fill without bold.
  ASSERT_TRUE(run("home.bold", R"({"range":"1:1000000","on":true})").ok());
  EXPECT_EQ(sheet().cells.len(), 0u);
  EXPECT_EQ(sheet().cols.size(), 16384u);
  EXPECT_EQ(sheet().rows.size(), 1000000u);
  EXPECT_TRUE(style("XFD1000000").font.bold);
  EXPECT_EQ(style("XFD1000001").fill.pattern, model::PatternType::Solid);
  EXPECT_FALSE(style("XFD1000001").font.bold);
  // One undo step and one journal entry for each of the two commands, however many records they
  // wrote.
  EXPECT_EQ(doc().undo.size(), 2u);
  EXPECT_EQ(engine.journal.size(), 2u);
}

TEST_F(StylePipelineTest, RowsHiddenByAFilterAreSkippedInBlocksButNotInColumns) {
  prepare([](model::Workbook& w) {
    model::Sheet& s = *w.sheet_mut(0);
    // No filter command runs here. The values, the filter's range with one criterion, and the
    // hidden flag on row 4 (index 3) are set by hand, so that the row counts as hidden by the
    // filter.
    for (std::uint32_t r = 0; r < 10; ++r) s.set_cell(r, 0, model::Cell::from_value(Value::number(r)));
    s.autofilter = model::AutoFilter{};
    s.autofilter->range = rng("A1:A10");
    s.autofilter->criteria.push_back({});
    s.rows[3].hidden = true;
  });
  ASSERT_TRUE(run("home.bold", R"({"range":"A1:A10","on":true})").ok());
  EXPECT_FALSE(style("A4").font.bold);
  EXPECT_TRUE(style("A5").font.bold);
  // A whole column takes in the hidden row: A4, passed over by the block command, turns italic
  // here.
  ASSERT_TRUE(run("home.italic", R"({"range":"A:A","on":true})").ok());
  EXPECT_TRUE(style("A4").font.italic);
}

TEST_F(StylePipelineTest, ProtectedSheetRefusesEveryFormattingCommandWithoutPermission) {
  // A default protection grants no formatting permission, and the whole table below relies on
  // that.
  prepare([](model::Workbook& w) { w.sheet_mut(0)->protection = model::SheetProtection{}; });
  // Taken after `prepare`, which puts a new workbook into the document; taken earlier it would
  // differ at the end even if no command changed anything.
  const WorkbookRef before = doc().workbook;
  // The parameters are meant to be acceptable to each command, so that protection is what stops
  // it. A new formatting command belongs in this list as well.
  struct Case {
    std::string_view id;
    std::string_view params;
  } cases[] = {
      {"home.bold", "{}"},
      {"home.fontSize", R"({"size":12})"},
      {"home.fillColor", R"({"color":"#FF0000"})"},
      {"home.borders", R"({"preset":"all"})"},
      {"home.formatCells", R"({"style":{"font":{"bold":true}}})"},
      {"home.alignCenter", "{}"},
      {"home.orientation", R"({"angle":45})"},
      {"home.mergeCenter", R"({"range":"A1:B2"})"},
      {"home.mergeCells", R"({"range":"A1:B2"})"},
      {"home.unmergeCells", R"({"range":"A1:B2"})"},
      {"home.numberFormat", R"({"format":"Number"})"},
      {"home.increaseDecimal", "{}"},
      {"home.cellStyle", R"({"name":"Good"})"},
      {"home.lockCell", "{}"},
      {"home.rowHeight", R"({"rows":"2:3","height":30})"},
      {"home.columnWidth", R"({"cols":"B:B","width":30})"},
      {"home.autofitColumnWidth", R"({"cols":"B:B"})"},
      {"home.hideRows", R"({"rows":"2:3"})"},
      {"home.unhideColumns", R"({"cols":"B:B"})"},
      {"home.defaultWidth", R"({"width":30})"},
      {"home.autofitRowHeight", R"({"rows":"1:2"})"},
      {"home.hideColumns", R"({"cols":"B:B"})"},
      {"home.underline", "{}"},
      {"home.percent", "{}"},
  };
  for (const Case& c : cases) {
    auto r = run(c.id, c.params);
    ASSERT_FALSE(r.ok()) << c.id;
    // Checking the message tells a refusal by protection from one caused by a bad argument.
    EXPECT_NE(r.error().text().find(std::string(kProtectedSheetMessage)), std::string::npos) << c.id;
  }
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(StylePipelineTest, ProtectionThatAllowsFormattingStillGuardsTheLockedFlag) {
  prepare([](model::Workbook& w) {
    model::SheetProtection p;
    // Allows formatting in general, yet the locked flag is still refused with a message of its
    // own.
    p.format_cells = true;
    w.sheet_mut(0)->protection = p;
  });
  ASSERT_TRUE(run("home.bold", R"({"range":"A1:B2","on":true})").ok());
  EXPECT_TRUE(style("B2").font.bold);
  auto r = run("home.formatCells", R"({"range":"A1:B2","style":{"protection":{"locked":false}}})");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find(std::string(kCellProtectionMessage)), std::string::npos);
  // The style was never given a locked flag, so cells are locked by default, and the refused
  // command has left that as it was.
  EXPECT_TRUE(style("A1").protection.locked);
  // Locking cells that are already locked changes no flag.
  EXPECT_TRUE(run("home.lockCell", R"({"range":"A1","on":true})").ok());
}

TEST_F(StylePipelineTest, SheetParameterFormatsAnotherSheetWithTheCurrentSelection) {
  prepare([](model::Workbook& w) { w.push_sheet(model::Sheet("Other")); });
  // The command names a sheet but no range, so it takes C3 from the selection and applies it to
  // "Other", which has index 1.
  select("C3");
  ASSERT_TRUE(run("home.bold", R"({"sheet":"Other","on":true})").ok());
  EXPECT_TRUE(style("C3", 1).font.bold);
  EXPECT_FALSE(style("C3", 0).font.bold);
}

TEST(StylePipelineHelpers, ColourArguments) {
  // Hex needs six digits, with or without `#`, or eight, of which the first two are dropped. A
  // theme index that is too high is clamped to 11, but a negative or fractional one is refused.
  // Tints become thousandths after clamping: -0.25 gives -250 and 5 gives 1000.
  struct Case {
    std::string_view json;
    std::optional<model::Color> expected;
  } cases[] = {
      {R"("#C00000")", model::Color::from_rgb_value(0xC00000)},
      {R"("c00000")", model::Color::from_rgb_value(0xC00000)},
      {R"("FF00B050")", model::Color::from_rgb_value(0x00B050)},
      {R"("AUTOMATIC")", model::Color::automatic()},
      {R"("none")", model::Color::automatic()},
      {R"("#FFF")", std::nullopt},
      {R"({"theme":4,"tint":-0.25})", model::Color::theme(4, -250)},
      {R"({"theme":4})", model::Color::theme(4, 0)},
      {R"({"theme":300,"tint":5})", model::Color::theme(11, 1000)},
      {R"({"theme":2.5})", std::nullopt},
      {R"({"theme":-1})", std::nullopt},
      {"12", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    const JsonValue v = js(c.json);
    EXPECT_EQ(parse_color_arg(&v), c.expected) << c.json;
  }
  // A null pointer stands for an argument that was not given, and has the same result as a JSON
  // null.
  EXPECT_EQ(parse_color_arg(nullptr), std::nullopt);
}

TEST(StylePipelineHelpers, JsonMergePatch) {
  // Objects merge member by member, while arrays, scalars and a base that is no object are
  // replaced whole. Unlike the standard JSON Merge Patch, a null is stored and does not remove the
  // member. The comparison is on serialised text, so member order counts too.
  struct Case {
    std::string_view base, patch, expected;
  } cases[] = {
      {R"({"a":{"b":1,"c":2}})", R"({"a":{"b":3}})", R"({"a":{"b":3,"c":2}})"},
      {R"({"a":1})", R"({"a":null})", R"({"a":null})"},
      {"[1]", R"({"x":1})", R"({"x":1})"},
      {R"({"a":[1,2]})", R"({"a":[3]})", R"({"a":[3]})"},
      {R"({"a":1})", R"({"b":{"c":1}})", R"({"a":1,"b":{"c":1}})"},
      {R"({"a":1})", "5", "5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::json::to_string(merge_json_patch(js(c.base), js(c.patch))), c.expected) << c.patch;
  }
}

}  // namespace
}  // namespace tabloom::engine::format_test
