// Exact lookups of text keys in a recalculation, where every formula over
// one key range shares the range's value and so its exact index, against
// each formula evaluated alone (its one search a scan, no index): random
// key columns of texts that differ in letter case (also beyond ASCII),
// numbers, logicals, blanks and errors; random lookup values with and
// without wildcards; XLOOKUP and XMATCH in every match and search mode,
// MATCH, VLOOKUP and HLOOKUP exact; a key column partly of formulas; a
// key range of a whole column; and a long key range whose value (with its
// index) the state keeps from one edit to the next, against a full
// recalculation.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "calc/agg_cache.h"
#include "calc/once.h"
#include "calc/state.h"
#include "functions/registry.h"
#include "run_test_util.h"

namespace tabloom::calc::testing {
namespace lookup_text_index_test {
namespace {

constexpr std::uint32_t kKeys = 400;
constexpr std::uint32_t kFormulas = 300;

std::string a1(std::uint32_t row, std::uint32_t col) {
  return core::column_letters(col) + std::to_string(std::uint64_t{row} + 1);
}

// Every function of the program: the fixture's base installs the test
// registry, which function_registry() would then answer with.
const functions::FunctionRegistry& every_function() {
  static const functions::FunctionRegistry registry(functions::build_function_rows());
  return registry;
}

class LookupTextIndexTest : public RecalcTest {
 protected:
  Value random_key() {
    static const char* const kTexts[] = {"apple", "Apple", "APPLE", "pear",  "Straße", "STRASSE", "Ölfeld",
                                         "ÖLFELD", "ключ",  "КЛЮЧ",  "a*c",   "abc",    "a?c",     "",
                                         "x~y",   "TRUE",  "1",     "10",    "item",   "ITEM-7",  "item-7 "};
    switch (rng_() % 12) {
      case 0: return num(static_cast<double>(rng_() % 20));
      case 1: return Value::boolean(rng_() % 2 == 0);
      case 2: return Value();
      case 3: return err(core::CellError::NA);
      case 4:
      case 5:
      case 6: return txt(kTexts[rng_() % std::size(kTexts)]);
      default: return txt("item-" + std::to_string(rng_() % 150));
    }
  }

  // A lookup value: a key of the column (any case), an absent text, a
  // wildcard pattern, or a number.
  std::string random_lookup() {
    static const char* const kPatterns[] = {"\"a*\"",    "\"?pple\"",  "\"*e\"",   "\"item-1?\"", "\"a~*c\"",
                                            "\"STRA*\"", "\"ключ\"",   "\"КлЮч\"",  "\"straße\"",  "\"missing\"",
                                            "\"ITEM-42\"", "\"Item-7\"", "\"\"",      "\"x~~y\"",    "3",
                                            "TRUE",      "\"1\"",      "\"ölfeld\""};
    if (rng_() % 3 == 0) return kPatterns[rng_() % std::size(kPatterns)];
    return "\"item-" + std::to_string(rng_() % 170) + "\"";
  }

  std::string random_formula(const std::string& keys, const std::string& key_row, const std::string& results) {
    const std::string lookup = random_lookup();
    switch (rng_() % 6) {
      case 0:
      case 1: {
        const int match_mode = static_cast<int>(rng_() % 4) - 1;  // -1 .. 2
        const int search_mode = rng_() % 2 == 0 ? 1 : -1;
        return "=XLOOKUP(" + lookup + "," + keys + "," + results + ",\"none\"," + std::to_string(match_mode) + "," +
               std::to_string(search_mode) + ")";
      }
      case 2:
        return "=XMATCH(" + lookup + "," + keys + "," + std::to_string(rng_() % 2 == 0 ? 0 : 2) + "," +
               (rng_() % 2 == 0 ? "1" : "-1") + ")";
      case 3: return "=MATCH(" + lookup + "," + keys + ",0)";
      case 4: return "=VLOOKUP(" + lookup + "," + keys.substr(0, keys.find(':')) + ":" + results.substr(results.find(':') + 1) + ",2,FALSE)";
      default: return "=HLOOKUP(" + lookup + "," + key_row + ",2,FALSE)";
    }
  }

  // Keys in A (and across row 1000 from column B), results in B (and row
  // 1001), then the formulas in D; every formula's value must equal what it
  // gives evaluated alone.
  void check(std::uint32_t seed, bool formula_keys, bool whole_column) {
    build(seed, formula_keys, whole_column);
    expect_each_as_alone("");
  }

  void build(std::uint32_t seed, bool formula_keys, bool whole_column) {
    rng_.seed(seed);
    wb = model::Workbook();
    state = CalcState();
    state.evaluation_thread = EvaluationThread::Caller;
    for (std::uint32_t r = 0; r < kKeys; ++r) {
      const Value key = random_key();
      put(wb, 0, a1(r, 0), key);
      put(wb, 0, a1(r, 1), num(r + 0.5));
      put(wb, 0, a1(999, r + 1), key);
      put(wb, 0, a1(1000, r + 1), num(r * 2.0));
      if (formula_keys && key.is_text() && rng_() % 3 == 0) {
        put_formula(wb, 0, a1(r, 0), "=\"" + std::string(key.text_value()) + "\"");
      }
    }
    keys_ = whole_column ? "$A:$A" : "$A$1:$A$" + std::to_string(kKeys);
    results_ = whole_column ? "$B:$B" : "$B$1:$B$" + std::to_string(kKeys);
    key_row_ = "$B$1000:" + a1(1000, kKeys);
    texts_.clear();
    for (std::uint32_t n = 0; n < kFormulas; ++n) {
      texts_.push_back(random_formula(keys_, key_row_, results_));
      put_formula(wb, 0, a1(n, 3), texts_.back());
    }
    state.recalc_all(wb);
  }

  void expect_each_as_alone(const std::string& what) {
    for (std::uint32_t n = 0; n < kFormulas; ++n) {
      const Value got = wb.sheet(0)->value_at(n, 3);
      // Alone: a context of its own, whose one search of the range scans.
      const Value alone = evaluate_formula_text(wb, 0, 2000 + n, 10, texts_[n]);
      EXPECT_EQ(got, alone) << what << texts_[n];
    }
  }

  std::mt19937 rng_;
  std::string keys_, results_, key_row_;
  std::vector<std::string> texts_;

 private:
  functions::ScopedRegistryOverride registry_override_{every_function()};
};

TEST_F(LookupTextIndexTest, LookupsSharingOneRangeAnswerAsEachAlone) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) check(seed, false, false);
}

TEST_F(LookupTextIndexTest, KeysThatAreFormulasAnswerAsEachAlone) {
  for (std::uint32_t seed = 11; seed <= 13; ++seed) check(seed, true, false);
}

TEST_F(LookupTextIndexTest, WholeColumnKeysAnswerAsEachAlone) { check(21, false, true); }

// The values of a long key column, with their index, are kept from one
// edit to the next: after edits of keys (also into formulas), results,
// lookup values and the formulas, every formula shows what a full
// recalculation of a copy shows.
TEST_F(LookupTextIndexTest, RangesKeptAcrossEditsAgreeWithFullRecalculation) {
  constexpr std::uint32_t kRows = 20'000, kLookups = 30;
  rng_.seed(41);
  wb = model::Workbook();
  state = CalcState();
  state.evaluation_thread = EvaluationThread::Caller;
  const auto key = [this] { return txt((rng_() % 2 == 0 ? "item-" : "ITEM-") + std::to_string(rng_() % 9000)); };
  for (std::uint32_t r = 0; r < kRows; ++r) {
    put(wb, 0, a1(r, 0), key());
    put(wb, 0, a1(r, 1), num(r));
  }
  const std::string keys = "$A$1:$A$" + std::to_string(kRows), results = "$B$1:$B$" + std::to_string(kRows);
  const auto lookup = [&](std::uint32_t n) {
    const std::string e = a1(n, 4);
    switch (rng_() % 3) {
      case 0: return "=XLOOKUP(" + e + "," + keys + "," + results + ",\"none\")";
      case 1: return "=MATCH(" + e + "," + keys + ",0)";
      default: return "=XMATCH(" + e + "," + keys + ",0,-1)";
    }
  };
  // Lookup values of the first rows' keys, and edits among those rows, so
  // that most edits change what some lookup finds.
  std::vector<Value> wanted;
  for (std::uint32_t n = 0; n < kLookups; ++n) {
    wanted.push_back(wb.sheet(0)->value_at(rng_() % 200, 0));
    put(wb, 0, a1(n, 4), wanted.back());
    put_formula(wb, 0, a1(n, 3), lookup(n));
  }
  state.recalc_all(wb);
  std::uint32_t kept = 0;
  for (int step = 0; step < 40; ++step) {
    const std::uint32_t r = rng_() % 300;
    const std::uint32_t n = rng_() % kLookups;
    std::string cell;
    switch (rng_() % 6) {
      case 0: cell = a1(r, 0); put(wb, 0, cell, wanted[rng_() % kLookups]); break;
      case 1: cell = a1(r, 0); put_formula(wb, 0, cell, "=\"" + std::string(wanted[n].text_value()) + "\""); break;
      case 2: cell = a1(r, 1); put(wb, 0, cell, num(-1.0 * r)); break;
      case 3: cell = a1(n, 3); put_formula(wb, 0, cell, lookup(n)); break;
      case 4: cell = a1(r, 0); put(wb, 0, cell, key()); break;
      default: cell = a1(n, 4); put(wb, 0, cell, key()); break;
    }
    changed({cell});
    if (const AggregationCaches* caches = state.kept_caches.get(); caches && caches->kept_range_count() > 0) ++kept;
    model::Workbook copy = wb.duplicate();
    CalcState fresh;
    fresh.evaluation_thread = EvaluationThread::Caller;
    fresh.recalc_all(copy);
    for (std::uint32_t m = 0; m < kLookups; ++m) {
      EXPECT_EQ(wb.sheet(0)->value_at(m, 3), copy.sheet(0)->value_at(m, 3)) << "step " << step << " " << cell;
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(kept, 25u);
}

}  // namespace
}  // namespace lookup_text_index_test
}  // namespace tabloom::calc::testing
