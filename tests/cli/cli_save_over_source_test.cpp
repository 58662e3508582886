// A save over the file a workbook was read from keeps what the file holds
// or is refused: content the reader skipped, the password of an encrypted
// file. A save that drops the VBA project says so. Repeated or conflicting
// options are usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_save_over_source_test {
namespace {

// Runs the command-line program on workbooks in a scratch directory and judges each run by its
// exit code, its standard error and what is left on disk. The fixture helpers turn a name into a
// path, and copy_into clones that file so that a test may name the clone as input, output or both.
// A refused save must exit with 1, say why and leave the bytes as they were; an allowed one must
// exit with 0. Each test makes its own ScratchDir, so no test relies on another's files or order.
std::string workbook_fixture(const char* name) { return std::string(YXO_SHARED_FIXTURES_DIR) + "/" + name; }
// Climbs out of the shared fixtures directory, so `outside` has to stay its sibling.
std::string outside_fixture(const char* name) {
  return std::string(YXO_SHARED_FIXTURES_DIR) + "/../outside/" + name;
}

// Tests that save in place need this copy: a forced save rewrites the file, which would spoil a
// fixture other tests read.
std::string copy_into(const ScratchDir& dir, const std::string& from, const std::string& name) {
  const std::string to = dir.path(name);
  write_file(to, read_file(from));
  return to;
}

const std::string kSetCell = R"(cell.set {"cell":"Z1","input":"1"})";

TEST(CliSaveOverSource, SkippedContentRefusesTheSaveInPlace) {
  ScratchDir dir;
  const std::string book = copy_into(dir, outside_fixture("linkedpic.xlsx"), "linkedpic.xlsx");
  // Taken before the first run, since the later comparisons need the untouched bytes.
  const std::string original = read_file(book);
  const ProcessResult run = run_cli({"run", "--quiet", "--in", book, "--cmd", kSetCell, "--out", book});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find("saving over the file it was read from would lose"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("picture"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
  // The exit code and message alone would also pass if the program wrote first and complained
  // afterwards.
  EXPECT_EQ(read_file(book), original);
  // No command edits the workbook here, so the refusal must not depend on a change having been
  // made.
  const ProcessResult convert = run_cli({"convert", book, book});
  EXPECT_EQ(convert.code, 1) << convert.err;
  EXPECT_EQ(read_file(book), original);

  // Elsewhere, or when asked, the save is written.
  EXPECT_EQ(run_cli({"run", "--quiet", "--in", book, "--out", dir.path("copy.xlsx")}).code, 0);
  // This has to come last: it replaces the file that the checks above need intact.
  const ProcessResult forced = run_cli({"run", "--quiet", "--in", book, "--cmd", kSetCell, "--out", book, "--force"});
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_NE(read_file(book), original);
}

TEST(CliSaveOverSource, AnEncryptedFileIsNotReplacedByAPlainOne) {
  ScratchDir dir;
  const std::string book = copy_into(dir, workbook_fixture("pass_protected.xlsx"), "locked.xlsx");
  // The line end is not part of the password; the save to plain.xlsx below succeeds only if `123`
  // opens the workbook.
  write_file(dir.path("pw.txt"), "123\n");
  const std::string original = read_file(book);
  const ProcessResult run =
      run_cli({"run", "--quiet", "--in", book, "--password-file", dir.path("pw.txt"), "--out", book});
  EXPECT_EQ(run.code, 1) << run.err;
  // A wrong password also exits with 1, so the text is what shows that the workbook was opened and
  // the save itself refused.
  EXPECT_NE(run.err.find("would lose its password"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(book), original);
  const ProcessResult other =
      run_cli({"run", "--quiet", "--in", book, "--password-file", dir.path("pw.txt"), "--out", dir.path("plain.xlsx")});
  EXPECT_EQ(other.code, 0) << other.err;
}

TEST(CliSaveOverSource, DroppingTheVbaProjectIsTold) {
  ScratchDir dir;
  const std::string book = copy_into(dir, outside_fixture("macro.xlsm"), "macro.xlsm");
  const ProcessResult plain = run_cli({"run", "--quiet", "--in", book, "--out", dir.path("m.xlsx")});
  EXPECT_EQ(plain.code, 0) << plain.err;
  // The loss is a notice and not a failure: the exit code stays 0, and --quiet does not silence
  // it.
  EXPECT_NE(plain.err.find("the VBA project is not saved in .xlsx; save as .xlsm to keep it"), std::string::npos)
      << plain.err;
  const ProcessResult kept = run_cli({"run", "--quiet", "--in", book, "--out", dir.path("m.xlsm")});
  EXPECT_EQ(kept.code, 0) << kept.err;
  // Searches for the part of the notice without an extension, so that it would be caught whichever
  // format it named.
  EXPECT_EQ(kept.err.find("VBA project is not saved"), std::string::npos) << kept.err;

  // XLM macro sheets likewise.
  const std::string sheets = copy_into(dir, outside_fixture("xlmmacro.xlsm"), "xlm.xlsm");
  const ProcessResult dropped = run_cli({"run", "--quiet", "--in", sheets, "--out", dir.path("x.xlsx")});
  EXPECT_EQ(dropped.code, 0) << dropped.err;
  EXPECT_NE(dropped.err.find("the macro sheets are not saved in .xlsx; save as .xlsm to keep them"), std::string::npos)
      << dropped.err;
  const ProcessResult macro_kept = run_cli({"run", "--quiet", "--in", sheets, "--out", dir.path("x.xlsm")});
  EXPECT_EQ(macro_kept.code, 0) << macro_kept.err;
  EXPECT_EQ(macro_kept.err.find("macro sheets are not saved"), std::string::npos) << macro_kept.err;
}

TEST(CliSaveOverSource, RepeatedAndConflictingOptionsAreUsageErrors) {
  ScratchDir dir;
  write_file(dir.path("a.csv"), "1\n");
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // Each `said` is a part of the message, not all of it. `--range A1 --range=B2` shows that both
  // spellings count as the same option. missing.xlsx is never created, so the clash with --connect
  // has to be reported before the file is looked for.
  const std::vector<Case> cases = {
      {{"run", "--out", dir.path("a.xlsx"), "--out", dir.path("b.xlsx")}, "--out given twice"},
      {{"cat", dir.path("a.csv"), "--sheet", "0", "--sheet", "1"}, "--sheet given twice"},
      {{"cat", dir.path("a.csv"), "--range", "A1", "--range=B2"}, "--range given twice"},
      {{"mcp", "--in", dir.path("a.csv"), "--sample", "budget"}, "give --in or --sample, not both"},
      {{"mcp", "--connect", "5000", "--in", dir.path("missing.xlsx")}, "cannot be used with --connect"},
      {{"mcp", "--connect", "99999"}, "port 99999 is out of range (0 to 65535)"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run_cli(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // The arguments must be refused before any output is written, under the first name or the
    // second.
    EXPECT_FALSE(file_exists(dir.path("a.xlsx")) || file_exists(dir.path("b.xlsx")));
  }
  // The options made to be repeated still are.
  const ProcessResult repeated = run_cli({"run", "--cmd", R"(cell.set {"cell":"A1","input":"1"})", "--cmd",
                                          R"(cell.set {"cell":"A2","input":"2"})", "--print", "A1", "--print", "A2"});
  EXPECT_EQ(repeated.code, 0) << repeated.err;
  EXPECT_NE(repeated.out.find("2"), std::string::npos) << repeated.out;
}

TEST(CliSaveOverSource, ASheetValueThatNamesNoSheetFailsTheRun) {
  ScratchDir dir;
  const std::string out = dir.path("after.json");
  // The first command is valid and the second is not, as indexes start at 0. The edit already made
  // must not reach the output file.
  const ProcessResult r = run_cli({"run", "--cmd", R"(cell.set {"cell":"A1","input":"x"})", "--cmd",
                                   R"(home.deleteSheet {"sheet":-1})", "--out", out});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("`sheet` must be a sheet name or a 0-based sheet index"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(out));
}

}  // namespace
}  // namespace cli_save_over_source_test
}  // namespace tabloom::cli::test
