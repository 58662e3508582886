// A forecast sheet saved by the program opens in the peer spreadsheet
// programs without repair: each converts it to CSV, and the sheet they show
// holds the history and the forecast this program wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_forecast_peers_test {
namespace {

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    fields.push_back(field);
    rows.push_back(std::move(fields));
  }
  return rows;
}

bool as_number(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0';
}

// A book of 24 periods of history with its forecast sheet inserted in
// front, saved as .xlsx; the forecast sheet as this program shows it.
std::string make_forecast_book(const ScratchDir& dir, std::vector<std::vector<std::string>>& ours) {
  std::string values = R"(range.setValues {"range":"A1:B25","values":[["Period","Sales"])";
  for (int t = 1; t <= 24; ++t) {
    values += ",[" + std::to_string(t) + "," + std::to_string(100 + 2 * t + (t % 4) * 3) + "]";
  }
  values += "]}";
  const std::string book = dir.path("forecast.xlsx");
  const ProcessResult made =
      run_cli({"run", "--quiet", "--cmd", values, "--cmd", R"(selection.set {"range":"A1:B25"})", "--cmd",
               R"(data.forecastSheet {"periods":6})", "--out", book});
  EXPECT_EQ(made.code, 0) << made.err;
  const ProcessResult shown = run_cli({"cat", book, "--sheet", "Sheet2", "--csv"});
  EXPECT_EQ(shown.code, 0) << shown.err;
  ours = csv_rows(shown.out);
  return book;
}

// Every number this program shows on the forecast sheet is the peer's at
// the same place, to 1e-6 relative; at least the 24 history values and 6
// forecasts are compared.
void expect_same_numbers(const std::vector<std::vector<std::string>>& ours,
                         const std::vector<std::vector<std::string>>& theirs, const std::string& peer) {
  int compared = 0;
  for (std::size_t r = 0; r < ours.size(); ++r) {
    for (std::size_t c = 0; c < ours[r].size(); ++c) {
      double mine = 0;
      if (!as_number(ours[r][c], mine)) continue;
      ASSERT_LT(r, theirs.size()) << peer;
      ASSERT_LT(c, theirs[r].size()) << peer << " row " << r + 1;
      double other = 0;
      ASSERT_TRUE(as_number(theirs[r][c], other)) << peer << " row " << r + 1 << " column " << c + 1 << ": "
                                                   << theirs[r][c];
      EXPECT_NEAR(other, mine, 1e-6 * std::max(1.0, std::fabs(mine))) << peer << " row " << r + 1;
      ++compared;
    }
  }
  EXPECT_GE(compared, 30) << peer;
}

TEST(ForecastPeers, LibreOfficeOpensTheForecastSheet) {
  const std::optional<std::string> soffice = find_program("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice is not installed";
  ScratchDir dir;
  std::vector<std::vector<std::string>> ours;
  const std::string book = make_forecast_book(dir, ours);
  ASSERT_FALSE(ours.empty());
  const ProcessResult converted =
      run_program(*soffice, {"-env:UserInstallation=file://" + dir.path("profile"), "--headless", "--convert-to",
                             "csv", "--outdir", dir.path("lo"), book});
  ASSERT_EQ(converted.code, 0) << converted.err;
  const std::string csv = dir.path("lo/forecast.csv");
  ASSERT_TRUE(file_exists(csv)) << converted.out << converted.err;
  expect_same_numbers(ours, csv_rows(read_file(csv)), "LibreOffice");
}

TEST(ForecastPeers, GnumericOpensTheForecastSheet) {
  const std::optional<std::string> ssconvert = find_program("ssconvert");
  if (!ssconvert) GTEST_SKIP() << "Gnumeric is not installed";
  ScratchDir dir;
  std::vector<std::vector<std::string>> ours;
  const std::string book = make_forecast_book(dir, ours);
  ASSERT_FALSE(ours.empty());
  const std::string csv = dir.path("gnumeric.csv");
  const ProcessResult converted = run_program(*ssconvert, {book, csv});
  ASSERT_EQ(converted.code, 0) << converted.err;
  ASSERT_TRUE(file_exists(csv)) << converted.err;
  expect_same_numbers(ours, csv_rows(read_file(csv)), "Gnumeric");
}

}  // namespace
}  // namespace cli_forecast_peers_test
}  // namespace tabloom::cli::test
