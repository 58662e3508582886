// Each refusal the engine gives for something a person can ask for in the
// window, provoked on a real engine, reads as a sentence: no command id, no
// parameter in backticks, a capital letter and a full stop; the passing
// ones are notices, not boxes to dismiss.
#include "gui/internal/refusal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/executor.h"

namespace tabloom::gui {
namespace {

using test::object_of;

TEST(RefusalText, EngineRefusalsReadAsAPersonsSentence) {
  struct Case {
    std::string command;
    std::string params;
    std::string sentence;
    bool notice;
  };
  const std::vector<Case> cases{
      {"draw.inkToShape", "{}",
       "There is no ink to convert. Draw on the sheet with a pen first, then choose Ink to Shape.", false},
      {"automate.vbaSource", "{}", "This workbook has no macros to view.", false},
      {"insert.slicer", "{}", "Select a cell inside a table first.", false},
      {"pivot.refresh", "{}", "Select a cell in a PivotTable first.", false},
      {"edit.undo", "{}", "There is nothing to undo.", true},
      {"edit.redo", "{}", "There is nothing to redo.", true},
      {"edit.paste", "{}", "Nothing to paste.", true},
      {"edit.pasteSpecial", "{}", "Nothing to paste.", true},
  };
  for (const Case& c : cases) {
    test::Harness h;
    const engine::CommandResult<core::json::JsonValue> r =
        engine::dispatch_command(h.app.engine, c.command, object_of(c.params));
    ASSERT_FALSE(r.ok()) << c.command << " was not refused";
    const RefusalText shown = refusal_text(r.error());
    EXPECT_EQ(shown.text, c.sentence) << c.command << ": " << r.error().text();
    EXPECT_EQ(shown.notice, c.notice) << c.command;
    // The same refusal passed on as text only reads the same.
    const RefusalText as_text = refusal_text(r.error().text());
    EXPECT_EQ(as_text.text, c.sentence) << c.command;
    EXPECT_EQ(as_text.notice, c.notice) << c.command;
  }
}

TEST(RefusalText, WordingForScriptsIsTakenOutOfOtherMessages) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"invalid parameters for `sheet.rename`: a sheet name cannot be empty", "A sheet name cannot be empty."},
      {"cell.set: The value you entered isn't valid.", "The value you entered isn't valid."},
      {"command `data.filter` is not available right now: Filter isn't available in a PivotTable report.",
       "Filter isn't available in a PivotTable report."},
      {"internal error in `range.sort` (the workbook was kept as it was): index 7 past 3",
       "Something went wrong, and the workbook was kept as it was."},
      {"choose a sheet (or pass `sheet`)", "Choose a sheet."},
      {"Pick the source range, or pass `source`.", "Pick the source range."},
      {"the `range` is too large", "The range is too large."},
      {"No cells were found.", "No cells were found."},
      // A path or a file's name before the colon is kept: it is no command's id.
      {"/tmp/a.xlsx: the file is not there", "/tmp/a.xlsx: the file is not there"},
      {"Report.XLSX: the file is not there", "Report.XLSX: the file is not there"},
      {"C:\\Books\\a.ods: the file is not there", "C:\\Books\\a.ods: the file is not there"},
      // and keeps its letters' case: a sentence's capital would change the name.
      {"report.xlsx: not a regular file", "report.xlsx: not a regular file"},
      {"/home/anna/My Books/plan.xlsx: Permission denied", "/home/anna/My Books/plan.xlsx: Permission denied"},
      // A file's name that begins the sentence without a colon keeps its letters too.
      {"ctrlbook.csv is open in another window", "ctrlbook.csv is open in another window"},
      {"file.save: ctrlbook.csv holds more rows than a sheet", "ctrlbook.csv holds more rows than a sheet."},
      {"cell.set: the file is not there", "The file is not there."},
  };
  for (const auto& [error, sentence] : cases) EXPECT_EQ(refusal_text(error).text, sentence) << error;
  EXPECT_TRUE(refusal_text(cases[2].first).notice);
  EXPECT_FALSE(refusal_text(cases[0].first).notice);
}

// The error's kind decides before its wording: a command not available now
// is a notice whatever it says, an internal failure never shows its detail.
TEST(RefusalText, TheKindOfTheEngineErrorDecidesFirst) {
  using engine::CommandError;
  struct Case {
    CommandError error;
    std::string sentence;
    bool notice;
  };
  const std::vector<Case> cases{
      {CommandError::unavailable("data.filter", "filter isn't available in a PivotTable report"),
       "Filter isn't available in a PivotTable report.", true},
      {CommandError::internal("range.sort", "index 7 past 3"),
       "Something went wrong, and the workbook was kept as it was.", false},
      {CommandError::no_workbook(), "Open or create a workbook first.", false},
      {CommandError::invalid_params("sheet.rename", "a sheet name cannot be empty (or pass `name`)"),
       "A sheet name cannot be empty.", false},
      {CommandError::failed("invalid parameters for `draw.inkToShape`: no ink stroke to convert"),
       "There is no ink to convert. Draw on the sheet with a pen first, then choose Ink to Shape.", false},
  };
  for (const Case& c : cases) {
    const RefusalText shown = refusal_text(c.error);
    EXPECT_EQ(shown.text, c.sentence) << c.error.text();
    EXPECT_EQ(shown.notice, c.notice) << c.error.text();
    if (!c.error.subject().empty()) {
      EXPECT_EQ(shown.text.find(c.error.subject()), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
