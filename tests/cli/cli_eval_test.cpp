// The eval subcommand run as a program: formulas with and without "=",
// error values as results (exit 0), arrays as tab-separated rows, the JSON
// form, and evaluation against a workbook file at a chosen cell and sheet.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_eval_test {
namespace {

struct Case {
  std::vector<std::string> args;
  std::string out;
};

void expect_outputs(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult r = run_cli(c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(CliEval, PrintsTheValueOfAFormula) {
  expect_outputs({
      {{"eval", "1+1"}, "2\n"},
      {{"eval", "=1+1"}, "2\n"},
      {{"eval", "=1/0"}, "#DIV/0!\n"},
      {{"eval", "=SUM(1,2"}, "3\n"},
      {{"eval", "=ROUND((1+2)/3,0"}, "1\n"},
      {{"eval", "=1/3"}, "0.3333333333333333\n"},
      {{"eval", "=10^15"}, "1000000000000000\n"},
      {{"eval", "\"a\"&\"b\""}, "ab\n"},
      {{"eval", "=1=1"}, "TRUE\n"},
      {{"eval", "={1,2;3,4}"}, "1\t2\n3\t4\n"},
      {{"eval", "=ROW()", "--cell", "C3"}, "3\n"},
      {{"eval", "=A1", "--json"}, "0.0\n"},
      {{"eval", "=1/0", "--json"}, "{\"error\":\"#DIV/0!\"}\n"},
      {{"eval", "={1,\"x\";TRUE,2}", "--json"}, "[[1.0,\"x\"],[true,2.0]]\n"},
  });
}

// A formula that does not parse, even with the closing parentheses cell entry
// supplies, is refused on standard error with the parser's message about the
// typed text and exit status 1; it is not answered with #NAME?.
TEST(CliEval, FormulasThatDoNotParseAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"=1+", "unexpected end of formula"},
      {"=(1 2)", "expected `)`, found `2`"},
      {"=*1", "unexpected `*`"},
      {"={1,2;3}", "array rows must have the same length"},
      {"1+", "unexpected end of formula"},
  };
  for (const auto& [formula, message] : cases) {
    const ProcessResult r = run_cli({"eval", formula});
    EXPECT_EQ(r.code, 1) << formula;
    EXPECT_EQ(r.out, "") << formula;
    EXPECT_EQ(r.err, std::string("yxo-sheets-cli: There's a problem with this formula: ") + message + "\n")
        << formula;
  }
}

// A worksheet function given a number of arguments it refuses is refused as
// cell entry refuses it (the same text cell.set gives), not answered with
// #VALUE!; inside another call, after the parentheses entry supplies, too.
TEST(CliEval, FunctionsWithTheWrongNumberOfArgumentsAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"=SUM(", "SUM has too few arguments. Use "},
      {"=SUM()", "SUM has too few arguments. Use "},
      {"=1+ABS(1,2)", "ABS has too many arguments. Use "},
      {"=IF(TRUE,ROUND(1", "ROUND has too few arguments. Use "},
  };
  for (const auto& [formula, message] : cases) {
    const ProcessResult r = run_cli({"eval", formula});
    EXPECT_EQ(r.code, 1) << formula;
    EXPECT_EQ(r.out, "") << formula;
    EXPECT_TRUE(r.err.starts_with(std::string("yxo-sheets-cli: ") + message)) << formula << ": " << r.err;
    const ProcessResult set = run_cli({"run", "--cmd", std::string(R"(cell.set {"cell":"A1","input":")") + formula + "\"}"});
    EXPECT_EQ(set.code, 1) << formula;
    const std::size_t at = set.err.find(message);
    ASSERT_NE(at, std::string::npos) << set.err;
    EXPECT_EQ(r.err.substr(16), set.err.substr(at)) << formula;
  }
}

TEST(CliEval, FormulasBeyondTheLimitsAreRefused) {
  std::string deep = "=";
  for (int i = 0; i < 300; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 300; ++i) deep += ")";
  std::string sums = "=";
  for (int i = 0; i < 10'000; ++i) sums += "SUM(";
  sums += "1";
  for (int i = 0; i < 10'000; ++i) sums += ")";
  for (const auto& [formula, message] : {std::pair{deep, std::string("formula is nested too deeply")},
                                         std::pair{sums, std::string("formula is longer than 8192 characters")}}) {
    const ProcessResult r = run_cli({"eval", formula});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

TEST(CliEval, EvaluatesAgainstAWorkbookFileWithoutChangingIt) {
  ScratchDir dir;
  const std::string book = dir.path("book.json");
  const ProcessResult made = run_cli({"run", "--quiet", "--out", book, "--cmd",
                                      R"j(range.setValues {"range":"A1","values":[[1,2,3],[4,5,6],[7,8,9]]})j"});
  ASSERT_EQ(made.code, 0) << made.err;
  const std::string before = read_file(book);
  expect_outputs({
      {{"eval", "--in", book, "SUM(A1:C3)"}, "45\n"},
      {{"eval", "--in", book, "=A1+B2", "--cell", "C3"}, "6\n"},
      {{"eval", "--in", book, "=ROW()*10+COLUMN()", "--cell", "C3"}, "33\n"},
      {{"eval", "--in", book, "=Sheet1!B2", "--sheet", "Sheet1"}, "5\n"},
      {{"eval", "--in", book, "=B2", "--sheet", "0", "--json"}, "5.0\n"},
  });
  EXPECT_EQ(read_file(book), before);

  struct Failure {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Failure> failures = {
      {{"eval", "1", "--in", dir.path("missing.json")}, dir.path("missing.json") + ": No such file or directory"},
      {{"eval", "--in", "--json", "1"}, "--json: No such file or directory"},
      {{"eval", "1", "--in", book, "--sheet", "Nope"}, "no sheet named `Nope` (the sheets: Sheet1; or 0 to 0 by position)"},
      {{"eval", "1", "--in", book, "--sheet", "3"}, "no sheet named `3` (the sheets: Sheet1; or 0 to 0 by position)"},
      {{"eval", "1", "--cell", "A0"}, "invalid parameters for `cell`: invalid cell reference `A0` for `cell`"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(testing::PrintToString(f.args));
    const ProcessResult r = run_cli(f.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "yxo-sheets-cli: " + f.err + "\n");
  }
}

}  // namespace
}  // namespace cli_eval_test
}  // namespace tabloom::cli::test
