// cat on a delimited text file, run as a program: the text is imported with
// the delimiter detected and formula-like fields shown as the text they are.
#include <gtest/gtest.h>

#include <string>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_csv_test {
namespace {

TEST(CliCsv, CatShowsImportedTextLiterally) {
  ScratchDir dir;
  const std::string data = dir.path("data.csv");
  write_file(data, "Item;Qty\n=1+1;5\n@SUM(A1);\"1,5\"\n");
  const ProcessResult r = run_cli({"cat", data, "--csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Item,Qty\n=1+1,5\n@SUM(A1),\"1,5\"\n");
  EXPECT_EQ(r.err, "");
}

TEST(CliCsv, CatPagesThroughASheetOfMoreThanAMillionCells) {
  // 1,001 rows of 1,000 cells: more than one read answers; every row comes
  // out once, in order.
  ScratchDir dir;
  const std::string data = dir.path("wide.csv");
  std::string text;
  std::string expected;
  for (int r = 1; r <= 1001; ++r) {
    std::string line = std::to_string(r);
    for (int c = 1; c < 1000; ++c) line += ",x";
    text += line + "\n";
    expected += line + "\n";
  }
  write_file(data, text);
  const ProcessResult r = run_cli({"cat", data, "--csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes, not " << expected.size();
  // A range of whole columns is paged the same way, cut to the used rows.
  const ProcessResult columns = run_cli({"cat", data, "--csv", "--range", "A:ALL"});
  EXPECT_EQ(columns.code, 0) << columns.err;
  EXPECT_TRUE(columns.out == expected) << columns.out.size() << " bytes";
}

}  // namespace
}  // namespace cli_csv_test
}  // namespace tabloom::cli::test
