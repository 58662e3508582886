// convert to PDF, run as the program: the workbook's file name reaches the
// pages' &F code and the document's title, as saving under a ".pdf" name does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace {

TEST(CliPdf, ConvertNamesTheWorkbookInHeadersAndTitle) {
  if (!find_program("pdftotext") || !find_program("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  ScratchDir dir;
  const std::string book = dir.path("Quarterly.xlsx");
  const ProcessResult made =
      run_cli({"run", "--quiet", "--out", book, "--cmd", R"j(range.setValues {"range":"A1","values":[["Item"]]})j",
               "--cmd", R"j(pageLayout.headerFooter {"header":"&CFile &F end"})j"});
  ASSERT_EQ(made.code, 0) << made.err;
  const std::string pdf = dir.path("out.pdf");
  const ProcessResult converted = run_cli({"convert", book, pdf});
  ASSERT_EQ(converted.code, 0) << converted.err;
  const ProcessResult text = run_program(*find_program("pdftotext"), {pdf, "-"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("File Quarterly.xlsx end"), std::string::npos) << text.out;
  const ProcessResult info = run_program(*find_program("pdfinfo"), {pdf});
  ASSERT_EQ(info.code, 0) << info.err;
  const std::size_t title = ("\n" + info.out).find("\nTitle:");
  ASSERT_NE(title, std::string::npos) << info.out;
  const std::string line = info.out.substr(title + 6, info.out.find('\n', title) - title - 6);
  EXPECT_EQ(line.substr(line.find_first_not_of(' ')), "Quarterly.xlsx") << info.out;
}

}  // namespace
}  // namespace tabloom::cli::test
