// The Data Analysis reports against values computed by the reference
// statistics libraries (scripts/oracle/analysis_oracle.py, committed in
// tests/fixtures/analysis/): every case fills a new workbook, runs the
// command and compares the report's cells within each value's tolerance.
// When the libraries are installed the script is rerun, and a drift of the
// committed values fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "analysis_test_util.h"

namespace tabloom::engine {
namespace {

using core::json::JsonValue;

// The fixtures directory lies two levels below this root, which the drift test needs to reach the
// script.
const std::string kRoot = std::string(YXO_FIXTURES_DIR) + "/../..";
const std::string kExpected = std::string(YXO_FIXTURES_DIR) + "/analysis/oracle_expected.json";

// A parse failure is recorded with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The caller then gets a default JsonValue, so both tests that load the file
// assert that the member they need exists.
JsonValue load_expected() {
  std::ifstream in(kExpected, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  core::Result<JsonValue> parsed = core::json::parse(text.str());
  EXPECT_TRUE(parsed.ok()) << kExpected;
  return parsed.ok() ? std::move(parsed).value() : JsonValue();
}

// JSON kinds other than number and string, null included, become a default Value.
core::Value cell_value(const JsonValue& v) {
  if (v.is_number()) return core::Value::number(v.as_number().as_f64());
  if (v.is_string()) return core::Value::text(v.as_string());
  return core::Value();
}

// Within the tolerance of the value's size, at least 1 unless the value is
// compared relative to itself (probabilities).
bool close(double got, double want, double tol, bool relative = false) {
  // With tol 1e-9, a want of 500 allows 5e-7 and a want of 0.002 allows 1e-9, but only 2e-12 when
  // relative. A relative want of 0 accepts nothing but an exact 0, and a NaN result fails because
  // the comparison is false.
  const double scale = relative ? std::fabs(want) : std::max(1.0, std::fabs(want));
  return std::fabs(got - want) <= tol * scale;
}

// The Kolmogorov-Smirnov distance of the numbers from the standard normal distribution.
double ks_normal(std::vector<double> xs) {
  // The index stands for the number of smaller values below, so the values must be in ascending
  // order.
  std::sort(xs.begin(), xs.end());
  const auto n = static_cast<double>(xs.size());
  double d = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double cdf = 0.5 * std::erfc(-xs[i] / std::sqrt(2.0));
    // The empirical distribution jumps from i/n to (i+1)/n at each value, so the gap is measured
    // on both sides of the step. A single value of 0 has cdf 0.5 and gives d = 0.5.
    d = std::max({d, static_cast<double>(i + 1) / n - cdf, cdf - static_cast<double>(i) / n});
  }
  return d;
}

class AnalysisOracle : public test_util::AnalysisTest {
 protected:
  // A failed ASSERT returns from this method only, so the caller's loop still goes on to the next
  // case.
  void check_case(const JsonValue& c) {
    const std::string name = c.find("name")->as_string();
    SCOPED_TRACE(name);
    // A case may fill several separate blocks, and all of them must be in place before the command
    // reads the sheet.
    for (const JsonValue& block : c.find("data")->items()) {
      std::vector<std::vector<core::Value>> rows;
      for (const JsonValue& row : block.find("rows")->items()) {
        std::vector<core::Value> line;
        for (const JsonValue& v : row.items()) line.push_back(cell_value(v));
        rows.push_back(std::move(line));
      }
      put(block.find("at")->as_string(), rows);
    }
    CommandResult<JsonValue> r = dispatch_command(engine, "data.analysisToolPak", *c.find("params"));
    ASSERT_TRUE(r.ok()) << r.error().text();
    const std::string& sheet_name = r.value().find("sheet")->as_string();
    // The command's answer says where the report went. Expected rows and columns are zero-based
    // offsets from that range's top left cell, not sheet addresses.
    const core::RangeRef rect = test_util::rng(r.value().find("range")->as_string());
    const model::Sheet* s = doc().workbook->sheet(*doc().workbook->sheet_index_by_name(sheet_name));
    auto at = [&](double row, double col) {
      return s->value_at(rect.start.row + static_cast<std::uint32_t>(row), rect.start.col + static_cast<std::uint32_t>(col));
    };
    for (const JsonValue& e : c.find("expect")->items()) {
      const double tol = e.find("tol")->as_number().as_f64();
      // This kind of entry judges the distribution of the first `count` cells of the report's
      // first column instead of one cell's value. It has no row or col, so it must be handled
      // before those are read.
      if (const JsonValue* ks = e.find("ks_normal")) {
        std::vector<double> xs;
        const auto count = static_cast<std::uint32_t>(e.find("count")->as_number().as_f64());
        for (std::uint32_t i = 0; i < count; ++i) xs.push_back(value_to_f64(at(i, 0)));
        const double d = ks_normal(xs);
        EXPECT_TRUE(close(d, ks->as_number().as_f64(), tol)) << d;
        // The limit shrinks with the sample: 400 numbers must stay below 0.068.
        EXPECT_LT(d, 1.36 / std::sqrt(static_cast<double>(count)));  // the 5 % critical distance
        continue;
      }
      const double row = e.find("row")->as_number().as_f64();
      const double col = e.find("col")->as_number().as_f64();
      const core::Value got = at(row, col);
      const std::string where = "row " + std::to_string(row) + ", col " + std::to_string(col);
      // A complex result sits in one cell, so its two parts are taken out with the worksheet
      // functions and compared separately, real part first.
      if (const JsonValue* parts = e.find("complex")) {
        const core::Value re = call_stat_function("IMREAL", std::span(&got, 1));
        const core::Value im = call_stat_function("IMAGINARY", std::span(&got, 1));
        EXPECT_TRUE(close(value_to_f64(re), parts->items()[0].as_number().as_f64(), tol)) << where << got.to_text();
        EXPECT_TRUE(close(value_to_f64(im), parts->items()[1].as_number().as_f64(), tol)) << where << got.to_text();
        continue;
      }
      const JsonValue& want = *e.find("value");
      // Captions are compared by their displayed text, without a tolerance.
      if (want.is_string()) {
        EXPECT_EQ(got.to_text(), want.as_string()) << where;
      } else {
        // The type is asserted first because number_value() below is meant for a number; a failure
        // skips the rest of this case.
        ASSERT_TRUE(got.is_number()) << where << " holds " << got.to_text();
        const JsonValue* relative = e.find("relative");
        EXPECT_TRUE(close(got.number_value(), want.as_number().as_f64(), tol, relative != nullptr && relative->as_bool()))
            << where << ": " << got.number_value() << " vs " << want.as_number().as_f64();
      }
    }
  }
};

TEST_F(AnalysisOracle, ReportsAgreeWithTheReferenceLibraries) {
  const JsonValue expected = load_expected();
  const JsonValue* cases = expected.find("cases");
  ASSERT_NE(cases, nullptr);
  // The lower bound keeps a truncated expectations file from passing with hardly any cases.
  EXPECT_GE(cases->items().size(), 25U);
  for (const JsonValue& c : cases->items()) {
    // Each case starts in a new workbook, so no input or report of the case before can reach its
    // cells.
    engine.close_document(0);
    engine.new_workbook();
    check_case(c);
  }
}

TEST(AnalysisOracleSequence, SeedZeroMatchesThePythonCopy) {
  const JsonValue expected = load_expected();
  const JsonValue* seed0 = expected.find("generator_seed0");
  ASSERT_NE(seed0, nullptr);
  AnalysisRng rng = AnalysisRng::from_seed(0);
  for (std::size_t i = 0; i < 4; ++i) {
    // The 64-bit words are stored as hexadecimal strings, since a JSON number read as a double is
    // exact only up to 2^53. The state is compared before the first draw, which advances it.
    EXPECT_EQ(std::stoull(seed0->find("state")->items()[i].as_string(), nullptr, 16), rng.state()[i]);
  }
  EXPECT_EQ(std::stoull(seed0->find("first")->as_string(), nullptr, 16), rng.next_u64());
}

TEST(AnalysisOracleDrift, CommittedValuesMatchARecomputation) {
  const std::string probe = "/usr/bin/python3 -c 'import numpy, scipy, statsmodels, pandas' >/dev/null 2>&1";
  // The probe's exit status is nonzero if any one of the imports fails, and the test is then
  // skipped instead of failed.
  if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "numpy, scipy and statsmodels are not installed";
  const std::string check = "/usr/bin/python3 " + kRoot + "/scripts/oracle/analysis_oracle.py --check --file " + kExpected;
  EXPECT_EQ(std::system(check.c_str()), 0) << "the committed expected values drifted; see the lines above";
}

}  // namespace
}  // namespace tabloom::engine
