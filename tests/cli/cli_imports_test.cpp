// .ods and .xlsb workbooks through the program as a user runs it: info,
// cat and convert of real files, recognition by content whatever the
// extension, and clear errors for protected and hostile files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_imports_test {
namespace {

// Joins the fixtures folder set at build time and a bare file name with one slash. The first test
// also puts this string into the warning it expects, so the path passed to the program and the
// path it prints must be spelled the same.
std::string fixture(const char* name) { return std::string(YXO_SHARED_FIXTURES_DIR) + "/" + name; }

TEST(CliImports, CatAndInfoOfOdsAndXlsb) {
  const ProcessResult cat = run_cli({"cat", fixture("issues.ods"), "--sheet", "issue2", "--csv"});
  ASSERT_EQ(cat.code, 0) << cat.err;
  EXPECT_EQ(cat.out, "1,a\n2,b\n3,c\n");
  // The warning is looked for on stderr, while the exact comparison of stdout above shows that it
  // does not mix with the CSV a user may pipe on.
  EXPECT_NE(cat.err.find("Warning: " + fixture("issues.ods") + ": ODS data-only import"), std::string::npos) << cat.err;

  const ProcessResult info = run_cli({"info", fixture("issue127.xlsb")});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("Sheet8"), std::string::npos) << info.out;
  const ProcessResult hello = run_cli({"cat", fixture("issue_419.xlsb"), "--csv"});
  ASSERT_EQ(hello.code, 0) << hello.err;
  EXPECT_EQ(hello.out, "Hello\n");
}

TEST(CliImports, ConvertedOdsOpensAsXlsxAndContentWinsOverTheExtension) {
  ScratchDir dir;
  const std::string out = dir.path("issues.xlsx");
  const ProcessResult convert = run_cli({"convert", fixture("issues.ods"), out});
  ASSERT_EQ(convert.code, 0) << convert.err;
  // Same sheet and same expected text as the direct read of the .ods in the first test, so a value
  // lost in the conversion shows up here.
  const ProcessResult again = run_cli({"cat", out, "--sheet", "issue2", "--csv"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, "1,a\n2,b\n3,c\n");

  // The copy holds ODS bytes under an .xlsx name. A reader choosing its format by extension would
  // fail on it, so exit code 0 and the value of issue5 show that the content decided.
  const std::string renamed = dir.path("really-ods.xlsx");
  std::filesystem::copy_file(fixture("issues.ods"), renamed);
  const ProcessResult by_content = run_cli({"cat", renamed, "--sheet", "issue5", "--csv"});
  ASSERT_EQ(by_content.code, 0) << by_content.err;
  EXPECT_EQ(by_content.out, "0.5\n");
}

TEST(CliImports, ProtectedAndHostileFilesFailClearly) {
  const ProcessResult protected_file = run_cli({"info", fixture("pass_protected.ods")});
  // EXPECT rather than ASSERT, so a failure on one file still lets the other two be checked.
  EXPECT_EQ(protected_file.code, 1);
  EXPECT_NE(protected_file.err.find("password-protected"), std::string::npos) << protected_file.err;
  const ProcessResult dos = run_cli({"info", fixture("issue_594_dos.ods")});
  EXPECT_EQ(dos.code, 1);
  EXPECT_NE(dos.err.find("ODS row exceeds worksheet width"), std::string::npos) << dos.err;
  const ProcessResult lost = run_cli({"info", fixture("issue_666_lost_sheets.xlsb")});
  EXPECT_EQ(lost.code, 1);
  EXPECT_NE(lost.err.find("XLSB: truncated record or string"), std::string::npos) << lost.err;
}

}  // namespace
}  // namespace cli_imports_test
}  // namespace tabloom::cli::test
