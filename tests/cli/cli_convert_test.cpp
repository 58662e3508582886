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

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A one-sheet format written from a workbook of several sheets says which
// sheet it holds and how many it left out, in the command line's words
// (no window to keep them in); a workbook of one sheet writes silently.
TEST(CliConvert, AOneSheetFileSaysWhichSheetsItLeftOut) {
  ScratchDir dir;
  const std::string book = dir.path("three.json");
  const ProcessResult made = run_cli({"run", "--quiet", "--out", book, "--cmd",
                                      R"j(cell.set {"cell":"A1","input":"one"})j", "--cmd",
                                      R"j(home.insertSheet {"name":"Two"})j", "--cmd",
                                      R"j(home.insertSheet {"name":"Three"})j"});
  ASSERT_EQ(made.code, 0) << made.err;
  const auto left_out = [](const std::string& out, const std::string& sheet, const std::string& words) {
    return "Warning: " + out + ": only sheet \"" + sheet + "\" was written (" + words +
           " hold one sheet); the other 2 sheets are not in it (--sheet chooses the sheet written; .xlsx keeps "
           "every sheet)\n";
  };
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string warning;
  };
  const std::string csv = dir.path("out.csv");
  const std::string tsv = dir.path("out.tsv");
  const std::string html = dir.path("out.html");
  const std::string single = dir.path("single.csv");
  const Case cases[] = {
      {{"convert", book, csv, "--sheet", "Sheet1"}, csv, left_out(csv, "Sheet1", "CSV files")},
      {{"convert", book, tsv, "--sheet", "Two"}, tsv, left_out(tsv, "Two", "tab-separated text files")},
      {{"convert", book, html, "--sheet", "0"}, html, left_out(html, "Sheet1", "web pages")},
      {{"run", "--in", book, "--sheet", "Three", "--out", csv}, csv, left_out(csv, "Three", "CSV files")},
      {{"run", "--in", book, "--sheet", "Two", "--cmd", "file.save {\"path\":\"" + csv + "\"}", "--quiet"}, csv,
       left_out(csv, "Two", "CSV files")},
      {{"run", "--cmd", R"j(cell.set {"cell":"A1","input":"1"})j", "--out", single, "--quiet"}, single, ""},
      {{"convert", csv, single}, single, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult r = run_cli(c.args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "window")) << r.err;
    EXPECT_TRUE(r.err.starts_with(c.warning)) << r.err;
    EXPECT_EQ(contains(r.err, "Warning: "), !c.warning.empty()) << r.err;
  }
}

// Repairs a read makes without being asked are told: a quoted field of a
// CSV file left open to its end, UTF-16 text cut in half a character, an
// empty file named as a legacy workbook.
TEST(CliConvert, SilentRepairsOfAReadAreWarned) {
  ScratchDir dir;
  struct Case {
    std::string name;
    std::string bytes;
    std::string warning;
    std::string csv;
  };
  const Case cases[] = {
      {"open.csv", "a,\"b\nc,d\n", ": a quoted field in cell B1 is not closed: everything after its opening quote, to "
                                   "the end of the file, was read into that cell", "a,\"b\nc,d\n\"\n"},
      {"half.csv", std::string("\xFF\xFE" "x\0,\0y\0z", 9),
       ": the file is UTF-16 text with an odd number of bytes; its last byte, half a character, was dropped",
       "x,y\n"},
      {"empty.xls", "", " is empty (0 bytes), not a .xls workbook: it was opened as an empty sheet", ""},
  };
  for (const Case& c : cases) {
    const std::string file = dir.path(c.name);
    write_file(file, c.bytes);
    const ProcessResult r = run_cli({"cat", file, "--csv"});
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    const std::string quoted = c.name == "empty.xls" ? ": '" + file + "'" : "";
    EXPECT_TRUE(contains(r.err, "Warning: " + file + quoted + c.warning)) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.csv) << c.name;
  }
}

}  // namespace
}  // namespace tabloom::cli::test
