// The run subcommand as a program: steps from --cmd values and scripts in
// command-line order, the JSON Lines of step results, --quiet, saving and
// printing after the steps, the failures that stop everything after them,
// the script refusals, and a closed output pipe that stops printing only.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_run_test {
namespace {

// Checks the run subcommand from outside: the tests start the program through run_cli, mostly with
// scripts and workbooks in a ScratchDir of their own, and compare the exit code and both streams
// with the expected text. What was saved is checked by starting the program again on the written
// workbook, so a result held only in memory would not pass. size_of supplies the byte count for
// the expected "wrote" line, and must be called after the run that writes the file.
std::string size_of(const std::string& path) { return std::to_string(read_file(path).size()); }

// Silence on both streams matters here: even the "wrote" line must be absent when there is no
// --out.
TEST(CliRun, WithoutOptionsDoesNothingQuietly) {
  const ProcessResult r = run_cli({"run"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// The formulas prove the order: A1 is 5 from the first --cmd, the script makes A2 5*2 = 10, and
// the last --cmd makes A3 10+1 = 11. Six steps give five result lines, since
// formulas.insertFunction prints none.
TEST(CliRun, StepsRunInCommandLineOrderAndPrintTheirResults) {
  ScratchDir dir;
  const std::string script = dir.path("steps.jsonl");
  // Mixes the accepted line forms: indented and // comments, a blank line, CRLF endings, a name
  // followed by its parameters, and whole JSON objects. `id` names the command when `command` is
  // absent and is ignored when both are there. The last line has no newline and must still run.
  write_file(script,
             "  # a comment after spaces\n"
             "\n"
             "// another comment\r\n"
             "cell.set {\"cell\":\"A2\",\"input\":\"=A1*2\"}\r\n"
             "{\"id\":\"selection.set\",\"params\":{\"range\":\"C1\"}}\n"
             "formulas.insertFunction {\"name\":\"sum\"}\n"
             "{\"command\":\"cell.set\",\"id\":\"ignored\",\"params\":{\"cell\":\"B1\",\"input\":\"x\"}}");
  // Between a command's name and its parameters, = and a tab work as well as the space used in the
  // script.
  const ProcessResult r = run_cli({"run", "--cmd", R"j(cell.set={"cell":"A1","input":"5"})j", "--script", script,
                                   "--cmd", "cell.set\t{\"cell\":\"A3\",\"input\":\"=A2+1\"}", "--print", "A1:B3"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The printed table has column A two characters wide, so 5 is padded on the left to line up with
  // 10 and 11; rows with an empty B end without trailing spaces.
  EXPECT_EQ(r.out,
            "{\"command\":\"cell.set\",\"result\":{\"cell\":\"A1\",\"value\":\"5\"}}\n"
            "{\"command\":\"cell.set\",\"result\":{\"cell\":\"A2\",\"value\":\"10\"}}\n"
            "{\"command\":\"selection.set\",\"result\":{\"active\":\"C1\",\"selection\":\"C1\"}}\n"
            "{\"command\":\"cell.set\",\"result\":{\"cell\":\"B1\",\"value\":\"x\"}}\n"
            "{\"command\":\"cell.set\",\"result\":{\"cell\":\"A3\",\"value\":\"11\"}}\n"
            " 5  x\n"
            "10\n"
            "11\n");
}

TEST(CliRun, SavesAfterTheStepsAndPrintsRangesAfterSaving) {
  ScratchDir dir;
  const std::string book = dir.path("book.json");
  // --quiet drops the step results but neither the printed ranges nor the "wrote" line. --csv
  // comes last and still applies to every --print before it.
  const ProcessResult r = run_cli(
      {"run", "--quiet", "--cmd", R"j(range.setValues {"range":"B2","values":[[1,"a,b"],[22.5,"=B2*2"]]})j", "--out",
       book, "--print", "", "--print", "used", "--print", "C2:C3", "--print", "A1:A1", "--csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  // Stops the test here if nothing was saved, because size_of would count a missing file as 0
  // bytes.
  ASSERT_TRUE(file_exists(book));
  EXPECT_EQ(r.err, "wrote " + book + " (" + size_of(book) + " bytes)\n");
  // An empty range and "used" both give B2:C3, where C3 is 1*2 = 2. The blank cell A1 still prints
  // its own empty line.
  EXPECT_EQ(r.out,
            "1,\"a,b\"\n22.5,2\n"
            "1,\"a,b\"\n22.5,2\n"
            "\"a,b\"\n2\n"
            "\n");

  // Loading the book again shows that C3 was saved as a formula, not just as its value 2.
  const ProcessResult formulas = run_cli({"run", "--in", book, "--print", "used", "--formulas", "--sheet", "Sheet1"});
  EXPECT_EQ(formulas.code, 0) << formulas.err;
  EXPECT_EQ(formulas.out,
            "1     a,b\n"
            "22.5  =B2*2\n");
}

TEST(CliRun, AFailedStepStopsEverythingAfterIt) {
  ScratchDir dir;
  const std::string book = dir.path("never.json");
  const std::string script = dir.path("s.jsonl");
  write_file(script, "cell.set {\"cell\":\"A1\",\"input\":\"1\"}\n# skipped\ncell.set {\"cell\":\"ZZZZ1\",\"input\":\"1\"}\n");
  const ProcessResult r = run_cli({"run", "--cmd", R"j(selection.set {"range":"B2"})j", "--script", script, "--out", book, "--print", "A1"});
  EXPECT_EQ(r.code, 1);
  // Results printed before the failure stay; the --print of A1 never happens.
  EXPECT_EQ(r.out,
            "{\"command\":\"selection.set\",\"result\":{\"active\":\"B2\",\"selection\":\"B2\"}}\n"
            "{\"command\":\"cell.set\",\"result\":{\"cell\":\"A1\",\"value\":\"1\"}}\n");
  EXPECT_EQ(r.err, "yxo-sheets-cli: step 3 (" + script +
                       ":3, cell.set): invalid parameters for `cell`: invalid cell reference `ZZZZ1` for `cell`\n");
  EXPECT_FALSE(file_exists(book));
}

TEST(CliRun, RefusalsEndTheRunWithOneLine) {
  ScratchDir dir;
  const std::string bad_line = dir.path("bad.jsonl");
  write_file(bad_line, "cell.set {\"cell\":\"A1\",\"input\":\"1\"}\n\n// c\ncell.set {bad\n");
  const std::string not_utf8 = dir.path("latin1.jsonl");
  // In UTF-8 the byte E9 opens a three-byte sequence, so the quote after it makes the text
  // invalid.
  write_file(not_utf8, "cell.set {\"cell\":\"A1\",\"input\":\"caf\xE9\"}\n");
  const std::string huge = dir.path("huge.jsonl");
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // 64 << 20 is 67108864, so the extra byte makes this the smallest size over the limit.
    ASSERT_EQ(::ftruncate(fd, (std::int64_t{64} << 20) + 1), 0);  // sparse: no disk used
    ::close(fd);
  }
  const std::string limit_ok = dir.path("limit.jsonl");
  // `err` leaves out the program's prefix and the final newline, which the loop adds; the exact
  // comparison then also rules out a second line.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Only errors raised while a step runs carry "step 1 (--cmd): "; text that cannot be parsed into
  // a command is refused without a step number.
  const std::vector<Case> cases = {
      {{"run", "--script", bad_line},
       bad_line + ":4:11: cell.set: bad JSON params: key must be a string"},
      {{"run", "--cmd", "{\"command\":1}"}, "JSON command needs a `command` field"},
      {{"run", "--cmd", "{nope"}, "bad JSON: key must be a string at column 2"},
      // The command is named once: the error quotes it.
      {{"run", "--cmd", "no.such.command"}, "step 1 (--cmd): unknown command `no.such.command`"},
      {{"run", "--cmd", "file.save"},
       "step 1 (--cmd): invalid parameters for `file.save`: missing `path`: programmatic calls never "
       "open dialogs"},
      {{"run", "--cmd", "file.open"},
       "step 1 (--cmd): invalid parameters for `file.open`: missing `path` or `base64`: programmatic "
       "calls never open dialogs"},
      {{"run", "--script", dir.dir()}, dir.dir() + ": only regular files can be opened"},
      {{"run", "--script", dir.path("missing.jsonl")}, dir.path("missing.jsonl") + ": No such file or directory"},
      {{"run", "--script", huge}, huge + ": file is larger than the 67108864-byte limit"},
      {{"run", "--script", not_utf8}, not_utf8 + ": stream did not contain valid UTF-8"},
      {{"run", "--in", dir.path("missing.json"), "--sample", "budget"},
       "give --in or --sample, not both (see `yxo-sheets-cli run --help`)"},
      {{"run", "--sample", "salez"},
       "invalid parameters for `file.new`: unknown sample `salez` (the samples: budget, sales, grades)"},
      {{"run", "--sheet", "Nope"}, "no sheet named `Nope` (the sheets: Sheet1; or 0 to 0 by position)"},
      {{"run", "--in", dir.path("missing.json")}, dir.path("missing.json") + ": No such file or directory"},
      {{"run", "--print", "nonsense"}, "invalid parameters for `range`: not a range: `nonsense`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult r = run_cli(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "yxo-sheets-cli: " + c.err + "\n");
  }
}

TEST(CliRun, AClosedOutputPipeStopsPrintingButNotTheWork) {
  ScratchDir dir;
  const std::string script = dir.path("many.jsonl");
  std::string text;
  // The values 1 to 300 add up to 300*301/2 = 45150, the sum read back below, so one lost step
  // would show.
  for (int i = 1; i <= 300; ++i) {
    text += "cell.set {\"cell\":\"A" + std::to_string(i) + "\",\"input\":\"" + std::to_string(i) + "\"}\n";
  }
  write_file(script, text);
  struct Case {
    std::string name;
    RunOptions options;
    bool expect_wrote_line;
  };
  // The options are set by position: close_stdout, close_stderr, stdin_path. Changing the order of
  // RunOptions' fields would change these cases.
  const std::vector<Case> cases = {
      {"stdout closed", {true, false, ""}, true},
      {"both closed", {true, true, ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A book per case, so the second cannot pass on the file the first one wrote.
    const std::string book = dir.path(c.name + ".json");
    const ProcessResult r = run_cli({"run", "--out", book, "--script", script, "--print", "used"}, c.options);
    // run_program gives the child the default SIGPIPE action, so a program that did not deal with
    // the signal would end with 141 here.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    // With both streams closed there is no reading end for stderr, so the line cannot be collected
    // and the expected text is empty.
    EXPECT_EQ(r.err, c.expect_wrote_line ? "wrote " + book + " (" + size_of(book) + " bytes)\n" : "");
    ASSERT_TRUE(file_exists(book));
    const ProcessResult check = run_cli({"eval", "--in", book, "=SUM(A1:A300)"});
    EXPECT_EQ(check.out, "45150\n");
  }
}

// An export whose name lacks the format's extension gets it, and the user
// is told where the file went; a name that has it is written as given.
TEST(CliRun, AnExportToANameWithoutItsExtensionSaysWhereItWrote) {
  ScratchDir dir;
  struct Case {
    std::string command, given, written;
    bool told;
  };
  // The extension is added to the whole name, not swapped for another one: data.txt becomes
  // data.txt.csv.
  const Case cases[] = {
      {"file.exportCsv", dir.path("plain"), dir.path("plain.csv"), true},
      {"file.exportCsv", dir.path("data.txt"), dir.path("data.txt.csv"), true},
      {"file.exportCsv", dir.path("ok.csv"), dir.path("ok.csv"), false},
      {"file.exportHtml", dir.path("page"), dir.path("page.html"), true},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run_cli({"run", "--quiet", "--cmd", "cell.set {\"cell\":\"A1\",\"input\":\"7\"}", "--cmd",
                                     c.command + " {\"path\":\"" + c.given + "\"}"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(file_exists(c.written)) << c.written;
    // The comma ties the match to the end of the name, so a longer name that merely starts the
    // same does not count.
    const bool told = r.err.find("saved as " + c.written + ",") != std::string::npos;
    EXPECT_EQ(told, c.told) << c.given << ": " << r.err;
  }
}

}  // namespace
}  // namespace cli_run_test
}  // namespace tabloom::cli::test
