// What a workbook holds never drives the terminal: on a terminal, `info`
// and `cat` show control characters (ESC, BEL, CR, DEL, the C1 controls) as
// escapes; to files and pipes every byte is written as it is. And where
// memory runs out, the program ends with one line and exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"
#include "core/json.h"

namespace tabloom::cli::test {
namespace cli_terminal_test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The escape sequences a hostile file would send: set the window title,
// clear the screen, a C1 control sequence introducer, the bell, and DEL.
const std::string kTitle = "\x1b]0;owned\x07";
const std::string kClear = "\x1b[2J";
const std::string kCsi = "\xc2\x9b" "31m";
const std::string kCell = "a" + kClear + "b" + kCsi + "c\x07" "d\x7f";

// No byte a terminal acts on, other than the line ends of the output.
bool terminal_safe(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) return false;
    if (c == 0xc2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(out[i + 1]) <= 0x9f)
      return false;
  }
  return true;
}

class HostileText : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir.path("t" + kTitle + ".csv");
    // Plain rows after it, as in a real file: a text mostly of control
    // characters is taken for binary data.
    std::string rows = kCell + ",2\n";
    for (int r = 0; r < 20; ++r) rows += "plain,3\n";
    write_file(file, rows);
  }
  ScratchDir dir;
  std::string file;
};

TEST_F(HostileText, CatOnATerminalShowsControlCharactersEscaped) {
  RunOptions terminal;
  terminal.stdout_terminal = true;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"cat", file},
                                               std::vector<std::string>{"cat", file, "--csv"}}) {
    const ProcessResult r = run_cli(args, terminal);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(terminal_safe(r.out)) << args.back() << ": " << r.out;
    EXPECT_TRUE(contains(r.out, "a\\x1b[2Jb\\u009b31mc\\x07d\\x7f")) << args.back() << ": " << r.out;
    EXPECT_TRUE(contains(r.out, "plain")) << r.out;
  }
}

TEST_F(HostileText, CatToAPipeKeepsEveryByte) {
  const ProcessResult csv = run_cli({"cat", file, "--csv"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_TRUE(csv.out.starts_with(kCell + ",2\nplain,3\n")) << csv.out;
  const ProcessResult table = run_cli({"cat", file});
  ASSERT_EQ(table.code, 0) << table.err;
  EXPECT_TRUE(contains(table.out, "a" + kClear + "b" + kCsi)) << table.out;
}

TEST_F(HostileText, InfoOnATerminalEscapesNamesAndKeepsJsonValid) {
  RunOptions terminal;
  terminal.stdout_terminal = true;
  const ProcessResult text = run_cli({"info", file}, terminal);
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_TRUE(terminal_safe(text.out)) << text.out;
  EXPECT_TRUE(contains(text.out, "t\\x1b]0;owned\\x07")) << text.out;

  const ProcessResult json = run_cli({"info", file, "--json"}, terminal);
  ASSERT_EQ(json.code, 0) << json.err;
  EXPECT_TRUE(terminal_safe(json.out)) << json.out;
  const core::Result<core::json::JsonValue> parsed = core::json::parse(json.out);
  ASSERT_TRUE(parsed.ok()) << parsed.error() << "\n" << json.out;
  EXPECT_TRUE(contains(json.out, "t\\u001b]0;owned\\u0007")) << json.out;

  // To a pipe the names are the file's own.
  const ProcessResult piped = run_cli({"info", file});
  ASSERT_EQ(piped.code, 0) << piped.err;
  EXPECT_TRUE(contains(piped.out, "t" + kTitle)) << piped.out;
}

// A cell's text that eval or a run's step result prints reaches a terminal
// escaped, its JSON form still valid JSON; a pipe gets it byte for byte.
TEST_F(HostileText, EvalAndRunResultsOnATerminalAreEscaped) {
  RunOptions terminal;
  terminal.stdout_terminal = true;
  struct Case {
    std::vector<std::string> args;
    bool json;
  };
  const Case cases[] = {
      {{"eval", "--in", file, "=A1"}, false},
      {{"eval", "--in", file, "=A1", "--json"}, true},
      {{"run", "--in", file, "--cmd", R"(cell.get {"cell":"A1"})"}, true},
  };
  for (const Case& c : cases) {
    const ProcessResult shown = run_cli(c.args, terminal);
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_TRUE(terminal_safe(shown.out)) << c.args.back() << ": " << shown.out;
    if (c.json) {
      const std::string line = shown.out.substr(0, shown.out.find('\n'));
      EXPECT_TRUE(core::json::parse(line).ok()) << line;
      EXPECT_TRUE(contains(shown.out, "a\\u001b[2Jb\\u009b31mc\\u0007d\\u007f")) << shown.out;
    } else {
      EXPECT_EQ(shown.out, "a\\x1b[2Jb\\u009b31mc\\x07d\\x7f\n");
    }
    if (c.json) continue;
    const ProcessResult piped = run_cli(c.args);
    ASSERT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(piped.out, kCell + "\n");
  }
}

// Messages on standard error quote file names as given: escaped on a
// terminal, byte for byte to a pipe.
TEST_F(HostileText, MessagesOnATerminalEscapeFileNames) {
  const std::string missing = dir.path("gone" + kTitle + ".xlsx");
  const std::string out = dir.path("out" + kClear + ".xlsx");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string escaped;  // the name as a terminal shows it
    std::string raw;      // the name as a pipe carries it
  };
  const Case cases[] = {
      {{"info", missing}, 1, "gone\\x1b]0;owned\\x07.xlsx", "gone" + kTitle + ".xlsx"},
      {{"convert", file, out}, 0, "out\\x1b[2J.xlsx", "out" + kClear + ".xlsx"},
  };
  RunOptions terminal;
  terminal.stderr_terminal = true;
  for (const Case& c : cases) {
    const ProcessResult shown = run_cli(c.args, terminal);
    EXPECT_EQ(shown.code, c.code) << c.args[0] << ": " << shown.err;
    EXPECT_TRUE(terminal_safe(shown.err)) << c.args[0] << ": " << shown.err;
    EXPECT_TRUE(contains(shown.err, c.escaped)) << c.args[0] << ": " << shown.err;
    const ProcessResult piped = run_cli(c.args);
    EXPECT_EQ(piped.code, c.code) << c.args[0] << ": " << piped.err;
    EXPECT_TRUE(contains(piped.err, c.raw)) << c.args[0] << ": " << piped.err;
  }
}

// Under an address-space cap the program either does the work or says it
// ran out of memory in one line and exits with 1: never an abort. And cat
// needs no more memory than convert: where convert fits, cat fits.
TEST(OutOfMemory, EndsWithOneLineAndExitCodeOne) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitized program maps terabytes of shadow memory as it starts, far
  // beyond any cap that would test it.
  GTEST_SKIP() << "an address-space cap cannot hold a program built with AddressSanitizer";
#endif
  ScratchDir dir;
  const std::string csv = dir.path("big.csv");
  std::string text;
  for (int r = 0; r < 200'000; ++r) text += std::to_string(r) + ",1.5,2.25,3,4,5,6,7\n";
  write_file(csv, text);
  auto run_capped = [&](int kib, const std::string& args) {
    return run_program("/bin/sh", {"-c", "ulimit -v " + std::to_string(kib) + "; exec '" + std::string(YXO_CLI_PATH) +
                                             "' " + args + " > /dev/null"});
  };
  for (const int kib : {100'000, 150'000, 200'000, 300'000}) {
    const ProcessResult convert = run_capped(kib, "convert '" + csv + "' '" + dir.path("out.xlsx") + "'");
    const ProcessResult cat = run_capped(kib, "cat '" + csv + "'");
    for (const ProcessResult* r : {&convert, &cat}) {
      if (r->code == 0) continue;
      EXPECT_EQ(r->code, 1) << kib << ": " << r->err;
      EXPECT_TRUE(r->err.starts_with("yxo-sheets-cli: ")) << kib << ": " << r->err;
      EXPECT_NE(r->err.find("out of memory"), std::string::npos) << kib << ": " << r->err;
      EXPECT_EQ(r->err.find('\n'), r->err.size() - 1) << kib << ": " << r->err;
    }
    if (convert.code == 0) {
      EXPECT_EQ(cat.code, 0) << kib << " KiB: convert fitted, cat did not: " << cat.err;
    }
  }
}

}  // namespace
}  // namespace cli_terminal_test
}  // namespace tabloom::cli::test
