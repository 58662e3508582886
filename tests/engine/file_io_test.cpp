// The checked file reader and writer: what is refused before reading (not
// regular, too large, saved scripts), destination resolution, and saves
// that never damage the file already there when any step fails.
#include "engine/file/file_io.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/file_format.h"
#include "io/builtin_codecs.h"
#include "io/codecs.h"
#include "model/workbook.h"
#include "platform/save_temporaries.h"

namespace tabloom::engine {
namespace file_io_test {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;

// Gives each test a new empty folder of its own, so that entries() can be compared with the exact
// list of files a test expects and a stray temporary file shows up as an extra name.
class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the trailing XXXXXX in the buffer it is given, so the
    // template has to be a string that can be changed.
    std::string templ = (fs::temp_directory_path() / "yxo-file-io-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    // Resolved to its canonical form because the code under test follows links: if the temporary
    // directory were itself reached through a link, results would differ from dir_ / name although
    // both mean the same file.
    dir_ = fs::canonical(templ);
  }
  void TearDown() override {
    // With an error_code, remove_all reports a failed clean-up there instead of throwing out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string path(std::string_view name) const { return (dir_ / name).string(); }

  // Creates the file or cuts an existing one to the new text. The stream closes when the function
  // returns, so the bytes have left its buffer before the code under test opens the file.
  static void write(const std::string& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
  }
  // A file that cannot be opened gives an empty string, the same as an empty file, so tests that
  // care about existence check it separately through entries() or fs::exists.
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every entry of the folder, to see that no temporary file is left.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    // directory_iterator promises no order; sorting lets tests write the expected names as a fixed
    // list.
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
};

TEST_F(FileIoTest, ReadsRegularFilesWithinTheLimit) {
  write(path("ten.txt"), "0123456789");
  // The limit is inclusive: ten bytes pass a limit of 10, while the same content is refused with a
  // limit of 9 in RefusesWhatCannotBeOpened.
  CommandResult<std::string> exact = read_regular_file(path("ten.txt"), 10);
  ASSERT_TRUE(exact.ok());
  EXPECT_EQ(exact.value(), "0123456789");
  write(path("empty.txt"), "");
  // An empty file is a successful read of an empty string, so callers cannot take an empty value
  // for an error.
  CommandResult<std::string> empty = read_file_for_open(path("empty.txt"));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value(), "");
}

// The limit a file's first bytes set: what the limit function saw, and the
// limit it gave.
thread_local std::string t_seen_head;
// Counted apart from the head, so that a test can prove the limit function was not asked at all.
thread_local int t_limit_calls = 0;
// A head starting with T gets 4 bytes, and everything else, an empty head included, gets 1000. The
// 1000 lies above the caller limits used below, so in those cases it is the caller's limit that
// matters.
std::uint64_t limit_by_first_byte(std::string_view /*path*/, std::string_view head) {
  ++t_limit_calls;
  // Copied into a string because the tests look at it after the read has returned, when the viewed
  // buffer may be gone.
  t_seen_head = std::string(head);
  return !head.empty() && head[0] == 'T' ? 4 : 1000;
}

TEST_F(FileIoTest, TheFirstBytesCanLowerTheLimit) {
  write(path("text"), "Tabcdef");
  write(path("other"), "Xabcdef");
  write(path("short"), "Tab");
  // "Tabcdef" has 7 bytes, well within the caller's 100, but its two-byte head "Ta" sets the limit
  // to 4. The message must then name the 4 and not the 100.
  CommandResult<std::string> text = read_regular_file_by_head(path("text"), 100, 2, limit_by_first_byte);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().text(), path("text") + ": file is larger than the 4-byte limit");
  EXPECT_EQ(t_seen_head, "Ta");
  EXPECT_EQ(read_regular_file_by_head(path("other"), 100, 2, limit_by_first_byte).value(), "Xabcdef");
  // The head asked for (16 bytes) is longer than the file. The limit function then gets just the
  // three bytes there are, and 3 is within the limit of 4, so the read succeeds.
  EXPECT_EQ(read_regular_file_by_head(path("short"), 100, 16, limit_by_first_byte).value(), "Tab");
  EXPECT_EQ(t_seen_head, "Tab");
  // The caller's limit still holds, and a file over it is not looked into.
  t_limit_calls = 0;
  // Seven bytes exceed the caller's 5, so the size alone refuses the file. The limit of 1000 that
  // its head would give cannot raise the caller's limit.
  CommandResult<std::string> over = read_regular_file_by_head(path("other"), 5, 2, limit_by_first_byte);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().text(), path("other") + ": file is larger than the 5-byte limit");
  EXPECT_EQ(t_limit_calls, 0);
}

TEST_F(FileIoTest, RefusesWhatCannotBeOpened) {
  write(path("ten.txt"), "0123456789");
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_directory(path("folder"));
  struct Case {
    std::string path;
    std::uint64_t max;
    std::string message;
  };
  // Messages are compared whole: the path as the caller gave it, a colon, then the reason. That is
  // why the empty path yields a text that begins with the colon.
  const std::vector<Case> cases = {
      {path("ten.txt"), 9, path("ten.txt") + ": file is larger than the 9-byte limit"},
      {path("missing.json"), 100, path("missing.json") + ": No such file or directory"},
      {path("folder"), 100, path("folder") + ": only regular files can be opened"},
      // A FIFO without a writer must be refused, not waited on.
      {path("pipe"), 100, path("pipe") + ": only regular files can be opened"},
      {"/dev/null", 100, "/dev/null: only regular files can be opened"},
      {"", 100, ": No such file or directory"},
  };
  for (const Case& c : cases) {
    CommandResult<std::string> r = read_regular_file(c.path, c.max);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().text(), c.message);
  }
  // A read of /dev/zero never reaches an end, so the refusal has to come from the kind of file
  // before any content is read.
  CommandResult<std::string> big = read_file_for_open("/dev/zero");
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().text(), "/dev/zero: only regular files can be opened");
}

TEST_F(FileIoTest, SavedScriptsCannotReadOrWrite) {
  write(path("a.json"), "{}");
  const std::string refusal = "saved scripts cannot access files; run file commands directly outside a script";
  {
    // The refusal holds from here until the object is destroyed at the closing brace, for reads
    // and writes alike.
    ScriptFileAccessBlock block;
    CommandResult<std::string> r = read_file_for_open(path("a.json"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), refusal);
    CommandStatus w = write_export_file(path("b.json"), "x");
    ASSERT_FALSE(w.ok());
    EXPECT_EQ(w.error().text(), refusal);
    {
      // Ends at the inner brace while the outer block is still alive. A plain flag cleared by this
      // destructor would lift the outer refusal too, which the next read would reveal.
      ScriptFileAccessBlock nested;
    }
    EXPECT_FALSE(read_file_for_open(path("a.json")).ok()) << "the outer block still holds";
  }
  // The same read succeeds once the outer block is gone, so the earlier failures came from the
  // block and not from the file.
  EXPECT_TRUE(read_file_for_open(path("a.json")).ok());
  EXPECT_FALSE(fs::exists(path("b.json")));
}

// Links and dots in the folder part are resolved, and the last name need not exist yet. A folder
// that is missing, or that is really a file, is an error.
TEST_F(FileIoTest, ResolvesDestinations) {
  fs::create_directory(path("sub"));
  fs::create_symlink(path("sub"), path("link"));
  write(path("sub/a.json"), "{}");
  EXPECT_EQ(resolve_destination_path(path("link/a.json")).value(), dir_ / "sub" / "a.json");
  EXPECT_EQ(resolve_destination_path(path("link/new.json")).value(), dir_ / "sub" / "new.json");
  EXPECT_EQ(resolve_destination_path(path("sub/../sub/./new.json")).value(), dir_ / "sub" / "new.json");
  // The resolver's error is the bare reason without the path; write_export_file puts the path and
  // a colon in front, as AMissingFolderFailsWithoutCreatingAnything shows.
  EXPECT_EQ(resolve_destination_path("").error(), "cannot make an empty path absolute");
  EXPECT_EQ(resolve_destination_path(path("nowhere/new.json")).error(), "No such file or directory");
  EXPECT_EQ(resolve_destination_path(path("sub/a.json/x")).error(), "Not a directory");
  EXPECT_EQ(destination_folder(path("link/new.json")), dir_ / "sub");
  // document_destination reports an unresolvable path as no value instead of an error, so callers
  // can pass its result straight on as the expected destination.
  EXPECT_EQ(document_destination(path("nowhere/x")), std::nullopt);
}

TEST_F(FileIoTest, ANewFileGetsWhatTheUmaskAllowsAndNoTemporaryFileStays) {
  struct Case {
    mode_t umask;
    unsigned mode;
  };
  // The expected mode is 0666 with the umask's bits taken out: 0666 without 022 is 0644, without
  // 077 it is 0600, and without 002 it is 0664.
  const Case cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  // The umask can be read only by setting it, and it belongs to the whole process, so the old
  // value is kept here and put back after the loop.
  const mode_t before = ::umask(022);
  for (const Case& c : cases) {
    ::umask(c.umask);
    // to_string prints the mode in decimal, so 0600, 0644 and 0664 become new384, new420 and
    // new436 in the final listing.
    const std::string name = "new" + std::to_string(c.mode) + ".json";
    CommandResult<fs::path> r = save_workbook_file(path(name), "{\"a\":1}", std::nullopt);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r.value(), dir_ / name);
    EXPECT_EQ(read(path(name)), "{\"a\":1}");
    struct stat st {};
    ASSERT_EQ(::stat(path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode) << std::oct << c.umask;
  }
  ::umask(before);
  EXPECT_EQ(entries(), (std::vector<std::string>{"new384.json", "new420.json", "new436.json"}));
}

TEST_F(FileIoTest, ReplacesAFileWholeAndKeepsItsMode) {
  write(path("book.json"), "old content that is longer than the new one");
  // 0640 is not what a common umask of 022 gives a new file (0644), so finding it after the save
  // shows that the mode was taken over from the replaced file.
  ASSERT_EQ(::chmod(path("book.json").c_str(), 0640), 0);
  ASSERT_TRUE(write_export_file(path("book.json"), "new").ok());
  // The old text is longer than the new one, so writing over it in place without cutting the file
  // would leave its tail behind.
  EXPECT_EQ(read(path("book.json")), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path("book.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"book.json"});
}

TEST_F(FileIoTest, AFolderAtTheDestinationIsRefusedBeforeAnythingIsWritten) {
  fs::create_directory(path("book.json"));
  // A file inside the folder shows that the refused save did not empty or remove the folder on its
  // way.
  write(path("book.json/inside.txt"), "keep");
  CommandStatus r = write_export_file(path("book.json"), "new");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(),
            path("book.json") + ": not a regular file; only a regular file can be replaced by a save");
  EXPECT_EQ(read(path("book.json/inside.txt")), "keep");
  EXPECT_EQ(entries(), std::vector<std::string>{"book.json"});
}

// A save replaces only a regular file. A FIFO (a device node alike), named
// directly or through a link, and a link that leads nowhere stay as they
// are, with or without an automation policy, and nothing is left behind.
TEST_F(FileIoTest, SpecialFilesAndLinksThatLeadNowhereAreNeverReplaced) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_symlink(path("pipe"), path("to_pipe.json"));
  fs::create_symlink(path("missing.json"), path("dangling.json"));
  // Only a refusal under an automation policy speaks of automation.
  const auto message_for = [&](const std::string& target, const std::string& reason, bool automated) {
    return automated ? "automation path rejected: " + reason + ": " + target
                     : target + ": " + reason + "; only a regular file can be replaced by a save";
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {path("pipe"), "not a regular file"},
      {path("to_pipe.json"), "not a regular file"},
      {path("dangling.json"), "a link that leads nowhere"},
  };
  // The policy is made with dir_, where all the targets lie, so a target outside the policy's
  // folder cannot be the reason for the refusals under it.
  core::Result<AutomationPolicy> confined = AutomationPolicy::make(std::nullopt, std::nullopt, dir_.string());
  ASSERT_TRUE(confined.ok()) << confined.error();
  const AutomationPolicyRef policy = std::make_shared<const AutomationPolicy>(std::move(confined).value());
  // The null reference comes first and stands for no policy. The scope object lives for one pass,
  // so the policy does not reach into the checks after the loop.
  for (const AutomationPolicyRef& scoped : {AutomationPolicyRef(), policy}) {
    AutomationScope scope(scoped);
    for (const auto& [target, reason] : cases) {
      const std::string message = message_for(target, reason, scoped != nullptr);
      CommandStatus exported = write_export_file(target, "x");
      ASSERT_FALSE(exported.ok()) << target;
      EXPECT_EQ(exported.error().text(), message);
      // The expected destination is resolved from the same target just before the save, so a
      // changed destination cannot be what refuses it; the kind of file must be.
      CommandResult<fs::path> saved = save_workbook_file(target, "x", document_destination(target));
      ASSERT_FALSE(saved.ok()) << target;
      EXPECT_EQ(saved.error().text(), message);
    }
  }
  EXPECT_TRUE(fs::is_fifo(path("pipe")));
  // The links are checked as links, since a rename over the link's own name would have put a
  // regular file in its place.
  EXPECT_EQ(fs::read_symlink(path("to_pipe.json")), path("pipe"));
  EXPECT_EQ(fs::read_symlink(path("dangling.json")), path("missing.json"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"dangling.json", "pipe", "to_pipe.json"}));
}

// Runs `f` while files of this process may grow to `bytes` only (a write
// past it fails with EFBIG instead of raising the signal).
template <class F>
auto with_file_size_limit(rlim_t bytes, F&& f) {
  struct rlimit old {};
  EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Lowers the soft limit and leaves the hard one alone. A process without privileges may raise
  // its soft limit again up to the hard limit, but cannot raise the hard limit once lowered.
  small.rlim_cur = bytes;
  // The default action of SIGXFSZ ends the process, so the signal has to be ignored before the
  // limit is in force.
  void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is held back so that the old limit and handler are restored before the caller's
  // checks run, which may write output of their own.
  auto result = f();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previous);
  return result;
}

TEST_F(FileIoTest, AFailedWriteLeavesTheDestinationAndNoTemporaryFile) {
  write(path("book.json"), "original");
  // A file-size limit makes the write of the temporary file fail midway.
  CommandStatus r = with_file_size_limit(
      4096, [&] { return write_export_file(path("book.json"), std::string(100'000, 'x')); });
  ASSERT_FALSE(r.ok());
  // The message carries the destination's path, the one the user knows, and not the name of the
  // temporary file whose write failed.
  EXPECT_EQ(r.error().text(), path("book.json") + ": File too large");
  EXPECT_EQ(read(path("book.json")), "original");
  EXPECT_EQ(entries(), std::vector<std::string>{"book.json"});
}

// A workbook whose JSON form spans several of the streaming writer's chunks.
model::Workbook several_chunks_workbook() {
  model::Workbook wb;
  // The texts "row 0" to "row 19999" alone make up 168,890 characters, before any JSON around
  // them.
  for (std::uint32_t r = 0; r < 20000; ++r)
    wb.sheet_mut(0)->set_cell(r, 0, model::Cell::from_value(core::Value::text("row " + std::to_string(r))));
  return wb;
}

TEST_F(FileIoTest, AStreamedSaveWritesTheInMemoryBytes) {
  const model::Workbook wb = several_chunks_workbook();
  const std::string expected = wb.to_json_bytes();
  // Guards the test itself: with two chunks or less, the write might not cross enough chunk
  // boundaries to prove anything.
  ASSERT_GT(expected.size(), 2 * core::json::Writer::kDefaultChunk);
  write(path("book.json"), "original");
  CommandResult<StreamedSave> saved =
      save_streamed(wb, path("book.json"), *io::find_codec_row("json"), std::nullopt);
  ASSERT_TRUE(saved.ok()) << saved.error().text();
  EXPECT_EQ(saved.value().bytes, expected.size());
  EXPECT_EQ(saved.value().destination, dir_ / "book.json");
  EXPECT_EQ(read(path("book.json")), expected);
  EXPECT_EQ(entries(), std::vector<std::string>{"book.json"});
}

// A writer that hands over part of the file and then fails.
core::Status write_half_then_fail(const model::Workbook& wb, const io::WriteOptions&, core::json::Sink& sink) {
  const std::string text = wb.to_json_bytes();
  // A sink that does not take the bytes gives a different text, so the test can tell that failure
  // from the breakdown below.
  if (!sink.write(std::string_view(text).substr(0, text.size() / 2))) return core::make_error("refused");
  return core::make_error("the writer broke down");
}

TEST_F(FileIoTest, AStreamedSaveFailingMidwayLeavesTheDestinationAndNoTemporaryFile) {
  const model::Workbook wb = several_chunks_workbook();
  write(path("book.json"), "original");
  {
    // The writer's own failure is its message.
    io::FormatCodecs codecs = io::builtin_format_codecs();
    codecs.row("json")->write_to = write_half_then_fail;
    io::ScopedFormatCodecsOverride scoped(codecs);
    CommandResult<StreamedSave> saved =
        save_streamed(wb, path("book.json"), *io::find_codec_row("json"), std::nullopt);
    ASSERT_FALSE(saved.ok());
    // The writer's text stands alone, without the path in front, unlike the file system's error
    // further down.
    EXPECT_EQ(saved.error().text(), "the writer broke down");
  }
  EXPECT_EQ(read(path("book.json")), "original");
  EXPECT_EQ(entries(), std::vector<std::string>{"book.json"});

  // The file system refusing a chunk midway is the file's error.
  CommandResult<StreamedSave> saved = with_file_size_limit(
      core::json::Writer::kDefaultChunk + 4096,  // within the second chunk
      [&] { return save_streamed(wb, path("book.json"), *io::find_codec_row("json"), std::nullopt); });
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().text(), path("book.json") + ": File too large");
  EXPECT_EQ(read(path("book.json")), "original");
  EXPECT_EQ(entries(), std::vector<std::string>{"book.json"});
}

TEST_F(FileIoTest, AMissingFolderFailsWithoutCreatingAnything) {
  CommandStatus r = write_export_file(path("nowhere/book.json"), "x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), path("nowhere/book.json") + ": No such file or directory");
  // The missing folder is not created on the way, so the listing stays empty.
  EXPECT_TRUE(entries().empty());
  CommandStatus empty = write_export_file("", "x");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().text(), ": cannot make an empty path absolute");
}

TEST_F(FileIoTest, ASavePathThatNowLeadsElsewhereIsRefusedButAnExportFollowsIt) {
  write(path("book.json"), "first");
  // Records where the path leads now, as a document would when it is opened; later saves are
  // checked against this value.
  const std::optional<fs::path> expected = document_destination(path("book.json"));
  ASSERT_TRUE(expected);
  ASSERT_TRUE(save_workbook_file(path("book.json"), "second", expected).ok());
  EXPECT_EQ(read(path("book.json")), "second");

  // The path becomes a link to another file.
  write(path("other.json"), "other");
  fs::remove(path("book.json"));
  fs::create_symlink(path("other.json"), path("book.json"));
  // The path now resolves to other.json while the expected destination is still book.json, so the
  // save is refused before other.json is touched.
  CommandResult<fs::path> refused = save_workbook_file(path("book.json"), "third", expected);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(
      refused.error().text(),
      path("book.json") + ": the file now points to a different destination; reopen it or use Save As.");
  EXPECT_EQ(read(path("other.json")), "other");

  // An export passes no expected destination. It writes through the link into other.json, and the
  // link itself remains.
  ASSERT_TRUE(write_export_file(path("book.json"), "exported").ok());
  EXPECT_EQ(read(path("other.json")), "exported");
  EXPECT_TRUE(fs::is_symlink(path("book.json")));
}

// Runs `save` in a child process with the user id, group id and extra
// groups given (the test runs as the super-user); gives the child's notes
// joined by new lines, or "<failed: ...>".
template <class F>
std::string as_user(uid_t user, gid_t group, const std::vector<gid_t>& groups, F&& save) {
  // The pipe is the child's one way back: a fork copies memory, so anything the child stores in
  // variables is lost to the parent.
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "<failed: pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string out;
    // The user id goes last. Once it is no longer 0 the process may not change its groups, so any
    // other order would fail. This cannot be undone in the process, hence the child.
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) {
      out = "<failed: identity>";
    } else {
      out = save();
    }
    // _exit then ends the child without running exit handlers or flushing output buffers inherited
    // from the test program, which would otherwise be printed twice.
    const ssize_t n = ::write(pipe_fds[1], out.data(), out.size());
    ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  // The parent has closed its own writing end first; otherwise read would not report the end of
  // the data and the loop would wait forever.
  std::string got;
  char buf[512];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  // The child is reaped after the pipe is drained. Waiting first could hang if the child's text
  // were larger than the pipe holds.
  int status = 0;
  ::waitpid(child, &status, 0);
  return got;
}

std::string notes_text(const std::vector<std::string>& notes) {
  std::string out;
  for (const std::string& n : notes) out += (out.empty() ? "" : "\n") + n;
  return out;
}

// A file shared through its group stays its owner's and its group's after
// a save: kept whole where the saver may give it away, else its group kept
// where the saver is a member, with a note saying what changed.
TEST_F(FileIoTest, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the super-user to make files of other owners";
  // mkdtemp makes the folder for its owner alone (0700). The other users need to create a
  // temporary file in it and rename it, so it is opened to everyone.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  struct Case {
    const char* what;
    uid_t saver;               // 0: the super-user itself
    std::vector<gid_t> groups;  // the saver's extra groups
    unsigned mode;
    uid_t owner_after;
    gid_t group_after;
    bool noted;
  };
  const Case cases[] = {
      {"the super-user keeps both", 0, {}, 0664, 65534, 100, false},
      {"a member of the group keeps the group", 12345, {100}, 0664, 12345, 100, true},
      {"someone outside the group keeps neither", 12345, {}, 0666, 12345, 12345, true},
  };
  for (const Case& c : cases) {
    const std::string book = path("shared.json");
    write(book, "old");
    // Owner, group and mode are set anew for each case, because the save of the case before may
    // have left the file to another user.
    ASSERT_EQ(::chown(book.c_str(), 65534, 100), 0);
    ASSERT_EQ(::chmod(book.c_str(), c.mode), 0);
    const auto save = [&] {
      std::vector<std::string> notes;
      CommandResult<fs::path> r = save_workbook_file(book, "new", document_destination(book), &notes);
      return r.ok() ? notes_text(notes) : "<failed: " + r.error().text() + ">";
    };
    // The super-user's case runs in this process; the others run in a child whose group id has the
    // same number as its user id.
    const std::string notes = c.saver == 0 ? save() : as_user(c.saver, c.saver, c.groups, save);
    EXPECT_EQ(read(book), "new") << c.what << ": " << notes;
    struct stat st {};
    ASSERT_EQ(::stat(book.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner_after) << c.what;
    EXPECT_EQ(st.st_gid, c.group_after) << c.what;
    // The mask 07777 includes the set-id and sticky bits, so the check also shows that the save
    // did not add any of them.
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
    std::string expected;
    // Without a change of owner the expected text stays empty, so an unneeded note fails the test
    // as surely as a missing one.
    if (c.noted) {
      expected = book + ": the saved file now belongs to " + platform::user_name(c.saver) + " instead of " +
                 platform::user_name(65534) + " (only an administrator can save a file under another user's name)";
      expected += c.group_after == 100
                      ? "; its group " + platform::group_name(100) + " was kept."
                      : "; its group is now " + platform::group_name(c.group_after) + " instead of " +
                            platform::group_name(100) + ", whose members may no longer be able to change it.";
    }
    EXPECT_EQ(notes, expected) << c.what;
    EXPECT_EQ(entries(), std::vector<std::string>{"shared.json"}) << c.what;
  }
}

// A PDF written over a group-shared file by someone who may not give it
// away says so, as a workbook save does: `file.save` to a .pdf and
// `file.exportPdf` tell the user in a message, write_paged_file in its notes.
TEST_F(FileIoTest, APdfOverAnotherUsersFileSaysWhoOwnsItNow) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the super-user to make files of other owners";
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  const std::string pdf = path("shared.pdf");
  const std::string note = pdf + ": the saved file now belongs to " + platform::user_name(12345) + " instead of " +
                           platform::user_name(65534) +
                           " (only an administrator can save a file under another user's name); its group " +
                           platform::group_name(100) + " was kept.";
  struct Case {
    const char* what;
    const char* command;  // empty: write_paged_file itself
  };
  for (const Case& c : {Case{"write_paged_file", ""}, Case{"file.save", "file.save"},
                        Case{"file.exportPdf", "file.exportPdf"}}) {
    write(pdf, "%PDF-old");
    ASSERT_EQ(::chown(pdf.c_str(), 65534, 100), 0);
    ASSERT_EQ(::chmod(pdf.c_str(), 0664), 0);
    // The return type is spelled out because the branches return different expressions. The engine
    // is made inside, so it lives entirely in the child process.
    const auto save = [&]() -> std::string {
      Engine engine;
      engine.new_workbook();
      if (std::string(c.command).empty()) {
        CommandResult<WrittenPages> r =
            write_paged_file(*engine.active_document()->workbook, pdf, *io::codec_row_for_path(pdf), "Book", "");
        return r.ok() ? notes_text(r.value().notes) : "<failed: " + r.error().text() + ">";
      }
      JsonValue params = JsonValue::object();
      params.set("path", pdf);
      if (auto r = execute(engine, c.command, std::move(params)); !r.ok()) return "<failed: " + r.error() + ">";
      std::vector<std::string> messages;
      // The commands have no list of notes to return, so their note is looked for among the host
      // requests. Other kinds of request are passed over, and an extra message would break the
      // comparison.
      for (const HostRequest& h : engine.take_host_requests()) {
        if (h.kind == HostRequest::Kind::Message && h.text) messages.push_back(*h.text);
      }
      return notes_text(messages);
    };
    EXPECT_EQ(as_user(12345, 12345, {100}, save), note) << c.what;
    EXPECT_EQ(read(pdf).substr(0, 5), "%PDF-") << c.what;
    EXPECT_EQ(entries(), std::vector<std::string>{"shared.pdf"}) << c.what;
  }
}

TEST_F(FileIoTest, ASaveRemovesWhatEarlierSavesOfTheSameFileLeftBehind) {
  // Forking and reaping a child gives the id of a process that has certainly ended, so the
  // leftovers named after it cannot belong to a save still running.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  int status = 0;
  ::waitpid(ended, &status, 0);
  const std::string left = "book.json." + std::to_string(ended) + ".1.zqtmp";
  const std::string other = "other.json." + std::to_string(ended) + ".1.zqtmp";
  write(path(left), "half a file");
  write(path(other), "half another file");
  ASSERT_TRUE(save_workbook_file(path("book.json"), "whole", std::nullopt).ok());
  EXPECT_EQ(read(path("book.json")), "whole");
  // The other leftover carries the same ended process id but belongs to other.json, so a save of
  // book.json must let it be.
  EXPECT_EQ(entries(), (std::vector<std::string>{"book.json", other}));
}

}  // namespace
}  // namespace file_io_test
}  // namespace tabloom::engine
