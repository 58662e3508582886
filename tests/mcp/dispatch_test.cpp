// The MCP methods: initialize with its version choice and instructions, the
// tool list, tool calls refused before they run, resources read through the
// back-end, and the fixed answers of the other methods.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/json.h"
#include "fake_backend.h"
#include "mcp/internal/json_text.h"
#include "mcp/server.h"

namespace tabloom::mcp {
namespace {

using core::json::JsonValue;
using test::FakeBackend;

using test::json;

// GoogleTest builds a new fixture for each test, so the fake's calls, replies and errors start
// empty every time.
class Dispatch : public ::testing::Test {
 protected:
  Dispatch() : server_(std::make_unique<FakeBackend>()) {}
  // The downcast holds because the constructor above hands the server a FakeBackend. Tests use it
  // to set replies and errors before a request and to read the recorded calls after it.
  FakeBackend& backend() { return static_cast<FakeBackend&>(server_.backend()); }
  // The result's compact text, or "error {code}: {message}".
  std::string request(std::string_view method, std::string_view params = "null") {
    // The handler returns either a value or an RpcError. Turning both into text lets one string
    // comparison cover success and failure.
    RpcResult r = mcp_handle_request(server_, method, json(params));
    if (const RpcError* e = std::get_if<RpcError>(&r))
      return "error " + std::to_string(e->code) + ": " + e->message;
    // The expected texts below list object keys in alphabetical order, such as "content" before
    // "isError", whatever order the request used.
    return compact_json(std::get<JsonValue>(r));
  }
  McpServer server_;
};

TEST_F(Dispatch, InitializeChoosesAKnownVersionAndNamesTheBackend) {
  const JsonValue result = json(request("initialize", R"({"protocolVersion":"2024-11-05"})"));
  // A version the server knows is echoed back, although it is not the one used as the fallback
  // below.
  EXPECT_EQ(result.find("protocolVersion")->as_string(), "2024-11-05");
  // An unknown version, a version that is not a string, null params and an empty object all fall
  // back to the same version instead of giving an error.
  for (const char* params :
       {R"({"protocolVersion":"2099-01-01"})", R"({"protocolVersion":5})", "null", "{}"}) {
    EXPECT_EQ(json(request("initialize", params)).find("protocolVersion")->as_string(), "2025-06-18")
        << params;
  }
  EXPECT_EQ(
      compact_json(*result.find("capabilities")),
      R"({"prompts":{"listChanged":false},"resources":{"listChanged":false,"subscribe":false},"tools":{"listChanged":false}})");
  EXPECT_EQ(compact_json(*result.find("serverInfo")),
            R"({"name":"tabloom","title":"YXO Sheets","version":"0.9.0"})");
  const std::string& instructions = result.find("instructions")->as_string();
  // rfind with position 0 can match only at the very start, so this is a "starts with" check.
  EXPECT_EQ(instructions.rfind("YXO Sheets is a spreadsheet app (", 0), 0u);
  // The last words come from FakeBackend::describe(), which shows that the instructions name the
  // back-end actually in use.
  const std::string end = "list_functions lists the worksheet functions. Backend: fake back-end.";
  EXPECT_EQ(instructions.substr(instructions.size() - end.size()), end);
  EXPECT_NE(instructions.find(R"(Cells use A1 notation ("B2", "A1:D10", "Sheet2!A1:B3").)"),
            std::string::npos);
}

TEST_F(Dispatch, FixedAnswers) {
  EXPECT_EQ(request("ping", R"({"x":1})"), "{}");
  EXPECT_EQ(request("prompts/list"), R"({"prompts":[]})");
  EXPECT_EQ(request("prompts/get", R"({"name":"x"})"), "error -32602: no prompts are defined");
  EXPECT_EQ(request("resources/templates/list"), R"({"resourceTemplates":[]})");
  EXPECT_EQ(request("logging/setLevel", R"({"level":"debug"})"), "{}");
  EXPECT_EQ(request("completion/complete", R"({"ref":{}})"),
            R"({"completion":{"hasMore":false,"values":[]}})");
  // At this level a notification's name is an unknown method like any other.
  EXPECT_EQ(request("notifications/initialized"),
            "error -32601: method not found: notifications/initialized");
  // Method names are matched with their case: "ping" is answered above, "Ping" is not.
  EXPECT_EQ(request("Ping"), "error -32601: method not found: Ping");
  // None of the answers above may reach the back-end.
  EXPECT_TRUE(backend().calls.empty());
}

TEST_F(Dispatch, ToolsListIsTheTableAndStable) {
  // The cursor has no effect: the text is the same with and without it.
  const std::string first = request("tools/list", R"({"cursor":"x"})");
  EXPECT_EQ(first, request("tools/list"));
  // A tool added to or removed from the table changes this count.
  EXPECT_EQ(json(first).find("tools")->items().size(), 21u);
}

TEST_F(Dispatch, ToolCallsAreRefusedBeforeTheyRun) {
  EXPECT_EQ(request("tools/call"), "error -32602: missing tool `name`");
  // A name that is not a string is reported just like a missing one.
  EXPECT_EQ(request("tools/call", R"({"name":5})"), "error -32602: missing tool `name`");
  EXPECT_EQ(request("tools/call", R"({"name":"ping","arguments":[]})"),
            "error -32602: tool `arguments` must be an object");
  EXPECT_EQ(request("tools/call", R"({"name":"Get_cell","arguments":{}})"),
            "error -32602: unknown tool `Get_cell`");
  // Without `arguments` the call still gets as far as the argument check, which then names the
  // required `cell`.
  EXPECT_EQ(request("tools/call", R"({"name":"get_cell"})"),
            "error -32602: get_cell: missing required argument `cell`");
  // Checked before the next request, which does run, so that it covers the refusals alone.
  EXPECT_TRUE(backend().calls.empty());
  // Null arguments count as none: the tool runs with an empty object.
  EXPECT_EQ(request("tools/call", R"({"name":"inspect_workbook","arguments":null})"),
            R"({"content":[{"text":"{}","type":"text"}],"isError":false})");
  // ASSERT stops the test here if nothing was recorded, so the index below stays in range.
  ASSERT_EQ(backend().calls.size(), 1u);
  // The tool's name and the back-end's method differ: inspect_workbook calls document.inspect. The
  // "{}" in the reply is the fake's default answer.
  EXPECT_EQ(backend().calls[0].method, "document.inspect");
}

TEST_F(Dispatch, AFailedToolIsAResultNotAnRpcError) {
  // The error is keyed by the back-end method, cell.get, while the text the agent sees starts with
  // the tool's name, get_cell. The call itself is well formed, so the failure comes back as a
  // result with isError true.
  backend().errors["cell.get"] = "no such sheet";
  EXPECT_EQ(request("tools/call", R"({"name":"get_cell","arguments":{"cell":"Z!A1"}})"),
            R"({"content":[{"text":"get_cell: no such sheet","type":"text"}],"isError":true})");
}

TEST_F(Dispatch, ResourcesAreReadThroughTheBackend) {
  const JsonValue list = json(request("resources/list"));
  ASSERT_EQ(list.find("resources")->items().size(), 3u);
  EXPECT_EQ(
      compact_json(list.find("resources")->items()[1]),
      R"~({"description":"Every command: id, label, ribbon path, shortcut, params, enabled (engine.commands)","mimeType":"application/json","name":"commands","title":"Commands","uri":"tabloom://commands"})~");

  // The fake looks up engine.execute calls by their `command`, so the reply is stored under
  // formulas.functions even though the recorded method is engine.execute.
  backend().replies["formulas.functions"] = json(R"([{"name":"SUM"}])");
  EXPECT_EQ(
      request("resources/read", R"({"uri":"tabloom://functions"})"),
      R"({"contents":[{"mimeType":"application/json","text":"[\n  {\n    \"name\": \"SUM\"\n  }\n]","uri":"tabloom://functions"}]})");
  ASSERT_EQ(backend().calls.size(), 1u);
  EXPECT_EQ(backend().calls[0].method, "engine.execute");
  EXPECT_EQ(compact_json(backend().calls[0].params), R"({"command":"formulas.functions","params":{}})");

  // The scheme is compared with its case, and the refusal repeats the address as sent.
  EXPECT_EQ(request("resources/read", R"({"uri":"TABLOOM://workbook"})"),
            "error -32002: resource not found: TABLOOM://workbook");
  EXPECT_EQ(request("resources/read", "{}"), "error -32602: missing `uri`");
  // Unlike a failed tool, a back-end failure while reading a resource is an RPC error, and it
  // carries the back-end's message unchanged.
  backend().errors["document.inspect"] = "no workbook open";
  EXPECT_EQ(request("resources/read", R"({"uri":"tabloom://workbook"})"), "error -32603: no workbook open");
}

// Whichever back-end lists the commands (the desktop program's control
// channel gives its rows as they are), the agent reads Ctrl+ shortcuts.
TEST_F(Dispatch, CommandListingsShowTheShortcutsOfThisPlatform) {
  // Undo has Cmd+Z in both fields and must be shown as Ctrl+Z. The filter row has different keys
  // in its two fields, so its Ctrl+Shift+L must come from `shortcut`, not from a rewritten
  // `shortcut_mac`. A null shortcut stays null, and `shortcut_mac` is dropped from the rows.
  backend().replies["engine.commands"] =
      json(R"([{"id":"edit.undo","shortcut":"Cmd+Z","shortcut_mac":"Cmd+Z"},)"
           R"({"id":"data.filter","shortcut":"Ctrl+Shift+L","shortcut_mac":"Cmd+Shift+F"},{"id":"x","shortcut":null}])");
  const std::string shown =
      R"([{"id":"edit.undo","shortcut":"Ctrl+Z"},{"id":"data.filter","shortcut":"Ctrl+Shift+L"},{"id":"x","shortcut":null}])";
  const JsonValue tool = json(request("tools/call", R"({"name":"list_commands","arguments":{}})"));
  // The listing is JSON text inside a JSON string. Parsing it and writing it compactly again keeps
  // its indentation out of the comparison.
  EXPECT_EQ(compact_json(json(tool.find("content")->items()[0].find("text")->as_string())), shown);
  const JsonValue resource = json(request("resources/read", R"({"uri":"tabloom://commands"})"));
  EXPECT_EQ(compact_json(json(resource.find("contents")->items()[0].find("text")->as_string())), shown);
}

}  // namespace
}  // namespace tabloom::mcp
