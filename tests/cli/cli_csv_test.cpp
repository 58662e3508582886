// cat run as a program: a delimited text file imported with the delimiter
// detected and formula-like fields shown as the text they are, large sheets
// printed whole or refused at once by their size, and the texts of the
// positions of a range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"
#include "core/json.h"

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

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A small workbook whose used range is the whole sheet (A1 and XFD1048576)
// is refused at once, as convert to CSV refuses it, instead of walking its
// 17 billion positions; a range of it prints.
TEST(CliCsv, CatRefusesARangeLargerThanTheLargestCsvFile) {
  ScratchDir dir;
  const std::string book = dir.path("corners.json");
  const ProcessResult made = run_cli({"run", "--quiet", "--out", book, "--cmd",
                                      R"j(cell.set {"cell":"A1","input":"first"})j", "--cmd",
                                      R"j(cell.set {"cell":"XFD1048576","input":"last"})j"});
  ASSERT_EQ(made.code, 0) << made.err;
  const std::string refusal =
      "yxo-sheets-cli: the range A1:XFD1048576 is 1048576 rows by 16384 columns, more than the 536870912 cells "
      "of the largest CSV file; print a smaller range with --range\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"cat", book}, std::vector<std::string>{"cat", book, "--csv"},
        std::vector<std::string>{"run", "--in", book, "--print", "used"}}) {
    const ProcessResult r = run_cli(args);
    EXPECT_EQ(r.code, 1) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
    EXPECT_EQ(r.err, refusal) << args.back();
  }
  const ProcessResult part = run_cli({"cat", book, "--range", "A1:B2", "--csv"});
  EXPECT_EQ(part.code, 0) << part.err;
  EXPECT_EQ(part.out, "first,\n,\n");
  const ProcessResult end = run_cli({"cat", book, "--range", "XFC1048575:XFD1048576"});
  EXPECT_EQ(end.code, 0) << end.err;
  EXPECT_EQ(end.out, "\n  last\n");
}

// A table whose lines would pass the size of the largest CSV file is
// refused before its first line (every column 60 wide, a cell in the last
// column of each row), while its CSV, which pads nothing, prints.
TEST(CliCsv, CatRefusesATableTooLargeToPrint) {
  ScratchDir dir;
  const std::string data = dir.path("wide.csv");
  const std::string wide(60, 'w');
  std::string text = wide;
  for (int c = 1; c < 16'384; ++c) text += "," + wide;
  text += "\n";
  const std::string far_right = std::string(16'383, ',') + "x\n";
  for (int r = 1; r < 600; ++r) text += far_right;
  write_file(data, text);
  const ProcessResult table = run_cli({"cat", data});
  EXPECT_EQ(table.code, 1);
  EXPECT_EQ(table.out, "");
  EXPECT_TRUE(contains(table.err, "yxo-sheets-cli: the range 1:600 would print as a table of more than ")) << table.err;
  EXPECT_TRUE(contains(table.err, "; print a smaller range with --range, or use --csv\n")) << table.err;
  const ProcessResult csv = run_cli({"cat", data, "--csv"});
  EXPECT_EQ(csv.code, 0) << csv.err;
  EXPECT_TRUE(csv.out == text) << csv.out.size() << " bytes, not " << text.size();
}

// 12,000 cells that all show one shared string of 1 MiB: cat refuses the
// table and the CSV before printing anything, naming the bound, and still
// prints a small range of them.
TEST(CliCsv, CatRefusesAtOnceARangeWhoseTextsPassTheLargestCsvFile) {
  const std::string book = std::string(YXO_SHARED_FIXTURES_DIR) + "/../outside/poc-shared-strings.xlsx";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"cat", book}, std::vector<std::string>{"cat", book, "--csv"},
        std::vector<std::string>{"cat", book, "--formulas", "--range", "A1:C3999"}}) {
    const ProcessResult r = run_cli(args);
    EXPECT_EQ(r.code, 1) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
    EXPECT_TRUE(contains(r.err, "yxo-sheets-cli: the range A1:C3999 would print more than 512 MiB (its cells up to row "))
        << r.err;
    EXPECT_TRUE(contains(r.err, "MiB), more than the largest CSV file; print a smaller range with --range\n")) << r.err;
  }
  const ProcessResult part = run_cli({"cat", book, "--csv", "--range", "A1:A2"});
  EXPECT_EQ(part.code, 0) << part.err;
  EXPECT_GT(part.out.size(), 2'000'000u);
  EXPECT_LT(part.out.size(), 2'200'000u);
}

// The positions cat shows: stored values through their number formats,
// spilled values, a cell that holds only a style, formulas with --formulas;
// numbers aligned right in a table, the rows and columns between cells kept.
TEST(CliCsv, CatShowsStoredAndSpilledValuesInPlace) {
  ScratchDir dir;
  const std::string book = dir.path("book.json");
  const ProcessResult made = run_cli(
      {"run", "--quiet", "--out", book, "--cmd", R"j(cell.set {"cell":"B2","input":"=SEQUENCE(3)*10"})j", "--cmd",
       R"j(cell.set {"cell":"D2","input":"12%"})j", "--cmd", R"j(cell.set {"cell":"D4","input":"note"})j", "--cmd",
       R"j(range.setValues {"range":"A6","values":[["x"]]})j", "--cmd",
       R"j(home.bold {"range":"C6"})j"});
  ASSERT_EQ(made.code, 0) << made.err;
  const ProcessResult table = run_cli({"cat", book});
  EXPECT_EQ(table.code, 0) << table.err;
  // The used range begins in row 2.
  EXPECT_EQ(table.out,
            "   10     12%\n"
            "   20\n"
            "   30    note\n"
            "\n"
            "x\n");
  const ProcessResult csv = run_cli({"cat", book, "--csv", "--formulas"});
  EXPECT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.out, ",=SEQUENCE(3)*10,,12%\n,20,,\n,30,,note\n,,,\nx,,,\n");
}

// cat reads a range cell by cell from the workbook, not through the
// engine's sheet.read of every position: both give the same texts (dates,
// percentages, spills, errors, booleans, long and multi-line texts), with
// --formulas the formulas.
TEST(CliCsv, CatReadsWhatTheEnginesSheetReadReads) {
  ScratchDir dir;
  const std::string book = dir.path("mixed.json");
  const ProcessResult made = run_cli(
      {"run", "--quiet", "--out", book, "--cmd",
       R"j(range.setValues {"range":"A1","values":[["when","share","x"],["2024-02-29","12.5%","=1/0"],[true,"a\nb\tc","=SEQUENCE(2,2)"],[1e20,"=\"long \"&REPT(\"y\",80)",-0.5]]})j"});
  ASSERT_EQ(made.code, 0) << made.err;
  for (const bool formulas : {false, true}) {
    const std::string params = std::string(R"j({"range":"A1:D5","formatted":true,"formulas":)j") +
                               (formulas ? "true" : "false") + "}";
    const ProcessResult read = run_cli({"run", "--in", book, "--cmd", "sheet.read " + params});
    ASSERT_EQ(read.code, 0) << read.err;
    const core::Result<core::json::JsonValue> line = core::json::parse(read.out);
    ASSERT_TRUE(line.ok()) << read.out;
    std::string expected;
    for (const core::json::JsonValue& row : line.value().find("result")->find("values")->items()) {
      std::string text;
      for (std::size_t c = 0; c < row.items().size(); ++c) {
        const std::string cell = row.items()[c].as_string();
        const bool quote = cell.find_first_of(",\"\r\n") != std::string::npos;
        std::string field = cell;
        if (quote) {
          field.clear();
          for (const char ch : cell) field += ch == '"' ? std::string("\"\"") : std::string(1, ch);
          field = "\"" + field + "\"";
        }
        text += (c > 0 ? "," : "") + field;
      }
      expected += text + "\n";
    }
    std::vector<std::string> args = {"cat", book, "--csv", "--range", "A1:D5"};
    if (formulas) args.push_back("--formulas");
    const ProcessResult cat = run_cli(args);
    ASSERT_EQ(cat.code, 0) << cat.err;
    EXPECT_EQ(cat.out, expected);
    EXPECT_TRUE(contains(cat.out, formulas ? "=1/0" : "#DIV/0!")) << cat.out;
  }
}

}  // namespace
}  // namespace cli_csv_test
}  // namespace tabloom::cli::test
