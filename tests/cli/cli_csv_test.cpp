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

}  // namespace
}  // namespace cli_csv_test
}  // namespace tabloom::cli::test
