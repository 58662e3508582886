// The script module's object commands (chart move, shape fill and rotation)
// and the VBA source review.
#include <gtest/gtest.h>

#include <string>

#include "../package/vba/vba_test_support.h"
#include "engine/scripts/vba_review.h"
#include "engine_test_util.h"
#include "model/chart.h"

namespace tabloom::engine {
namespace script_objects_test {
namespace {

using core::json::JsonValue;
using test_util::js;

// Drives the chart, shape and VBA inspection commands by id with JSON text, then checks both the
// reply and the document they leave behind. The state carries over inside a test, so later calls
// work on the sheets, charts and shapes that earlier calls made. The two VbaReview tests need no
// document: they hand VBA text straight to the line cutter and the reviewer. The last tests join
// the two sides, reaching the same review through automate.vbaSource on a project stored in the
// workbook.
class ScriptObjectsTest : public test_util::CommandTest {};

TEST_F(ScriptObjectsTest, ChartMoveTakesTheChartToTheEndOfItsDestination) {
  EXPECT_NE(run("chart.move", "{}").find("no chart on this sheet"), std::string::npos);
  // A failing command replies with text that begins with "error", so rfind at position 0 returning
  // npos means success. The call has to sit before the indexes below are read, because inserting a
  // sheet can shift the index of another.
  ASSERT_EQ(run("home.insertSheet", R"({"name":"Other","before":1})").rfind("error", 0), std::string::npos);
  ASSERT_EQ(run("sheet.activate", R"({"sheet":"Sheet1"})").rfind("error", 0), std::string::npos);
  const std::size_t home = doc().workbook->active_sheet;
  const std::size_t other = *doc().workbook->sheet_index_by_name("Other");
  set("A1", "1");
  set("A2", "2");
  // The first chart's id is kept as JSON text so that it can be spliced unchanged into later
  // parameters.
  const JsonValue first = js(run("insert.chart", R"({"range":"A1:A2","type":"column"})"));
  run("insert.chart", R"({"range":"A1:A2","type":"line"})");
  ASSERT_TRUE(first.is_object() && first.find("chart") != nullptr);
  const std::string id = core::json::to_string(*first.find("chart"));
  // With no destination sheet the chart goes to the end of its own sheet's list: the count stays 2
  // and the first chart is now the last.
  EXPECT_EQ(run("chart.move", R"({"chart":)" + id + "}"), "null");
  ASSERT_EQ(sheet(home).charts.size(), 2u);
  EXPECT_EQ(std::to_string(sheet(home).charts.back().id), id);
  EXPECT_NE(run("chart.move", R"({"sheet":"Nowhere"})").find("no such sheet"), std::string::npos);
  // The sheet name matches without regard to case, and "at" sets the anchor on the new sheet. The
  // chart leaves the old list, so the counts become 1 and 1.
  EXPECT_EQ(run("chart.move", R"({"chart":)" + id + R"(,"sheet":"other","at":"C5"})"), "null");
  EXPECT_EQ(sheet(home).charts.size(), 1u);
  ASSERT_EQ(sheet(other).charts.size(), 1u);
  EXPECT_EQ(sheet(other).charts[0].anchor.cell, test_util::at("C5"));
}

TEST_F(ScriptObjectsTest, RotationSwapsTheFrameAndShapeFillColoursTheShape) {
  EXPECT_NE(run("arrange.rotate", R"({"kind":"shape"})").find("no such shape"), std::string::npos);
  run("insert.shape", R"({"kind":"rectangle","at":"B2","width":100,"height":40})");
  ASSERT_EQ(sheet().shapes.size(), 1u);
  // The anchor cell is saved because a rotation must change the frame's size and leave its
  // position alone.
  const core::CellRef cell = sheet().shapes[0].anchor.cell;
  // The frame of 100 by 40 becomes 40 by 100, even with a flip in the same request. The second
  // rotation below swaps the sides back, giving a width of 100 again.
  EXPECT_EQ(run("arrange.rotate", R"({"kind":"shape","flip":"vertical"})"), "null");
  EXPECT_EQ(sheet().shapes[0].anchor.width, 40.0f);
  EXPECT_EQ(sheet().shapes[0].anchor.height, 100.0f);
  EXPECT_EQ(sheet().shapes[0].anchor.cell, cell);
  run("arrange.rotate", R"({"kind":"shape"})");
  EXPECT_EQ(sheet().shapes[0].anchor.width, 100.0f);
  EXPECT_EQ(run("chart.shapeFill", R"({"kind":"shape","color":"#FF0000"})"), "null");
  EXPECT_EQ(sheet().shapes[0].fill, *model::parse_hex_color("#FF0000"));
}

// A statement starts at the line's first nonblank character or after a colon, and the word must
// end there: "Rem:x" is cut, "Remark = 1" is kept. Text before the cut stays, so "x = 1: REM note"
// leaves "x = 1: " with its trailing blank. After a line number, as in "10 Rem note", nothing is
// cut.
TEST(VbaReview, RemStatementsAreCutOnlyAtAStatementStart) {
  const struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"Rem a note", ""},           {"x = 1: REM note", "x = 1: "}, {"  rem", "  "},
      {"Rem:x", ""},                {"Remark = 1", "Remark = 1"},   {"x = Rem", "x = Rem"},
      {"10 Rem note", "10 Rem note"},
  };
  for (const Case& c : cases) {
    // The function edits its argument in place, so the literal is copied first.
    std::string line = c.line;
    cut_rem_statement(line);
    EXPECT_EQ(line, c.expected) << c.line;
  }
}

TEST(VbaReview, FindsProceduresDeclarationsAndIndicators) {
  const std::string source =
      "Private Sub Workbook_Open()\r\n"
      "  x = \"Shell\" ' Shell in a comment\r\n"
      "  y = Shell(\"calc\")\r\n"
      "End Sub\r\n"
      "Sub AUTO_OPEN()\r\n"
      "Public Static Sub NotAHeader()\r\n"
      "Private Declare PtrSafe Function GetTickCount Lib \"kernel32\" () As Long\r\n"
      "Application _\r\n"
      "  .Run \"M\"\r\n"
      "Remark = Shell(x)\r\n";
  const JsonValue review = review_vba_source(source);
  // Names come back in lower case and in source order. The Public Static Sub header and the
  // declared function are not listed as procedures.
  EXPECT_EQ(core::json::to_string(*review.find("procedures")), R"(["workbook_open","auto_open"])");
  EXPECT_EQ(core::json::to_string(*review.find("autoMacros")), R"(["auto_open"])");
  EXPECT_EQ(core::json::to_string(*review.find("eventProcedures")),
            R"([{"event":"open","kind":"workbook_event","name":"workbook_open"}])");
  EXPECT_EQ(core::json::to_string(*review.find("nativeDeclarations")),
            R"([{"line":7,"name":"gettickcount","ptrSafe":true}])");
  EXPECT_EQ(core::json::to_string(*review.find("indicators")),
            R"(["application.run","auto_open","declare","shell","workbook_open"])");
  std::string shell_lines;
  for (const JsonValue& entry : review.find("indicatorLocations")->items()) {
    if (entry.find("name")->as_string() == "shell") shell_lines = core::json::to_string(*entry.find("lines"));
    if (entry.find("name")->as_string() == "application.run") {
      EXPECT_EQ(core::json::to_string(*entry.find("lines")), "[9]");
    }
  }
  EXPECT_EQ(shell_lines, "[3,10]");  // not in the string literal or the comment
  std::string many;
  // With 300 headers the list stops at 256 names, while the count still gives the full 300 and the
  // flag tells a reader that names were dropped.
  for (int i = 0; i < 300; ++i) many += "Sub P" + std::to_string(i) + "()\n";
  const JsonValue big = review_vba_source(many);
  EXPECT_EQ(core::json::to_string(*big.find("procedureCount")), "300");
  EXPECT_EQ(big.find("procedures")->items().size(), 256u);
  EXPECT_TRUE(big.find("proceduresTruncated")->as_bool());
}

TEST_F(ScriptObjectsTest, AWorkbookWithoutAProjectSaysSo) {
  EXPECT_NE(run("automate.vbaSource", R"({"module":"Module1"})").find("This workbook has no preserved VBA project."),
            std::string::npos);
}

// A preserved project is listed, one module's source is reviewed, and nothing
// of it runs: not through the inspector, not as the "(VBA)" script.
TEST_F(ScriptObjectsTest, APreservedProjectIsListedAndReviewedNeverRun) {
  namespace pt = package::testing;
  const std::string source = "Attribute VB_Name = \"Module1\"\r\nSub Auto_Open()\r\n  Shell \"calc\"\r\nEnd Sub\r\n";
  const pt::TestBytes bin = pt::one_module_project("Module1", source);
  // The bytes are placed in the workbook directly as shared constant data, so the test needs no
  // package file to load.
  prepare([&bin](model::Workbook& w, model::Sheet&) {
    w.vba_project = std::make_shared<const std::vector<std::uint8_t>>(bin.begin(), bin.end());
  });
  const JsonValue listing = js(run("automate.vbaSource", "{}"));
  ASSERT_TRUE(listing.is_object()) << run("automate.vbaSource", "{}");
  EXPECT_FALSE(listing.find("executed")->as_bool());
  // A listing without a module name gives names and sizes but leaves the source text out.
  EXPECT_EQ(listing.find("source"), nullptr);
  ASSERT_EQ(listing.find("modules")->items().size(), 1u);
  const JsonValue& entry = listing.find("modules")->items()[0];
  EXPECT_EQ(entry.find("name")->as_string(), "Module1");
  // The size covers the whole module text, including the Attribute line and the line ends.
  EXPECT_EQ(core::json::to_string(*entry.find("sourceBytes")), std::to_string(source.size()));

  // The lookup ignores case.
  const JsonValue one = js(run("automate.vbaSource", R"({"module":"MODULE1"})"));
  EXPECT_EQ(one.find("module")->as_string(), "Module1");  // the name as stored
  EXPECT_EQ(one.find("source")->as_string(), source);
  EXPECT_EQ(core::json::to_string(*one.find("review")->find("autoMacros")), R"(["auto_open"])");
  EXPECT_NE(core::json::to_string(*one.find("review")->find("indicators")).find("shell"), std::string::npos);
  EXPECT_NE(run("automate.vbaSource", R"({"module":"Nope"})").find("No such VBA module."), std::string::npos);

  // The raw strings use the delimiter j because their text contains a parenthesis followed by a
  // quote, which would end a plain raw string early.
  EXPECT_NE(run("view.macros", "{}").find(R"j("name":"(VBA)")j"), std::string::npos);
  EXPECT_NE(run("automate.runScript", R"j({"name":"(VBA)"})j").find("does not yet execute VBA"), std::string::npos);

  // A damaged project is reported with the reader's text, not listed.
  prepare([](model::Workbook& w, model::Sheet&) {
    w.vba_project = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'P', 'K'});
  });
  const std::string damaged = run("automate.vbaSource", "{}");
  // Finding the prefix at position 0 means the reply starts with it. The reader's own text after
  // it is left open, and is printed on failure.
  EXPECT_EQ(damaged.rfind("error: invalid parameters for `automate.vbaSource`: ", 0), 0u) << damaged;
}

}  // namespace
}  // namespace script_objects_test
}  // namespace tabloom::engine
