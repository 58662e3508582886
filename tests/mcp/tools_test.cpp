// The tool calls: how each tool shapes its back-end calls (with a recording
// back-end), and the tools run through the headless back-end on a real
// workbook: open, write, evaluate, read, save and reopen.
#include "mcp/internal/tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>
#include <memory>
#include <string>

#include "core/json.h"
#include "engine/engine.h"
#include "fake_backend.h"
#include "mcp/headless.h"
#include "mcp/internal/json_text.h"

namespace tabloom::mcp {
namespace {

using core::json::JsonValue;
using test::FakeBackend;

using test::json;

// "method params" of every recorded call, params compact.
std::vector<std::string> calls_of(const FakeBackend& backend) {
  // Compact text makes parameters comparable whatever order a tool set them in, since members
  // print in byte order.
  std::vector<std::string> out;
  for (const FakeBackend::Call& c : backend.calls) out.push_back(c.method + " " + compact_json(c.params));
  return out;
}

// Each of these four tools makes one back-end call. Three go through engine.execute with a command
// name, while list_commands uses the engine.commands method directly and passes its arguments as
// they are.
TEST(ToolCalls, PickedArgumentsGoToOneCommand) {
  FakeBackend backend;
  // `input` is given before `cell` on purpose: the recorded call shows `cell` first, so the
  // expected text does not depend on the caller's order.
  ASSERT_FALSE(mcp_call_tool(backend, "set_cell", json(R"({"input":"=1","cell":"B2"})")).is_error);
  ASSERT_FALSE(mcp_call_tool(backend, "undo", json("{}")).is_error);
  ASSERT_FALSE(mcp_call_tool(backend, "list_commands", json(R"({"search":"Sort"})")).is_error);
  // With `params` left out, the tool still sends an empty object, as undo does when it gets no
  // arguments.
  ASSERT_FALSE(mcp_call_tool(backend, "execute_command", json(R"({"command":"sheet.insert"})")).is_error);
  EXPECT_EQ(
      calls_of(backend),
      (std::vector<std::string>{
          R"(engine.execute {"command":"cell.set","params":{"cell":"B2","input":"=1"}})",
          R"(engine.execute {"command":"edit.undo","params":{}})", R"(engine.commands {"search":"Sort"})",
          R"(engine.execute {"command":"sheet.insert","params":{}})"}));
}

TEST(ToolCalls, ResultsArePrettyJsonAndFailuresNameTheTool) {
  FakeBackend backend;
  // Canned replies and errors are keyed by the command name, such as cell.get, and not by the
  // method engine.execute that carries it.
  backend.replies["cell.get"] = json(R"({"value":"x","cell":"A1"})");
  backend.replies["file.new"] = JsonValue("done");
  // The outer result is compact, but its `text` is a string holding indented JSON, so the line
  // breaks show up as escapes. The reply was given with `value` first and comes back with `cell`
  // first.
  EXPECT_EQ(
      compact_json(tool_result(mcp_call_tool(backend, "get_cell", json(R"({"cell":"A1"})")))),
      R"({"content":[{"text":"{\n  \"cell\": \"A1\",\n  \"value\": \"x\"\n}","type":"text"}],"isError":false})");
  // A reply that is a bare string is still written as JSON, so the text keeps its quotes.
  EXPECT_EQ(mcp_call_tool(backend, "new_workbook", json("{}")).text, "\"done\"");
  backend.errors["file.open"] = "no such file";
  const ToolResult failed = mcp_call_tool(backend, "open_workbook", json(R"({"path":"x.xlsx"})"));
  EXPECT_TRUE(failed.is_error);
  // The prefix is the tool the caller used, not the command file.open that failed behind it.
  EXPECT_EQ(failed.text, "open_workbook: no such file");
}

// Each case must be refused by the tool layer itself, before the back-end sees anything. The NUL
// check also covers the `params` of execute_command, so the general tool cannot be used to go
// round it.
TEST(ToolCalls, ArgumentsThatWouldActElsewhereAreRefusedBeforeAnyCommand) {
  struct Case {
    const char* tool;
    std::string arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"open_workbook", std::string(R"({"path":"/tmp/ok.xlsx\u0000/../../etc/passwd"})"),
       "`path` holds a NUL character; no file has such a name"},
      {"execute_command", R"({"command":"file.saveAs","params":{"path":"a\u0000b.xlsx"}})",
       "`path` holds a NUL character; no file has such a name"},
      {"sort_range", R"({"keys":["ZZZZZZZZ"]})", "`column` \"ZZZZZZZZ\" is not a column of the sheet (A to XFD)"},
      {"sort_range", R"({"keys":[{"column":"XFE","order":"desc"}]})",
       "`column` \"XFE\" is not a column of the sheet (A to XFD)"},
      {"filter", R"({"column":"ZZZZZZZZ","values":["a"]})",
       "`column` \"ZZZZZZZZ\" is not a column of the sheet (A to XFD)"},
      {"write_range", R"({"range":"XFD1048576","values":[[1,2],[3,4]]})",
       "`values` (2 x 2) reach past the sheet's last row or column from XFD1048576"},
      {"write_range", R"({"range":"Sheet1!XFC1","values":[[1,2,3]]})",
       "`values` (1 x 3) reach past the sheet's last row or column from XFC1"},
  };
  for (const Case& c : cases) {
    // A fresh back-end for each case, so that the empty call list speaks for this case alone.
    FakeBackend backend;
    const ToolResult r = mcp_call_tool(backend, c.tool, json(c.arguments));
    EXPECT_TRUE(r.is_error) << c.arguments;
    EXPECT_EQ(r.text, std::string(c.tool) + ": " + c.error);
    EXPECT_TRUE(backend.calls.empty()) << c.arguments;
  }
  // What fits goes through.
  FakeBackend backend;
  // The 2 x 2 block covers columns XFC to XFD and rows 1048575 to 1048576, ending exactly on the
  // last cell, so the limit itself is allowed. The sort key below does the same for column XFD, in
  // lower case.
  EXPECT_FALSE(mcp_call_tool(backend, "write_range", json(R"({"range":"XFC1048575","values":[[1,2],[3,4]]})")).is_error);
  EXPECT_FALSE(mcp_call_tool(backend, "sort_range", json(R"({"keys":["xfd desc"]})")).is_error);
}

// Both spellings must lead to the same command and the same result: the sign is added when it is
// missing and not doubled when it is there. The result repeats the formula as it was sent, next to
// the value.
TEST(ToolCalls, EvaluateFormulaAddsTheEqualsSign) {
  FakeBackend backend;
  backend.replies["formulas.evaluate"] = json("6");
  for (const char* formula : {"SUM(A1:A3)", "=SUM(A1:A3)"}) {
    // The two rounds share one back-end, so the calls are cleared; otherwise index 0 would still
    // be the first round's call.
    backend.calls.clear();
    const ToolResult r =
        mcp_call_tool(backend, "evaluate_formula", json(std::string(R"({"formula":")") + formula + "\"}"));
    EXPECT_EQ(r.text, "{\n  \"formula\": \"=SUM(A1:A3)\",\n  \"result\": 6\n}");
    EXPECT_EQ(calls_of(backend)[0],
              R"~(engine.execute {"command":"formulas.evaluate","params":{"formula":"=SUM(A1:A3)"}})~");
  }
}

// The order of commands belongs to the tool, not to the caller: `borders` comes first in the
// arguments and home.borders runs last.
TEST(ToolCalls, FormatRangeRunsOneCommandPerFormatInAFixedOrder) {
  FakeBackend backend;
  const ToolResult r = mcp_call_tool(
      backend, "format_range",
      json(
          R"({"borders":{"preset":"all","style":"thin"},"horizontalAlign":"center","fontSize":12,"bold":true,"range":"A1:C1"})"));
  ASSERT_FALSE(r.is_error) << r.text;
  // Arguments map in different ways. `bold` becomes `on`, `fontSize` arrives as the floating-point
  // `size` 12.0, the value "center" picks the command home.alignCenter and is not sent, and the
  // members of `borders` are laid out beside `range`. The range is repeated in each command.
  EXPECT_EQ(
      calls_of(backend),
      (std::vector<std::string>{
          R"(engine.execute {"command":"home.bold","params":{"on":true,"range":"A1:C1"}})",
          R"(engine.execute {"command":"home.fontSize","params":{"range":"A1:C1","size":12.0}})",
          R"(engine.execute {"command":"home.alignCenter","params":{"range":"A1:C1"}})",
          R"(engine.execute {"command":"home.borders","params":{"preset":"all","range":"A1:C1","style":"thin"}})"}));
  EXPECT_EQ(compact_json(json(r.text)),
            R"({"applied":["home.bold","home.fontSize","home.alignCenter","home.borders"],"range":"A1:C1"})");

  FakeBackend failing;
  failing.errors["home.italic"] = "unknown command `home.italic`";
  // home.bold succeeds, home.italic fails, and the wrap command is not tried. The message lists
  // what had already run, so the caller knows which changes are in place.
  const ToolResult stopped = mcp_call_tool(
      failing, "format_range", json(R"({"range":"A1","italic":true,"bold":true,"wrapText":true})"));
  EXPECT_TRUE(stopped.is_error);
  EXPECT_EQ(
      stopped.text,
      R"(format_range: home.italic: unknown command `home.italic` (applied before the failure: ["home.bold"]))");
  // The two calls are home.bold and the failing home.italic, which also shows that no undo is sent
  // for the part already applied.
  EXPECT_EQ(failing.calls.size(), 2u);

  FakeBackend idle;
  const ToolResult nothing = mcp_call_tool(idle, "format_range", json(R"({"range":"A1"})"));
  EXPECT_TRUE(nothing.is_error);
  // `rfind` with position 0 giving 0 is a starts-with test; the rest of the list of formats is
  // left open so that a new one does not break this line.
  EXPECT_EQ(nothing.text.rfind("format_range: nothing to apply: give at least one of bold,", 0), 0u);
  EXPECT_TRUE(idle.calls.empty());
}

// A text key is a column and an optional direction, with extra spaces dropped and the direction
// read in any case: "  D   DESCENDING  " gives D and desc. Without a direction the order is asc.
// The letter case of the column is kept, and an object with an explicit null `order` passes it on,
// while one lacking `order` gets asc.
TEST(ToolCalls, SortKeysBecomeLevels) {
  FakeBackend backend;
  ASSERT_FALSE(
      mcp_call_tool(
          backend, "sort_range",
          json(
              R"({"keys":["B desc","c","  D   DESCENDING  ","E up",{"column":"F"},{"column":"G","order":null}],"header":true})"))
          .is_error);
  EXPECT_EQ(
      calls_of(backend)[0],
      R"(engine.execute {"command":"data.sort","params":{"header":true,"keys":[{"column":"B","order":"desc"},{"column":"c","order":"asc"},{"column":"D","order":"desc"},{"column":"E","order":"asc"},{"column":"F","order":"asc"},{"column":"G","order":null}]}})");
  // The tool checks for an empty list itself and does not count on the caller having applied
  // `minItems` from the schema.
  FakeBackend empty;
  const ToolResult r = mcp_call_tool(empty, "sort_range", json(R"({"keys":[]})"));
  EXPECT_EQ(r.text, "sort_range: `keys` needs at least one sort level");
  EXPECT_TRUE(empty.calls.empty());
}

// The data.filterBy call carries no range, so the tool sets the selection first and the order of
// the two calls matters. If selecting fails, filtering must not follow, since it would work with
// whatever was selected before.
TEST(ToolCalls, FilterSelectsFirstAndStopsWhenSelectionFails) {
  FakeBackend backend;
  ASSERT_FALSE(
      mcp_call_tool(backend, "filter", json(R"({"column":"C","range":"A1:C9","values":["x"]})")).is_error);
  EXPECT_EQ(calls_of(backend),
            (std::vector<std::string>{
                R"(engine.execute {"command":"selection.set","params":{"range":"A1:C9"}})",
                R"(engine.execute {"command":"data.filterBy","params":{"column":"C","values":["x"]}})"}));
  FakeBackend failing;
  failing.errors["selection.set"] = "bad range";
  // The error text has the tool name alone in front, unlike format_range, which also names the
  // failing command because it runs several.
  EXPECT_EQ(mcp_call_tool(failing, "filter", json(R"({"column":"C","range":"??"})")).text,
            "filter: bad range");
  EXPECT_EQ(failing.calls.size(), 1u);
}

// Without `path` the tool first asks document.inspect where the workbook lives. A null path is
// refused there, which is the single call counted below; a real path leads to file.save with empty
// parameters, leaving the target to the back-end.
TEST(ToolCalls, SaveWithoutPathNeedsAFileAndScreenshotNeedsAWindow) {
  FakeBackend never_saved;
  never_saved.replies["document.inspect"] = json(R"({"path":null})");
  const ToolResult r = mcp_call_tool(never_saved, "save_workbook", json("{}"));
  EXPECT_EQ(r.text,
            R"(save_workbook: this workbook has never been saved: pass `path` (e.g. "/tmp/book.xlsx"))");
  EXPECT_EQ(never_saved.calls.size(), 1u);

  FakeBackend saved;
  saved.replies["document.inspect"] = json(R"({"path":"/tmp/a.xlsx"})");
  ASSERT_FALSE(mcp_call_tool(saved, "save_workbook", json("{}")).is_error);
  EXPECT_EQ(calls_of(saved)[1], R"(engine.execute {"command":"file.save","params":{}})");

  // Without a window the refusal comes before any call. With one, the request goes to the method
  // ui.screenshot directly and not through engine.execute.
  FakeBackend headless;
  const ToolResult shot = mcp_call_tool(headless, "screenshot", json(R"({"path":"/tmp/x.png"})"));
  EXPECT_EQ(shot.text,
            "screenshot: no UI in headless mode: start the desktop program with `yxo-sheets --control 7979` and run "
            "the MCP server with `yxo-sheets-cli mcp --connect 7979`");
  EXPECT_TRUE(headless.calls.empty());
  FakeBackend windowed;
  windowed.ui = true;
  ASSERT_FALSE(mcp_call_tool(windowed, "screenshot", json(R"({"path":"/tmp/x.png"})")).is_error);
  EXPECT_EQ(calls_of(windowed)[0], R"(ui.screenshot {"path":"/tmp/x.png"})");
}

// ---- through the headless back-end ----

class HeadlessTools : public ::testing::Test {
 protected:
  // The workbook is created before the engine is moved into the back-end, which owns it from then
  // on and leaves the local pointer null. The process id in the directory name keeps test programs
  // running at the same time apart; tests within one process reuse the name, so TearDown has to
  // empty it.
  void SetUp() override {
    auto engine = std::make_unique<engine::Engine>();
    engine->new_workbook();
    backend_ = std::make_unique<HeadlessBackend>(std::move(engine));
    dir_ = std::filesystem::temp_directory_path() / ("yxo-mcp-tools-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Runs a tool that is expected to succeed and parses its text back into a value. As it returns a
  // value it cannot use ASSERT, so a failing tool is recorded with its message and a default
  // JsonValue is returned.
  JsonValue ok(std::string_view tool, std::string_view arguments) {
    const ToolResult r = mcp_call_tool(*backend_, tool, json(arguments));
    EXPECT_FALSE(r.is_error) << tool << ": " << r.text;
    return r.is_error ? JsonValue() : json(r.text);
  }
  std::unique_ptr<HeadlessBackend> backend_;
  std::filesystem::path dir_;
};

// The steps depend on one another: C2 is 50, so E2 holds 100 and E2+1 evaluates to 101. The values
// are then looked up again after a save and a reopen.
TEST_F(HeadlessTools, ARealWorkbookOpensChangesSavesAndReopens) {
  const std::string fixture = std::string(YXO_SHARED_FIXTURES_DIR) + "/inventory-table.xlsx";
  // The path is pasted into the JSON text without escaping, so it must hold no quote or backslash.
  // The same goes for `saved` below.
  ok("open_workbook", R"({"path":")" + fixture + R"("})");
  EXPECT_EQ(compact_json(*ok("read_range", R"({"range":"A1:C2"})").find("values")),
            R"([["Item","Type","Quantity"],[1.0,"Apple",50.0]])");
  ok("set_cell", R"({"cell":"E2","input":"=C2*2"})");
  EXPECT_EQ(compact_json(*ok("evaluate_formula", R"({"formula":"E2+1"})").find("result")), "101.0");
  const std::string saved = (dir_ / "copy.xlsx").string();
  ok("save_workbook", R"({"path":")" + saved + R"("})");
  // Starting a new workbook clears the document in memory. The null read from E2 confirms that, so
  // what is read after reopening can come from the file alone.
  ok("new_workbook", "{}");
  EXPECT_EQ(compact_json(*ok("read_range", R"({"range":"E2"})").find("values")), "[[null]]");
  ok("open_workbook", R"({"path":")" + saved + R"("})");
  // With `formulas` set the cell gives its formula text, and without it the computed 100.0. Both
  // have to survive the round trip.
  EXPECT_EQ(compact_json(*ok("read_range", R"({"range":"E2","formulas":true})").find("values")),
            R"([["=C2*2"]])");
  EXPECT_EQ(compact_json(*ok("read_range", R"({"range":"E2"})").find("values")), "[[100.0]]");
  // Saving without a path now goes to the reopened file.
  ok("write_range", R"({"range":"F1","values":[["note"]]})");
  // This save over the opened file passes without an `overwrite` flag, in contrast to the files in
  // SavingOverAFileLosesNothingUnasked.
  ok("save_workbook", "{}");
  ok("open_workbook", R"({"path":")" + saved + R"("})");
  EXPECT_EQ(compact_json(*ok("read_range", R"({"range":"F1"})").find("values")), R"([["note"]])");
}

TEST_F(HeadlessTools, ASheetValueThatNamesNoSheetIsAnError) {
  ok("set_cell", R"({"cell":"A1","input":"kept"})");
  // The back-end takes a command name as the method here, without going through a tool. Row 1
  // holds the only value written, so if the bad sheet index fell back to the current sheet, the
  // read at the end would no longer find it.
  const core::Result<JsonValue> refused = backend_->call("home.deleteRows", json(R"({"rows":"1:1","sheet":-1})"));
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("`sheet` must be a sheet name or a 0-based sheet index"), std::string::npos)
      << refused.error();
  EXPECT_EQ(compact_json(*ok("read_range", R"({"range":"A1"})").find("values")), R"([["kept"]])");
}

// Both workbooks hold something that saving would drop, so file.save over their own source must be
// refused until the caller passes `overwrite`. The refusal is matched by its wording, so that
// failing for another reason does not count.
TEST_F(HeadlessTools, SavingOverAFileLosesNothingUnasked) {
  const std::string linked = std::string(YXO_SHARED_FIXTURES_DIR) + "/../outside/linkedpic.xlsx";
  const std::string locked = std::string(YXO_SHARED_FIXTURES_DIR) + "/pass_protected.xlsx";
  for (const auto& [from, password] : {std::pair{linked, ""}, std::pair{locked, "123"}}) {
    const std::string copy = (dir_ / "copy.xlsx").string();
    // Both rounds use the same target name, so the second copy has to replace the first.
    std::filesystem::copy_file(from, copy, std::filesystem::copy_options::overwrite_existing);
    // Copying a file can carry over its permissions. A read-only fixture would then make the save
    // fail for a reason this test is not about.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    JsonValue open = JsonValue::object();
    open.set("path", copy);
    if (*password != '\0') open.set("password", std::string(password));
    ASSERT_TRUE(backend_->call("file.open", open).ok()) << from;
    JsonValue save = JsonValue::object();
    save.set("path", copy);
    const core::Result<JsonValue> refused = backend_->call("file.save", save);
    ASSERT_FALSE(refused.ok()) << from;
    EXPECT_NE(refused.error().find("saving over the file it was read from would lose"), std::string::npos)
        << refused.error();
    save.set("overwrite", true);
    EXPECT_TRUE(backend_->call("file.save", save).ok()) << from;
    // `force` closes the document whatever its state, so the next round starts without this one.
    ASSERT_TRUE(backend_->call("file.close", json(R"({"force":true})")).ok());
  }
}

// An entry must offer one `shortcut` for the running platform and must not leak the `shortcut_mac`
// member. The expected texts use Ctrl, and no shortcut may mention Cmd.
TEST_F(HeadlessTools, ListCommandsShowsTheShortcutsOfThisPlatform) {
  const JsonValue listing = ok("list_commands", "{}");
  ASSERT_TRUE(listing.is_array());
  std::map<std::string, std::string> shortcuts;
  for (const JsonValue& entry : listing.items()) {
    EXPECT_EQ(entry.find("shortcut_mac"), nullptr) << compact_json(entry);
    const JsonValue* shortcut = entry.find("shortcut");
    // Commands may have no shortcut, either absent or not a string, and are skipped. If edit.undo
    // were among them, the map lookup below would give an empty string and fail the comparison.
    if (shortcut == nullptr || !shortcut->is_string()) continue;
    EXPECT_EQ(shortcut->as_string().find("Cmd"), std::string::npos) << compact_json(entry);
    shortcuts[entry.find("id")->as_string()] = shortcut->as_string();
  }
  EXPECT_EQ(shortcuts["edit.undo"], "Ctrl+Z");
  EXPECT_EQ(shortcuts["edit.selectAll"], "Ctrl+A");
  // A search goes through the same rule.
  const JsonValue found = ok("list_commands", R"({"search":"edit.undo"})");
  ASSERT_FALSE(found.items().empty());
  EXPECT_EQ(compact_json(*found.items().front().find("shortcut")), R"("Ctrl+Z")");
}

TEST_F(HeadlessTools, TheBackendsOwnMethods) {
  EXPECT_EQ(backend_->call("ping", JsonValue()).value(), JsonValue("pong"));
  // Parameters that are not an object are reported in the same way as an object without `command`.
  EXPECT_EQ(backend_->call("engine.execute", json("5")).error(), "engine.execute: missing `command`");
  EXPECT_EQ(backend_->call("engine.execute", json(R"({"command":"cell.set","params":5})")).error(),
            "engine.execute: `params` of `cell.set` must be an object");
  // The journal starts empty although SetUp made a workbook, because that was a direct engine call
  // and not a command. The two refused calls above leave no entry either.
  EXPECT_EQ(backend_->call("engine.journal", JsonValue()).value(), JsonValue::array());
  ASSERT_TRUE(backend_->call("cell.set", json(R"({"cell":"A1","input":"7"})")).ok());
  const JsonValue journal = backend_->call("engine.journal", JsonValue()).value();
  ASSERT_FALSE(journal.items().empty());
  // cell.set was called by its own name, yet the journal stores it in the command and params form
  // that engine.execute takes.
  EXPECT_EQ(compact_json(journal.items().back()),
            R"({"command":"cell.set","params":{"cell":"A1","input":"7"}})");
  for (const char* method : {"ui.focus", "app.screenshot", "app.screenshotWindow"}) {
    EXPECT_EQ(backend_->call(method, JsonValue()).error(),
              std::string(method) +
                  ": no UI in headless mode: start the desktop program with `yxo-sheets --control 7979` and run "
                  "the MCP server with `yxo-sheets-cli mcp --connect 7979`");
  }
  EXPECT_EQ(backend_->call("cells.nothing", JsonValue()).error(), "unknown method `cells.nothing`");
  // The search ignores letter case, so both spellings must give equal lists, and a non-empty one,
  // since two empty lists would be equal too.
  const JsonValue lower = backend_->call("engine.commands", json(R"({"search":"cell."})")).value();
  const JsonValue upper = backend_->call("engine.commands", json(R"({"search":"CELL."})")).value();
  EXPECT_EQ(lower, upper);
  EXPECT_FALSE(lower.items().empty());
  // A search that is not a string is no error and does not narrow the list as "cell." does, so it
  // must return more rows.
  EXPECT_LT(lower.items().size(),
            backend_->call("engine.commands", json(R"({"search":5})")).value().items().size());
  EXPECT_FALSE(backend_->has_ui());
}

}  // namespace
}  // namespace tabloom::mcp
