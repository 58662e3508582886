// The data-tool dialogs in the real program under Xvfb: a typed Find with
// Enter, Go To Special, a two-level Sort, Goal Seek and a small linear
// Solver model, each read back from the workbook; every data-tool dialog
// and the PivotTable Fields pane drawn for a hundred frames without an
// engine command, and shot light and dark into data-tools-gallery/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/translate.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

// Sends one control request and hands back its result. The params text must be valid JSON, because
// the parse result is unwrapped without a check. A refused or failed call is folded into a default
// JsonValue, so the error text is lost here; a test that must see the failure itself calls
// client.call directly, as the gallery sweep does when it opens a dialog.
JsonValue tools_call(mcp::ControlClient& client, std::string_view method, std::string_view params = "{}") {
  core::Result<JsonValue> p = core::json::parse(params);
  core::Result<JsonValue> r = client.call(method, p.value());
  return r.ok() ? std::move(r).value() : JsonValue();
}

// Runs an engine command through engine.execute by splicing both arguments into a JSON text. The
// command name goes between quotes unescaped, while params is inserted raw and so has to be a
// complete JSON object, "{}" included. The result is usually dropped: the tests judge a command by
// what they read back afterwards.
JsonValue tools_engine(mcp::ControlClient& client, std::string_view command, std::string_view params) {
  return tools_call(client, "engine.execute",
                    R"({"command":")" + std::string(command) + R"(","params":)" + std::string(params) + "}");
}

// Once the injected input is handled and the open dialog, if any, has come
// to rest where the next picture or click finds it.
void tools_settle(mcp::ControlClient& client) {
  (void)test::inspect_when_still(client, "the open dialog", test::open_dialog_layout);
}

// One ui.inspect report is a snapshot. Helpers that need several fields from the same moment keep
// it in a local, and helpers that take a single field may call this inline, since the temporary
// lives until the end of the full expression.
JsonValue tools_report(mcp::ControlClient& client) { return tools_call(client, "ui.inspect"); }

// Frames run until no long command is running (at most 20 s); false when one still is.
bool tools_run_ended(mcp::ControlClient& client) {
  // 1000 passes with a 20 ms sleep make up the 20 s; the time the inspect calls take comes on top
  // of that.
  for (int i = 0; i < 1000; ++i) {
    const JsonValue r = tools_report(client);
    const JsonValue* run = r.find("longRun");
    // A report without longRun and one where it is null both count as finished. The dialog is then
    // settled before returning, so a caller can read at once which dialog the finished run left
    // open.
    if (run == nullptr || run->is_null()) {
      tools_settle(client);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The time ran out with a command still reported. Nothing fails here, so callers wrap the call
  // in ASSERT_TRUE.
  return false;
}

// Frames run until every injected event has been taken, then a few more.
void tools_drain(mcp::ControlClient& client) {
  // There is no sleep in this loop: the inspect round trip itself paces it. After 200 reports it
  // gives up quietly and goes on to settle, so input that is still pending shows up in the
  // caller's next expectation and not here.
  for (int i = 0; i < 200; ++i) {
    const JsonValue r = tools_report(client);
    const JsonValue* pending = r.find("pendingInput");
    if (pending == nullptr || pending->as_number().u == 0) break;
  }
  tools_settle(client);
}

// Gives the open dialog's name, or an empty string when none is open. That is why the tests
// compare with "" to say that a dialog has closed.
std::string tools_dialog(mcp::ControlClient& client) {
  const JsonValue r = tools_report(client);
  const JsonValue* d = r.find("dialog");
  return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
}

// Reads the running count of engine commands. The figure means something only as a difference:
// read it, let frames pass, read it again, and equal values show that drawing asked the engine for
// nothing. This works because the ui.inspect used for the reading does not raise the count itself.
std::uint64_t tools_engine_commands(mcp::ControlClient& client) {
  const JsonValue r = tools_report(client);
  return r.find("perf")->find("engineCommands")->as_number().u;
}

// Returns the cell's text as the program reports it. "?" stands for an answer without a text,
// which keeps a failed read apart from an empty cell, whose text is "". Numbers are therefore
// compared as text, such as "2.5".
std::string tools_cell(mcp::ControlClient& client, std::string_view cell) {
  const JsonValue v = tools_call(client, "cell.get", R"({"cell":")" + std::string(cell) + R"("})");
  const JsonValue* text = v.find("text");
  return text != nullptr && text->is_string() ? text->as_string() : std::string("?");
}

std::string tools_name_box(mcp::ControlClient& client) { return tools_report(client).find("nameBox")->as_string(); }

// Takes a screenshot and returns it twice: as PNG bytes for the gallery and as decoded pixels for
// colour checks. With no picture in the answer, or base64 that does not decode, both halves are
// empty; a caller that needs the picture checks png.empty().
std::pair<std::string, Image> tools_shot(mcp::ControlClient& client) {
  const JsonValue s = tools_call(client, "ui.screenshot");
  const JsonValue* b64 = s.find("base64");
  if (b64 == nullptr) return {};
  std::optional<std::string> png = io::decode_base64(b64->as_string());
  if (!png) return {};
  std::optional<Image> image = io::testing::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png->data()), png->size()));
  // If the bytes arrive but do not decode as a PNG, they are still returned, paired with an empty
  // Image.
  return {*png, image.value_or(Image{})};
}

// The texts the last frame drew on a screen.
std::vector<std::string> tools_texts(mcp::ControlClient& client, std::string_view screen) {
  // Filled from the recording that the fixture switches on in SetUp. An answer without a list of
  // texts gives an empty vector, so a tools_drew on it is simply false.
  std::vector<std::string> out;
  const JsonValue r = tools_call(client, "ui.drawnTexts");
  const JsonValue* texts = r.find("texts");
  if (texts == nullptr || !texts->is_array()) return out;
  for (const JsonValue& t : texts->items()) {
    // The screen name has to match in full, with its prefix: "Dialog: sort" for a dialog, "Pane:
    // pivotFields" for the pane, "Progress" for the progress window.
    if (t.find("screen")->as_string() == screen) out.push_back(t.find("text")->as_string());
  }
  return out;
}

// Compares whole strings, not parts. The field list's "Fruit" therefore does not satisfy a search
// for "Fruit" followed by the small triangle, which is how a field is written once it stands in an
// area.
bool tools_drew(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Presses the dialog's OK and waits for the layout to rest. For a command that runs on the worker
// this is not enough: follow it with tools_run_ended before reading any result.
void tools_confirm(mcp::ControlClient& client) {
  (void)tools_call(client, "ui.dialog.confirm");
  tools_settle(client);
}

// json_value is inserted raw, so a string has to bring its own quotes, as in R"("F1")", while a
// number or a list is written plain. It does not settle, so several fields can be set in a row
// with one tools_settle after the last.
void tools_set(mcp::ControlClient& client, std::string_view field, std::string_view json_value) {
  (void)tools_call(client, "ui.dialog.set",
                   R"({"field":")" + std::string(field) + R"(","value":)" + std::string(json_value) + "}");
}

// Shared fixture for the tests here. Recording of drawn texts has to be on before a test looks for
// a caption, so it is switched on once in SetUp and each test finds it running.
class ProgramDataTools : public test::ProgramFixture {
 protected:
  ProgramDataTools() : ProgramFixture("data-tools-") {}
  void SetUp() override {
    ProgramFixture::SetUp();
    // Without a started program there is no client to dereference below, so the set-up stops here.
    if (!started()) return;
    (void)tools_call(*started_.client, "ui.drawnTexts", R"({"record":true})");
  }
};

// Runs the tools one after another in a single program, so order matters: each section builds on
// the sheet and the selection left by the one before. The sections keep to their own columns (A:B,
// D, F, H), with an empty column between neighbours so that the blocks do not touch.
TEST_F(ProgramDataTools, TheDialogsWorkEndToEnd) {
  mcp::ControlClient& c = client();
  tools_engine(c, "range.setValues",
               R"({"range":"A1:B6","values":[["Team","Score"],["b",1],["a",2],["fig",3],["a",1],["b",5]]})");
  // The search starts from A1. Going down column A the texts are Team, b, a, fig, so the first
  // match for "fig" is A4. The check has to come before the Sort, which moves that row to row 6.
  tools_engine(c, "selection.set", R"({"range":"A1"})");

  // Find: typed into the box that has the keyboard, Enter finds the next match.
  (void)tools_call(c, "ui.dialog", R"({"name":"find"})");
  tools_settle(c);
  ASSERT_EQ(tools_dialog(c), "find");
  (void)tools_call(c, "ui.text", R"({"text":"fig"})");
  tools_settle(c);
  // No click or focus call came before the typing. The text arriving in "what" is the proof that
  // the box had the keyboard as soon as the dialog opened.
  EXPECT_EQ(tools_report(c).find("dialog")->find("values")->find("what")->as_string(), "fig");
  (void)tools_call(c, "ui.key", R"({"key":"Enter"})");
  tools_settle(c);
  EXPECT_EQ(tools_name_box(c), "A4");
  EXPECT_EQ(tools_dialog(c), "find") << "Find stays open after Find Next";
  (void)tools_call(c, "ui.dialog.cancel");

  // Go To Special: the blanks of a block with holes.
  tools_engine(c, "range.setValues", R"({"range":"D1:D3","values":[[1],[null],[3]]})");
  // The selection is the searched block. Its values are 1, nothing, 3, so the one blank is D2, and
  // that is where the name box must stand after the confirm.
  tools_engine(c, "selection.set", R"({"range":"D1:D3"})");
  (void)tools_call(c, "ui.dialog", R"({"name":"goTo"})");
  tools_settle(c);
  ASSERT_EQ(tools_dialog(c), "goTo");
  (void)tools_call(c, "ui.dialog", R"({"name":"goToSpecial"})");
  tools_settle(c);
  ASSERT_EQ(tools_dialog(c), "goToSpecial");
  tools_set(c, "kind", R"("blanks")");
  tools_confirm(c);
  EXPECT_EQ(tools_name_box(c), "D2");
  // Go To typed with a reference that is none, then Enter: the dialog and
  // the text stay, under the refusal.
  (void)tools_call(c, "ui.dialog", R"({"name":"goTo"})");
  tools_settle(c);
  (void)tools_call(c, "ui.text", R"({"text":"NoSuchPlace"})");
  tools_settle(c);
  (void)tools_call(c, "ui.key", R"({"key":"Enter"})");
  tools_settle(c);
  EXPECT_EQ(tools_dialog(c), "goTo");
  // An ASSERT, since the next step dismisses this message; the steps after it count on the dialog
  // being free again with its text kept.
  ASSERT_TRUE(tools_report(c).find("message")->is_object()) << "the refusal is shown";
  EXPECT_EQ(tools_report(c).find("dialog")->find("values")->find("reference")->as_string(), "NoSuchPlace");
  (void)tools_call(c, "ui.message.dismiss");
  // The same dialog is still open: it is corrected and confirmed without being opened anew, which
  // shows that the refusal left it usable.
  tools_set(c, "reference", R"("B3")");
  tools_confirm(c);
  EXPECT_EQ(tools_dialog(c), "");
  EXPECT_EQ(tools_name_box(c), "B3");

  // A two-level Sort: Team A to Z, then Score Z to A.
  tools_engine(c, "selection.set", R"({"range":"A2"})");
  (void)tools_call(c, "ui.dialog", R"({"name":"sort"})");
  tools_settle(c);
  // Levels apply in list order, so B only decides between rows with equal A. From b1, a2, fig3,
  // a1, b5 the Team level gives the a rows, then the b rows, then fig; Score descending then puts
  // a2 before a1 and b5 before b1.
  tools_set(c, "levels", R"([{"column":"A","order":"asc"},{"column":"B","order":"desc"}])");
  tools_settle(c);
  tools_confirm(c);
  EXPECT_EQ(tools_dialog(c), "");
  std::string sorted;
  for (int row = 2; row <= 6; ++row)
    sorted += tools_cell(c, "A" + std::to_string(row)) + tools_cell(c, "B" + std::to_string(row)) + " ";
  // Rows 2 to 6 are read, which also shows that the header row was not sorted in among them. The
  // closing space comes from the loop, which adds one after each row.
  EXPECT_EQ(sorted, "a2 a1 b5 b1 fig3 ");

  // Goal Seek: F1 = F2 * 4 reaches 10 with F2 = 2.5.
  tools_engine(c, "range.setValues", R"({"range":"F2","values":[[1]]})");
  // With F2 at 1 the formula starts at 4, so the goal of 10 is not met beforehand and the seek has
  // to change F2.
  tools_engine(c, "cell.set", R"({"cell":"F1","input":"=F2*4"})");
  (void)tools_call(c, "ui.dialog", R"({"name":"goalSeek"})");
  tools_settle(c);
  tools_set(c, "set", R"("F1")");
  // The goal is entered with a leading space on purpose of the check: it must still be read as the
  // number 10, giving F2 = 10 / 4 = 2.5.
  tools_set(c, "to", R"(" 10")");
  tools_set(c, "changing", R"("F2")");
  tools_confirm(c);
  EXPECT_EQ(tools_dialog(c), "");
  EXPECT_EQ(tools_cell(c, "F2"), "2.5");

  // The Solver: max 3x + 2y with x + y <= 4 and x <= 3.
  tools_engine(c, "range.setValues", R"({"range":"H1:H2","values":[[0],[0]]})");
  tools_engine(c, "cell.set", R"({"cell":"H3","input":"=3*H1+2*H2"})");
  tools_engine(c, "cell.set", R"({"cell":"H4","input":"=H1+H2"})");
  // The test sets variables, method and constraints but no objective, so the selected cell H3 is
  // what supplies it when the dialog opens.
  tools_engine(c, "selection.set", R"({"range":"H3"})");
  (void)tools_call(c, "ui.dialog", R"({"name":"solver"})");
  tools_settle(c);
  ASSERT_EQ(tools_dialog(c), "solver");
  tools_set(c, "variables", R"("H1:H2")");
  tools_set(c, "method", R"("simplex")");
  tools_set(c, "constraints", R"(["H4 <= 4","H1 <= 3"])");
  tools_settle(c);
  tools_confirm(c);
  // The solve may outlast tools_confirm. The results dialog is looked for once the run is reported
  // as over.
  ASSERT_TRUE(tools_run_ended(c));
  ASSERT_EQ(tools_dialog(c), "solverResults");
  // The optimum lies where both limits bind: x = 3 and y = 4 - 3 = 1, giving 3*3 + 2*1 = 11. The
  // other corners give less: (3, 0) gives 9 and (0, 4) gives 8. The value is already in the sheet
  // while the results dialog is open, and H1 and H2 are checked after it is confirmed.
  EXPECT_EQ(tools_cell(c, "H3"), "11");
  tools_confirm(c);
  EXPECT_EQ(tools_dialog(c), "");
  EXPECT_EQ(tools_cell(c, "H1"), "3");
  EXPECT_EQ(tools_cell(c, "H2"), "1");
}

// Each dialog of the data tools (and the PivotTable Fields pane) drawn in
// a palette: its body's text, no engine command in 100 frames, and a
// picture kept in the data-tools gallery for people to look at. The cases
// of a palette are split into parts of a program each.
struct ToolsShown {
  const char* id;      // a dialog's name; "pivotFields" for the pane
  // A JSON object whose members are passed along when the dialog is opened. The exact text "{}"
  // also marks the plain view: any other text adds "-alt" to the picture's file name, so one id
  // can have at most one such variant per palette without two pictures sharing a name.
  const char* params;
  const char* text;    // drawn by the body
};
const std::vector<ToolsShown>& tools_shown() {
  static const std::vector<ToolsShown> shown = {
      {"find", R"({"replace":true})", "Replace with:"},
      {"goTo", "{}", "Reference:"},
      {"sort", "{}", "My list has headers"},
      {"goalSeek", "{}", "By changing cell:"},
      {"solver", "{}", "Subject to the Constraints:"},
      {"solver", R"({"optionsView":true})", "Max Evaluations:"},
      {"spelling", "{}", "Suggestions:"},
      {"about", "{}", "A desktop spreadsheet for the YXO office applications."},
      {"insertFunction", "{}", "Search:"},
      {"analysisToolPak", "{}", "Analysis Tools"},
      {"analysisToolPak", R"({"tool":"regression"})", "Input Y Range:"},
      {"recommendedCharts", "{}", "All Charts"},
      {"localQueries", "{}", "Saved queries:"},
      {"pivotFields", "{}", "Choose fields to add to report:"},
  };
  return shown;
}
// Used twice: to cut the list in the test body and to generate the part numbers in the
// instantiation. Both must use the same number, or some entries would not be drawn at all.
constexpr int kToolsParts = 4;

// The tuple is (dark palette, part number counted from 0), in the same order as the generators
// given to Combine.
class ProgramDataToolsDrawn : public ProgramDataTools, public ::testing::WithParamInterface<std::tuple<bool, int>> {};

// Builds a readable test name with parts counted from 1: (true, 0) becomes DarkPart1 and (false,
// 3) becomes LightPart4. GoogleTest needs these names to be unique and made of plain characters,
// which is why there is no dash or space.
std::string tools_drawn_name(const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
  return (std::get<0>(info.param) ? "DarkPart" : "LightPart") + std::to_string(std::get<1>(info.param) + 1);
}

TEST_P(ProgramDataToolsDrawn, WithoutCommands) {
  mcp::ControlClient& c = client();
  const auto [dark, part] = GetParam();
  // Data that gives the dialogs something to show: a header row, a text and a number column for
  // sorting, charts and the PivotTable, and the misspelled "teh" for the Spelling entry.
  tools_engine(c, "range.setValues",
               R"({"range":"A1:C5","values":[["Region","Fruit","Qty"],["North","apple",3],["South","pear",12],["North","pear",5],["East","teh",7]]})");
  tools_engine(c, "insert.pivotTable",
               R"({"range":"A1:C5","destination":"Sheet1!F2","rows":["Region"],"values":["Qty"]})");
  // Inserting the PivotTable comes first and the block is selected after it, so the dialogs open
  // on the source data and not on the PivotTable.
  tools_engine(c, "selection.set", R"({"range":"A1:C5"})");
  const std::filesystem::path gallery = std::filesystem::path(YXO_BINARY_DIR) / "data-tools-gallery";
  std::filesystem::create_directories(gallery);
  (void)tools_call(c, "ui.set", dark ? R"({"dark":true})" : R"({"dark":false})");
  // Each instance starts its own program and draws its share of the list, so a failed ASSERT
  // inside the loop costs the remaining entries of that part and palette only.
  for (const ToolsShown& s : test::sweep_part(tools_shown(), part, kToolsParts)) {
    SCOPED_TRACE(std::string(s.id) + " " + s.params + (dark ? " dark" : " light"));
    (void)tools_call(c, "ui.drawnTexts");  // what was drawn before is dropped
    // The pane is not opened by name as a dialog is. It appears when the active cell is inside the
    // PivotTable, so this entry clicks F3, which lies in the table placed at F2, and then leaves
    // the loop body early.
    if (std::string_view(s.id) == "pivotFields") {
      // The PivotTable Fields pane beside the PivotTable.
      (void)tools_call(c, "ui.cell.click", R"({"cell":"F3"})");
      tools_settle(c);
      const std::vector<std::string> pane = tools_texts(c, "Pane: pivotFields");
      EXPECT_TRUE(tools_drew(pane, s.text));
      // The escaped bytes are the UTF-8 form of the small down-pointing triangle, U+25BE, drawn
      // after a field's name in an area.
      EXPECT_TRUE(tools_drew(pane, "Region \xE2\x96\xBE")) << "Region stands in Rows";
      const std::uint64_t before = tools_engine_commands(c);
      // The inspect calls keep the program answering while nothing changes. A pane that fetched
      // its fields again while drawing would raise the counter here.
      for (int i = 0; i < 100; ++i) (void)tools_call(c, "ui.inspect");
      EXPECT_EQ(tools_engine_commands(c), before) << "the pane asked the engine again without a change";
      const auto [png, image] = tools_shot(c);
      std::ofstream(gallery / (std::string("pivotFields") + (dark ? "-dark" : "-light") + ".png"), std::ios::binary)
          << png;
      // A1 lies outside the PivotTable, which takes the active cell away from the pane again.
      tools_engine(c, "selection.set", R"({"range":"A1"})");
      continue;
    }
    JsonValue open = core::json::parse(s.params).value();
    open.set("name", std::string(s.id));
    // Called on the client directly, because tools_call would turn a refusal into an empty value
    // and the failure would show up later as a wrong dialog name.
    ASSERT_TRUE(c.call("ui.dialog", open).ok());
    tools_settle(c);
    ASSERT_EQ(tools_dialog(c), s.id);
    EXPECT_TRUE(tools_drew(tools_texts(c, "Dialog: " + std::string(s.id)), s.text)) << s.text;
    const std::uint64_t before = tools_engine_commands(c);
    for (int i = 0; i < 100; ++i) (void)tools_call(c, "ui.inspect");
    EXPECT_EQ(tools_engine_commands(c), before) << "100 frames ran an engine command";
    // The plain Solver view becomes "solver-light" and its options view "solver-alt-light".
    // Without the "-alt" the second picture would overwrite the first.
    std::string file = std::string(s.id) + (std::string_view(s.params) == "{}" ? "" : "-alt") + (dark ? "-dark" : "-light");
    const auto [png, image] = tools_shot(c);
    ASSERT_FALSE(png.empty());
    std::ofstream(gallery / (file + ".png"), std::ios::binary) << png;
    (void)tools_call(c, "ui.dialog.cancel");
    (void)tools_call(c, "ui.message.dismiss");
  }
  (void)tools_call(c, "ui.set", R"({"dark":false})");
}

// Two palettes times four parts make eight test cases, each with a program of its own.
INSTANTIATE_TEST_SUITE_P(EveryDialogAndThePane, ProgramDataToolsDrawn,
                         ::testing::Combine(::testing::Bool(), ::testing::Range(0, kToolsParts)), tools_drawn_name);

struct ToolsRect {
  double x = 0, y = 0, w = 0, h = 0;
  // Edges may touch: a control that ends exactly at the pane's edge still counts as inside. There
  // is no tolerance, so a control that sticks out by a fraction of a pixel fails.
  bool inside(const ToolsRect& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
};

// The named pane controls of the last frame.
std::map<std::string, ToolsRect> tools_pane_controls(mcp::ControlClient& client) {
  // Keyed by control name, so a name missing from the map means that the control was not drawn in
  // that frame. Reading a missing name with [] yields an all-zero rectangle, which is why the
  // tests check count() or a width above 0 first.
  std::map<std::string, ToolsRect> out;
  const JsonValue r = tools_report(client);
  for (const JsonValue& c : r.find("paneControls")->items()) {
    out[c.find("name")->as_string()] = ToolsRect{c.find("x")->as_number().as_f64(), c.find("y")->as_number().as_f64(),
                                                 c.find("w")->as_number().as_f64(), c.find("h")->as_number().as_f64()};
  }
  return out;
}

// The journal's entries from `from` on, as "command params".
std::vector<std::string> tools_journal_since(mcp::ControlClient& client, std::size_t from) {
  // Callers note the journal's length before an action and pass it as from. What comes back is
  // then just what the action added, and an empty list means that it journalled nothing.
  std::vector<std::string> out;
  const JsonValue j = tools_call(client, "engine.journal");
  for (std::size_t i = from; i < j.items().size(); ++i)
    out.push_back(j.items()[i].find("command")->as_string() + " " + core::json::to_string(*j.items()[i].find("params")));
  return out;
}

TEST_F(ProgramDataTools, ThePivotPaneFitsAtEveryWidthClosesAndTakesADraggedField) {
  mcp::ControlClient& c = client();
  tools_engine(c, "range.setValues",
               R"({"range":"A1:C5","values":[["Region","Fruit","Qty"],["North","apple",3],["South","pear",12],["North","pear",5],["East","teh",7]]})");
  tools_engine(c, "insert.pivotTable",
               R"({"range":"A1:C5","destination":"Sheet1!F2","rows":["Region"],"values":["Qty","Qty"]})");
  (void)tools_call(c, "ui.cell.click", R"({"cell":"F3"})");
  tools_settle(c);
  // The value is copied out of the report, which is a temporary and gone after this statement. Its
  // first item is the window's width.
  const JsonValue win = *tools_report(c).find("window");
  const double window_w = win.items()[0].as_number().as_f64();
  const std::filesystem::path gallery = std::filesystem::path(YXO_BINARY_DIR) / "data-tools-gallery";
  std::filesystem::create_directories(gallery);
  // The default width, then the grip dragged as far as it goes each way.
  for (const double to_x : {-1.0, window_w - 10, 10.0}) {
    SCOPED_TRACE("grip dragged to " + std::to_string(to_x));
    // -1 is the marker for the first pass, which leaves the grip alone and measures the default
    // width.
    if (to_x >= 0) {
      // The grip is looked up anew on each pass because the previous drag moved it along with the
      // pane's left edge. It is taken 2 pixels in from its left side and at half its height.
      const ToolsRect grip = tools_pane_controls(c)["pivotFields.grip"];
      (void)tools_call(c, "ui.drag",
                       R"({"x":)" + std::to_string(grip.x + 2) + R"(,"y":)" + std::to_string(grip.y + grip.h / 2) +
                           R"(,"toX":)" + std::to_string(to_x) + R"(,"toY":)" + std::to_string(grip.y + grip.h / 2) +
                           R"(,"steps":6})");
      // A drag is injected as several steps. All of them have to be consumed before the pane is
      // measured, or a width from the middle of the drag would be read.
      tools_drain(c);
    }
    std::map<std::string, ToolsRect> controls = tools_pane_controls(c);
    ASSERT_TRUE(controls.count("pivotFields.pane"));
    const ToolsRect pane = controls["pivotFields.pane"];
    if (to_x < 0) {
      // The pane sits at the window's right edge, so dragging the grip right narrows it and
      // dragging it left widens it. The targets lie beyond both limits, so the clamped widths are
      // what is seen: 96 near the right edge and half the window near the left.
      EXPECT_EQ(pane.w, 280);
    } else if (to_x > window_w / 2) {
      EXPECT_EQ(pane.w, 96) << "the narrowest pane";
    } else {
      EXPECT_EQ(pane.w, window_w / 2) << "the widest pane";
    }
    EXPECT_LE(pane.x + pane.w, window_w + 0.5) << "the pane ends at the window's edge";
    for (const char* name : {"pivotFields.close", "pivotFields.area.filters", "pivotFields.area.columns",
                             "pivotFields.area.rows", "pivotFields.area.values", "pivotFields.refresh",
                             "pivotFields.calculatedField", "pivotFields.reportLayout"}) {
      // Checked before the [] below, which would otherwise insert an empty rectangle for a missing
      // control and report a misleading position.
      ASSERT_TRUE(controls.count(name)) << name;
      const ToolsRect& r = controls[name];
      EXPECT_TRUE(r.inside(pane)) << name << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h << " in " << pane.x
                                  << " " << pane.w;
      EXPECT_GT(r.w, 0) << name;
    }
    // The right column stands right of the left one, with the pane's margin after it.
    EXPECT_LT(controls["pivotFields.area.filters"].x, controls["pivotFields.area.columns"].x);
    // 8 pixels have to stay free on the right of the area that reaches furthest.
    EXPECT_LE(controls["pivotFields.area.values"].x + controls["pivotFields.area.values"].w, pane.x + pane.w - 8);
    const auto [png, image] = tools_shot(c);
    // The measured width is part of the name, which gives one picture for each of the three
    // widths, for example pivotFields-width280.png.
    std::ofstream(gallery / ("pivotFields-width" + std::to_string(static_cast<int>(pane.w)) + ".png"), std::ios::binary)
        << png;
  }

  // A field dragged from the list onto Rows with the pointer held: one
  // pivot.addField naming Rows.
  std::map<std::string, ToolsRect> controls = tools_pane_controls(c);
  // Taken after the data and the PivotTable were put in, so their commands are not counted as the
  // drag's.
  const std::size_t journal_before = tools_call(c, "engine.journal").items().size();
  // The controls were read again after the last width pass, so these positions belong to the
  // widest pane, which is still open like that.
  const ToolsRect fruit = controls["pivotFields.field.Fruit"];
  const ToolsRect rows = controls["pivotFields.area.rows"];
  // A field missing from the list would give a zero rectangle here, and the drag would start at a
  // point near the window's corner.
  ASSERT_GT(fruit.w, 0);
  (void)tools_call(c, "ui.drag",
                   R"({"x":)" + std::to_string(fruit.x + 30) + R"(,"y":)" + std::to_string(fruit.y + fruit.h / 2) +
                       R"(,"toX":)" + std::to_string(rows.x + rows.w / 2) + R"(,"toY":)" +
                       std::to_string(rows.y + rows.h / 2) + R"(,"steps":12})");
  tools_drain(c);
  const std::vector<std::string> sent = tools_journal_since(c, journal_before);
  // An ASSERT because the next line reads sent[0]. It also catches a drop that would be journalled
  // once per drag step.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], R"(pivot.addField {"area":"rows","field":"Fruit","pivot":"PivotTable1"})");
  EXPECT_TRUE(tools_drew(tools_texts(c, "Pane: pivotFields"), "Fruit \xE2\x96\xBE")) << "Fruit stands in Rows";

  // Close hides the pane while the active cell stays in the PivotTable; it
  // comes back once the cell has left it.
  const ToolsRect close = tools_pane_controls(c)["pivotFields.close"];
  (void)tools_call(c, "ui.click",
                   R"({"x":)" + std::to_string(close.x + close.w / 2) + R"(,"y":)" + std::to_string(close.y + close.h / 2) + "}");
  tools_settle(c);
  // A hidden pane reports no controls, so the missing name is the sign that it is closed.
  EXPECT_FALSE(tools_pane_controls(c).count("pivotFields.pane"));
  (void)tools_call(c, "ui.cell.click", R"({"cell":"G4"})");
  tools_settle(c);
  EXPECT_FALSE(tools_pane_controls(c).count("pivotFields.pane")) << "another cell of the same PivotTable";
  (void)tools_call(c, "ui.cell.click", R"({"cell":"B9"})");
  tools_settle(c);
  (void)tools_call(c, "ui.cell.click", R"({"cell":"F3"})");
  tools_settle(c);
  // Leaving for B9 is what cancels the closing; coming back to F3 then opens the pane. The step to
  // G4 before it shows that moving about inside the table is not enough.
  EXPECT_TRUE(tools_pane_controls(c).count("pivotFields.pane"));
}

// Reads how many frames have been drawn so far. Two readings around a stretch of work show whether
// the window kept drawing.
std::uint64_t tools_frames(mcp::ControlClient& client) {
  return tools_report(client).find("perf")->find("framesDrawn")->as_number().u;
}

TEST_F(ProgramDataTools, LongCommandsRunOnAWorkerThatCancelLeavesUnchangedAndCompletionLandsAsOneStep) {
  mcp::ControlClient& c = client();
  // A Solver model slow enough to be cancelled: every trial sums 20,000 terms.
  tools_engine(c, "range.setValues", R"({"range":"H1:H2","values":[[0.5],[0.5]]})");
  // The raw string uses the delimiter x because the formula ends in a parenthesis followed by a
  // quote, which would close a plain raw string too early. ROW over 20,000 cells divided by 20,000
  // gives values from 0.00005 to 1, compared with H1 and H2 in turn.
  tools_engine(c, "cell.set",
               R"x({"cell":"H3","input":"=-SUMPRODUCT((ROW($A$1:$A$20000)/20000-H1)^2)-SUMPRODUCT((ROW($A$1:$A$20000)/20000-H2)^2)"})x");
  tools_engine(c, "selection.set", R"({"range":"H3"})");
  // The state to be found again after Cancel: the journal's length, and the objective's text as
  // the program prints it, so no rounded number has to be written into the test.
  const std::size_t journal_before = tools_call(c, "engine.journal").items().size();
  const std::string h3_before = tools_cell(c, "H3");
  (void)tools_call(c, "ui.dialog", R"({"name":"solver"})");
  tools_settle(c);
  ASSERT_EQ(tools_dialog(c), "solver");
  tools_set(c, "variables", R"("H1:H2")");
  tools_set(c, "method", R"("evolutionary")");
  tools_set(c, "constraints", R"(["H1 <= 1","H2 <= 1"])");
  // The stopping rules are set far out: 200,000 trials, 100,000 generations without improvement
  // and a convergence of 0. The run is then still going when Cancel is clicked, and does not
  // finish by itself first.
  tools_set(c, "maxEvaluations", "200000");
  tools_set(c, "generationsWithoutImprovement", "100000");
  tools_set(c, "convergence", "0");
  tools_settle(c);
  (void)tools_call(c, "ui.dialog.confirm");
  // The run reports progress while the frames go on.
  JsonValue run;
  const std::uint64_t frames_before = tools_frames(c);
  // Waits up to 10 s of sleeping for a report in which work has been done and Cancel has a place
  // on the screen. Both are needed: the first for the progress checks, the second for the click.
  // run keeps the last report for use after the loop.
  for (int i = 0; i < 500; ++i) {
    run = *tools_report(c).find("longRun");
    if (run.is_object() && run.find("done")->as_number().u > 0 && run.find("cancel") != nullptr) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(run.is_object()) << "the solve runs on the worker";
  EXPECT_EQ(run.find("title")->as_string(), "Solver Parameters");
  EXPECT_EQ(run.find("text")->as_string(), "Solver");
  EXPECT_GT(run.find("done")->as_number().u, 0u);
  // The total is the maxEvaluations set above, so the progress is counted in trials.
  EXPECT_EQ(run.find("total")->as_number().u, 200000u);
  EXPECT_GT(tools_frames(c), frames_before + 2) << "the window keeps drawing";
  EXPECT_EQ(tools_dialog(c), "solver") << "the dialog stays under the progress";
  EXPECT_TRUE(tools_drew(tools_texts(c, "Progress"), "Cancel"));
  {
    const std::filesystem::path gallery = std::filesystem::path(YXO_BINARY_DIR) / "data-tools-gallery";
    std::filesystem::create_directories(gallery);
    const auto [png, image] = tools_shot(c);
    std::ofstream(gallery / "solver-progress.png", std::ios::binary) << png;
  }
  // Cancel, clicked where it was drawn.
  const std::vector<JsonValue>& rect = run.find("cancel")->items();
  (void)tools_call(c, "ui.click", R"({"x":)" + std::to_string(rect[0].as_number().as_f64() + rect[2].as_number().as_f64() / 2) +
                                     R"(,"y":)" + std::to_string(rect[1].as_number().as_f64() + rect[3].as_number().as_f64() / 2) + "}");
  // A solve that ignored Cancel would still be running and make this false after the waiting time.
  // The cells are read only after the run is over, so a late write by the worker would be seen
  // too.
  ASSERT_TRUE(tools_run_ended(c)) << "Cancel stops the solve";
  EXPECT_EQ(tools_cell(c, "H1"), "0.5");
  EXPECT_EQ(tools_cell(c, "H2"), "0.5");
  EXPECT_EQ(tools_cell(c, "H3"), h3_before);
  EXPECT_EQ(tools_call(c, "engine.journal").items().size(), journal_before) << "nothing was journalled";
  // The results dialog would have taken this place had the run completed. The Solver dialog being
  // back with its method kept shows that Cancel returned to where the user was.
  EXPECT_EQ(tools_dialog(c), "solver") << "the dialog keeps the model for another try";
  EXPECT_EQ(tools_report(c).find("dialog")->find("values")->find("method")->as_string(), "evolutionary");
  (void)tools_call(c, "ui.dialog.cancel");
  tools_settle(c);

  // An analysis tool run to its end: one command journalled, one undo step.
  tools_engine(c, "range.setValues", R"({"range":"A1:A5","values":[[1],[2],[3],[4],[5]]})");
  tools_engine(c, "selection.set", R"({"range":"A1:A5"})");
  (void)tools_call(c, "ui.dialog", R"({"name":"analysisToolPak","tool":"descriptive"})");
  tools_settle(c);
  ASSERT_EQ(tools_dialog(c), "analysisToolPak");
  tools_set(c, "outputTo", R"("range")");
  tools_set(c, "output", R"("D1")");
  // Read after the dialog was filled in and just before OK, so the one entry counted below can
  // come from nothing but the run.
  const std::size_t journal_start = tools_call(c, "engine.journal").items().size();
  tools_confirm(c);
  ASSERT_TRUE(tools_run_ended(c));
  EXPECT_EQ(tools_dialog(c), "") << "the finished run closes the dialog";
  const std::string report_head = tools_cell(c, "D1");
  EXPECT_NE(report_head, "");
  // tools_cell answers "?" when there is no text to read, so both values have to be ruled out
  // before the cell counts as filled.
  EXPECT_NE(report_head, "?");
  const std::vector<std::string> sent = tools_journal_since(c, journal_start);
  ASSERT_EQ(sent.size(), 1u);
  // A journal line is the command, a space and its params; cutting at the first space leaves the
  // command's name. The params are left unchecked here.
  EXPECT_EQ(sent[0].substr(0, sent[0].find(' ')), "data.analysisToolPak");
  tools_engine(c, "edit.undo", "{}");
  EXPECT_EQ(tools_cell(c, "D1"), "") << "one undo step takes the whole report away";
  // The input column is still there, so the undo took back the report and did not reach the
  // earlier range.setValues.
  EXPECT_EQ(tools_cell(c, "A3"), "3");
}

// A point inside the [x, y, w, h] array of a report.
std::string tools_middle(const JsonValue& rect) {
  // The centre of the rectangle, already written as the params of ui.click: [10, 20, 30, 40] gives
  // x = 10 + 30/2 = 25 and y = 20 + 40/2 = 40. Entries after the fourth are ignored, so a choice
  // that carries its caption in fifth place can be passed as it is.
  const std::vector<JsonValue>& r = rect.items();
  return R"({"x":)" + std::to_string(r[0].as_number().as_f64() + r[2].as_number().as_f64() / 2) + R"(,"y":)" +
         std::to_string(r[1].as_number().as_f64() + r[3].as_number().as_f64() / 2) + "}";
}

// Returns a copy, so it stays valid but goes stale: after each click or key the tests fetch it
// again, since the tabs and choices appear and move with the popup's state.
JsonValue tools_quick(mcp::ControlClient& client) { return *tools_report(client).find("quickAnalysis"); }

// A drawn text's box, its size in pixels and how far it was cut.
struct ToolsTitle {
  // The box is in window coordinates as reported, pixels is the size of the letters, and overrun
  // is how much of the text did not fit, with 0 for a text shown whole.
  double x = 0, y = 0, w = 0, h = 0, pixels = 0, overrun = 0;
};

// The drawn `text` on `screen` that tells its box, in the next few frames.
std::optional<ToolsTitle> tools_title(mcp::ControlClient& client, std::string_view screen, std::string_view text) {
  (void)tools_call(client, "ui.drawnTexts");  // what earlier frames drew
  // The first read clears what had been collected; three new frames then fill the list, so the
  // text found below was drawn in the current state and not before a change of language or scale.
  test::wait_frames(client, 3);
  const JsonValue r = tools_call(client, "ui.drawnTexts");
  for (const JsonValue& t : r.find("texts")->items()) {
    if (t.find("screen")->as_string() != screen || t.find("text")->as_string() != text) continue;
    const JsonValue* b = t.find("box");
    // The same text may be drawn without a box, which cannot be measured. The search goes on to
    // the next match, and if none has a box the function returns nullopt.
    if (b == nullptr || !b->is_object()) continue;
    // A text that was not cut carries no overrun entry, which is taken as 0.
    const JsonValue* over = t.find("overrun");
    return ToolsTitle{b->find("x")->as_number().as_f64(),      b->find("y")->as_number().as_f64(),
                      b->find("w")->as_number().as_f64(),      b->find("h")->as_number().as_f64(),
                      t.find("pixels")->as_number().as_f64(), over != nullptr ? over->as_number().as_f64() : 0.0};
  }
  return std::nullopt;
}

// The long command's progress window titles itself as the dialog under it
// does, in the dialogs' heading font, and shows its title whole, in
// English, German and Korean at 100 % and 200 %.
TEST_F(ProgramDataTools, TheProgressWindowTitleIsInTheDialogHeadingAndWhole) {
  mcp::ControlClient& c = client();
  tools_engine(c, "range.setValues", R"({"range":"H1:H2","values":[[0.5],[0.5]]})");
  tools_engine(c, "cell.set",
               R"x({"cell":"H3","input":"=-SUMPRODUCT((ROW($A$1:$A$20000)/20000-H1)^2)-SUMPRODUCT((ROW($A$1:$A$20000)/20000-H2)^2)"})x");
  tools_engine(c, "selection.set", R"({"range":"H3"})");
  (void)tools_call(c, "ui.resize", R"({"width":1440,"height":900})");
  // Counts the language and scale pairs that were really measured, so that skipping Korean cannot
  // hide a loop that checked nothing.
  int checked = 0;
  for (const i18n::Language language : {i18n::Language::en, i18n::Language::de, i18n::Language::ko}) {
    const std::string code(i18n::code(language));
    if (language == i18n::Language::ko && !east_asian_font(code)) continue;  // no face for its letters here
    (void)tools_call(c, "command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
    // The title is looked up through the same translation table as the program's, so the test
    // holds no German or Korean text of its own.
    const std::string title(i18n::translate(language, "Solver Parameters"));
    for (const int scale : {100, 200}) {
      SCOPED_TRACE(code + " at " + std::to_string(scale) + " %");
      (void)tools_call(c, "command",
                       R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(scale) + "}}");
      (void)tools_call(c, "ui.dialog", R"({"name":"solver"})");
      tools_settle(c);
      ASSERT_EQ(tools_dialog(c), "solver");
      (void)test::wait_glyphs_arrived(c);
      // Measured before the run starts, as the yardstick for the progress window's title. The
      // glyphs are waited for first, because letters that have not arrived yet could change what
      // is drawn.
      const std::optional<ToolsTitle> dialog = tools_title(c, "Dialog: solver", title);
      ASSERT_TRUE(dialog.has_value()) << "the dialog's title is not drawn where it can be measured";
      tools_set(c, "variables", R"("H1:H2")");
      tools_set(c, "method", R"("evolutionary")");
      tools_set(c, "constraints", R"(["H1 <= 1","H2 <= 1"])");
      tools_set(c, "maxEvaluations", "200000");
      tools_set(c, "generationsWithoutImprovement", "100000");
      tools_set(c, "convergence", "0");
      tools_settle(c);
      (void)tools_call(c, "ui.dialog.confirm");
      JsonValue run;
      for (int i = 0; i < 500; ++i) {
        run = *tools_report(c).find("longRun");
        if (run.is_object() && run.find("done")->as_number().u > 0 && run.find("cancel") != nullptr) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ASSERT_TRUE(run.is_object()) << "the solve runs on the worker";
      // Has to be measured while the solve is still running, since the progress window goes away
      // with it. The result is kept in an optional and judged further down, after the run was
      // cancelled and the dialog closed.
      const std::optional<ToolsTitle> progress = tools_title(c, "Progress", title);
      if (scale == 200 && language == i18n::Language::de) {
        const auto [png, image] = tools_shot(c);
        std::ofstream(std::filesystem::path(YXO_BINARY_DIR) / "progress-title-de-200.png", std::ios::binary) << png;
      }
      const JsonValue* cancel = run.find("cancel");
      ASSERT_TRUE(cancel != nullptr && cancel->is_array());
      const std::vector<JsonValue>& rect = cancel->items();
      (void)tools_call(c, "ui.click",
                       R"({"x":)" + std::to_string(rect[0].as_number().as_f64() + rect[2].as_number().as_f64() / 2) +
                           R"(,"y":)" + std::to_string(rect[1].as_number().as_f64() + rect[3].as_number().as_f64() / 2) +
                           "}");
      ASSERT_TRUE(tools_run_ended(c));
      (void)tools_call(c, "ui.dialog.cancel");
      tools_settle(c);
      ASSERT_TRUE(progress.has_value()) << "the progress window's title is not drawn in the heading font";
      // The heading font at the dialog title's size, and nothing of it cut.
      EXPECT_NEAR(progress->pixels, dialog->pixels, 0.01);
      // The heights may differ by a pixel, which leaves room for rounding to whole pixels; the
      // letter size above is held much tighter.
      EXPECT_NEAR(progress->h, dialog->h, 1.0);
      EXPECT_EQ(progress->overrun, 0.0) << "the title is cut by " << progress->overrun << " px";
      ++checked;
    }
  }
  (void)tools_call(c, "command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
  (void)tools_call(c, "command", R"({"command":"app.language.english","params":{}})");
  // English and German at two scales make 4, which holds on a machine without a Korean font too;
  // with one it is 6.
  EXPECT_GE(checked, 4);
}

TEST_F(ProgramDataTools, QuickAnalysisOpensAtTheSelectionAndItsTotalLandsUnderIt) {
  mcp::ControlClient& c = client();
  const std::filesystem::path gallery = std::filesystem::path(YXO_BINARY_DIR) / "data-tools-gallery";
  std::filesystem::create_directories(gallery);
  tools_engine(c, "range.setValues", R"({"range":"A1:B3","values":[[1,10],[2,20],[3,30]]})");
  tools_engine(c, "selection.set", R"({"range":"A1"})");
  tools_settle(c);
  // One cell is no block, and the next check covers the other case without a button: a block of
  // empty cells.
  EXPECT_TRUE(tools_quick(c).is_null()) << "one cell shows no button";
  tools_engine(c, "selection.set", R"({"range":"D1:E3"})");
  tools_settle(c);
  EXPECT_TRUE(tools_quick(c).is_null()) << "cells without data show no button";
  (void)tools_call(c, "ui.cell.drag", R"({"from":"A1","to":"B3"})");
  // The block is selected by a real drag here, unlike the engine selections above, so the pointer
  // events have to be taken before the button is looked for.
  tools_drain(c);
  JsonValue quick = tools_quick(c);
  ASSERT_TRUE(quick.is_object()) << "a block with data shows the button";
  EXPECT_EQ(quick.find("range")->as_string(), "A1:B3");
  EXPECT_FALSE(quick.find("open")->as_bool());
  // The button just outside the block's bottom-right corner.
  const JsonValue b3 = tools_call(c, "ui.cell.rect", R"({"cell":"B3"})");
  // The corner is the far edge of the block's last cell. The button is expected 3 pixels beyond it
  // in both directions, give or take 1.5.
  const double corner_x = b3.find("x")->as_number().as_f64() + b3.find("w")->as_number().as_f64();
  const double corner_y = b3.find("y")->as_number().as_f64() + b3.find("h")->as_number().as_f64();
  EXPECT_NEAR(quick.find("button")->items()[0].as_number().as_f64(), corner_x + 3, 1.5);
  EXPECT_NEAR(quick.find("button")->items()[1].as_number().as_f64(), corner_y + 3, 1.5);
  EXPECT_TRUE(tools_drew(tools_texts(c, "Quick Analysis"), "Quick Analysis"));

  // Opened: Formatting first; a hundred frames run no command.
  (void)tools_call(c, "ui.click", tools_middle(*quick.find("button")));
  tools_drain(c);
  // Fetched again after the click: the earlier copy still describes the closed button.
  quick = tools_quick(c);
  ASSERT_TRUE(quick.find("open")->as_bool());
  EXPECT_EQ(quick.find("tab")->as_string(), "Formatting");
  (void)tools_call(c, "ui.drawnTexts");
  tools_settle(c);
  const std::vector<std::string> formatting = tools_texts(c, "Quick Analysis");
  for (const char* t : {"Formatting", "Charts", "Totals", "Tables", "Data Bars", "Color Scale", "Icon Set", "Clear Formats"})
    EXPECT_TRUE(tools_drew(formatting, t)) << t;
  // The pictures and the palette switch come after this stretch, so that nothing but drawing lies
  // between the two readings.
  const std::uint64_t before = tools_engine_commands(c);
  for (int i = 0; i < 100; ++i) (void)tools_call(c, "ui.inspect");
  EXPECT_EQ(tools_engine_commands(c), before) << "the open popup ran an engine command";
  for (const bool dark : {false, true}) {
    (void)tools_call(c, "ui.set", dark ? R"({"dark":true})" : R"({"dark":false})");
    tools_settle(c);
    const auto [png, image] = tools_shot(c);
    std::ofstream(gallery / (std::string("quickAnalysis") + (dark ? "-dark" : "-light") + ".png"), std::ios::binary) << png;
  }
  (void)tools_call(c, "ui.set", R"({"dark":false})");
  // Escape closes the popup and keeps the button.
  (void)tools_call(c, "ui.key", R"({"key":"Escape"})");
  tools_drain(c);
  quick = tools_quick(c);
  ASSERT_TRUE(quick.is_object());
  EXPECT_FALSE(quick.find("open")->as_bool());

  // Totals, Sum: one formulas.autoSum over the block, the totals in row 4.
  (void)tools_call(c, "ui.click", tools_middle(*quick.find("button")));
  tools_drain(c);
  quick = tools_quick(c);
  (void)tools_call(c, "ui.click", tools_middle(quick.find("tabs")->items()[2]));
  tools_drain(c);
  quick = tools_quick(c);
  // The third tab, index 2, is the one clicked: the order is Formatting, Charts, Totals, Tables.
  EXPECT_EQ(quick.find("tab")->as_string(), "Totals");
  ASSERT_TRUE(quick.find("totalsOffered")->as_bool());
  ASSERT_EQ(quick.find("choices")->items().size(), 5u);
  // Each choice is an array of x, y, w, h and caption, so index 4 is the name. Checking it first
  // makes sure that the click on the first choice really means Sum.
  EXPECT_EQ(quick.find("choices")->items()[0].items()[4].as_string(), "Sum");
  {
    const auto [png, image] = tools_shot(c);
    std::ofstream(gallery / "quickAnalysis-totals.png", std::ios::binary) << png;
  }
  const std::size_t journal_before = tools_call(c, "engine.journal").items().size();
  (void)tools_call(c, "ui.click", tools_middle(quick.find("choices")->items()[0]));
  tools_drain(c);
  const std::vector<std::string> sent = tools_journal_since(c, journal_before);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], R"(formulas.autoSum {"function":"SUM","range":"A1:B3"})");
  // Row 4 is the first row under the block: 1 + 2 + 3 = 6 and 10 + 20 + 30 = 60.
  EXPECT_EQ(tools_cell(c, "A4"), "6");
  EXPECT_EQ(tools_cell(c, "B4"), "60");
  // The popup lies over the grid, so a click falling through it would have moved the active cell
  // away from A1.
  EXPECT_EQ(tools_name_box(c), "A1") << "the clicks on the popup were no cell clicks";

  // A block inside a table offers no totals, and says so.
  tools_engine(c, "range.setValues", R"({"range":"G1:H3","values":[["K","V"],["x",1],["y",2]]})");
  tools_engine(c, "insert.table", R"({"range":"G1:H3"})");
  // Only the table's body is selected, without its header row; columns G and H keep it apart from
  // the first block.
  tools_engine(c, "selection.set", R"({"range":"G2:H3"})");
  tools_settle(c);
  quick = tools_quick(c);
  ASSERT_TRUE(quick.is_object());
  (void)tools_call(c, "ui.click", tools_middle(*quick.find("button")));
  tools_drain(c);
  (void)tools_call(c, "ui.click", tools_middle(tools_quick(c).find("tabs")->items()[2]));
  tools_drain(c);
  (void)tools_call(c, "ui.drawnTexts");
  tools_settle(c);
  EXPECT_FALSE(tools_quick(c).find("totalsOffered")->as_bool());
  EXPECT_TRUE(tools_drew(tools_texts(c, "Quick Analysis"), "No safe totals destination is available for this selection."));
  // In Japanese, which has no spaces to break at, the sentence is broken
  // between its characters and stays inside the popup.
  (void)tools_call(c, "command", R"({"command":"app.language.set","params":{"language":"ja"}})");
  (void)test::wait_glyphs_arrived(c);
  (void)tools_call(c, "ui.drawnTexts");
  tools_settle(c);
  // Kept whole instead of going through tools_texts, because the search below needs the key and
  // the overrun of each entry as well as its text.
  const JsonValue drawn = tools_call(c, "ui.drawnTexts");
  bool found = false;
  for (const JsonValue& t : drawn.find("texts")->items()) {
    // The key is the English source sentence, so the entry can be found whatever language is
    // shown. Entries without a key are passed over.
    if (t.find("key")->is_null() || t.find("key")->as_string() != "No safe totals destination is available for this selection.")
      continue;
    found = true;
    EXPECT_NE(t.find("text")->as_string(), "No safe totals destination is available for this selection.");
    // No overrun entry means that the text fits. The message dereferences that entry, which is
    // fine because GoogleTest evaluates the streamed part only when the check fails, and then the
    // entry exists.
    EXPECT_EQ(t.find("overrun"), nullptr) << "runs past the popup by " << core::json::to_string(*t.find("overrun"));
  }
  // Guards the loop: without it, a sentence that was not drawn at all would pass unnoticed. The
  // message is cut to 2,000 characters to keep the log readable.
  EXPECT_TRUE(found) << core::json::to_string(drawn).substr(0, 2000);
  {
    const auto [png, image] = tools_shot(c);
    std::ofstream(gallery / "quickAnalysis-no-totals-ja.png", std::ios::binary) << png;
  }
  (void)tools_call(c, "command", R"({"command":"app.language.set","params":{"language":"en"}})");
}

// The strongly coloured pixels of a box of the shot, by colour (in steps of
// 16), keeping colours that cover at least `min_pixels`.
std::map<std::uint32_t, std::size_t> tools_hues(const Image& image, double x, double y, double w, double h,
                                                 std::size_t min_pixels) {
  std::map<std::uint32_t, std::size_t> count;
  // Clipped to the picture on the right and at the bottom, so a box that reaches past the edge
  // counts just the part that is there.
  for (auto py = static_cast<std::uint32_t>(y); py < static_cast<std::uint32_t>(y + h) && py < image.height; ++py) {
    for (auto px = static_cast<std::uint32_t>(x); px < static_cast<std::uint32_t>(x + w) && px < image.width; ++px) {
      const auto p = image.pixel(px, py);
      const int r = p[0], g = p[1], b = p[2];
      // The spread between the strongest and weakest channel tells colour from grey: (200, 210,
      // 190) has a spread of 20 and is skipped, (68, 114, 196) has 128 and is counted.
      if (std::max({r, g, b}) - std::min({r, g, b}) < 60) continue;  // greys, white and text
      // Dropping the low four bits of each channel lets nearly equal shades fall into one entry:
      // (68, 114, 196) becomes 4, 7, 12, stored as 0x47C.
      ++count[static_cast<std::uint32_t>((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4))];
    }
  }
  // Removes the thin mixed shades along smoothed edges, which would otherwise be counted as
  // colours of their own.
  std::erase_if(count, [&](const auto& e) { return e.second < min_pixels; });
  return count;
}

TEST_F(ProgramDataTools, InsertChartPreviewsTheChosenTypeOverTheSelection) {
  mcp::ControlClient& c = client();
  tools_engine(c, "range.setValues", R"({"range":"A1:B4","values":[["Fruit","Qty"],["apple",4],["pear",2],["fig",3]]})");
  tools_engine(c, "selection.set", R"({"range":"A1:B4"})");
  (void)tools_call(c, "ui.dialog", R"({"name":"recommendedCharts","tab":"All Charts"})");
  tools_settle(c);
  ASSERT_EQ(tools_dialog(c), "recommendedCharts");
  const std::filesystem::path gallery = std::filesystem::path(YXO_BINARY_DIR) / "data-tools-gallery";
  std::filesystem::create_directories(gallery);
  const JsonValue box = tools_call(c, "ui.button.rect", R"({"caption":"chart_preview"})");
  // The box is asked for under the caption chart_preview; a missing width means that no such
  // control was drawn, and the reads below would have nothing to read.
  ASSERT_TRUE(box.find("width") != nullptr) << "the preview's box is drawn";
  const double x = box.find("x")->as_number().as_f64(), y = box.find("y")->as_number().as_f64();
  const double w = box.find("width")->as_number().as_f64(), h = box.find("height")->as_number().as_f64();
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 216);
  // Clustered Column: one series, so its bars share one colour.
  auto [column_png, column] = tools_shot(c);
  std::ofstream(gallery / "recommendedCharts-preview-column.png", std::ios::binary) << column_png;
  // The scan is limited to the preview's box, so coloured parts of the dialog or the ribbon around
  // it do not count.
  const std::map<std::uint32_t, std::size_t> bars = tools_hues(column, x, y, w, h, 200);
  EXPECT_EQ(bars.size(), 1u) << "one series colour";
  // Pie: one wedge colour per point.
  tools_set(c, "type", R"("pie")");
  tools_settle(c);
  auto [pie_png, pie] = tools_shot(c);
  std::ofstream(gallery / "recommendedCharts-preview-pie.png", std::ios::binary) << pie_png;
  // At least three and not exactly three, since shades on both sides of a rounding step may split
  // one wedge into two entries.
  EXPECT_GE(tools_hues(pie, x, y, w, h, 200).size(), 3u) << "three wedges";
  // Nothing was inserted while choosing.
  const JsonValue sheet = tools_call(c, "document.inspect");
  // Searched in the serialized document: an opening brace right after the bracket means a list
  // with at least one chart, so an empty list passes.
  EXPECT_EQ(core::json::to_string(sheet).find("\"charts\":[{"), std::string::npos);
  tools_confirm(c);
  EXPECT_EQ(tools_dialog(c), "");
  // A number here means that a chart is selected after OK, which shows that one was inserted and
  // not just that the dialog closed.
  EXPECT_TRUE(tools_report(c).find("selectedChart")->is_number()) << "OK inserts the previewed chart";
}

TEST_F(ProgramDataTools, ArrowsAndEnterInTheColourPaletteLeaveTheSelectionWhereItWas) {
  mcp::ControlClient& c = client();
  tools_engine(c, "selection.set", R"({"range":"B2"})");
  tools_settle(c);
  // Alt, H, H: the fill colour's palette.
  (void)tools_call(c, "ui.key", R"({"key":"AltLeft"})");
  (void)tools_call(c, "ui.key", R"({"key":"H"})");
  (void)tools_call(c, "ui.key", R"({"key":"H"})");
  // All three keys have to be taken before the next step, or Down could arrive while the palette
  // is not open yet and move the selection.
  tools_drain(c);
  // Read with the palette already open, so what follows counts the commands of Down and Enter
  // alone.
  const std::size_t journal_before = tools_call(c, "engine.journal").items().size();
  (void)tools_call(c, "ui.key", R"({"key":"Down"})");
  tools_drain(c);
  EXPECT_EQ(tools_name_box(c), "B2") << "Down moved the palette's cursor, not the selection";
  (void)tools_call(c, "ui.key", R"({"key":"Enter"})");
  tools_drain(c);
  EXPECT_EQ(tools_name_box(c), "B2") << "Enter chose the colour, it did not move down";
  const std::vector<std::string> sent = tools_journal_since(c, journal_before);
  // One entry for both keys: Down may move the cursor in the palette without running a command,
  // and Enter applies the colour once.
  ASSERT_EQ(sent.size(), 1u) << "the palette took Enter";
  EXPECT_EQ(sent[0].substr(0, sent[0].find(' ')), "home.fillColor");
  // With the palette closed the arrows move the selection again.
  (void)tools_call(c, "ui.key", R"({"key":"Down"})");
  tools_drain(c);
  // One row below B2. This also shows that Enter closed the palette and gave the keyboard back to
  // the grid.
  EXPECT_EQ(tools_name_box(c), "B3");
}

}  // namespace
}  // namespace tabloom::gui
