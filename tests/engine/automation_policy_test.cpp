// The automation policy on its own: the allow-list with its group
// prefixes, reserved device names, roots and the path checks for reading
// and writing (missing files and folders, `..`, links leading out or
// nowhere, a folder named con), and the confined opens of the file gates.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/automation.h"
#include "engine/engine.h"
#include "platform/file_replace.h"

namespace tabloom::engine {
namespace automation_policy_test {
namespace {

namespace fs = std::filesystem;

// Tests the policy directly, without running commands: which ids pass, which names are reserved,
// and which paths may be read or written. The check functions return a refusal text, or nothing
// when access is allowed, so an absent value means yes. Path checks and opens are separate steps:
// a check judges the name and where it resolves, and the open then looks at what kind of file is
// there. The confined opens take no policy argument but find it through the scope active around
// them. The file tests build a fresh folder tree each and remove it afterwards.
TEST(AutomationAllowList, IdsAndGroupPrefixes) {
  CommandAllowList list;
  // The dot belongs to the prefix: `cell.*` admits `cell.set` but neither `cellx.set` nor the bare
  // `cell`. An entry without a star, like the next one, must match the whole id.
  list.add_entry("cell.*");
  list.add_entry("sheet.read");
  core::Result<AutomationPolicy> policy = AutomationPolicy::make(list, std::nullopt, std::nullopt);
  ASSERT_TRUE(policy.ok());
  struct Case {
    std::string id;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"cell.set", true},         {"cell.anything", true}, {"cellx.set", false},      {"cell", false},
      {"range.setValues", false}, {"sheet.read", true},    {"sheet.readMore", false}, {"sheet.", false}};
  for (const Case& c : cases) {
    const std::optional<std::string> refusal = policy->check_command(c.id);
    EXPECT_EQ(!refusal.has_value(), c.allowed) << c.id;
    if (refusal) {
      EXPECT_EQ(*refusal,
                "command `" + c.id + "` is not allowed: it is not on this session's --allow-commands list");
    }
  }
  // Commands only: files stay unconfined.
  EXPECT_FALSE(policy->fs_confined());
  // With neither root given, both kinds of access pass for a path anywhere. Giving just one root
  // changes that, because the other kind is then refused.
  EXPECT_FALSE(policy->check_path("/etc/passwd", AccessMode::Read).has_value());
  EXPECT_FALSE(policy->check_path("/etc/passwd", AccessMode::Write).has_value());
  // Without an allow-list every command passes.
  core::Result<AutomationPolicy> open = AutomationPolicy::make(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_FALSE(open->check_command("anything.at.all").has_value());
}

TEST(AutomationPaths, ReservedDeviceNames) {
  // The name counts up to its first dot, without regard to case or trailing spaces, so `aux .csv`
  // is `aux`. The digit after COM or LPT may be 0 or a superscript such as U+00B9 or U+00B3.
  for (std::string_view name : {"CON", "con", "nul.txt", "Com1", "LPT9.log", "aux .csv", "PRN", "conin$",
                                "CONOUT$.x", "com\u00B9", "LPT\u00B3.txt", "lpt0"}) {
    EXPECT_TRUE(is_reserved_device_name(name)) << name;
  }
  // Near misses that must stay usable: two digits, no digit, a letter in place of the digit,
  // superscript four, and a leading space, which is not trimmed as trailing ones are.
  for (std::string_view name :
       {"COM10", "console", "", ".", "..", "com", "lpt", "COMA", "xcon", "con_1", "COM\u2074", " con"}) {
    EXPECT_FALSE(is_reserved_device_name(name)) << name;
  }
}

TEST(AutomationPaths, WithinRootComparesWholeComponents) {
  EXPECT_TRUE(path_within_root("/a/b", "/a/b"));
  EXPECT_TRUE(path_within_root("/a/b", "/a/b/c/d"));
  // `/a/bc` starts with the text `/a/b` but is a sibling folder, so a plain prefix comparison
  // would wrongly accept it.
  EXPECT_FALSE(path_within_root("/a/b", "/a/bc"));
  EXPECT_FALSE(path_within_root("/a/b", "/a"));
  EXPECT_TRUE(path_within_root("/", "/x"));
}

// base/root with files, links and a FIFO; base/outside.txt outside it.
class AutomationFsTest : public ::testing::Test {
 protected:
  fs::path base;
  fs::path root;
  // One test changes the process's working folder, which all tests share, so it is saved here and
  // restored in `TearDown`.
  fs::path cwd;

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "yxo_automation_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // The tests compare against `root` as text and as a path, so links in the temporary folder's
    // own path must be resolved first.
    base = fs::canonical(tmpl);
    root = base / "root";
    fs::create_directories(root / "sub");
    // An ordinary folder name on this platform, so reading a file under it would work if the name
    // were not checked.
    fs::create_directories(root / "con");
    std::ofstream(root / "data.txt") << "inside";
    std::ofstream(root / "con" / "file.txt") << "x";
    std::ofstream(base / "outside.txt") << "secret";
    fs::create_symlink(base / "outside.txt", root / "link_out");
    // A relative target is resolved from the link's own folder, so this leads to `root/data.txt`
    // whatever the working folder is.
    fs::create_symlink("data.txt", root / "link_in");
    // The target would lie inside the root if it existed, so a refusal of this link is about its
    // missing target, not its location.
    fs::create_symlink(root / "nothing_here", root / "dangling");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    cwd = fs::current_path();
  }
  void TearDown() override {
    // Comes before the removal, so that the process is not left standing in a deleted folder.
    fs::current_path(cwd);
    std::error_code ec;
    fs::remove_all(base, ec);
  }

  // Uses the same folder for either root. `EXPECT` is used because the fatal `ASSERT` macros
  // cannot appear in a function that returns a value.
  AutomationPolicyRef policy(bool read, bool write) {
    core::Result<AutomationPolicy> p =
        AutomationPolicy::make(std::nullopt, read ? std::optional<std::string>(root.string()) : std::nullopt,
                               write ? std::optional<std::string>(root.string()) : std::nullopt);
    EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error());
    return std::make_shared<const AutomationPolicy>(std::move(p).value());
  }
  // Joining does not normalise, so `..` and a trailing slash reach the check exactly as written.
  std::string in(std::string_view rel) const { return (root / rel).string(); }
  std::string rejected(std::string_view reason, std::string_view path) const {
    return "automation path rejected: " + std::string(reason) + ": " + std::string(path);
  }
  std::string outside(std::string_view mode, std::string_view path) const {
    return rejected("outside the " + std::string(mode) + " root " + root.string(), path);
  }
};

struct PathCase {
  std::string path;
  std::string refusal;  // empty: allowed
};

TEST_F(AutomationFsTest, ReadChecks) {
  const AutomationPolicyRef p = policy(true, false);
  // `sub/../data.txt` passes because it resolves inside the root; the dots alone are no reason to
  // refuse. A missing plain file passes, but a dangling link does not, since where it leads cannot
  // be resolved. A reserved name is refused as a folder (`con/file.txt`) and with an extension
  // (`NUL.json`).
  const std::vector<PathCase> cases = {
      {in("data.txt"), ""},
      {in("sub/../data.txt"), ""},
      {in("missing.txt"), ""},  // the read fails later, on its own
      {in("link_in"), ""},
      {in("fifo"), ""},  // the check passes; the open refuses it
      {in("../outside.txt"), outside("read", in("../outside.txt"))},
      {(base / "outside.txt").string(), outside("read", (base / "outside.txt").string())},
      {in("link_out"), outside("read", in("link_out"))},
      {in("dangling"), rejected("cannot resolve", in("dangling"))},
      {in("con/file.txt"), rejected("reserved device names are not allowed", in("con/file.txt"))},
      {in("sub/NUL.json"), rejected("reserved device names are not allowed", in("sub/NUL.json"))},
      {"", rejected("path is empty", "")},
  };
  for (const PathCase& c : cases) {
    // An allowed path yields no value, which becomes the empty string that the table uses for
    // allowed.
    EXPECT_EQ(p->check_path(c.path, AccessMode::Read).value_or(""), c.refusal) << c.path;
  }
  EXPECT_EQ(p->check_path(in("new.json"), AccessMode::Write).value_or(""),
            "automation filesystem access is not granted: write root is absent: " + in("new.json"));
}

TEST_F(AutomationFsTest, WriteChecks) {
  const AutomationPolicyRef p = policy(false, true);
  // Writing may create things, so missing files and missing folders pass as long as they would
  // land under the root. The last component must be a file name: `sub/`, `sub/..` and `/` are
  // refused for that, even though `sub/..` is the root itself. A dangling link gets its own
  // reason, unlike in the read check.
  const std::vector<PathCase> cases = {
      {in("new.json"), ""},
      {in("data.txt"), ""},
      {in("newdir/deeper/new.json"), ""},  // missing folders under the root
      {in("link_in"), ""},
      {in("link_out"), outside("write", in("link_out"))},
      {in("dangling"), rejected("a link that leads nowhere", in("dangling"))},
      {in("../x.json"), outside("write", in("../x.json"))},
      {in("sub/"), rejected("not a file name", in("sub/"))},
      {in("sub/.."), rejected("not a file name", in("sub/.."))},
      {"/", rejected("not a file name", "/")},
      {in("Con"), rejected("reserved device names are not allowed", in("Con"))},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(p->check_path(c.path, AccessMode::Write).value_or(""), c.refusal) << c.path;
  }
  EXPECT_EQ(p->check_path(in("data.txt"), AccessMode::Read).value_or(""),
            "automation filesystem access is not granted: read root is absent: " + in("data.txt"));
  // A relative path from inside the root, one folder up.
  fs::current_path(root / "sub");
  // The working folder is `root/sub`, so one step up gives `root/x.json`, which is inside. Two
  // steps give `base/x.json`, which is outside, and the message keeps the relative text.
  EXPECT_EQ(p->check_path("../x.json", AccessMode::Write).value_or(""), "");
  EXPECT_EQ(p->check_path("../../x.json", AccessMode::Write).value_or(""), outside("write", "../../x.json"));
}

TEST_F(AutomationFsTest, RootsMustBeFolders) {
  // A bad root fails when the policy is made, not at the first file access, so no policy with an
  // unusable root comes into being.
  core::Result<AutomationPolicy> missing = AutomationPolicy::make(std::nullopt, in("nope"), std::nullopt);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), in("nope") + ": No such file or directory");
  core::Result<AutomationPolicy> file = AutomationPolicy::make(std::nullopt, std::nullopt, in("data.txt"));
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error(), in("data.txt") + ": not a folder");
  // A root given through a link is stored resolved.
  fs::create_symlink(root, base / "root_link");
  core::Result<AutomationPolicy> linked =
      AutomationPolicy::make(std::nullopt, (base / "root_link").string(), std::nullopt);
  ASSERT_TRUE(linked.ok());
  // The stored root is the link's target. Requested paths are resolved too, and a root kept as
  // `root_link` would match none of them.
  EXPECT_EQ(*linked->read_root(), root);
}

TEST_F(AutomationFsTest, ResolvingPathsWhoseEndIsMissing) {
  // The part that exists is resolved and the missing rest is appended unchanged, so two missing
  // levels still give a full path.
  EXPECT_EQ(resolve_allowing_missing(root / "a" / "b.txt").value(), root / "a" / "b.txt");
  EXPECT_EQ(resolve_allowing_missing(root / "link_in").value(), root / "data.txt");
  EXPECT_FALSE(resolve_allowing_missing(root / "dangling").ok());
  // Going up from a folder that does not exist has no certain meaning, so this is an error rather
  // than being shortened to `root/x`.
  EXPECT_FALSE(resolve_allowing_missing(root / "missing" / ".." / "x").ok());
}

// The opens the file gates use, inside a command's scope.
TEST_F(AutomationFsTest, ConfinedOpens) {
  // Stays in force until the end of the test, so each open below is confined by it.
  AutomationScope scope(policy(true, true));
  CommandResult<platform::FileHandle> ok = automation_open_for_read(in("data.txt"));
  ASSERT_TRUE(ok.ok()) << ok.error().text();
  char buf[16] = {};
  // The file holds the six bytes of `inside`; the 16-byte buffer leaves room to notice extra ones.
  EXPECT_EQ(::read(ok.value().get(), buf, sizeof buf), 6);
  // The FIFO passes `check_path` for reading and is stopped only here, because the kind of file is
  // judged at the open. A folder is refused with the same reason.
  const std::vector<PathCase> refused = {
      {in("fifo"), rejected("not a regular file", in("fifo"))},
      {in("sub"), rejected("not a regular file", in("sub"))},
      {in("link_out"), outside("read", in("link_out"))},
      {in("missing.txt"), in("missing.txt") + ": No such file or directory"},
  };
  for (const PathCase& c : refused) {
    CommandResult<platform::FileHandle> r = automation_open_for_read(c.path);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().text(), c.refusal);
  }
  // The first argument is the path as the caller wrote it, which error messages quote; the second
  // is the target whose folder is opened. `sub` already exists here.
  CommandResult<WriteFolder> folder =
      automation_open_write_folder(in("sub/new.json"), root / "sub" / "new.json");
  ASSERT_TRUE(folder.ok()) << folder.error().text();
  EXPECT_EQ(folder.value().name, "new.json");
  EXPECT_TRUE(folder.value().automated);
  const auto json = [](int fd) { return platform::write_all_to(fd, "{}"); };
  // The replacement gets the opened folder and a bare name, not a full path.
  EXPECT_TRUE(platform::replace_file_at(folder.value().folder, "new.json", json, {}).ok());
  EXPECT_TRUE(fs::exists(root / "sub" / "new.json"));
  // The folder of a FIFO opens; the replacement there refuses the FIFO.
  CommandResult<WriteFolder> fifo = automation_open_write_folder(in("fifo"), root / "fifo");
  ASSERT_TRUE(fifo.ok()) << fifo.error().text();
  // Opening the folder says nothing about the entry in it, so the refusal has to come from the
  // replacement step.
  EXPECT_EQ(platform::replace_file_at(fifo.value().folder, "fifo", json, {}).refusal,
            platform::ReplaceRefusal::NotRegular);
  // A rename over the FIFO would have left a regular file here, so this shows the entry was not
  // replaced.
  EXPECT_TRUE(fs::is_fifo(root / "fifo"));
  CommandResult<WriteFolder> out = automation_open_write_folder(in("../o.json"), base / "o.json");
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().text(), outside("write", in("../o.json")));
}

TEST_F(AutomationFsTest, WithoutAScopeNothingIsConfined) {
  EXPECT_EQ(current_automation_policy(), nullptr);
  EXPECT_TRUE(automation_check_read((base / "outside.txt").string()).ok());
  EXPECT_TRUE(automation_check_write((base / "outside.txt").string()).ok());
  EXPECT_TRUE(automation_open_for_read((base / "outside.txt").string()).ok());
  {
    AutomationScope scope(policy(true, false));
    // The same file passed a moment ago; only the scope has changed.
    EXPECT_FALSE(automation_check_read((base / "outside.txt").string()).ok());
    {
      // A command of an unconfined engine inside keeps the outer policy.
      AutomationScope inner(nullptr);
      // Passing null does not lift the confinement. If it did, a confined command could escape by
      // dispatching on a new engine that has no policy.
      EXPECT_FALSE(automation_check_read((base / "outside.txt").string()).ok());
    }
  }
  // Leaving the outer scope brings back the state from before it, so nothing leaks into later
  // commands on this thread.
  EXPECT_EQ(current_automation_policy(), nullptr);
}

}  // namespace
}  // namespace automation_policy_test
}  // namespace tabloom::engine
