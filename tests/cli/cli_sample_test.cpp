// run --sample starts from a built-in sample workbook built by the engine's
// own commands.
#include <gtest/gtest.h>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_sample {
namespace {

TEST(CliSample, RunStartsFromTheGradesSample) {
  const ProcessResult r = run_cli({"run", "--sample", "grades", "--print", "F2:G4"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "91.5  A\n78.5  C\n89.8  B\n");
}

}  // namespace
}  // namespace cli_sample
}  // namespace tabloom::cli::test
