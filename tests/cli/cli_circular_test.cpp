// A workbook with circular references saved by the program: opened again,
// its cells show what the session showed, and `check` passes the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace {

TEST(CliCircular, ACycleReadsBackAsTheSessionShowedIt) {
  ScratchDir dir;
  const std::string book = dir.path("cycle.xlsx");
  const ProcessResult made =
      run_cli({"run", "--quiet", "--cmd", R"(cell.set={"cell":"A1","input":"=B1"})", "--cmd",
               R"(cell.set={"cell":"B1","input":"=A1"})", "--cmd", R"(cell.set={"cell":"C1","input":"=A1+1"})",
               "--cmd", R"(cell.set={"cell":"D1","input":"=2*3"})", "--out", book, "--print", "A1:D1"});
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(made.out, "#CIRC!  #CIRC!  #CIRC!  6\n");

  const ProcessResult shown = run_cli({"cat", book});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(shown.out, made.out);

  const ProcessResult checked = run_cli({"check", book});
  EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
  EXPECT_NE(checked.out.find("round trip: 0 of 1 files differ"), std::string::npos) << checked.out;
}

}  // namespace
}  // namespace tabloom::cli::test
