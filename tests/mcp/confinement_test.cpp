// Automation confinement of the headless server: the --allow-commands
// parser, the roots, and the policy acting through the tools (by the
// engine's dispatch, never by a check of the server's own).
#include "mcp/confinement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/json.h"
#include "engine/engine.h"
#include "mcp/headless.h"
#include "mcp/internal/json_text.h"
#include "mcp/internal/tools.h"

namespace tabloom::mcp {
namespace {

using core::json::JsonValue;
namespace fs = std::filesystem;

// Checks confinement from the text of the options down to its effect on tool calls.
// parse_allowed_commands turns a list into an allow list, set_automation_roots joins it with the
// two optional roots into a policy, and the fixture's backend gives that policy to a headless
// engine. Tool calls then go through mcp_call_tool, so a refusal is seen as a client would see it.
// Where a refused write is tested, the disk is checked as well as the reply in most cases.
TEST(AllowedCommands, ParsesIdsGroupsAndComments) {
  core::Result<engine::CommandAllowList> list =
      parse_allowed_commands("cell.set, cell.get # the cells\n\tfile.*,,cell.set\r\n");
  ASSERT_TRUE(list.ok()) << list.error();
  // Commas, blanks, tabs and line ends all separate items, and a comment runs to the end of its
  // line. The empty item between the two commas and the second cell.set disappear, and the entries
  // come out sorted.
  EXPECT_EQ(allow_list_entries(list.value()), (std::vector<std::string>{"cell.get", "cell.set", "file.*"}));
  EXPECT_TRUE(list.value().allows("file.open"));
  // The name is neither one of the listed ids nor in the file group, and a likeness to cell.get
  // does not count.
  EXPECT_FALSE(list.value().allows("cells.x"));
}

TEST(AllowedCommands, RefusesBadItems) {
  // One bad item refuses the whole list, as the last case shows with a valid cell.set before it. A
  // list holding nothing but separators and comments is an error too, not a policy that allows
  // nothing.
  const std::pair<std::string, std::string> cases[] = {
      {" , # only a comment\n,", "the command list is empty"},
      {"cell", "unknown command `cell` (yxo-sheets-cli commands lists them)"},
      {".*", "bad command group `.*`: use `group.*`"},
      {"ce*ll.*", "bad command group `ce*ll.*`: use `group.*`"},
      {"cell*", "bad command pattern `cell*`: only a trailing `.*` is allowed"},
      {"cell.set nosuchgroup.*", "`nosuchgroup.*` matches no command"},
  };
  for (const auto& [text, error] : cases) {
    core::Result<engine::CommandAllowList> list = parse_allowed_commands(text);
    ASSERT_FALSE(list.ok()) << text;
    EXPECT_EQ(list.error(), error);
  }
  std::string exact = "cell.set";
  // Padding counts towards the length: 8 bytes of command and 262136 spaces are just accepted, and
  // one more space is refused.
  exact.resize(kMaxCommandListBytes, ' ');
  EXPECT_TRUE(parse_allowed_commands(exact).ok());
  exact.push_back(' ');
  EXPECT_EQ(parse_allowed_commands(exact).error(), "command list too long: 262145 bytes (at most 262144)");
}

class Confined : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("yxo-mcp-confined-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "in");
    fs::create_directories(base_ / "out");
    std::ofstream(base_ / "in" / "data.csv") << "a,b\n1,2\n";
    // This file lies beside both roots, as the target that must stay out of reach.
    std::ofstream(base_ / "secret.csv") << "x\n";
  }
  void TearDown() override { fs::remove_all(base_); }

  // The workbook is created before the policy is attached, so the setup itself is not subject to
  // an allow list.
  std::unique_ptr<HeadlessBackend> backend(engine::AutomationPolicyRef policy) {
    auto engine = std::make_unique<engine::Engine>();
    engine->new_workbook();
    auto b = std::make_unique<HeadlessBackend>(std::move(engine));
    b->with_policy(std::move(policy));
    return b;
  }
  ToolResult call(Backend& b, std::string_view tool, const std::string& arguments) {
    return mcp_call_tool(b, tool, core::json::parse(arguments).value());
  }
  std::string path(const std::string& name) const { return (base_ / name).string(); }
  fs::path base_;
};

TEST_F(Confined, RootsAreResolvedOrRefusedAsWritten) {
  // With no option given there is no policy object at all, which is how an unconfined server is
  // told apart.
  EXPECT_EQ(set_automation_roots(std::nullopt, std::nullopt, std::nullopt).value(), nullptr);
  // An empty root is not the same as an absent one: it is refused, so an unset shell variable
  // cannot quietly switch the confinement off.
  EXPECT_EQ(set_automation_roots(std::string(), std::nullopt, std::nullopt).error(),
            "the read root is empty");
  const std::string missing = path("nope");
  // Only the start is compared, because the system's own reason follows the colon.
  EXPECT_EQ(set_automation_roots(std::nullopt, missing, std::nullopt)
                .error()
                .rfind("the write root " + missing + ": ", 0),
            0u);
  EXPECT_EQ(set_automation_roots(path("secret.csv"), std::nullopt, std::nullopt).error(),
            "the read root " + path("secret.csv") + " is not a folder");
  // The root is resolved when the policy is made, so the notice shows the folder without the
  // detour through "..".
  const engine::AutomationPolicyRef policy =
      set_automation_roots(path("in/../in"), std::nullopt, std::nullopt).value();
  ASSERT_NE(policy, nullptr);
  EXPECT_EQ(confinement_notice(*policy),
            "automation confinement enabled (read root: " + fs::canonical(base_ / "in").string() +
                ", write root: none, commands: all)");
}

TEST_F(Confined, EveryPathAToolReadsOrWritesStaysBeneathItsRoot) {
  auto b = backend(set_automation_roots(path("in"), path("out"), std::nullopt).value());
  EXPECT_FALSE(call(*b, "open_workbook", R"({"path":")" + path("in/data.csv") + R"("})").is_error);
  const ToolResult outside = call(*b, "open_workbook", R"({"path":")" + path("secret.csv") + R"("})");
  EXPECT_TRUE(outside.is_error);
  EXPECT_NE(outside.text.find("automation path rejected"), std::string::npos) << outside.text;
  // As text this path begins with the read root, and only resolving the ".." shows that it leaves
  // it. A plain prefix comparison would let it through.
  const ToolResult escape = call(*b, "open_workbook", R"({"path":")" + path("in/../secret.csv") + R"("})");
  EXPECT_TRUE(escape.is_error) << escape.text;

  EXPECT_FALSE(call(*b, "save_workbook", R"({"path":")" + path("out/copy.xlsx") + R"("})").is_error);
  EXPECT_TRUE(fs::exists(base_ / "out" / "copy.xlsx"));
  // The roots do not stand in for each other: a folder that may be read is still closed to
  // writing.
  const ToolResult write_in = call(*b, "save_workbook", R"({"path":")" + path("in/copy.xlsx") + R"("})");
  EXPECT_TRUE(write_in.is_error);
  // The reply alone would not show whether a file had been written before the error.
  EXPECT_FALSE(fs::exists(base_ / "in" / "copy.xlsx"));
  // The generic tool reaches the same checks.
  const ToolResult generic = call(
      *b, "execute_command", R"({"command":"file.open","params":{"path":")" + path("secret.csv") + R"("}})");
  EXPECT_TRUE(generic.is_error);
}

TEST_F(Confined, OnlyAReadRootRefusesEveryWrite) {
  auto b = backend(set_automation_roots(path("in"), std::nullopt, std::nullopt).value());
  // The target is inside the read root, so the refusal comes from the missing write root and not
  // from the place.
  const ToolResult r = call(*b, "save_workbook", R"({"path":")" + path("in/x.xlsx") + R"("})");
  EXPECT_TRUE(r.is_error);
  EXPECT_NE(r.text.find("automation filesystem access is not granted: write root is absent"),
            std::string::npos)
      << r.text;
}

TEST_F(Confined, AnAllowListLimitsCommandsAndTheirListing) {
  // No roots are given here, so the allow list alone decides: set_cell runs cell.set, which cell.*
  // covers, and save_workbook runs file.save, which it does not.
  auto b = backend(
      set_automation_roots(std::nullopt, std::nullopt, parse_allowed_commands("cell.*").value()).value());
  EXPECT_FALSE(call(*b, "set_cell", R"({"cell":"A1","input":"1"})").is_error);
  const ToolResult save = call(*b, "save_workbook", R"({"path":")" + path("out/x.xlsx") + R"("})");
  EXPECT_EQ(
      save.text,
      "save_workbook: command `file.save` is not allowed: it is not on this session's --allow-commands list");
  EXPECT_FALSE(fs::exists(base_ / "out" / "x.xlsx"));
  const JsonValue listed = b->call("engine.commands", JsonValue::object()).value();
  // An empty listing would let the loop below pass without checking anything.
  ASSERT_FALSE(listed.items().empty());
  for (const JsonValue& info : listed.items()) EXPECT_EQ(info.find("id")->as_string().rfind("cell.", 0), 0u);
}

}  // namespace
}  // namespace tabloom::mcp
