// The built program serving MCP over pipes: a whole session on a workbook,
// replies flushed line by line, an oversized line survived, the start-up
// notices about confinement, option errors, and send and mcp --connect
// against a small control server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"
#include "control_stub.h"
#include "core/json.h"
#include "mcp/server.h"

namespace tabloom::mcp {
namespace {

using core::json::JsonValue;
using test::ChildProcess;
namespace fs = std::filesystem;

// Runs the built program as a child process and checks its exit code, standard output and standard
// error. Sessions that need a reply before the next request hold a ChildProcess and alternate send
// and read_line; the others go through run_cli, which writes its whole input and then collects
// what came back. call_line builds a tool request and tool_value unwraps a successful reply to
// one. The connected cases put a ControlStub in place of the app, and it has to hold the same
// token that the child gets through its environment.
const std::string kCliToken = "fedcba9876543210fedcba9876543210";

struct CliRun {
  int code = -1;
  std::string out;
  std::string err;
};

// The input is written in full before any output is read, and finish then closes standard input,
// which is how an mcp run learns that the session is over.
CliRun run_cli(const std::vector<std::string>& args, const std::string& input = "",
            const std::vector<std::string>& env = {}) {
  ChildProcess child(YXO_CLI_PATH, args, env);
  child.send(input);
  CliRun run;
  run.code = child.finish(&run.out, &run.err);
  return run;
}

// The arguments are pasted in as raw JSON and must stay on one line, since a line feed ends the
// message. call_line(7, "new_workbook", "{}") gives an object with id 7 whose params are
// {"name":"new_workbook","arguments":{}}.
std::string call_line(int id, const std::string& tool, const std::string& arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" + tool +
         R"(","arguments":)" + arguments + "}}\n";
}

// The text of a tool result reply, checked to be a success.
JsonValue tool_value(const std::string& reply) {
  const JsonValue r = core::json::parse(reply).value();
  const JsonValue* result = r.find("result");
  EXPECT_NE(result, nullptr) << reply;
  // The checks above do not stop the function, because gtest's ASSERT macros need one that returns
  // void. An error reply therefore has to leave here, before the pointer is followed.
  if (result == nullptr) return JsonValue();
  EXPECT_FALSE(result->find("isError")->as_bool()) << reply;
  // The tool's value is JSON inside a JSON string, so it is parsed a second time.
  return core::json::parse(result->find("content")->items()[0].find("text")->as_string()).value();
}

class CliMcp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together give each test its own folder, even when several
    // test processes run at once.
    dir_ = fs::temp_directory_path() / ("yxo-cli-mcp-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would otherwise bring its files into
    // this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(CliMcp, AWholeSessionLineByLine) {
  ChildProcess child(YXO_CLI_PATH, {"mcp"});
  // Each reply arrives before the next request is written.
  child.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})" "\n");
  const JsonValue init = core::json::parse(child.read_line()).value();
  EXPECT_EQ(init.find("result")->find("protocolVersion")->as_string(), "2025-06-18");
  // A notification gets no reply, so the next line read belongs to request 2. If one were sent,
  // every later read would be off by one.
  child.send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n");
  child.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" "\n");
  // The number of tools is pinned: adding or removing one has to change it here too.
  EXPECT_EQ(core::json::parse(child.read_line()).value().find("result")->find("tools")->items().size(), 21u);

  child.send(call_line(3, "write_range", R"({"range":"A1","values":[["Item","Cost"],["Rent",1200],["Food",300]]})"));
  tool_value(child.read_line());
  // The raw string needs the ~ delimiter because the formula ends in a parenthesis followed by a
  // quote, which would close a plain R"(...)" early.
  child.send(call_line(4, "set_cell", R"~({"cell":"B4","input":"=SUM(B2:B3)"})~"));
  tool_value(child.read_line());
  child.send(call_line(5, "evaluate_formula", R"({"formula":"B4/2"})"));
  // B4 is 1200 + 300 = 1500, so half of it is 750. The parsed reply is a temporary that lives to
  // the end of this statement, which keeps the pointer from find valid while it is printed.
  EXPECT_EQ(core::json::to_string(*tool_value(child.read_line()).find("result")), "750.0");
  const std::string saved = path("budget.xlsx");
  // The path goes into the JSON unescaped, so it must not contain quotes or backslashes.
  child.send(call_line(6, "save_workbook", R"({"path":")" + saved + R"("})"));
  tool_value(child.read_line());
  // Emptying the workbook first makes the later read prove that the cells came from the saved file
  // and not from memory.
  child.send(call_line(7, "new_workbook", "{}"));
  tool_value(child.read_line());
  child.send(call_line(8, "open_workbook", R"({"path":")" + saved + R"("})"));
  tool_value(child.read_line());
  child.send(call_line(9, "read_range", R"({"range":"A1:B4"})"));
  // A4 was never written and comes back as null, while B4 comes back as its computed value, not
  // its formula.
  EXPECT_EQ(core::json::to_string(*tool_value(child.read_line()).find("values")),
            R"([["Item","Cost"],["Rent",1200.0],["Food",300.0],[null,1500.0]])");
  // A command that would open a file dialog is refused, not waited on.
  child.send(call_line(10, "execute_command", R"({"command":"file.open"})"));
  EXPECT_NE(child.read_line().find("invalid parameters for `file.open`: missing `path` or `base64`: programmatic calls never open dialogs"),
            std::string::npos);
  std::string rest, err;
  EXPECT_EQ(child.finish(&rest, &err), 0);
  // Nothing may be left over: each request had exactly one line in reply, and the notices went to
  // standard error.
  EXPECT_EQ(rest, "");
  EXPECT_NE(err.find("yxo-sheets-cli: MCP server on stdio (headless (in-process engine, no window))\n"), std::string::npos);
  EXPECT_NE(err.find("yxo-sheets-cli: automation confinement is off"), std::string::npos) << err;
}

// A whole number an agent writes as 2.0 (as read_range gives numbers back)
// is that integer for a tool's argument and a command's parameter; 2.5 is
// refused by name.
TEST_F(CliMcp, WholeNumbersWrittenWithAFractionAreIntegers) {
  ChildProcess child(YXO_CLI_PATH, {"mcp"});
  int id = 1;
  // Sends one request with the next id and returns its raw reply line, for the caller to unwrap or
  // to search for an error.
  const auto call = [&](const std::string& tool, const std::string& arguments) {
    child.send(call_line(id++, tool, arguments));
    return child.read_line();
  };
  // Three separate edits of one cell give undo a history to walk: two steps back from 3 is 1.
  for (const char* input : {"1", "2", "3"}) tool_value(call("set_cell", R"({"cell":"A1","input":")" + std::string(input) + R"("})"));
  tool_value(call("undo", R"({"steps":2.0})"));
  EXPECT_EQ(core::json::to_string(*tool_value(call("read_range", R"({"range":"A1"})")).find("values")), "[[1.0]]");
  tool_value(call("execute_command", R"({"command":"home.insertRows","params":{"rows":"1:1","count":3.0}})"));
  // Three rows inserted above row 1 move the value from A1 to A4.
  EXPECT_EQ(core::json::to_string(*tool_value(call("read_range", R"({"range":"A4"})")).find("values")), "[[1.0]]");
  // The reply is searched as raw JSON, so the quotes around integer still carry their backslashes.
  EXPECT_NE(call("undo", R"({"steps":2.5})").find(R"(undo: argument `steps` must be of type \"integer\")"),
            std::string::npos);
  EXPECT_NE(call("execute_command", R"({"command":"home.insertRows","params":{"rows":"1:1","count":2.5}})")
                .find("`count` must be a whole number of at least 1"),
            std::string::npos);
  std::string rest, err;
  EXPECT_EQ(child.finish(&rest, &err), 0);
}

TEST_F(CliMcp, AnOversizedLineIsAnsweredAndServingGoesOn) {
  // The padding alone fills the limit, so the line is over it whatever the rest of the message
  // adds.
  const std::string big = R"({"id":1,"method":"ping","params":{"pad":")" + std::string(kMaxMessageBytes, 'x') + "\"}}\n";
  const CliRun run = run_cli({"mcp"}, big + R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n");
  EXPECT_EQ(run.code, 0);
  // The refusal carries a null id although the line had id 1, and the ping after it is answered as
  // usual: the rest of the long line was not taken for another message.
  EXPECT_EQ(run.out,
            R"~({"error":{"code":-32600,"message":"message too large (16 MB max)"},"id":null,"jsonrpc":"2.0"})~" "\n"
            R"({"id":2,"jsonrpc":"2.0","result":{}})" "\n");
}

TEST_F(CliMcp, AClosedOutputEndsTheServerWithItsError) {
  ChildProcess child(YXO_CLI_PATH, {"mcp"});
  // This comes before the request, so that the reply is written to a pipe with no reader. The
  // constructor ignores SIGPIPE and an ignored signal stays ignored across exec, so the child can
  // see a write error instead of being killed.
  child.close_output();
  child.send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
  std::string err;
  EXPECT_EQ(child.finish(nullptr, &err), 1);
  EXPECT_NE(err.find("yxo-sheets-cli: Broken pipe\n"), std::string::npos) << err;
}

TEST_F(CliMcp, ConfinementIsAnnouncedAndAppliesToTheInputFile) {
  fs::create_directories(dir_ / "in");
  std::ofstream(dir_ / "in" / "a.csv") << "1,2\n";
  std::ofstream(dir_ / "outside.csv") << "3\n";
  // The notice prints the resolved root, which differs from path("in") where the temporary folder
  // is reached through a symbolic link.
  const std::string root = fs::canonical(dir_ / "in").string();
  const CliRun ok = run_cli({"mcp", "--automation-read-root", path("in"), "--in", path("in/a.csv")});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_NE(ok.err.find("yxo-sheets-cli: automation confinement enabled (read root: " + root +
                        ", write root: none, commands: all)\n"),
            std::string::npos)
      << ok.err;
  // The file named by --in is held to the read root like a path from a client, and the program
  // ends without serving.
  const CliRun refused = run_cli({"mcp", "--automation-read-root", path("in"), "--in", path("outside.csv")});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("automation path rejected"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
}

TEST_F(CliMcp, OptionErrorsStopBeforeAnythingRuns) {
  fs::create_directories(dir_ / "folder");
  std::ofstream(dir_ / "long.txt") << std::string(262145, ' ');
  // The command's 8 bytes and the spaces make exactly 262144, the longest file accepted; long.txt
  // above is one byte longer.
  std::ofstream(dir_ / "fits.txt") << "cell.get" << std::string(262144 - 8, ' ');
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"mcp", "--connect", "1", "--allow-commands", "cell.*"},
       "yxo-sheets-cli: mcp: automation confinement flags apply only to the headless server and cannot be used with "
       "--connect\n"},
      {{"mcp", "--allow-commands", "--in", "x.xlsx"}, "yxo-sheets-cli: --allow-commands needs a value (see `yxo-sheets-cli mcp --help`)\n"},
      {{"mcp", "--allow-commands", "@" + path("folder")},
       "yxo-sheets-cli: --allow-commands: " + path("folder") + " is not a regular file\n"},
      {{"mcp", "--allow-commands", "@" + path("long.txt")},
       "yxo-sheets-cli: --allow-commands: " + path("long.txt") + " is too long (more than 262144 bytes)\n"},
      {{"mcp", "--allow-commands", "cell"},
       "yxo-sheets-cli: --allow-commands: unknown command `cell` (yxo-sheets-cli commands lists them)\n"},
      {{"mcp", "--automation-read-root", "a", "--automation-read-root", "b"},
       "yxo-sheets-cli: --automation-read-root given twice (see `yxo-sheets-cli mcp --help`)\n"},
      {{"mcp", "--automation-write-root", ""}, "yxo-sheets-cli: mcp: the write root is empty\n"},
      {{"send", "5000"}, "yxo-sheets-cli: missing <method> (see `yxo-sheets-cli send --help`)\n"},
      {{"send", "5000", "ping", "{oops"}, "yxo-sheets-cli: bad JSON params: "},
      {{"send", "5000", "ping", "{}", "extra"},
       "yxo-sheets-cli: unexpected argument `extra` (see `yxo-sheets-cli send --help`)\n"},
  };
  for (const auto& [args, error] : cases) {
    const CliRun run = run_cli(args);
    EXPECT_EQ(run.code, 1) << args.back();
    // Only the beginning is compared, because the message for bad JSON goes on with the parser's
    // own detail.
    EXPECT_EQ(run.err.substr(0, error.size()), error) << run.err;
    EXPECT_EQ(run.out, "");
  }
  const CliRun fits = run_cli({"mcp", "--allow-commands", "@" + path("fits.txt")});
  EXPECT_EQ(fits.code, 0) << fits.err;
  EXPECT_NE(fits.err.find("commands: cell.get)"), std::string::npos) << fits.err;
}

TEST_F(CliMcp, SendAndConnectTalkToTheControlServer) {
  // The stub answers with the request it got, so the output of send shows what went over the wire.
  test::ControlStub stub(kCliToken, [](const std::string& request, int) {
    const JsonValue r = core::json::parse(request).value();
    return test::ControlStub::Action{test::ControlStub::Action::Kind::Reply,
                                     R"({"id":)" + core::json::to_string(*r.find("id")) +
                                         R"(,"ok":true,"result":{"got":)" + request + "}}"};
  });
  const std::string port = std::to_string(stub.port());
  const std::vector<std::string> env = {"TABLOOM_CONTROL_TOKEN=" + kCliToken};
  const CliRun sent = run_cli({"send", port, "cell.get", R"({"cell":"A1"})"}, "", env);
  EXPECT_EQ(sent.code, 0) << sent.err;
  // A brace followed by a line feed shows that send prints the result indented over several lines.
  EXPECT_EQ(sent.out.substr(0, 2), "{\n");
  EXPECT_NE(sent.out.find(R"("method": "cell.get")"), std::string::npos) << sent.out;

  const CliRun served = run_cli({"mcp", "--connect", port},
                             R"({"jsonrpc":"2.0","id":1,"method":"initialize"})" "\n" +
                                 call_line(2, "set_cell", R"({"cell":"A1","input":"5"})"),
                             env);
  EXPECT_EQ(served.code, 0) << served.err;
  EXPECT_NE(served.out.find("Backend: connected to the YXO Sheets app at 127.0.0.1:" + port + "."), std::string::npos);
  EXPECT_NE(served.err.find("automation confinement does not apply to a connected server"), std::string::npos);
  const std::vector<std::string> requests = stub.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The first request was send's; initialize is answered without the app.
  EXPECT_EQ(requests[1], R"({"id":1,"method":"engine.execute","params":{"command":"cell.set","params":{"cell":"A1","input":"5"}}})");
  // The token must not show up in anything the program prints.
  EXPECT_EQ(served.err.find(kCliToken), std::string::npos);
  EXPECT_EQ(served.out.find(kCliToken), std::string::npos);
}

TEST_F(CliMcp, NothingListeningNamesTheAddressAndThePort) {
  std::uint16_t port = 0;
  {
    test::ControlStub stub(kCliToken, [](const std::string&, int) { return test::ControlStub::Action{}; });
    // The port is free again once the stub is destroyed at the end of this block, so the
    // connection below is refused.
    port = stub.port();
  }
  const std::string p = std::to_string(port);
  const CliRun run = run_cli({"send", p, "ping"}, "", {"TABLOOM_CONTROL_TOKEN=" + kCliToken});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "yxo-sheets-cli: cannot connect to the YXO Sheets app at 127.0.0.1:" + p +
                         ": Connection refused (start it with `yxo-sheets --control " + p + "`)\n");
}

}  // namespace
}  // namespace tabloom::mcp
