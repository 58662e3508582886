// OOXML workbooks through the program as a user runs it: cat of a real
// workbook, warnings on standard error, a password-protected workbook
// opened with its password from a file, never from the command line, and
// workbooks written as xlsx by run --out and convert.
#include <gtest/gtest.h>

#include <string>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_xlsx_test {
namespace {

std::string fixture(const char* name) { return std::string(YXO_SHARED_FIXTURES_DIR) + "/" + name; }

TEST(CliXlsx, CatPrintsTheCellsOfARealWorkbook) {
  const ProcessResult r = run_cli({"cat", fixture("inventory-table.xlsx"), "--csv"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Item,Type,Quantity\n1,Apple,50\n")) << r.out;
}

TEST(CliXlsx, ReaderWarningsGoToStandardError) {
  const std::string book = fixture("empty_shared_string_value.xlsx");
  const ProcessResult r = run_cli({"info", book});
  ASSERT_EQ(r.code, 0) << r.err;
  // The warning names the file it is about; the format is reported with the sheets.
  EXPECT_NE(r.err.find("Warning: " + book + ": no styles part\n"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\nformat: OOXML workbook\n"), std::string::npos) << r.out;
}

TEST(CliXlsx, RunAndConvertWriteXlsxPackagesThatOpenAgain) {
  ScratchDir dir;
  const std::string made = dir.path("made.xlsx");
  const ProcessResult run = run_cli({"run", "--quiet", "--out", made, "--cmd", R"j(range.setValues {"range":"A1","values":[["x"]]})j"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(read_file(made).substr(0, 4), std::string("PK\x03\x04", 4));
  const ProcessResult made_info = run_cli({"info", made});
  EXPECT_EQ(made_info.code, 0) << made_info.err;
  EXPECT_NE(made_info.out.find("* Sheet1"), std::string::npos) << made_info.out;

  const std::string json = dir.path("book.json");
  ASSERT_EQ(run_cli({"convert", made, json}).code, 0);
  const std::string converted = dir.path("converted.xlsm");
  const ProcessResult convert = run_cli({"convert", json, converted});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_NE(convert.err.find("wrote " + converted), std::string::npos) << convert.err;
  const ProcessResult info = run_cli({"info", converted});
  EXPECT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("* Sheet1"), std::string::npos) << info.out;
}

TEST(CliXlsx, PasswordComesFromAFile) {
  ScratchDir dir;
  const std::string book = fixture("pass_protected.xlsx");

  const ProcessResult asked = run_cli({"info", book});
  EXPECT_EQ(asked.code, 1);
  EXPECT_NE(asked.err.find("is password-protected. Enter its password to open it."), std::string::npos) << asked.err;

  write_file(dir.path("wrong.txt"), "1234\n");
  const ProcessResult wrong = run_cli({"info", book, "--password-file", dir.path("wrong.txt")});
  EXPECT_EQ(wrong.code, 1);
  // A password read from a file names the file and the workbook; no Caps Lock was involved.
  EXPECT_EQ(wrong.err,
            "yxo-sheets-cli: " + book + ": the password read from " + dir.path("wrong.txt") + " does not open it\n");

  write_file(dir.path("right.txt"), "123\r\n");
  const ProcessResult right = run_cli({"info", book, "--password-file", dir.path("right.txt")});
  EXPECT_EQ(right.code, 0) << right.err;
  EXPECT_NE(right.out.find("Sheet1"), std::string::npos) << right.out;
  EXPECT_NE(right.err.find("Warning: " + book + ": This workbook was password-protected."), std::string::npos)
      << right.err;
  EXPECT_NE(right.out.find("\nformat: password-protected OOXML workbook\n"), std::string::npos) << right.out;

  const ProcessResult missing = run_cli({"info", book, "--password-file", dir.path("none.txt")});
  EXPECT_EQ(missing.code, 1);

  // Standard input: its first line, within the same 64 KiB bound as a file.
  RunOptions piped;
  piped.stdin_path = dir.path("right.txt");
  const ProcessResult from_stdin = run_cli({"info", book, "--password-file", "-"}, piped);
  EXPECT_EQ(from_stdin.code, 0) << from_stdin.err;
  write_file(dir.path("huge.txt"), std::string(1 << 20, 'x') + "\n123\n");
  piped.stdin_path = dir.path("huge.txt");
  const ProcessResult huge = run_cli({"info", book, "--password-file", "-"}, piped);
  EXPECT_EQ(huge.code, 1);
  EXPECT_NE(huge.err.find("the password on standard input is longer than the 65536-byte limit"), std::string::npos)
      << huge.err;
  write_file(dir.path("at_limit.txt"), std::string(65536, 'x') + "\n");
  piped.stdin_path = dir.path("at_limit.txt");
  const ProcessResult at_limit = run_cli({"info", book, "--password-file", "-"}, piped);
  EXPECT_EQ(at_limit.err, "yxo-sheets-cli: " + book + ": the password read from standard input does not open it\n");
}

}  // namespace
}  // namespace cli_xlsx_test
}  // namespace tabloom::cli::test
