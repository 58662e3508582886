// automate.runVba end to end: a VBA project built in the test, the opt-in
// and lookup refusals, the preflight against the sheet, an atomic run with
// one undo step, and a failed run that leaves everything as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../package/vba/vba_test_support.h"
#include "engine/document.h"
#include "engine/vba/internal/vba_runner.h"
#include "engine_test_util.h"
#include "model/sparkline.h"

namespace tabloom::engine {
namespace vba_run_test {
namespace {

namespace pt = package::testing;

// Packs the source into the bytes of a VBA project with one module. The name `Module1` is fixed
// here and has to match the default that `run_vba` asks for.
model::SharedBytes project_with(const std::string& source) {
  return std::make_shared<const std::vector<std::uint8_t>>(pt::one_module_project("Module1", source));
}

// Adds a project builder, a runner and a cell reader to the shared command fixture. `with_project`
// has to come before `run_vba`, since without a project the command stops at its missing-project
// message.
class VbaRun : public test_util::CommandTest {
 protected:
  void with_project(const std::string& body) {
    const std::string source = "Attribute VB_Name = \"Module1\"\r\nSub Go()\r\n" + body + "\r\nEnd Sub\r\n";
    // The lambda holds `source` by reference, so it must have finished before this method returns.
    prepare([&source](model::Workbook& w, model::Sheet&) { w.vba_project = project_with(source); });
  }
  // The default name is in lower case although the Sub is called `Go`; the lookup accepts it, and
  // replies and undo labels repeat the caller's spelling. Both names go into the JSON unescaped,
  // so they must not contain quotes or backslashes.
  std::string run_vba(std::string_view module = "Module1", std::string_view procedure = "go") {
    return run("automate.runVba", R"({"enabled":true,"module":")" + std::string(module) + R"(","procedure":")" +
                                      std::string(procedure) + R"("})");
  }
  // Reads a cell as display text, which hides its type: text 2 and number 2 look alike here.
  // Checks that depend on the type ask the value itself.
  std::string text_at(std::string_view a1) {
    const core::CellRef c = test_util::at(a1);
    return sheet().value_at(c.row, c.col).to_text();
  }
};

// Only the JSON value `true` opts in; the string `"true"` and the number 1 are refused just like a
// missing field. The workbook has no project yet, so these replies also show that the parameters
// are checked first.
TEST_F(VbaRun, RefusesWithoutOptInProjectOrModule) {
  const std::string opt_in =
      "error: invalid parameters for `automate.runVba`: explicit opt-in is required: pass `enabled:true` for this run";
  EXPECT_EQ(run("automate.runVba", R"({"module":"Module1","procedure":"Go"})"), opt_in);
  EXPECT_EQ(run("automate.runVba", R"({"enabled":"true","module":"Module1","procedure":"Go"})"), opt_in);
  EXPECT_EQ(run("automate.runVba", R"({"enabled":1,"module":"Module1","procedure":"Go"})"), opt_in);
  EXPECT_EQ(run("automate.runVba", R"({"enabled":true,"procedure":"Go"})"),
            "error: invalid parameters for `automate.runVba`: missing `module`");
  EXPECT_EQ(run_vba(), "error: invalid parameters for `automate.runVba`: This workbook has no preserved VBA project.");
  with_project("Cells(1, 1).Value = 1");
  // Module names, unlike procedure names, are matched with their case.
  EXPECT_EQ(run_vba("MODULE1"), "error: invalid parameters for `automate.runVba`: No such VBA module.");
  with_project("Dim f\r\nf = False\r\nIf f Then Cells(1, 1).Value = 1");
  EXPECT_EQ(run_vba(), "error: invalid parameters for `automate.runVba`: procedure rejected before execution: selected "
                       "Sub has no supported literal cell assignments");
  // Two bytes that cannot start a compound file. The error of the container reader reaches the
  // caller inside the usual reply of the command.
  prepare([](model::Workbook& w, model::Sheet&) {
    w.vba_project = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'P', 'K'});
  });
  EXPECT_EQ(run_vba(), "error: invalid parameters for `automate.runVba`: damaged compound file: missing signature");
  // Covers the whole test: none of the refused runs added an undo step.
  EXPECT_EQ(doc().undo.size(), 0u);
}

// Runs nine different assignments and checks the cells, then the single undo step, the journal and
// the way back.
TEST_F(VbaRun, AppliesThePlanAsOneUndoStep) {
  // D1 holds 2 as the result of a formula. It feeds both C1, through `RC[1]*10`, and the copied
  // value in G1.
  ASSERT_EQ(set("D1", "=1+1"), "ok");
  ASSERT_EQ(set("Z9", "keep"), "ok");
  ASSERT_EQ(run("edit.undo", "{}"), R"({"undone":"Enter Cell"})");  // leaves one redo entry behind
  // The run is expected to empty the redo list, and that proves something only if the list has an
  // entry beforehand.
  ASSERT_FALSE(doc().redo.empty());
  const std::size_t undo_before = doc().undo.size();
  const std::size_t journal_before = engine.journal.size();
  const std::string head = "Range(\"A1:A2\").NumberFormat = \"@\"\r\nRange(\"A1:A2\").Value = \"007\"\r\n";
  const std::string tail =
      "Range(\"B2\").Value = \"+1\"\r\n"
      "Range(\"C1:C3\").FormulaR1C1 = \"=RC[1]*10\"\r\n"
      "Range(\"E1:F2\").Value = Array(Array(1, \"x\"), Array(True, 2.5))\r\n"
      "Range(\"G1\").Value = Range(\"D1\").Value\r\n"
      "Range(\"A1:B2\").Font.Bold = True\r\n"
      "Range(\"A1\").Interior.Color = RGB(0, 255, 0)\r\n"
      "Range(\"3:4\").Hidden = True";
  // One refused statement anywhere refuses the whole procedure.
  with_project(head + "Range(\"B1\").Value = \"=x\"\r\n" + tail);
  // Taken after the project is stored, so the comparison below covers the refused run alone.
  const WorkbookRef with_vba = doc().workbook;
  EXPECT_EQ(run_vba(), "error: invalid parameters for `automate.runVba`: procedure rejected before execution: "
                       "unsupported statement at line 5: formula-like string literals are refused");
  EXPECT_EQ(doc().workbook, with_vba);
  with_project(head + tail);
  const WorkbookRef prepared = doc().workbook;
  // `ran` counts operations, not cells: two from the head and seven from the tail, though several
  // of them fill a whole range.
  EXPECT_EQ(run_vba(), R"({"atomic":true,"module":"Module1","procedure":"go","ran":9})");
  EXPECT_EQ(text_at("A1"), "007");
  EXPECT_EQ(text_at("A2"), "007");
  // Row and column are 0-based, so this is B2. The string `+1` must stay text and not turn into
  // the number 1.
  EXPECT_TRUE(sheet().value_at(1, 1).is_text());
  EXPECT_EQ(text_at("B2"), "+1");
  ASSERT_TRUE(sheet().cell(test_util::at("C2")));
  // The relative reference is resolved for each cell: D1 in C1, which gives 2 x 10 = 20, and D2
  // here.
  EXPECT_EQ(sheet().cell(test_util::at("C2"))->input_text(), "=D2*10");
  EXPECT_EQ(text_at("C1"), "20");
  EXPECT_EQ(text_at("E1"), "1");
  EXPECT_EQ(text_at("F1"), "x");
  EXPECT_EQ(text_at("E2"), "TRUE");
  EXPECT_EQ(text_at("F2"), "2.5");
  ASSERT_TRUE(sheet().cell(test_util::at("G1")));
  // Copying a value takes the result of D1 and leaves its formula behind.
  EXPECT_FALSE(sheet().cell(test_util::at("G1"))->has_formula());
  EXPECT_EQ(text_at("G1"), "2");
  const model::Workbook& wb = *doc().workbook;
  EXPECT_TRUE(wb.styles.get(sheet().style_at(1, 1)).font.bold);
  // Rows 3 and 4 of the sheet have the indexes 2 and 3; index 4 is row 5 and must stay visible.
  EXPECT_TRUE(sheet().row_hidden(2));
  EXPECT_TRUE(sheet().row_hidden(3));
  EXPECT_FALSE(sheet().row_hidden(4));

  ASSERT_EQ(doc().undo.size(), undo_before + 1);
  EXPECT_EQ(doc().undo.back().label, "Run VBA: Module1.go");
  // The step stores the workbook from before the first assignment, so one undo takes back all
  // nine.
  EXPECT_EQ(doc().undo.back().workbook, prepared);
  EXPECT_TRUE(doc().redo.empty());
  // The journal gets one entry under the outer command's id, with none for the single assignments.
  ASSERT_EQ(engine.journal.size(), journal_before + 1);
  EXPECT_EQ(engine.journal.back().id, "automate.runVba");

  ASSERT_EQ(run("edit.undo", "{}"), R"({"undone":"Run VBA: Module1.go"})");
  EXPECT_EQ(doc().workbook, prepared);
  EXPECT_EQ(text_at("A1"), "");
  EXPECT_FALSE(sheet().row_hidden(2));
}

TEST_F(VbaRun, FormattingGoesThroughTheFormatCommands) {
  // Prepares what the run has to undo: a sparkline and a number in B1, and the hidden rows 6 and 7
  // at indexes 5 and 6. One row has a stored height of zero, the other 30.
  prepare([](model::Workbook&, model::Sheet& s) {
    model::Sparkline line;
    line.cell = test_util::at("B1");
    line.source = "C1:C3";
    s.sparklines.push_back(line);
    s.set_cell(0, 1, model::Cell::from_value(core::Value::number(3)));
    s.rows[5].size = 0.0f;
    s.rows[5].hidden = true;
    s.rows[6].size = 30.0f;
    s.rows[6].hidden = true;
  });
  // Order matters for B1, which is first set to 7 and then cleared. Afterwards neither the cell
  // record nor the sparkline may be left.
  with_project(
      "Range(\"A1\").Font.Color = RGB(0, 0, 255)\r\n"
      "Range(\"A1\").Orientation = xlVertical\r\n"
      "Range(\"A2\").Orientation = 45\r\n"
      "Range(\"A1\").HorizontalAlignment = xlHAlignRight\r\n"
      "Range(\"A1\").Font.Underline = -4119\r\n"
      "Range(\"A1:A2\").WrapText = True\r\n"
      "Range(\"C1\").ColumnWidth = 20\r\n"
      "Range(\"B1\").Value = 7\r\n"
      "Range(\"B1\").ClearContents\r\n"
      "Range(\"6:7\").Hidden = False\r\n"
      "Range(\"D1:D3\").Formula = \"=B1\"");
  ASSERT_EQ(run_vba(), R"({"atomic":true,"module":"Module1","procedure":"go","ran":11})");
  const model::Workbook& wb = *doc().workbook;
  const model::Style& a1 = wb.styles.get(sheet().style_at(0, 0));
  EXPECT_EQ(a1.font.color, model::Color::rgb(0, 0, 255));
  EXPECT_EQ(a1.align.rotation, 255);
  EXPECT_EQ(a1.align.h, model::HAlign::Right);
  EXPECT_EQ(a1.font.underline, model::Underline::Double);
  EXPECT_TRUE(a1.align.wrap);
  EXPECT_EQ(wb.styles.get(sheet().style_at(1, 0)).align.rotation, 45);
  // Compares C with the untouched column D, so the test does not depend on how a width of 20 is
  // converted.
  EXPECT_GT(sheet().col_width(2), sheet().col_width(3));
  EXPECT_FALSE(sheet().cell(test_util::at("B1")));
  EXPECT_TRUE(sheet().sparklines.empty());
  // Shown again: a zero height goes back to the default, a stored one stays.
  EXPECT_FALSE(sheet().row_hidden(5));
  EXPECT_FALSE(sheet().rows.at(5).size);
  EXPECT_EQ(sheet().rows.at(6).size, std::optional<float>(30.0f));
  // A plain Formula fill writes the same text into each cell; the reference does not shift from
  // row to row as it does with R1C1.
  for (const char* cell : {"D1", "D2", "D3"}) EXPECT_EQ(sheet().cell(test_util::at(cell))->input_text(), "=B1") << cell;
  EXPECT_EQ(doc().undo.size(), 1u);
}

// Protection that still allows formatting lets the first two assignments succeed, and the third
// fails because it writes a value. That makes the failure occur in the middle of a run, where
// keeping partial changes would show.
TEST_F(VbaRun, AFailedAssignmentLeavesEverythingAsItWas) {
  prepare([](model::Workbook&, model::Sheet& s) {
    model::SheetProtection protection;
    protection.format_cells = true;
    s.protection = protection;
  });
  with_project("Cells(1, 1).Font.Bold = True\r\nCells(2, 1).Font.Italic = True\r\nCells(3, 1).Value = 5");
  const WorkbookRef before = doc().workbook;
  const std::size_t undo_before = doc().undo.size();
  const std::size_t journal_before = engine.journal.size();
  const std::string reply = run_vba();
  // Searching backwards from position 0 finds the text only at the very start, so this is a prefix
  // check. The reason after the prefix is tested by a fragment.
  EXPECT_EQ(reply.rfind("error: invalid parameters for `automate.runVba`: assignment 3 failed; no changes were "
                        "applied: ",
                        0),
            0u)
      << reply;
  EXPECT_NE(reply.find("protected sheet"), std::string::npos) << reply;
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(doc().undo.size(), undo_before);
  EXPECT_EQ(engine.journal.size(), journal_before);
}

TEST_F(VbaRun, KeepsAtMostOneHundredUndoSteps) {
  // Fills the undo history to its limit of 100. The run then adds its own step, and the size stays
  // at 100 because an older one is dropped.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(set("H1", std::to_string(i)), "ok");
  ASSERT_EQ(doc().undo.size(), 100u);
  with_project("Cells(1, 1).Value = 1");
  const std::string oldest_second = doc().undo[1].label;
  EXPECT_EQ(run_vba(), R"({"atomic":true,"module":"Module1","procedure":"go","ran":1})");
  EXPECT_EQ(doc().undo.size(), 100u);
  EXPECT_EQ(doc().undo.back().label, "Run VBA: Module1.go");
}

// These refusals depend on the sheet, not on the source alone, and their messages name the target
// but no assignment number. In the first case a valid write to A1 precedes the refused one and
// must leave no trace.
TEST_F(VbaRun, PreflightRefusesBeforeAnythingRuns) {
  prepare([](model::Workbook&, model::Sheet& s) {
    s.merges.push_back(test_util::rng("B5:C5"));
    // A1 gets a stored record and B1 does not, which is why ClearFormats on A1:B1 is refused at
    // B1.
    s.set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  });
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {"Cells(1, 1).Value = 1\r\nRange(\"A5:B5\").Value = 2",
       "Value assignment at A5:B5 is unsupported when its target intersects a merged range"},
      {"Range(\"A1:B1\").ClearFormats", "ClearFormats at B1 is unsupported unless every target cell has an explicitly "
                                        "stored record"},
      {"Range(\"C5\").Font.Bold = True", "Cell formatting at C5 is unsupported inside a merged range"},
      {"Range(\"5:5\").RowHeight = 20", "RowHeight at 5:5 is unsupported when its target intersects a merged range"},
  };
  for (const Case& c : cases) {
    with_project(c.body);
    // Read after `with_project`, which itself changes the workbook.
    const WorkbookRef before = doc().workbook;
    EXPECT_EQ(run_vba(), "error: invalid parameters for `automate.runVba`: " + c.message) << c.body;
    EXPECT_EQ(doc().workbook, before);
  }
}

// Calls the preflight directly on a private copy of the workbook, so no command runs and the sheet
// can be given a spill range without any formula behind it.
TEST(VbaPreflight, ProtectionSpillsAndLockedCells) {
  Engine engine;
  engine.new_workbook();
  model::Workbook w = engine.active_document()->workbook->duplicate();
  model::Sheet& s = *w.sheet_mut(0);
  s.spill_ranges[test_util::at("A1")] = test_util::rng("A1:A3");
  model::SheetProtection protection;
  protection.format_cells = true;
  s.protection = protection;
  // Plans the body, then checks the plan against the sheet. The sheet is captured by reference, so
  // lifting the protection further down affects the later calls.
  auto check = [&](std::string_view body) {
    core::Result<VbaPlan> plan = run_vba_procedure("Sub Go()\n" + std::string(body) + "\nEnd Sub", "Go");
    EXPECT_TRUE(plan.ok()) << body;
    if (!plan.ok()) return std::string("plan failed");
    const CommandStatus status = preflight_vba_plan(w, s, {}, plan.value());
    return status.ok() ? std::string("ok") : status.error().message();
  };
  // A1:A3 contains the spill's anchor, so it gets past the spill rule and stops at the protection.
  // A2:A3 lacks the anchor and is refused as spilled results.
  EXPECT_EQ(check("Range(\"A1:A3\").ClearContents"),
            "ClearContents at A1 is not permitted: The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(check("Range(\"A2:A3\").ClearContents"),
            "ClearContents at A2:A3 cannot target spilled-array results; clear the formula anchor instead");
  EXPECT_EQ(check("Range(\"B1\").Font.Bold = True"), "ok");
  EXPECT_EQ(check("Range(\"B1\").ClearComments"), "ClearComments at B1 is unsupported on a protected sheet");
  EXPECT_EQ(check("Range(\"B1:B2\").Value = 1"),
            "Value assignment at B1 is not permitted: The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(check("Range(\"A2\").Formula = \"=1\""), "Formula at A2 cannot overwrite a dynamic-array spill result");
  // Without protection the spill rule is left as the only obstacle. Both fills below cover 4096
  // cells, so the different outcomes come from the spill in A1:A3 and not from the size.
  s.protection.reset();
  EXPECT_EQ(check("Range(\"A1:A4096\").Value = 1"),
            "Value assignment at A1:A4096 cannot overwrite a spill result or multi-cell legacy array");
  EXPECT_EQ(check("Range(\"B1:B4096\").Value = 1"), "ok");
}

}  // namespace
}  // namespace vba_run_test
}  // namespace tabloom::engine
