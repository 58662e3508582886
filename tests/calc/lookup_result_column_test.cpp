// Exact VLOOKUPs of a recalculation reading their results through the run's
// column cache against a scan of the table: random tables of numbers, texts
// and logicals, result columns of plain values or holding formulas (which are
// read cell by cell), and an edit of a result cell seen by the next run.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "functions/registry.h"
#include "run_test_util.h"

namespace tabloom::calc::testing {
namespace lookup_result_column_test {
namespace {

constexpr int kTableRows = 300;
constexpr int kLookups = 200;

class LookupResultColumnTest : public RecalcTest {
 protected:
  LookupResultColumnTest() {
    for (int r = 0; r < kTableRows; ++r) keys_.push_back(random_key());
    for (int r = 0; r < kTableRows; ++r) {
      const std::string row = std::to_string(r + 1);
      set("A" + row, keys_[r]);
    }
    for (int n = 0; n < kLookups; ++n) {
      const std::string row = std::to_string(n + 1);
      // Mostly keys of the table, some absent.
      set("D" + row, rng_() % 5 == 0 ? random_key() : keys_[rng_() % kTableRows]);
      formula("E" + row, "=VLOOKUP(D" + row + ",$A$1:$B$" + std::to_string(kTableRows) + ",2,FALSE)");
    }
  }

  Value random_key() {
    switch (rng_() % 4) {
      case 0: return txt(std::string(1, static_cast<char>('a' + rng_() % 20)));
      case 1: return Value::boolean(rng_() % 2 == 0);
      default: return num(static_cast<double>(rng_() % 60) / 2);
    }
  }

  // The first row whose key equals the lookup value exactly.
  std::optional<int> scanned_row(const Value& lookup) const {
    for (int r = 0; r < kTableRows; ++r) {
      const Value& k = keys_[r];
      if (k.kind() != lookup.kind()) continue;
      if (k.is_number() && k.number_value() == lookup.number_value()) return r;
      if (k.is_text() && k.text_value() == lookup.text_value()) return r;
      if (k.is_bool() && k.bool_value() == lookup.bool_value()) return r;
    }
    return std::nullopt;
  }

  void expect_scanned_results(const std::vector<Value>& results) {
    for (int n = 0; n < kLookups; ++n) {
      const std::string row = std::to_string(n + 1);
      const std::optional<int> hit = scanned_row(at("D" + row));
      const Value expected = hit ? results[*hit] : err(core::CellError::NA);
      EXPECT_EQ(at("E" + row), expected) << "E" << row;
    }
  }

  functions::ScopedRegistryOverride lookup_registry_{registry_};
  std::mt19937 rng_{2024};
  std::vector<Value> keys_;

 private:
  static inline const functions::FunctionRegistry registry_{
      functions::family_functions(functions::FunctionFamily::Lookup)};
};

TEST_F(LookupResultColumnTest, PlainResultColumnGivesTheScannedResults) {
  std::vector<Value> results;
  for (int r = 0; r < kTableRows; ++r) {
    results.push_back(r % 7 == 0 ? txt("r" + std::to_string(r)) : num(r * 1.25));
    set("B" + std::to_string(r + 1), results.back());
  }
  state.recalc_all(wb);
  expect_scanned_results(results);
  // A second full run gives the same.
  state.recalc_all(wb);
  expect_scanned_results(results);
}

TEST_F(LookupResultColumnTest, ResultColumnWithFormulasIsReadCellByCell) {
  std::vector<Value> results;
  for (int r = 0; r < kTableRows; ++r) {
    const std::string row = std::to_string(r + 1);
    if (r % 5 == 0) {
      formula("B" + row, "=" + std::to_string(r) + "*2+1");
      results.push_back(num(r * 2 + 1));
    } else {
      results.push_back(num(r));
      set("B" + row, results.back());
    }
  }
  state.recalc_all(wb);
  expect_scanned_results(results);
}

TEST_F(LookupResultColumnTest, EditedResultCellIsSeenByTheNextRun) {
  std::vector<Value> results;
  for (int r = 0; r < kTableRows; ++r) {
    results.push_back(num(r + 0.5));
    set("B" + std::to_string(r + 1), results.back());
  }
  state.recalc_all(wb);
  expect_scanned_results(results);
  // Every key row edited in turn, each edit its own run.
  for (int r = 0; r < kTableRows; r += 37) {
    results[r] = txt("edited" + std::to_string(r));
    edit("B" + std::to_string(r + 1), results[r]);
  }
  expect_scanned_results(results);
}

}  // namespace
}  // namespace lookup_result_column_test
}  // namespace tabloom::calc::testing
