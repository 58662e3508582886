// Exact lookups of text keys in a recalculation, where every formula over
// one key range shares the range's value and so its exact index, against
// each formula evaluated alone (its one search a scan, no index): random
// key columns of texts that differ in letter case (also beyond ASCII),
// numbers, logicals, blanks and errors; random lookup values with and
// without wildcards; XLOOKUP and XMATCH in every match and search mode,
// MATCH, VLOOKUP and HLOOKUP exact; a key column partly of formulas; and a
// key range of a whole column.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "calc/once.h"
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
    const std::string keys = whole_column ? "$A:$A" : "$A$1:$A$" + std::to_string(kKeys);
    const std::string results = whole_column ? "$B:$B" : "$B$1:$B$" + std::to_string(kKeys);
    const std::string key_row = "$B$1000:" + a1(1000, kKeys);
    std::vector<std::string> texts;
    for (std::uint32_t n = 0; n < kFormulas; ++n) {
      texts.push_back(random_formula(keys, key_row, results));
      put_formula(wb, 0, a1(n, 3), texts.back());
    }
    state.recalc_all(wb);
    for (std::uint32_t n = 0; n < kFormulas; ++n) {
      const Value got = wb.sheet(0)->value_at(n, 3);
      // Alone: a context of its own, whose one search of the range scans.
      const Value alone = evaluate_formula_text(wb, 0, 2000 + n, 10, texts[n]);
      EXPECT_EQ(got, alone) << texts[n];
    }
  }

  std::mt19937 rng_;

 private:
  functions::ScopedRegistryOverride registry_override_{functions::function_registry()};
};

TEST_F(LookupTextIndexTest, LookupsSharingOneRangeAnswerAsEachAlone) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) check(seed, false, false);
}

TEST_F(LookupTextIndexTest, KeysThatAreFormulasAnswerAsEachAlone) {
  for (std::uint32_t seed = 11; seed <= 13; ++seed) check(seed, true, false);
}

TEST_F(LookupTextIndexTest, WholeColumnKeysAnswerAsEachAlone) { check(21, false, true); }

}  // namespace
}  // namespace lookup_text_index_test
}  // namespace tabloom::calc::testing
