// convert between every pair of formats this build reads and writes, run as
// the program: the values come back from each written file, a web page
// holds the sheet's table, and a formula-looking CSV field stays text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace {

// The values of the sheet as CSV lines, computed values for formulas.
const std::string kValues = "Item,Qty\nPen,2\nx,4\n";

TEST(CliConvert, EveryReadableFormatConvertsToEveryWritableOne) {
  ScratchDir dir;
  const std::string origin = dir.path("origin.json");
  const ProcessResult made = run_cli({"run", "--quiet", "--out", origin, "--cmd",
                                      R"j(range.setValues {"range":"A1","values":[["Item","Qty"],["Pen",2],["x","=B2*2"]]})j"});
  ASSERT_EQ(made.code, 0) << made.err;

  const std::vector<std::string> readable = {"json", "xlsx", "xlsm", "csv", "tsv"};
  const std::vector<std::string> writable = {"json", "xlsx", "xltx", "csv", "tsv", "txt", "html"};
  for (const std::string& from : readable) {
    const std::string in = dir.path("in." + from);
    if (from != "json") {
      const ProcessResult first = run_cli({"convert", origin, in});
      ASSERT_EQ(first.code, 0) << from << ": " << first.err;
    } else {
      ASSERT_EQ(run_cli({"convert", origin, in}).code, 0);
    }
    for (const std::string& to : writable) {
      SCOPED_TRACE(from + " -> " + to);
      const std::string out = dir.path(from + "-out." + to);
      const ProcessResult r = run_cli({"convert", in, out});
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_NE(r.err.find("wrote " + out + " ("), std::string::npos) << r.err;
      if (to == "html") {
        const std::string page = read_file(out);
        EXPECT_TRUE(page.starts_with("<!doctype html>")) << page.substr(0, 40);
        EXPECT_NE(page.find(">Pen</td>"), std::string::npos);
        continue;
      }
      const ProcessResult back = run_cli({"cat", out, "--csv"});
      ASSERT_EQ(back.code, 0) << back.err;
      EXPECT_EQ(back.out, kValues);
    }
  }
}

TEST(CliConvert, FormulaLookingCsvFieldsStayTextAcrossFormats) {
  ScratchDir dir;
  const std::string csv = dir.path("attack.csv");
  write_file(csv, "a,\"=cmd|' /C calc'!A0\"\r\n");
  const std::string json = dir.path("attack.json");
  ASSERT_EQ(run_cli({"convert", csv, json}).code, 0);
  const ProcessResult formulas = run_cli({"cat", json, "--formulas", "--csv"});
  ASSERT_EQ(formulas.code, 0) << formulas.err;
  EXPECT_EQ(formulas.out, "a,=cmd|' /C calc'!A0\n");
  EXPECT_EQ(read_file(json).find("\"formula\": \""), std::string::npos);
  const std::string again = dir.path("again.csv");
  ASSERT_EQ(run_cli({"convert", json, again}).code, 0);
  EXPECT_EQ(read_file(again), "a,=cmd|' /C calc'!A0\r\n");
}

}  // namespace
}  // namespace tabloom::cli::test
