// Conditional aggregations through the row-set cache of criteria pairs,
// checked against the ordinary path: every cached function also exists
// under a twin name that the cache does not know, and a recalculated
// workbook must give bit-identical results in both cells of each twin pair,
// whether the cache serves the call or declines it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "calc/agg_cache.h"
#include "calc/state.h"
#include "calc_test_util.h"
#include "model/table.h"

namespace tabloom::calc {
namespace agg_cache_multi_test {
namespace {

using namespace calc::testing;  // NOLINT: test helpers

// The real functions plus twins of the cached ones ("ORD" + name), which
// always take the ordinary path.
const functions::FunctionRegistry& twin_registry() {
  static const functions::FunctionRegistry registry([] {
    std::vector<functions::FunctionSpec> rows = functions::build_function_rows();
    const std::pair<std::string_view, std::string_view> twins[] = {
        {"SUMIFS", "ORDSUMIFS"},   {"COUNTIFS", "ORDCOUNTIFS"}, {"AVERAGEIFS", "ORDAVERAGEIFS"},
        {"MINIFS", "ORDMINIFS"},   {"MAXIFS", "ORDMAXIFS"},     {"COUNTIF", "ORDCOUNTIF"},
        {"SUMIF", "ORDSUMIF"},     {"AVERAGEIF", "ORDAVERAGEIF"},
    };
    const std::size_t n = rows.size();
    for (const auto& [name, twin] : twins) {
      for (std::size_t i = 0; i < n; ++i) {
        if (rows[i].name != name) continue;
        functions::FunctionSpec copy = rows[i];
        copy.name = twin;
        rows.push_back(copy);
        break;
      }
    }
    return rows;
  }());
  return registry;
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

// A column span as "$C$11:$C$110".
std::string span(std::uint32_t col, std::uint32_t first, std::uint32_t length, std::string_view sheet = "") {
  const std::string c = core::column_letters(col);
  return std::string(sheet) + "$" + c + "$" + std::to_string(first + 1) + ":$" + c + "$" +
         std::to_string(first + length);
}

constexpr std::uint32_t kRows = 1000;
constexpr std::uint32_t kDataCol = 1;        // B to F: criteria columns (A is left free)
constexpr std::uint32_t kDataCols = 5;
constexpr std::uint32_t kTargetCol = 6;      // G: values
constexpr std::uint32_t kCriteriaCol = 8;    // I: criteria cells
constexpr std::uint32_t kFormulaCol = 10;    // K: cached call, L: its twin
constexpr std::uint32_t kCriteriaCells = 40;

class AggCacheMultiTest : public ::testing::Test {
 protected:
  AggCacheMultiTest() : registry_override_(twin_registry()) {
    wb.push_sheet(model::Sheet::new_named("Data"));
    state.evaluation_thread = EvaluationThread::Caller;
  }

  void set(std::uint64_t sheet, std::uint32_t row, std::uint32_t col, Value v) {
    if (!v.is_empty()) wb.sheet_mut(sheet)->set_cell(row, col, model::Cell::from_value(std::move(v)));
  }

  // Mixed values in B to F (on `sheet`): numbers and labels that few rows
  // share (their row sets are lists) and values that many rows share (their
  // row sets are bitsets); numbers with some texts, blanks and errors in G;
  // criteria in I.
  void fill_data(std::mt19937& rng, std::uint64_t sheet = 0) {
    const std::vector<Value> pool = {
        num(1),       num(2),       num(3),       num(-2.5),      num(1e16),    num(0),
        txt("apple"), txt("Apple"), txt("APPLES"), txt("pear"),   txt("3"),     txt(""),
        txt("a*c"),   txt("abc"),   txt("TRUE"),  Value(),        Value(),      Value(),
        boolean(true), boolean(false), err(CellError::NA), err(CellError::Div0), num(45292)};
    for (std::uint32_t c = 0; c < kDataCols; ++c) {
      for (std::uint32_t r = 0; r < kRows; ++r) {
        Value v = pool[rng() % pool.size()];
        const unsigned pick = rng() % 10;
        if (c == 0 && pick < 8) v = num(rng() % 300);
        if (c == 2 && pick < 8) v = txt("item-" + std::to_string(rng() % 100));
        if (c == 4 && pick < 8) v = txt("apple");
        set(sheet, r, kDataCol + c, std::move(v));
      }
    }
    for (std::uint32_t r = 0; r < kRows; ++r) {
      const unsigned pick = rng() % 400;
      set(0, r, kTargetCol,
          pick == 0   ? err(CellError::Ref)
          : pick < 20 ? txt("7")
          : pick < 40 ? Value()
          : pick < 60 ? num(r % 2 == 0 ? 1e16 : -1e16)
                      : num(static_cast<double>(rng() % 2001) / 8.0 - 100));
    }
    const std::vector<Value> criteria = {
        txt("apple"), txt("a*"),   txt("?pple"), txt(">2"),    txt("<=3"),  txt("<>apple"), txt("<>"),
        txt("="),     txt(""),     txt("3"),     txt(">=b"),   txt("TRUE"), txt("#N/A"),    txt("<>#N/A"),
        txt("*"),     txt("a~*c"), num(3),       num(1e16),    boolean(true), err(CellError::NA), Value(),
        txt("1/1/2024"), txt("<>3"), txt(std::string(300, 'x')), num(17), num(250), txt("item-7"),
        txt("item-1*"), txt("ITEM-4?"), txt(">290"), txt("<5")};
    for (std::uint32_t r = 0; r < kCriteriaCells; ++r) set(0, r, kCriteriaCol, criteria[r % criteria.size()]);
  }

  // One random criterion argument.
  static std::string criterion_text(std::mt19937& rng) {
    static const char* const kLiterals[] = {"\"apple\"", "\"a*\"",     "\"<>\"",     "\"\"",     "\">2\"",
                                            "\"<=1e16\"", "3",           "-2.5",       "TRUE",     "\"=\"",
                                            "\"*e*\"",    "#N/A",        "\"<>a*\"",   "\"3\"",    "0",
                                            "\">=ab\"",   "\"item-42\"", "\"item-9?\"", "123",      "\">=297\"",
                                            "\"<>item-1\"", "\"<4\""};
    const std::string cell = a1(rng() % kCriteriaCells, kCriteriaCol);
    switch (rng() % 6) {
      case 0:
      case 1:
        return kLiterals[rng() % std::size(kLiterals)];
      case 2:
      case 3:
        return cell;
      case 4:
        return (rng() % 2 == 0 ? "\"<>\"&" : "\">\"&") + cell;
      default:
        // Not a simple criterion: always the ordinary path.
        return rng() % 2 == 0 ? "LOWER(" + cell + ")" : "\"a\"&\"*\"";
    }
  }

  // One random call: a cached name and its twin's text.
  static std::pair<std::string, std::string> random_call(std::mt19937& rng, std::string_view data_sheet) {
    static const char* const kNames[] = {"SUMIFS", "COUNTIFS", "AVERAGEIFS", "MINIFS",
                                         "MAXIFS", "COUNTIF",  "SUMIF",      "AVERAGEIF"};
    const std::string name = kNames[rng() % std::size(kNames)];
    const bool single = name.find("IFS") == std::string::npos;
    const std::size_t pairs = single ? 1 : 1 + rng() % 4;
    // Same rows everywhere, each range on its own rows, or one range a row
    // short (#VALUE! for the *IFS functions).
    const unsigned layout = rng() % 8;
    const std::uint32_t length = layout < 5 ? kRows : 900;
    auto first_row = [&]() -> std::uint32_t { return length == kRows ? 0 : rng() % (kRows - length + 1); };
    std::string args;
    const bool target_first = name.ends_with("IFS") && name != "COUNTIFS";
    if (target_first) args += span(kTargetCol, first_row(), length) + ",";
    for (std::size_t k = 0; k < pairs; ++k) {
      const std::uint32_t rows = layout == 7 && k == pairs - 1 && pairs > 1 ? length - 1 : length;
      args += span(kDataCol + rng() % kDataCols, first_row(), rows, data_sheet) + "," + criterion_text(rng);
      if (k + 1 < pairs) args += ",";
    }
    if ((name == "SUMIF" || name == "AVERAGEIF") && rng() % 4 != 0) args += "," + span(kTargetCol, first_row(), length);
    return {"=" + name + "(" + args + ")", "=ORD" + name + "(" + args + ")"};
  }

  // Writes `count` random calls with their twins and recalculates; every
  // pair must agree bit for bit.
  void check_random_calls(std::uint32_t seed, std::uint32_t count, std::string_view data_sheet = "") {
    std::mt19937 rng(seed);
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < count; ++i) {
      auto [cached, twin] = random_call(rng, data_sheet);
      put_formula(wb, 0, a1(i, kFormulaCol), cached);
      put_formula(wb, 0, a1(i, kFormulaCol + 1), twin);
      texts.push_back(cached);
    }
    state.recalc_all(wb);
    const model::Sheet& s = *wb.sheet(0);
    for (std::uint32_t i = 0; i < count; ++i) {
      const Value cached = s.value_at(i, kFormulaCol);
      const Value twin = s.value_at(i, kFormulaCol + 1);
      EXPECT_TRUE(same_bits(cached, twin)) << texts[i] << ": " << show(cached) << " vs " << show(twin);
    }
  }

  // A one-off evaluation: its value, the row sets its caches kept and the
  // cells charged to the formula's budget.
  struct OneOff {
    Value value;
    std::size_t row_sets = 0;
    std::uint64_t charged = 0;
  };
  OneOff evaluate_once(std::string_view text) {
    std::uint64_t random_state = kOneOffRandomState;
    RecalcContext context(wb, random_state, 0);
    Evaluator evaluator(context, 0, 500, 20);
    formula::ParseResult<formula::Expr> parsed = formula::parse_formula(text.substr(1));
    EXPECT_TRUE(parsed.ok()) << text;
    if (!parsed.ok()) return {};
    Value v = evaluator.evaluate_value(parsed.value());
    return {v, context.aggregation_caches().row_set_entries(), evaluator.cells_charged()};
  }

  model::Workbook wb;
  CalcState state;

 private:
  functions::ScopedRegistryOverride registry_override_;
};

TEST_F(AggCacheMultiTest, RandomCallsEqualTheirTwins) {
  std::mt19937 rng(7);
  fill_data(rng);
  check_random_calls(11, 400);
}

TEST_F(AggCacheMultiTest, RandomCallsOverAnotherSheetEqualTheirTwins) {
  std::mt19937 rng(8);
  fill_data(rng, 1);
  check_random_calls(12, 200, "Data!");
}

// Each case makes the cache decline some or all calls; the results stay
// those of the ordinary path.
TEST_F(AggCacheMultiTest, DeclinedCallsEqualTheirTwins) {
  struct Variant {
    const char* what;
    void (*apply)(model::Workbook&);
  };
  const Variant variants[] = {
      {"formulas in a criteria column and in the target",
       [](model::Workbook& w) {
         put_formula(w, 0, "C50", "=1+2");
         put_formula(w, 0, "G7", "=I4&\"\"");
       }},
      {"an array of this run spilling into two criteria columns",
       [](model::Workbook& w) {
         w.sheet_mut(0)->remove_cell(100, 1);
         w.sheet_mut(0)->remove_cell(100, 2);
         put_formula(w, 0, "A101", "={\"apple\",3,\"item-7\"}");
       }},
      {"a merged range and a table",
       [](model::Workbook& w) {
         w.sheet_mut(0)->merges.push_back(core::RangeRef::make(30, 1, 31, 1));
         model::Table table;
         table.range = core::RangeRef::make(0, 3, 60, 3);
         w.sheet_mut(0)->tables.push_back(table);
       }},
      {"iterative calculation", [](model::Workbook& w) { w.calc.iterative = true; }},
  };
  std::uint32_t seed = 100;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    wb = model::Workbook();
    state = CalcState();
    state.evaluation_thread = EvaluationThread::Caller;
    std::mt19937 rng(seed);
    fill_data(rng);
    v.apply(wb);
    check_random_calls(seed + 1, 150);
    seed += 10;
  }
}

TEST_F(AggCacheMultiTest, CallsServedFromTheCache) {
  // A: labels, B: numbers, C: values, D: a second label column.
  const char* const labels[] = {"a", "b", "a", "A", "c", "a"};
  const double numbers[] = {1, 2, 3, 4, 5, 6};
  const double values[] = {10, 20, 30, 40, 50, 60};
  const char* const regions[] = {"n", "n", "s", "n", "s", "s"};
  for (std::uint32_t r = 0; r < 6; ++r) {
    set(0, r, 0, txt(labels[r]));
    set(0, r, 1, num(numbers[r]));
    set(0, r, 2, num(values[r]));
    set(0, r, 3, txt(regions[r]));
  }
  set(0, 0, 7, txt("a"));
  set(0, 1, 7, num(3));
  set(0, 2, 7, txt(std::string(300, 'x')));

  struct Case {
    const char* formula;
    Value expected;
    bool served;
  };
  const Case cases[] = {
      {"=SUMIFS(C1:C6,A1:A6,\"a\",D1:D6,\"s\")", num(90), true},
      {"=SUMIFS(C1:C6,A1:A6,H1,B1:B6,\">=\"&H2)", num(130), true},
      {"=COUNTIFS(A1:A6,\"a\",B1:B6,\">1\",D1:D6,\"<>n\")", num(2), true},
      {"=AVERAGEIFS(C1:C6,A1:A6,\"a\",D1:D6,\"n\")", num(25), true},
      {"=MINIFS(C1:C6,D1:D6,\"s\",B1:B6,\"<6\")", num(30), true},
      {"=MAXIFS(C1:C6,A1:A6,\"?\",D1:D6,\"n\")", num(40), true},
      {"=COUNTIF(A1:A6,H1)", num(4), true},
      {"=SUMIF(A1:A6,\"a\",C1)", num(140), true},  // the sum range grows from C1
      {"=AVERAGEIF(B1:B6,\">\"&H2)", num(5), true},
      {"=SUMIFS(C1:C6,A1:A6,\"a\",D1:D5,\"s\")", err(CellError::Value), false},
      {"=SUMIFS(C1:C6,A1:A6,H3,D1:D6,\"s\")", err(CellError::Value), false},
      {"=SUMIFS(C1:C6,A1:A6,LOWER(\"A\"),D1:D6,\"s\")", num(90), false},
      {"=SUMIFS(C1:C6,A1:A6,\"a\",D1:D6,{\"s\",\"n\"})", arr({{num(90), num(50)}}), false},
      {"=LET(x,\"a\",SUMIFS(C1:C6,A1:A6,x,D1:D6,\"s\"))", num(90), false},  // a name: not simple
      {"=SUMIFS(C1:C6,A1:A6,\"a\",D1:D6,H1:H2)", arr({{num(0)}, {num(0)}}), false},
      {"=SUMIFS(C:C,A:A,\"a\",D:D,\"s\")", num(90), true},
      {"=LET(H1,\"s\",SUMIFS(C1:C6,A1:A6,\"a\",D1:D6,H1))", num(90), true},
      {"=LET(D1,1,SUMIFS(C1:C6,A1:A6,\"a\",D1,\"s\"))", err(CellError::Value), false},
      {"=LET(A1,\"zz\",COUNTIF(A1,\"zz\"))", err(CellError::Value), false},
  };
  for (const Case& c : cases) {
    const OneOff r = evaluate_once(c.formula);
    EXPECT_TRUE(same_bits(r.value, c.expected)) << c.formula << ": " << show(r.value);
    EXPECT_EQ(r.row_sets > 0, c.served) << c.formula;
  }
}

TEST_F(AggCacheMultiTest, OneRowSetPerPairServesManyFormulas) {
  for (std::uint32_t r = 0; r < 300; ++r) {
    set(0, r, 0, num(r % 10));
    set(0, r, 1, txt(r % 3 == 0 ? "x" : "y"));
    set(0, r, 2, num(r));
  }
  for (std::uint32_t r = 0; r < 60; ++r) {
    const std::string row = std::to_string(r + 1);
    put_formula(wb, 0, "E" + row, "=SUMIFS($C$1:$C$300,$A$1:$A$300," + std::to_string(r % 10) +
                                      ",$B$1:$B$300,\"x\")");
    put_formula(wb, 0, "F" + row, "=ORDSUMIFS($C$1:$C$300,$A$1:$A$300," + std::to_string(r % 10) +
                                      ",$B$1:$B$300,\"x\")");
  }
  state.recalc_all(wb);
  for (std::uint32_t r = 0; r < 60; ++r) {
    double expected = 0;
    for (std::uint32_t i = 0; i < 300; ++i) {
      if (i % 10 == r % 10 && i % 3 == 0) expected += i;
    }
    EXPECT_EQ(wb.sheet(0)->value_at(r, 4), num(expected)) << r;
    EXPECT_EQ(wb.sheet(0)->value_at(r, 5), num(expected)) << r;
  }
  // In one evaluation, ten pairs over column A and one over column B, each
  // met twice, keep eleven row sets.
  std::string sum = "=0";
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 10; ++i) sum += "+SUMIFS(C1:C300,A1:A300," + std::to_string(i) + ",B1:B300,\"x\")";
  }
  const OneOff r = evaluate_once(sum);
  EXPECT_EQ(r.value, num(2 * 14850));
  EXPECT_EQ(r.row_sets, 11u);
}

// Both caches: the one-criterion calls with a plain text criterion and the
// criteria pairs.
TEST_F(AggCacheMultiTest, ServedCallsChargeTheCellsTheOrdinaryPathReads) {
  for (std::uint32_t r = 0; r < 50; ++r) {
    set(0, r, 0, txt(r % 2 == 0 ? "a" : "b"));
    set(0, r, 1, num(r));
  }
  const char* const calls[] = {
      "SUMIFS(B1:B50,A1:A50,\"a\",B1:B50,\">3\")", "COUNTIFS(A1:A50,\"b\",B1:B50,\"<9\",A1:A50,\"<>\")",
      "SUMIF(A1:A50,\"a\",B1:B50)",                  "AVERAGEIF(B1:B50,\">3\")",
      "MAXIFS(B:B,A:A,\"a\")",                     "COUNTIF(A1:A50,\"<>a\")",
  };
  for (const char* call : calls) {
    const OneOff cached = evaluate_once(std::string("=") + call);
    const OneOff ordinary = evaluate_once(std::string("=ORD") + call);
    EXPECT_EQ(cached.value, ordinary.value) << call;
    EXPECT_GT(cached.charged, 0u) << call;
    EXPECT_EQ(cached.charged, ordinary.charged) << call;
  }
}

// Data columns and a target that are partly formulas (giving what the
// cell held, an empty text for a blank, or the cell above): the caches take
// the formulas' computed values, and every call still equals its twin.
TEST_F(AggCacheMultiTest, FormulaFedColumnsAreServedAndEqualTheirTwins) {
  std::mt19937 rng(21);
  fill_data(rng);
  const auto formula_for = [](const Value& v) -> std::string {
    if (v.is_number()) {
      char text[40];
      std::snprintf(text, sizeof text, "=%.17g", v.number_value());
      return text;
    }
    if (v.is_text()) return "=\"" + std::string(v.text_value()) + "\"";
    if (v.is_bool()) return v.bool_value() ? "=TRUE()" : "=FALSE()";
    if (v.is_error()) return v.error_value() == CellError::NA ? "=NA()" : "=1/0";
    return "=\"\"";
  };
  std::uint32_t formulas = 0;
  for (std::uint32_t col = kDataCol; col <= kTargetCol; ++col) {
    for (std::uint32_t r = 0; r < kRows; ++r) {
      const unsigned pick = rng() % 10;
      if (pick >= 4) continue;
      const std::string text =
          pick == 0 && r > 0 ? "=" + a1(r - 1, col) : formula_for(wb.sheet(0)->value_at(r, col));
      put_formula(wb, 0, a1(r, col), text);
      ++formulas;
    }
  }
  ASSERT_GT(formulas, kRows);
  check_random_calls(22, 300);
  ASSERT_NE(state.kept_caches.get(), nullptr);
  EXPECT_GT(state.kept_caches.get()->row_set_entries(), 0u);
}

// Calls that read their own cell, or a formula reading them, through their
// ranges: the cache declines where the ordinary path meets the circular
// reference, and the workbook shows what it shows with the twins.
TEST_F(AggCacheMultiTest, CircularReadsThroughRangesEqualTheirTwins) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> cells;  // the twin run calls the twins
  };
  const Case cases[] = {
      {"the call in its own criteria range",
       {{"A1", "=1"}, {"A2", "=2"}, {"A3", "3"}, {"B1", "1"}, {"B2", "2"}, {"B3", "3"},
        {"A4", "=COUNTIFS(A1:A4,\">0\",B1:B4,\"<5\")"}}},
      {"a formula of the range reading the call",
       {{"A1", "x"}, {"A2", "=IF(C1>0,\"x\",\"y\")"}, {"A3", "x"}, {"B1", "=10"}, {"B2", "20"}, {"B3", "=B1*3"},
        {"C1", "=SUMIFS(B1:B3,A1:A3,\"x\")"}, {"C2", "=SUMIFS(B1:B3,A1:A3,\"y\")"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value shown[2][8];
    for (int twin = 0; twin < 2; ++twin) {
      model::Workbook book;
      for (const auto& [at, text] : c.cells) {
        std::string t = text;
        if (twin == 1) {
          for (const char* name : {"SUMIFS(", "COUNTIFS("}) {
            if (const std::size_t p = t.find(name); p != std::string::npos) t.insert(p, "ORD");
          }
        }
        if (t.starts_with("=")) {
          put_formula(book, 0, at, t);
        } else {
          const core::CellRef pos = cell(at);
          book.sheet_mut(0)->set_cell(pos.row, pos.col,
                                      model::Cell::from_value(t == "x" || t == "y" ? txt(t) : num(std::stod(t))));
        }
      }
      CalcState fresh;
      fresh.evaluation_thread = EvaluationThread::Caller;
      fresh.recalc_all(book);
      for (std::size_t i = 0; i < c.cells.size(); ++i) {
        const core::CellRef pos = cell(c.cells[i].first);
        shown[twin][i] = book.sheet(0)->value_at(pos.row, pos.col);
      }
    }
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_TRUE(same_bits(shown[0][i], shown[1][i]))
          << c.cells[i].first << ": " << show(shown[0][i]) << " vs " << show(shown[1][i]);
    }
  }
}

}  // namespace
}  // namespace agg_cache_multi_test
}  // namespace tabloom::calc
