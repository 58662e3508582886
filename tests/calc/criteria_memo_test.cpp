// Edits under conditional aggregations that the memos of the row-set cache
// may leave unevaluated, over the aggregation caches a state keeps from one
// edit to the next: after every edit through the edit entry point, each
// formula must show what a full recalculation of a copy gives, bit for bit,
// while an edit of an amount that no criteria select evaluates nothing.
// YXO_RANDOM_SCALE (a whole number) multiplies the randomized rounds.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <bit>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "calc/state.h"
#include "calc_test_util.h"
#include "functions/registry.h"

namespace tabloom::calc {
namespace criteria_memo_test {
namespace {

using namespace calc::testing;  // NOLINT: test helpers

constexpr std::uint32_t kRows = 80;
constexpr std::uint32_t kFormulas = 24;
// A: keys, B: bands, C: amounts; E, F: criteria; G: the aggregations,
// H: formulas over them. Sheet2 holds more aggregations over Sheet1.
constexpr std::uint32_t kKeyCol = 0, kBandCol = 1, kAmountCol = 2, kKeyCrit = 4, kBandCrit = 5, kAggCol = 6,
                        kOverCol = 7;

std::uint32_t random_scale() {
  const char* text = std::getenv("YXO_RANDOM_SCALE");
  const long scale = text == nullptr ? 1 : std::strtol(text, nullptr, 10);
  return scale < 1 ? 1 : static_cast<std::uint32_t>(scale);
}

bool same_bits(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    return std::bit_cast<std::uint64_t>(a.number_value()) == std::bit_cast<std::uint64_t>(b.number_value());
  }
  return a == b;
}

std::string a1(std::uint32_t row, std::uint32_t col) {
  return core::column_letters(col) + std::to_string(std::uint64_t{row} + 1);
}

std::string column(std::uint32_t col, std::string_view sheet = "") {
  const std::string c = core::column_letters(col);
  return std::string(sheet) + "$" + c + "$1:$" + c + "$" + std::to_string(kRows);
}

class CriteriaMemoTest : public ::testing::Test {
 protected:
  CriteriaMemoTest() : registry_override_(functions::function_registry()) {
    state.evaluation_thread = EvaluationThread::Caller;
  }

  void set(std::uint64_t sheet, std::uint32_t row, std::uint32_t col, Value v) {
    if (v.is_empty()) {
      wb.sheet_mut(sheet)->remove_cell(row, col);
    } else {
      wb.sheet_mut(sheet)->set_cell(row, col, model::Cell::from_value(std::move(v)));
    }
  }
  void set_formula(std::uint64_t sheet, std::uint32_t row, std::uint32_t col, const std::string& text) {
    wb.sheet_mut(sheet)->set_cell(row, col, model::Cell::with_formula(model::SavedFormula::from_text(text)));
  }

  Value key_value(std::mt19937& rng) {
    const Value pool[] = {txt("k1"), txt("k2"), txt("K2"), txt("k3"), num(2), Value(), err(CellError::NA)};
    // Keys that the criteria compare as numbers or case-blind: a number
    // text, a number in 15 digits, a long s, a bool.
    const Value more[] = {txt("2"), txt(" 2 "), num(2.0000000000000004), txt("k\u017f"), txt("KS"), boolean(true)};
    if (more_keys_ && rng() % 3 == 0) return more[rng() % std::size(more)];
    return pool[rng() % std::size(pool)];
  }
  Value band_value(std::mt19937& rng) { return rng() % 9 == 0 ? Value() : num(rng() % 5); }
  Value amount_value(std::mt19937& rng) {
    const unsigned pick = rng() % 20;
    if (pick == 0) return err(CellError::Div0);
    if (pick == 1) return txt("7");
    if (pick == 2) return Value();
    return num(static_cast<double>(rng() % 1000) / 8.0 - 20.0);
  }
  Value key_criterion(std::mt19937& rng) {
    const Value pool[] = {txt("k1"), txt("k2"), txt("k*"), txt("<>k1"), txt(""), num(2), txt("k3")};
    const Value more[] = {txt("=2"), txt("ks"), txt("=k2"), txt("K\u017f"), txt("2"), boolean(true)};
    if (more_keys_ && rng() % 3 == 0) return more[rng() % std::size(more)];
    return pool[rng() % std::size(pool)];
  }
  Value band_criterion(std::mt19937& rng) {
    const Value pool[] = {num(1), num(2), txt(">2"), txt("<=1"), txt("<>3"), num(0)};
    return pool[rng() % std::size(pool)];
  }

  // One of the aggregations G(n) may hold, reading E(n) and F(n).
  std::string aggregation(std::uint32_t n, unsigned pick) const {
    const std::string keys = column(kKeyCol), bands = column(kBandCol), amounts = column(kAmountCol);
    const std::string e = a1(n, kKeyCrit), f = a1(n, kBandCrit);
    switch (pick % 11) {
      case 0: return "=SUMIFS(" + amounts + "," + keys + "," + e + "," + bands + "," + f + ")";
      case 1: return "=COUNTIFS(" + keys + "," + e + "," + bands + "," + f + ")";
      case 2: return "=AVERAGEIFS(" + amounts + "," + keys + "," + e + ")";
      case 3: return "=MINIFS(" + amounts + "," + bands + "," + f + "," + keys + "," + e + ")";
      case 4: return "=MAXIFS(" + amounts + "," + keys + "," + e + "," + bands + ",\">=\"&" + f + ")";
      case 5: return "=SUMIFS(" + amounts + "," + bands + "," + f + ")+1";
      case 6: return "=SUMIFS(" + column(kBandCol) + "," + keys + "," + e + ")";
      // Other readers of the kept caches: a running total, one criterion,
      // a lookup's result column.
      case 7: return "=SUM($C$1:" + a1(n + 20, kAmountCol) + ")";
      case 8: return "=COUNTIF(" + keys + "," + e + ")";
      case 9: return "=SUMIF(" + bands + "," + f + "," + amounts + ")";
      default: return "=VLOOKUP(" + e + ",$A$1:$C$" + std::to_string(kRows) + ",3,FALSE)";
    }
  }

  // With `formula_fed`, about one key and one band in four are formulas
  // over the amount of their row (or over a key above), so that an amount
  // edit changes what the criteria columns hold.
  // With `filled`, every aggregation has the same shape, as a column
  // filled down gives: the graph holds them as one run.
  void build(std::mt19937& rng, bool formula_fed = false, bool filled = false) {
    wb = workbook_with_sheets({"Sheet1", "Sheet2"});
    state = CalcState();
    state.evaluation_thread = EvaluationThread::Caller;
    for (std::uint32_t r = 0; r < kRows; ++r) {
      set(0, r, kKeyCol, key_value(rng));
      set(0, r, kBandCol, band_value(rng));
      set(0, r, kAmountCol, amount_value(rng));
      if (!formula_fed) continue;
      const std::string amount = a1(r, kAmountCol);
      switch (rng() % 8) {
        case 0: set_formula(0, r, kKeyCol, "=IF(" + amount + ">40,\"k1\",\"K2\")"); break;
        case 1: set_formula(0, r, kKeyCol, r == 0 ? "=\"k3\"" : "=" + a1(r - 1, kKeyCol)); break;
        case 2: set_formula(0, r, kBandCol, "=MOD(ROUND(" + amount + ",0),5)"); break;
        case 3: set_formula(0, r, kBandCol, "=IF(" + amount + "<0,\"\",2)"); break;
        default: break;
      }
    }
    // The shapes with criteria only (no running total or lookup).
    const unsigned shape = std::array<unsigned, 9>{0, 1, 2, 3, 4, 5, 6, 8, 9}[rng() % 9];
    for (std::uint32_t n = 0; n < kFormulas; ++n) {
      set(0, n, kKeyCrit, key_criterion(rng));
      set(0, n, kBandCrit, band_criterion(rng));
      set_formula(0, n, kAggCol, aggregation(n, filled ? shape : rng()));
      if (n % 4 == 0) set_formula(0, n, kOverCol, "=" + a1(n, kAggCol) + "*2");
    }
    set_formula(1, 0, 0,
                "=SUMIFS(" + column(kAmountCol, "Sheet1!") + "," + column(kKeyCol, "Sheet1!") + ",Sheet1!E1)");
    set_formula(1, 1, 0, "=COUNTIFS(" + column(kBandCol, "Sheet1!") + ",\">1\")");
    state.recalc_all(wb);
  }

  // Every formula cell against a full recalculation of a copy.
  void expect_as_full_recalc(const std::string& what) {
    model::Workbook copy = wb.duplicate();
    CalcState fresh;
    fresh.evaluation_thread = EvaluationThread::Caller;
    fresh.recalc_all(copy);
    for (std::uint64_t s = 0; s < wb.sheet_count(); ++s) {
      copy.sheet(s)->cells.for_each_formula([&](const model::CellEntry& entry) {
        const Value got = wb.sheet(s)->value_at(entry.pos.row, entry.pos.col);
        const Value want = entry.cell.value();
        EXPECT_TRUE(same_bits(got, want)) << what << ": sheet " << s << " " << a1(entry.pos.row, entry.pos.col)
                                          << " shows " << show(got) << ", a full recalculation " << show(want);
      });
    }
  }

  void edit(std::vector<CellKey> changed) { state.recalc_changed(wb, changed); }
  std::uint32_t random_edits(std::uint32_t rounds, std::uint32_t seed, bool formula_fed, bool filled = false);

  functions::ScopedRegistryOverride registry_override_;
  model::Workbook wb;
  CalcState state;
  bool more_keys_ = false;
};

TEST_F(CriteriaMemoTest, AnAmountNoCriteriaSelectIsNotEvaluatedAgain) {
  wb = workbook_with_sheets({"Sheet1"});
  for (std::uint32_t r = 0; r < 4; ++r) {
    set(0, r, kKeyCol, txt(r % 2 == 0 ? "a" : "b"));
    set(0, r, kAmountCol, num(10.0 * (r + 1)));
  }
  set(0, 0, kKeyCrit, txt("a"));
  set(0, 1, kKeyCrit, txt("b"));
  set_formula(0, 0, kAggCol, "=SUMIFS($C$1:$C$4,$A$1:$A$4,E1)");
  set_formula(0, 1, kAggCol, "=SUMIFS($C$1:$C$4,$A$1:$A$4,E2)");
  set_formula(0, 0, kOverCol, "=G1+G2");
  state.recalc_all(wb);
  EXPECT_EQ(show(wb.sheet(0)->value_at(0, kOverCol)), "100");

  // C2 is a "b" row: only G2 and what reads it are evaluated.
  set(0, 1, kAmountCol, num(25));
  edit({CellKey{0, 1, kAmountCol}});
  EXPECT_EQ(state.last_run_count, 2u);
  EXPECT_EQ(show(wb.sheet(0)->value_at(0, kAggCol)), "40");
  EXPECT_EQ(show(wb.sheet(0)->value_at(1, kAggCol)), "65");
  EXPECT_EQ(show(wb.sheet(0)->value_at(0, kOverCol)), "105");

  // A formula in the amounts is read whatever its row: both are evaluated.
  set_formula(0, 1, kAmountCol, "=5");
  edit({CellKey{0, 1, kAmountCol}});
  EXPECT_EQ(show(wb.sheet(0)->value_at(1, kAggCol)), "45");
  expect_as_full_recalc("a formula among the amounts");

  // A changed key moves a row from one formula to the other.
  set(0, 1, kAmountCol, num(20));
  edit({CellKey{0, 1, kAmountCol}});
  set(0, 2, kKeyCol, txt("b"));
  edit({CellKey{0, 2, kKeyCol}});
  EXPECT_EQ(show(wb.sheet(0)->value_at(0, kAggCol)), "10");
  EXPECT_EQ(show(wb.sheet(0)->value_at(1, kAggCol)), "90");
  // A changed criterion cell.
  set(0, 0, kKeyCrit, txt("b"));
  edit({CellKey{0, 0, kKeyCrit}});
  EXPECT_EQ(show(wb.sheet(0)->value_at(0, kAggCol)), "90");
}

// Memos of three criteria (two from cells, one written in the formula),
// several formulas with the same criteria, and criteria changed under
// them: an amount edit evaluates exactly the formulas selecting its row.
TEST_F(CriteriaMemoTest, ThreeCriteriaAndSharedCriteriaEvaluateOnlyTheFormulasSelectingTheRow) {
  wb = workbook_with_sheets({"Sheet1"});
  constexpr std::uint32_t kRegionCol = 3;
  // Rows: key, band, amount, region.
  const char* keys[] = {"a", "b", "a", "a", "b", "a"};
  const double bands[] = {1, 1, 2, 1, 2, 1};
  const char* regions[] = {"x", "x", "x", "y", "x", "x"};
  for (std::uint32_t r = 0; r < 6; ++r) {
    set(0, r, kKeyCol, txt(keys[r]));
    set(0, r, kBandCol, num(bands[r]));
    set(0, r, kAmountCol, num(10.0 * (r + 1)));
    set(0, r, kRegionCol, txt(regions[r]));
  }
  // G1 and G3 share their criteria (a, 1); G2 selects (b, 1), G4 (a, 2).
  const char* key_crit[] = {"a", "b", "a", "a"};
  const double band_crit[] = {1, 1, 1, 2};
  for (std::uint32_t n = 0; n < 4; ++n) {
    set(0, n, kKeyCrit, txt(key_crit[n]));
    set(0, n, kBandCrit, num(band_crit[n]));
    set_formula(0, n, kAggCol,
                "=SUMIFS($C$1:$C$6,$A$1:$A$6," + a1(n, kKeyCrit) + ",$B$1:$B$6," + a1(n, kBandCrit) +
                    ",$D$1:$D$6,\"x\")");
  }
  state.recalc_all(wb);
  EXPECT_EQ(show(wb.sheet(0)->value_at(0, kAggCol)), "70");  // rows 1 and 6
  EXPECT_EQ(show(wb.sheet(0)->value_at(2, kAggCol)), "70");
  EXPECT_EQ(show(wb.sheet(0)->value_at(3, kAggCol)), "30");

  struct Step {
    std::uint32_t row;
    std::uint32_t col;
    Value value;
    std::uint64_t evaluated;
  };
  const Step steps[] = {
      // Row 4 (a, 1, y): the region criterion selects it for none.
      {3, kAmountCol, num(1), 0},
      // Row 6 (a, 1, x): G1 and G3.
      {5, kAmountCol, num(2), 2},
      // Row 2 (b, 1, x): G2 only.
      {1, kAmountCol, num(3), 1},
      // E1 becomes b: G1 alone (its memo now shares G2's criteria).
      {0, kKeyCrit, txt("b"), 1},
      // Row 2 again: G1 and G2.
      {1, kAmountCol, num(4), 2},
      // Row 1 (a, 1, x): G3 alone now.
      {0, kAmountCol, num(5), 1},
      // E3 becomes b too; then row 1 is selected by none.
      {2, kKeyCrit, txt("b"), 1},
      {0, kAmountCol, num(6), 0},
      // Row 3 (a, 2, x): G4.
      {2, kAmountCol, num(7), 1},
      // Row 4 moves into region x: G4 does not select band 1, nothing
      // selects (a, 1) any more.
      {3, kRegionCol, txt("x"), 0},
  };
  for (const Step& step : steps) {
    const std::string what = a1(step.row, step.col) + " := " + show(step.value);
    set(0, step.row, step.col, step.value);
    edit({CellKey{0, step.row, step.col}});
    EXPECT_EQ(state.last_run_count, step.evaluated) << what;
    expect_as_full_recalc(what);
  }
}

// A changed key evaluates only the formulas whose selection it changes:
// those that select its row before the edit or after it.
TEST_F(CriteriaMemoTest, AKeyEditEvaluatesOnlyTheFormulasItMovesARowInOrOutOf) {
  wb = workbook_with_sheets({"Sheet1"});
  const char* const keys[] = {"a", "b", "a", "b", "c"};
  for (std::uint32_t r = 0; r < 5; ++r) {
    set(0, r, kKeyCol, txt(keys[r]));
    set(0, r, kBandCol, num(r % 2));
    set(0, r, kAmountCol, num(10.0 * (r + 1)));
  }
  const char* const criteria[] = {"a", "b", "c"};
  for (std::uint32_t n = 0; n < 3; ++n) {
    set(0, n, kKeyCrit, txt(criteria[n]));
    set_formula(0, n, kAggCol, "=SUMIFS($C$1:$C$5,$A$1:$A$5,E" + std::to_string(n + 1) + ",$B$1:$B$5,\"<5\")");
  }
  set_formula(0, 3, kAggCol, "=COUNTIFS($A$1:$A$5,\"<>z\",$B$1:$B$5,1)");
  state.recalc_all(wb);

  struct Step {
    std::uint32_t row;
    std::uint32_t col;
    Value value;
    std::uint64_t evaluated;
    const char* g1_to_g4;
  };
  const Step steps[] = {
      // A5 leaves "c": G3 only.
      {4, kKeyCol, txt("d"), 1, "40 60 0 2"},
      // From "d" to "e": no formula selects the row before or after.
      {4, kKeyCol, txt("e"), 0, "40 60 0 2"},
      // Into "a" (as the criterion compares): G1 only.
      {4, kKeyCol, txt("A"), 1, "90 60 0 2"},
      // A2 from "b" to "c": G2, G3, and G4, which selects the row before
      // and after.
      {1, kKeyCol, txt("c"), 3, "90 40 20 2"},
      // B5 from 0 to 1: G1 selects row 5 before and after, G4 after.
      {4, kBandCol, num(1), 2, "90 40 20 3"},
      // B2 from 1 to 7: G3 (its key) and G4 (its band) before.
      {1, kBandCol, num(7), 2, "90 40 0 2"},
      // B4 (key "b") from 1 to 2: G2 before and after, G4 before.
      {3, kBandCol, num(2), 2, "90 40 0 1"},
  };
  for (const Step& step : steps) {
    set(0, step.row, step.col, step.value);
    edit({CellKey{0, step.row, step.col}});
    const std::string what = a1(step.row, step.col) + " := " + show(step.value);
    EXPECT_EQ(state.last_run_count, step.evaluated) << what;
    std::string shown;
    for (std::uint32_t n = 0; n < 4; ++n) shown += (n == 0 ? "" : " ") + show(wb.sheet(0)->value_at(n, kAggCol));
    EXPECT_EQ(shown, step.g1_to_g4) << what;
    expect_as_full_recalc(what);
  }
}

// 200 SUMIFS filled down one column over a 400-row table: an edit of the
// table evaluates exactly the formulas whose criteria select the edited row
// before or after (and the total over them), and tests the memos of the
// formulas with the row's key only, not of every formula over the table.
TEST_F(CriteriaMemoTest, AnEditUnderAFilledColumnTestsOnlyTheFormulasOfItsRow) {
  constexpr std::uint32_t kTable = 400, kSums = 200, kKeys = 20, kBands = 7;
  wb = workbook_with_sheets({"Sheet1"});
  std::vector<Value> keys(kTable), bands(kTable);
  for (std::uint32_t r = 0; r < kTable; ++r) {
    keys[r] = txt((r % 40 == 3 ? "K" : "k") + std::to_string(r % kKeys));
    bands[r] = num(r % kBands);
    set(0, r, kKeyCol, keys[r]);
    set(0, r, kBandCol, bands[r]);
    set(0, r, kAmountCol, num(r * 0.25));
  }
  std::vector<std::string> sum_keys(kSums);
  for (std::uint32_t n = 0; n < kSums; ++n) {
    sum_keys[n] = "k" + std::to_string(n % kKeys);
    set(0, n, kKeyCrit, txt(sum_keys[n]));
    set(0, n, kBandCrit, num(n % kBands));
    set_formula(0, n, kAggCol, "=SUMIFS($C$1:$C$400,$A$1:$A$400," + a1(n, kKeyCrit) + ",$B$1:$B$400," +
                                   a1(n, kBandCrit) + ")");
  }
  set_formula(0, 0, kOverCol, "=SUM(G1:G200)");
  state.recalc_all(wb);
  ASSERT_EQ(state.criteria_memos.size(), kSums);

  const auto lower = [](std::string_view view) {
    std::string text(view);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  // Whether SUMIFS n selects a row holding this key and band.
  const auto selects = [&](std::uint32_t n, const Value& key, const Value& band) {
    return key.is_text() && lower(key.text_value()) == sum_keys[n] && band.is_number() &&
           band.number_value() == static_cast<double>(n % kBands);
  };
  struct Step {
    std::uint32_t row;
    std::uint32_t col;
    Value value;
  };
  const Step steps[] = {
      {50, kKeyCol, txt("k11")},    // from k10: the k10 and k11 sums of band 1
      {50, kKeyCol, txt("K11")},    // the same key as compared: the k11 sums of band 1
      {50, kBandCol, num(3)},       // band 1 to 3 under k11
      {77, kAmountCol, num(1000)},  // an amount: the sums of its row's key and band
      {90, kKeyCol, txt("zz")},     // out of k10: no sum selects "zz"
      {90, kKeyCol, txt("yy")},     // no sum selects the row before or after
      {90, kKeyCol, num(10)},       // a number no text criterion matches
      {90, kBandCol, Value()},      // cleared, under a key no sum selects
      {123, kKeyCol, txt("k3")},    // from K3 (row 123 is 3 mod 40) to k3: the same sums
  };
  for (const Step& step : steps) {
    const Value key_before = keys[step.row], band_before = bands[step.row];
    if (step.col == kKeyCol) keys[step.row] = step.value;
    if (step.col == kBandCol) bands[step.row] = step.value;
    std::uint64_t selecting = 0, keyed = 0;
    for (std::uint32_t n = 0; n < kSums; ++n) {
      if (selects(n, key_before, band_before) || selects(n, keys[step.row], bands[step.row])) ++selecting;
      const auto has_key = [&](const Value& key) { return key.is_text() && lower(key.text_value()) == sum_keys[n]; };
      if (has_key(key_before) || has_key(keys[step.row])) ++keyed;
    }
    set(0, step.row, step.col, step.value);
    edit({CellKey{0, step.row, step.col}});
    const std::string what = a1(step.row, step.col) + " := " + show(step.value);
    EXPECT_EQ(state.last_run_count, selecting + (selecting > 0 ? 1 : 0)) << what;
    EXPECT_LE(state.last_memo_tests, keyed) << what;
    expect_as_full_recalc(what);
  }
  // An edited criterion cell: its own sum and the total.
  set(0, 5, kKeyCrit, txt("k6"));
  edit({CellKey{0, 5, kKeyCrit}});
  EXPECT_EQ(state.last_run_count, 2u);
  EXPECT_LE(state.last_memo_tests, 1u);
  expect_as_full_recalc("E6 := k6");
}

// Keys that are formulas over the amounts, and bands set to formulas: the
// aggregations over them keep memos, tested again once the formulas an
// edit evaluates have their values. Exactly those whose criteria select a
// row whose key or band changed are evaluated, with the total over them.
TEST_F(CriteriaMemoTest, FormulaFedCriteriaEvaluateOnlyTheFormulasOfTheRowsTheirValuesMove) {
  wb = workbook_with_sheets({"Sheet1"});
  constexpr std::uint32_t kTable = 60, kSums = 30;
  for (std::uint32_t r = 0; r < kTable; ++r) {
    const std::string n = std::to_string(r + 1);
    // Keys k0..k4 by row, those of every third row a formula of its amount.
    if (r % 3 == 0) {
      set_formula(0, r, kKeyCol, "=IF(C" + n + ">100,\"k9\",\"k" + std::to_string(r % 5) + "\")");
    } else {
      set(0, r, kKeyCol, txt("k" + std::to_string(r % 5)));
    }
    set(0, r, kBandCol, num(r % 2));
    set(0, r, kAmountCol, num(r + 1));
  }
  for (std::uint32_t n = 0; n < kSums; ++n) {
    set(0, n, kKeyCrit, txt("k" + std::to_string(n % 10)));
    set(0, n, kBandCrit, num(n % 2));
    set_formula(0, n, kAggCol, "=SUMIFS($C$1:$C$60,$A$1:$A$60," + a1(n, kKeyCrit) + ",$B$1:$B$60," +
                                   a1(n, kBandCrit) + ")");
  }
  set_formula(0, 0, kOverCol, "=SUM(G1:G30)");
  state.recalc_all(wb);
  ASSERT_EQ(state.criteria_memos.size(), kSums);

  struct Step {
    std::uint32_t row;
    std::uint32_t col;
    const char* formula;  // or the number
    double number;
    std::uint64_t evaluated;
  };
  const Step steps[] = {
      // Sum n has key k(n mod 10) and band n mod 2.
      // C7 (key k1, band 0) to 50: A7 stays k1, and no sum selects k1 with
      // band 0: A7 alone.
      {6, kAmountCol, nullptr, 50, 1},
      // C10 (key k4, band 1) to 500: A10 turns k9; no sum selects k4 with
      // band 1, the k9 sums (G10, G20, G30) gain the row; and the total.
      {9, kAmountCol, nullptr, 500, 5},
      // C13 (row 13: key k2, band 0) to 200: A13 turns from k2 to k9; the k2
      // sums of band 0 (G3, G13, G23) lose the row, and the total.
      {12, kAmountCol, nullptr, 200, 5},
      // B3 (key k2, band 0) set to =1: B3 and the k2 sums of bands 0 and 1
      // (G3, G13, G23; no k2 sum has band 1), and the total.
      {2, kBandCol, "=1", 0, 5},
      // B3 set to =1 again: B3 alone, its value stays.
      {2, kBandCol, "=0+1", 0, 1},
      // A2 (key k1, band 1) set to ="k3": A2 and the k1 sums of band 1
      // (G2, G12, G22) and the k3 sums of band 1 (G4, G14, G24), and the
      // total.
      {1, kKeyCol, "=\"k3\"", 0, 8},
  };
  for (const Step& step : steps) {
    std::string what = a1(step.row, step.col) + " := ";
    if (step.formula != nullptr) {
      set_formula(0, step.row, step.col, step.formula);
      what += step.formula;
    } else {
      set(0, step.row, step.col, num(step.number));
      what += std::to_string(step.number);
    }
    edit({CellKey{0, step.row, step.col}});
    EXPECT_EQ(state.last_run_count, step.evaluated) << what;
    expect_as_full_recalc(what);
  }
  // A band that reads an aggregation over the band (a circular path) is
  // evaluated with every formula reading it, as a full recalculation.
  set_formula(0, 4, kBandCol, "=G1*0");
  edit({CellKey{0, 4, kBandCol}});
  expect_as_full_recalc("B5 := =G1*0");
  set(0, 4, kBandCol, num(0));
  edit({CellKey{0, 4, kBandCol}});
  expect_as_full_recalc("B5 := 0");
}

// Random edits over the workbook `build` makes: every formula must show
// what a full recalculation shows after every step; the edits that
// evaluated fewer formulas than a state without memos are counted.
std::uint32_t CriteriaMemoTest::random_edits(std::uint32_t rounds, std::uint32_t seed, bool formula_fed,
                                             bool filled) {
  // Edits that evaluated fewer formulas than without memos.
  std::uint32_t cheap_edits = 0;
  for (std::uint32_t round = 0; round < rounds; ++round) {
    std::mt19937 rng(seed + round);
    build(rng, formula_fed, filled);
    // A formula among the amounts keeps every call off the cache: the next
    // step puts a value back.
    constexpr std::uint32_t kNone = ~0u;
    std::uint32_t amount_formula = kNone;
    for (int step = 0; step < 40; ++step) {
      std::vector<CellKey> changed;
      std::uint32_t cells = rng() % 6 == 0 ? 3 : 1;
      std::string what = "round " + std::to_string(round) + " step " + std::to_string(step) + ":";
      if (amount_formula != kNone) {
        set(0, amount_formula, kAmountCol, amount_value(rng));
        changed.push_back(CellKey{0, amount_formula, kAmountCol});
        what += " " + a1(amount_formula, kAmountCol);
        amount_formula = kNone;
        cells = 0;
      }
      for (std::uint32_t i = 0; i < cells; ++i) {
        const std::uint32_t r = rng() % kRows;
        const std::uint32_t n = rng() % kFormulas;
        const unsigned pick = rng() % 20;
        CellKey key{0, r, kAmountCol};
        if (pick < 11) {
          set(0, r, kAmountCol, amount_value(rng));
        } else if (pick == 11) {
          set_formula(0, r, kAmountCol, "=" + std::to_string(rng() % 50) + "/4");
          amount_formula = r;
        } else if (pick < 14) {
          key = CellKey{0, r, kKeyCol};
          // Over formula-fed criteria, a key may become a formula: of a
          // constant, of an amount, or of an aggregation (a circular path
          // when that one reads the key).
          const unsigned form = formula_fed ? rng() % 6 : 9;
          if (form == 0) {
            set_formula(0, r, kKeyCol, "=\"k" + std::to_string(1 + rng() % 3) + "\"");
          } else if (form == 1) {
            set_formula(0, r, kKeyCol, "=IF(" + a1(r, kAmountCol) + ">0,\"k2\",\"k1\")");
          } else if (form == 2) {
            set_formula(0, r, kKeyCol, "=IF(" + a1(n, kAggCol) + "=0,\"k3\",\"k1\")");
          } else {
            set(0, r, kKeyCol, key_value(rng));
          }
        } else if (pick < 16) {
          key = CellKey{0, r, kBandCol};
          if (formula_fed && rng() % 4 == 0) {
            set_formula(0, r, kBandCol, "=" + std::to_string(rng() % 5));
          } else {
            set(0, r, kBandCol, band_value(rng));
          }
        } else if (pick < 18) {
          key = CellKey{0, n, pick == 16 ? kKeyCrit : kBandCrit};
          set(0, n, key.col, pick == 16 ? key_criterion(rng) : band_criterion(rng));
        } else if (pick == 18) {
          key = CellKey{0, n, kAggCol};
          set_formula(0, n, kAggCol, aggregation(n, rng()));
        } else {
          // A criterion cell that is a formula over an amount.
          key = CellKey{0, n, kBandCrit};
          set_formula(0, n, kBandCrit, "=MOD(" + a1(r, kAmountCol) + ",3)");
        }
        changed.push_back(key);
        what += " " + a1(key.row, key.col);
      }
      // The same edit by a copy of the state, which has no memos.
      CalcState without_memos = state;
      model::Workbook twin = wb.duplicate();
      without_memos.recalc_changed(twin, changed);
      edit(changed);
      if (state.last_run_count < without_memos.last_run_count) ++cheap_edits;
      expect_as_full_recalc(what);
      if (HasFailure()) return cheap_edits;
    }
  }
  return cheap_edits;
}

TEST_F(CriteriaMemoTest, RandomEditsAgreeWithFullRecalculation) {
  const std::uint32_t rounds = 12 * random_scale();
  EXPECT_GT(random_edits(rounds, 7000, false), rounds * 10);
}

// The aggregations filled down one column, so that an edit finds the few
// whose criteria may select its row through the memos' index, with keys
// that criteria match case-blind or as numbers.
TEST_F(CriteriaMemoTest, RandomEditsUnderAFilledColumnAgreeWithFullRecalculation) {
  more_keys_ = true;
  const std::uint32_t rounds = 12 * random_scale();
  EXPECT_GT(random_edits(rounds, 8300, false, true), rounds * 10);
}

// Keys and bands that are formulas over the amounts: the caches kept from
// one edit to the next hold their values, which an amount edit changes.
TEST_F(CriteriaMemoTest, RandomEditsOverFormulaFedCriteriaAgreeWithFullRecalculation) {
  random_edits(12 * random_scale(), 9100, true);
}

}  // namespace
}  // namespace criteria_memo_test
}  // namespace tabloom::calc
