// The two report forms of `check` from crafted per-file reports: the text
// report line for line (sections, the file table with its widths, the
// rankings and the summary) and the JSON document.
#include <gtest/gtest.h>

#include <string>

#include "check.h"
#include "cli_output.h"

namespace tabloom::cli {
namespace check_report_test {
namespace {

using core::Value;

// No error is set, so the reports count this file as opened. Its two sections start without
// differences, and the tests reach them by position: 0 is sheets, 1 is values.
FileReport opened(std::string path) {
  FileReport r;
  r.path = std::move(path);
  for (const char* name : {"sheets", "values"}) r.round_trip.sections.emplace_back(name, 20);
  return r;
}

MismatchExample mismatch(std::string cell, std::string formula, Value expected, Value actual, bool primary,
                         std::vector<std::string> functions) {
  MismatchExample m;
  m.cell = std::move(cell);
  m.formula = std::move(formula);
  m.expected = std::move(expected);
  m.actual = std::move(actual);
  // The kind is taken from the members because the parameters were moved from just above; passing
  // expected and actual here would classify emptied values.
  m.kind = mismatch_kind(m.expected, m.actual);
  m.primary = primary;
  m.functions = std::move(functions);
  return m;
}

// Each line gets its own newline, the last one too, so expected texts end in one. A newline inside
// a report line looks the same as a break between two lines.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(CheckReport, AnEmptyRunPrintsTheHeaderAndZeros) {
  // Without files there are no per-file blocks and no rankings, and the file column shrinks to the
  // four characters of its heading.
  EXPECT_EQ(joined(text_report_lines({}, {})),
            "\n"
            "file  formulas   checked   matched  mismatch  no-oracle  volatile  round trip\n"
            "\n"
            "files: 0 (0 opened, 0 failed to open)\n"
            "formula cells: 0 (0 checked: 0 matched, 0 mismatched; 0 no oracle; 0 volatile)\n"
            "round trip: 0 of 0 files differ\n");
}

TEST(CheckReport, TextReportOfMismatchesFailuresAndRoundTrips) {
  FileReport a = opened("a.xlsx");
  // The counts add up as a real run's would: 5 formula cells are 4 checked and 1 volatile, and the
  // 4 checked are 1 matched and 3 mismatched. The boolean saved as a number is the matched one,
  // not an extra cell.
  a.calc.formula_cells = 5;
  a.calc.checked = 4;
  a.calc.matched = 1;
  a.calc.mismatched = 3;
  a.calc.volatile_cells = 1;
  a.calc.bool_as_number = 1;
  // Two examples are stored for three mismatches, so the report ends them with "1 more". The
  // second is not primary and prints as downstream. The line break in the first formula must come
  // out as a visible \n, keeping the example on one line.
  a.calc.mismatch_examples = {
      mismatch("S!B2", "=\"a\nb\"&A1", Value::text("12"), Value::number(12), true, {"(no function)"}),
      mismatch("S!C2", "=SUM(B2,A1)", Value::number(1.5), Value::error(core::CellError::NA), false,
               {"A", "SUM"}),
  };
  // The three counts are checked, mismatched and primary, the reverse of the printed columns: SUM
  // {3, 2, 1} prints as 1, 2, 3. SUM and "(no function)" tie at one primary mismatch, and SUM's
  // two mismatches against one put it first. ABS has none to rank.
  a.calc.functions = {{"SUM", {3, 2, 1}}, {"(no function)", {1, 1, 1}}, {"ABS", {9, 0, 0}}};
  a.calc.signatures = {{"text \u2192 number", 1}, {"number \u2192 #N/A", 2}};
  a.round_trip.sections[1].push("S!A1: 1 \u2192 2");
  a.round_trip.sections[1].push("S!A2: 1 \u2192 2");

  FileReport b;
  // Longer than the 50 characters the table gives a path: the table shows an ellipsis and the last
  // 49, the file's own heading all 60.
  b.path = std::string(60, 'p');
  // At 124 characters this passes the table's 100, which keeps an ellipsis and the last 99, so the
  // line break near the front is cut away there. The file's own block prints the message whole.
  b.error = "bad\n" + std::string(120, 'e');

  FileReport c = opened("c.xlsx");
  // A workbook that could not be written has nothing to compare, hence no sections; the error
  // alone makes the table say FAILED.
  c.round_trip.sections.clear();
  c.round_trip.error = "write failed: no";
  c.calc.stale_cache = true;

  const std::vector<FileReport> reports = {a, b, c};
  // The limit of 1 cuts each ranking to one row, but not the stored examples: both mismatches and
  // both round trip differences still print.
  const std::string text = joined(text_report_lines(reports, CheckOptions{1e-9, 1}));
  const std::string w50 = std::string(50 - 8, ' ');
  // The padding fills a 50 character file column: 4 for "file" and 46 spaces, 6 for "a.xlsx" and
  // 44. The last line counts 2 files, not 3, because the one that never opened had no round trip.
  const std::string expected =
      "== a.xlsx\n"
      "  formulas 5: 4 checked, 1 matched, 3 mismatched, 0 no oracle, 1 volatile\n"
      "  (1 matched TRUE/FALSE results were saved by the producer as 1/0, without t=\"b\")\n"
      "  mismatch S!B2  =\"a\\nb\"&A1  expected \"12\"  got 12  [(no function)]\n"
      "    (downstream) S!C2  =SUM(B2,A1)  expected 1.5  got #N/A  [A SUM]\n"
      "  \u2026 1 more mismatches\n"
      "  round trip values: 2 difference(s)\n"
      "    S!A1: 1 \u2192 2\n"
      "    S!A2: 1 \u2192 2\n"
      "== " +
      std::string(60, 'p') +
      "\n"
      "  can't open: bad\n" +
      std::string(120, 'e') +
      "\n"
      "== c.xlsx\n"
      "  formulas 0: 0 checked, 0 matched, 0 mismatched, 0 no oracle, 0 volatile\n"
      "  (the producer asked for a full recalculation on load: its cached values aren't results)\n"
      "  round trip: write failed: no\n"
      "\n"
      "file" +
      std::string(46, ' ') +
      "  formulas   checked   matched  mismatch  no-oracle  volatile  round trip\n"
      "a.xlsx" +
      std::string(44, ' ') +
      "         5         4         1         3          0         1  values\n"
      "\u2026" +
      std::string(49, 'p') + "  can't open: \u2026" + std::string(99, 'e') +
      "\n"
      "c.xlsx" +
      std::string(44, ' ') +
      "         0         0         0         0          0         0  FAILED\n"
      "\n"
      "top mismatching functions (primary = no mismatching precedent):\n"
      "  function               primary  mismatched   checked\n"
      "  SUM                          1           2         3\n"
      "\n"
      "mismatch signatures (expected \u2192 YXO Sheets):\n"
      "         2  number \u2192 #N/A\n"
      "\n"
      "files: 3 (2 opened, 1 failed to open)\n"
      "formula cells: 5 (4 checked: 1 matched, 3 mismatched; 0 no oracle; 1 volatile)\n"
      "booleans saved as 1/0 by the producer: 1 (counted as matched)\n"
      "round trip: 2 of 2 files differ (1 failed); categories (files): values 1\n";
  EXPECT_EQ(text, expected);
}

TEST(CheckReport, MaxReportZeroStillShowsOneRankingRow) {
  FileReport a = opened("a");
  a.calc.checked = a.calc.mismatched = a.calc.formula_cells = 2;
  a.calc.functions = {{"SUM", {2, 2, 2}}, {"ABS", {1, 1, 0}}};
  a.calc.signatures = {{"number \u2192 number", 2}};
  const std::vector<FileReport> reports = {a};
  const std::string text = joined(text_report_lines(reports, CheckOptions{1e-9, 0}));
  // No examples are stored, so both mismatches count as not shown.
  EXPECT_NE(text.find("  \u2026 2 more mismatches\n"), std::string::npos) << text;
  // The blank line right after the SUM row shows that the ranking stops there, although ABS has a
  // mismatch too.
  EXPECT_NE(text.find("  SUM                          2           2         2\n\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("ABS"), std::string::npos) << text;
}

TEST(CheckReport, JsonDocumentOfAnEmptyRun) {
  EXPECT_EQ(cli_pretty_json(check_json_report({}, {})),
            "{\n"
            "  \"files\": [],\n"
            "  \"functions\": [],\n"
            "  \"schema\": \"tabloom-check/1\",\n"
            "  \"signatures\": {},\n"
            "  \"tolerance\": 1e-9,\n"
            "  \"totals\": {\n"
            "    \"boolAsNumber\": 0,\n"
            "    \"categoriesDiffering\": {},\n"
            "    \"checked\": 0,\n"
            "    \"failedToOpen\": 0,\n"
            "    \"files\": 0,\n"
            "    \"formulaCells\": 0,\n"
            "    \"matched\": 0,\n"
            "    \"mismatched\": 0,\n"
            "    \"noOracle\": 0,\n"
            "    \"opened\": 0,\n"
            "    \"roundTripDiffering\": 0,\n"
            "    \"roundTripFailed\": 0,\n"
            "    \"volatile\": 0\n"
            "  }\n"
            "}");
}

TEST(CheckReport, JsonFilesRankFunctionsAndCarryEveryMember) {
  FileReport a = opened("a.xlsx");
  // VLOOKUP has the most mismatches but only one primary, so it ranks last. AVERAGE and SUM tie on
  // all three counts and fall back to name order, the opposite of the order given here.
  a.calc.functions = {{"VLOOKUP", {50, 5, 1}}, {"SUM", {3, 2, 2}}, {"AVERAGE", {3, 2, 2}}};
  a.calc.mismatch_examples = {
      mismatch("S!A1", "=1/0", Value::number(1), Value::error(core::CellError::Div0), true, {})};
  a.round_trip.sections[0].push("x");
  FileReport failed;
  failed.path = "gone.xlsx";
  failed.error = "missing";
  FileReport unwritten = opened("w.xlsx");
  unwritten.round_trip.sections.clear();
  unwritten.round_trip.error = "write failed: no";
  const std::vector<FileReport> reports = {a, failed, unwritten};
  core::json::JsonValue doc = check_json_report(reports, CheckOptions{0.5, 20});
  // The compact texts below are compared with their keys in alphabetical order. Arrays are not
  // reordered by this, so the function ranking can still be checked afterwards.
  doc.order_keys_deep();

  std::vector<std::string> ranked;
  for (const core::json::JsonValue& f : doc.find("functions")->items())
    ranked.push_back(f.find("name")->as_string());
  EXPECT_EQ(ranked, (std::vector<std::string>{"AVERAGE", "SUM", "VLOOKUP"}));
  EXPECT_EQ(doc.find("tolerance")->as_number().as_f64(), 0.5);

  const auto& files = doc.find("files")->items();
  // From here on this name hides the helper function mismatch.
  const core::json::JsonValue& mismatch = files[0].find("calc")->find("mismatches")->items().at(0);
  EXPECT_EQ(cli_compact_json(*mismatch.find("actual")), "{\"error\":\"#DIV/0!\"}");
  EXPECT_EQ(mismatch.find("kind")->as_string(), "error");
  // The values section exists but has no differences, so it is not listed.
  EXPECT_EQ(cli_compact_json(*files[0].find("roundTrip")->find("differing")), "[\"sheets\"]");
  EXPECT_EQ(cli_compact_json(*files[0].find("roundTrip")->find("categories")->find("sheets")),
            "{\"diffs\":1,\"equal\":false,\"examples\":[\"x\"]}");

  // A file that never opened still carries every member, at zero or empty. Its message stands at
  // the top level, while the round trip's own error stays null.
  EXPECT_EQ(cli_compact_json(files[1]),
            "{\"cachedValues\":{\"checked\":0,\"differing\":0,\"examples\":[]},"
            "\"calc\":{\"boolAsNumber\":0,\"checked\":0,\"formulaCells\":0,\"functions\":[],\"matched\":0,"
            "\"mismatched\":0,\"mismatches\":[],\"noOracle\":0,\"signatures\":{},\"staleCache\":false,"
            "\"volatile\":0},"
            "\"error\":\"missing\",\"opened\":false,\"path\":\"gone.xlsx\",\"readLosses\":[],"
            "\"roundTrip\":{\"categories\":{},\"differing\":[],\"error\":null},\"unkept\":[],\"warnings\":0}");
  // A failed write leaves the file opened; the message belongs to the round trip alone.
  EXPECT_TRUE(files[2].find("opened")->as_bool());
  EXPECT_EQ(cli_compact_json(*files[2].find("roundTrip")),
            "{\"categories\":{},\"differing\":[],\"error\":\"write failed: no\"}");
  const core::json::JsonValue& totals = *doc.find("totals");
  EXPECT_EQ(totals.find("roundTripFailed")->as_number().u, 1u);
  // The failed write counts as differing beside a.xlsx, but adds no category below; gone.xlsx
  // counts in neither total.
  EXPECT_EQ(totals.find("roundTripDiffering")->as_number().u, 2u);
  EXPECT_EQ(cli_compact_json(*totals.find("categoriesDiffering")), "{\"sheets\":1}");
}

}  // namespace
}  // namespace check_report_test
}  // namespace tabloom::cli
