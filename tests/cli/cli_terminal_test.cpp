// What a workbook holds never drives the terminal: on a terminal, `info`
// and `cat` show control characters (ESC, BEL, CR, DEL, the C1 controls) as
// escapes; to files and pipes every byte is written as it is. And where
// memory runs out, the program ends with one line and exit code 1.
#include <gtest/gtest.h>

#include <string>

#include "cli_process.h"
#include "core/json.h"

namespace tabloom::cli::test {
namespace cli_terminal_test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The escape sequences a hostile file would send: set the window title,
// clear the screen, a C1 control sequence introducer, a carriage return that
// writes over the line, and DEL.
const std::string kTitle = "\x1b]0;owned\x07";
const std::string kClear = "\x1b[2J";
const std::string kCsi = "\xc2\x9b" "31m";
const std::string kCell = "a" + kClear + "b" + kCsi + "c\rd\x7f";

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
    EXPECT_TRUE(contains(r.out, "a\\x1b[2Jb\\u009b31mc\\x0dd\\x7f")) << args.back() << ": " << r.out;
    EXPECT_TRUE(contains(r.out, "plain")) << r.out;
  }
}

TEST_F(HostileText, CatToAPipeKeepsEveryByte) {
  const ProcessResult csv = run_cli({"cat", file, "--csv"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  // The carriage return makes the field quoted; the other bytes are as read.
  EXPECT_TRUE(csv.out.starts_with("\"" + kCell + "\",2\nplain,3\n")) << csv.out;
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

// Under an address-space cap too small for the work, the program says it
// ran out of memory in one line and exits with 1: never an abort.
TEST(OutOfMemory, EndsWithOneLineAndExitCodeOne) {
  ScratchDir dir;
  const std::string csv = dir.path("big.csv");
  std::string text;
  for (int r = 0; r < 200'000; ++r) text += std::to_string(r) + ",1.5,2.25,3,4,5,6,7\n";
  write_file(csv, text);
  for (const char* sub : {"cat", "convert"}) {
    std::string command = "ulimit -v 400000; exec '" + std::string(YXO_CLI_PATH) + "' " + sub + " '" + csv + "'";
    if (std::string(sub) == "convert") command += " '" + dir.path("out.xlsx") + "'";
    RunOptions quiet;
    const ProcessResult r = run_program("/bin/sh", {"-c", command + " > /dev/null"}, quiet);
    if (r.code == 0) continue;  // the work fitted under the cap on this machine
    EXPECT_EQ(r.code, 1) << sub << ": " << r.err;
    EXPECT_TRUE(r.err.starts_with("yxo-sheets-cli: ")) << sub << ": " << r.err;
    EXPECT_NE(r.err.find("out of memory"), std::string::npos) << sub << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << sub << ": " << r.err;
  }
}

}  // namespace
}  // namespace cli_terminal_test
}  // namespace tabloom::cli::test
