// The automation policy held by the engine and enforced by dispatch: the
// allow-list for every command (nested ones too, also on a fresh engine a
// handler makes), clones keeping the policy, and file.open / file.save
// through execute() confined to the read and write roots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace automation_dispatch_test {
namespace {

using enum CommandFlags;

using namespace test_util;

using core::json::JsonValue;
namespace fs = std::filesystem;

// Runs commands through the engine under an installed policy and checks what is refused, with what
// text, and what is left behind. One half confines command ids, including commands that other
// commands start; the other confines file paths to a read root and a write root in a temporary
// folder. A policy is built first, then installed on the engine, and from then on each dispatch
// consults it. Refusals are compared as full strings, and journal size, document count and folder
// contents show that a refused command had no effect.
AutomationPolicyRef allow_only(std::vector<std::string> entries) {
  CommandAllowList list;
  for (const std::string& e : entries) list.add_entry(e);
  return std::make_shared<const AutomationPolicy>(
      AutomationPolicy::make(list, std::nullopt, std::nullopt).value());
}

// The id in the message tells which command was stopped, which matters where an allowed outer
// command starts a forbidden inner one.
std::string refusal_of(std::string_view id) {
  return "command `" + std::string(id) +
         "` is not allowed: it is not on this session's --allow-commands list";
}

TEST(AutomationDispatch, OnlyAllowedCommandsRun) {
  Engine engine;
  engine.new_workbook();
  install_automation_policy(engine, allow_only({"cell.*", "sheet.read"}));
  EXPECT_TRUE(execute(engine, "cell.set", js(R"({"cell": "A1", "input": "1"})")).ok());
  EXPECT_TRUE(execute(engine, "sheet.read", js("{}")).ok());
  // `dispatch_command` keeps the error's kind, whereas `execute` reports a failure as plain text,
  // so the kind can be checked only on this path.
  CommandResult<JsonValue> refused = dispatch_command(engine, "range.setValues", js(R"({"values": [[1]]})"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), CommandError::Kind::Failed);
  EXPECT_EQ(refused.error().text(), refusal_of("range.setValues"));
  // This id is not on the allow-list either, yet it is reported as unknown: an id that is not
  // registered gets that answer first.
  EXPECT_EQ(dispatch_command(engine, "no.such", js("{}")).error().text(), "unknown command `no.such`");
  EXPECT_EQ(engine.journal.size(), 1u);  // cell.set only
  // A clone for an all-or-nothing run keeps the confinement.
  Engine copy = engine.clone();
  EXPECT_EQ(dispatch_command(copy, "range.setValues", js("{}")).error().text(),
            refusal_of("range.setValues"));
  // The call refused above now succeeds on the same engine, so the refusal came from the policy
  // and not from the parameters.
  clear_automation_policy(engine);
  EXPECT_TRUE(execute(engine, "range.setValues", js(R"({"values": [[1]]})")).ok());
}

// Counts how often the body of `inner_command` was reached. A refusal must leave it unchanged.
int g_inner_runs = 0;

CommandResult<JsonValue> inner_command(Engine&, const JsonValue&) {
  ++g_inner_runs;
  return JsonValue();
}
// Dispatches on the engine it was given and returns the inner result as its own, so an inner
// refusal surfaces as the outer command's error.
CommandResult<JsonValue> nested_command(Engine& engine, const JsonValue&) {
  return dispatch_command(engine, "range.inner", JsonValue());
}
// The new engine has no policy installed. A check that looked only at the engine's own policy
// would let this inner command through, so confinement has to follow the running command.
CommandResult<JsonValue> fresh_engine_command(Engine&, const JsonValue&) {
  Engine fresh;
  fresh.new_workbook();
  return dispatch_command(fresh, "range.inner", JsonValue());
}

TEST(AutomationDispatch, NestedCommandsAreConfinedToo) {
  // The ids are chosen for the allow-list used below: `cell.*` admits both outer commands but not
  // `range.inner`.
  const std::vector<CommandDescriptor> commands = {
      {.id = "cell.nested",
       .label = "Nested",
       .enabled = enabled_always,
       .handler = nested_command,
       .flags = Recordable | Undoable},
      {.id = "cell.fresh",
       .label = "Fresh",
       .enabled = enabled_always,
       .handler = fresh_engine_command,
       .flags = Recordable | Undoable},
      {.id = "range.inner",
       .label = "Inner",
       .enabled = enabled_always,
       .handler = inner_command,
       .flags = Recordable | Undoable},
  };
  // Declared after `commands`, so it is destroyed first and the list outlives the override.
  ScopedCommandRegistryOverride registry(commands);
  Engine engine;
  engine.new_workbook();
  // The counter is global and keeps its value if the test is repeated in one process.
  g_inner_runs = 0;
  // Unconfined, both run their inner command.
  EXPECT_TRUE(dispatch_command(engine, "cell.nested", JsonValue()).ok());
  EXPECT_TRUE(dispatch_command(engine, "cell.fresh", JsonValue()).ok());
  EXPECT_EQ(g_inner_runs, 2);
  install_automation_policy(engine, allow_only({"cell.*"}));
  for (std::string_view outer : {"cell.nested", "cell.fresh"}) {
    CommandResult<JsonValue> r = dispatch_command(engine, outer, JsonValue());
    ASSERT_FALSE(r.ok()) << outer;
    EXPECT_EQ(r.error().text(), refusal_of("range.inner")) << outer;
  }
  // Still 2, as before the policy was installed: both outer handlers started, but neither inner
  // body ran.
  EXPECT_EQ(g_inner_runs, 2);
  // Each unconfined outer run adds one entry. The inner command adds none of its own, though it is
  // recordable too, and the two refused runs add nothing.
  EXPECT_TRUE(engine.journal.size() == 2u);  // the two unconfined runs
  // After the command the thread is unconfined again.
  EXPECT_EQ(current_automation_policy(), nullptr);
}

// A read root and a write root in a temporary folder, with a workbook file
// inside, one outside and a link inside leading to it.
class AutomationFilesTest : public ::testing::Test {
 protected:
  fs::path base;
  fs::path inbox;
  fs::path outbox;
  Engine engine;

  void SetUp() override {
    // `mkdtemp` writes the final name over the X characters, so the buffer must be writable.
    std::string tmpl = (fs::temp_directory_path() / "yxo_automation_files_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // Expected messages contain the root path. Resolving links in the temporary folder's own path
    // keeps them equal to what the policy reports.
    base = fs::canonical(tmpl);
    inbox = base / "in";
    outbox = base / "out";
    fs::create_directories(inbox);
    fs::create_directories(outbox);
    // A workbook file inside the read root and one outside.
    Engine writer;
    // A separate engine without a policy can write both inside and outside the roots, and it
    // leaves the engine under test with no documents.
    writer.new_workbook();
    ASSERT_TRUE(execute(writer, "cell.set", js(R"({"cell": "A1", "input": "42"})")).ok());
    for (const fs::path& p : {inbox / "book.json", base / "secret.json"}) {
      ASSERT_TRUE(execute(writer, "file.saveAs", js(R"({"path": ")" + p.string() + R"("})")).ok()) << p;
    }
    fs::create_symlink(base / "secret.json", inbox / "link.json");
    // Opening a FIFO for reading normally blocks until a writer appears, so a missing check could
    // hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((inbox / "pipe.json").c_str(), 0600), 0);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  // A root passed as false is absent, and once the other root is set, that kind of access is
  // refused altogether.
  void confine(bool read, bool write) {
    core::Result<AutomationPolicy> p =
        AutomationPolicy::make(std::nullopt, read ? std::optional<std::string>(inbox.string()) : std::nullopt,
                               write ? std::optional<std::string>(outbox.string()) : std::nullopt);
    ASSERT_TRUE(p.ok());
    install_automation_policy(engine, std::make_shared<const AutomationPolicy>(std::move(p).value()));
  }
  // The path goes into the JSON text unescaped, so it must contain no quotes or backslashes.
  std::string run(std::string_view id, const fs::path& path) {
    core::Result<JsonValue> r = execute(engine, id, js(R"({"path": ")" + path.string() + R"("})"));
    return r.ok() ? "ok" : r.error();
  }
  std::string outside(std::string_view mode, const fs::path& root, const fs::path& path) {
    return "automation path rejected: outside the " + std::string(mode) + " root " + root.string() + ": " +
           path.string();
  }
};

TEST_F(AutomationFilesTest, OpenReadsOnlyUnderTheReadRoot) {
  confine(true, true);
  EXPECT_EQ(run("file.open", inbox / "book.json"), "ok");
  EXPECT_EQ(engine.documents().size(), 1u);
  struct Case {
    fs::path path;
    std::string error;
  };
  // Being inside is judged on the resolved path, so both the `..` form and the link fail, while
  // the message quotes the path as given. `con` is refused by name although no such folder exists.
  // The missing file passes the policy and fails with the system's own error. Being under the
  // write root gives no right to read.
  const std::vector<Case> cases = {
      {base / "secret.json", outside("read", inbox, base / "secret.json")},
      {inbox / ".." / "secret.json", outside("read", inbox, inbox / ".." / "secret.json")},
      {inbox / "link.json", outside("read", inbox, inbox / "link.json")},
      {inbox / "pipe.json",
       "automation path rejected: not a regular file: " + (inbox / "pipe.json").string()},
      {inbox / "con" / "x.json", "automation path rejected: reserved device names are not allowed: " +
                                     (inbox / "con" / "x.json").string()},
      {inbox / "missing.json", (inbox / "missing.json").string() + ": No such file or directory"},
      {outbox / "x.json", outside("read", inbox, outbox / "x.json")},
  };
  for (const Case& c : cases) EXPECT_EQ(run("file.open", c.path), c.error) << c.path;
  // Still the one document from the successful open: no refused open added another.
  EXPECT_EQ(engine.documents().size(), 1u);
}

TEST_F(AutomationFilesTest, SaveWritesOnlyUnderTheWriteRoot) {
  confine(true, true);
  engine.new_workbook();
  EXPECT_EQ(run("file.saveAs", outbox / "saved.json"), "ok");
  EXPECT_TRUE(fs::is_regular_file(outbox / "saved.json"));
  EXPECT_EQ(run("file.saveAs", inbox / "saved.json"), outside("write", outbox, inbox / "saved.json"));
  EXPECT_EQ(run("file.saveAs", outbox / ".." / "escape.json"),
            outside("write", outbox, outbox / ".." / "escape.json"));
  // The link's name lies in the write root but its target does not, so saving through it must be
  // refused.
  fs::create_symlink(base / "secret.json", outbox / "link.json");
  EXPECT_EQ(run("file.saveAs", outbox / "link.json"), outside("write", outbox, outbox / "link.json"));
  EXPECT_FALSE(fs::exists(inbox / "saved.json"));
  EXPECT_FALSE(fs::exists(base / "escape.json"));
  // The file the link leads to is untouched, and no temporary file is left.
  std::vector<fs::path> left;
  for (const fs::directory_entry& e : fs::directory_iterator(outbox)) left.push_back(e.path().filename());
  // Directory iteration has no defined order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<fs::path>{"link.json", "saved.json"}));
}

TEST_F(AutomationFilesTest, AReadOnlySessionRefusesEveryWrite) {
  confine(true, false);
  engine.new_workbook();
  EXPECT_EQ(
      run("file.saveAs", inbox / "x.json"),
      "automation filesystem access is not granted: write root is absent: " + (inbox / "x.json").string());
  // Opening is still allowed, and it gives the document the path that the plain save below then
  // tries to write.
  EXPECT_EQ(run("file.open", inbox / "book.json"), "ok");
  // A save back to the opened file is refused the same way.
  EXPECT_EQ(
      execute(engine, "file.save", js("{}")).error(),
      "automation filesystem access is not granted: write root is absent: " + (inbox / "book.json").string());
}

}  // namespace
}  // namespace automation_dispatch_test
}  // namespace tabloom::engine
