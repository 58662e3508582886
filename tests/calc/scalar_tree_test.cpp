// Runs of formulas evaluated through their prepared scalar trees, against
// the same workbook evaluated by the general evaluator alone: every value
// the same over inputs of every kind (errors, blanks, texts, booleans,
// spilled cells), with references to other sheets, ranges, IF with errors in
// the branch not taken, ROUND at halfway cases, volatile functions, circular
// chains and a run broken by one different formula.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "calc/scalar_tree.h"
#include "calc/state.h"
#include "formula/parser.h"
#include "model/workbook.h"

namespace tabloom::calc {
namespace {

constexpr std::uint32_t kRows = 36;

// Restores the setting whatever the test does.
class ScalarTreesSetting {
 public:
  explicit ScalarTreesSetting(bool on) : was_(scalar_trees_enabled()) { set_scalar_trees_enabled(on); }
  ~ScalarTreesSetting() { set_scalar_trees_enabled(was_); }
  ScalarTreesSetting(const ScalarTreesSetting&) = delete;
  ScalarTreesSetting& operator=(const ScalarTreesSetting&) = delete;

 private:
  bool was_;
};

// The input of column A at row r (0-based): numbers with halfway cases for
// ROUND, blanks, texts that read as numbers and that do not, booleans and
// errors.
std::optional<core::Value> input_a(std::uint32_t r) {
  static const double kNumbers[] = {2.675, 1.005, 0.125, -2.5, 150.25, 100, 0, -0.0049999, 1e308, 7.5};
  switch (r % 16) {
    case 3: return std::nullopt;
    case 5: return core::Value::text("12");
    case 7: return core::Value::text("abc");
    case 9: return core::Value::boolean(true);
    case 11: return core::Value::error(core::CellError::NA);
    case 13: return core::Value::text("");
    case 14: return core::Value::boolean(false);
    default: return core::Value::number(kNumbers[r % 10] + (r / 16) * 0.5);
  }
}

// The formula of column `kind` at row n (1-based), each kind a run down its
// column.
std::string run_formula(std::size_t kind, std::uint32_t n) {
  const std::string r = std::to_string(n);
  const std::string next = std::to_string(n % kRows + 1);
  switch (kind) {
    case 0: return "=A" + r + "*1.5";
    case 1: return "=D" + r + "+A" + r;
    case 2: return "=IF(E" + r + ">100,E" + r + "-100,E" + r + ")";
    case 3: return "=ROUND(F" + r + "/3,2)";
    case 4: return "=ROUND(A" + r + ",2)+ROUNDUP(A" + r + ",1)-ROUNDDOWN(A" + r + ",-1)";
    case 5: return "=IF(A" + r + ">0,A" + r + ",1/0)";
    case 6: return "=IF(A" + r + ",,\"no\")";
    case 7: return "=IF(ISNUMBER(A" + r + "),A" + r + ")";
    case 8: return "=-A" + r + "%+TRUE&\"x\"";
    case 9: return "=A" + r + "&B" + r + "=\"12\"";
    case 10: return "=(A" + r + "<>\"abc\")*MOD(A" + r + ",3)";
    case 11: return "=Other!A" + r + "+A" + r;
    case 12: return "=SUM(A" + r + ":C" + r + ")*ABS(B" + r + ")";
    case 13: return "=A" + r + "+RAND()*0+INT(B" + r + ")";
    case 14: return "=SQRT(A" + r + ")+SIGN(A" + r + ")+TRUNC(A" + r + ")";
    case 15: return "=$A$1*A" + r + "+B$2";
    case 16:
      // A circular chain: each reads the next, the last the first.
      return "=U" + next + "+1";
    case 17:
      // A run broken by one different formula in its middle.
      return n == kRows / 2 ? "=A" + r + "*100" : "=IF(A" + r + "=\"abc\",#REF!,A" + r + "*2)";
    case 18: return "=B" + r + "/A" + r;
    default: return "=IF(C" + r + ",C" + r + "+1,-1)";
  }
}
constexpr std::size_t kKinds = 20;
constexpr std::uint32_t kFirstFormulaCol = 3;  // D

// How the formulas of the runs are stored.
enum class Trees {
  Shared,  // one tree a run, as a file read leaves them
  None,    // text only: every evaluation parses afresh, so trees come and go
};

model::Workbook make_workbook(bool iterative, Trees trees) {
  model::Workbook wb;
  wb.calc.iterative = iterative;
  model::Sheet& s = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    if (std::optional<core::Value> a = input_a(r)) s.set_cell(r, 0, model::Cell::from_value(*a));
    s.set_cell(r, 1, model::Cell::from_value(r % 4 == 0 ? core::Value::text("12") : core::Value::number(r * 0.25)));
  }
  // Column C: a spill whose cells the runs read, and a formula giving an error.
  s.set_cell(4, 2, model::Cell::with_formula(model::SavedFormula::from_text("=SEQUENCE(5,1,-2)")));
  s.set_cell(12, 2, model::Cell::with_formula(model::SavedFormula::from_text("=1/0")));
  for (std::uint32_t k = 0; k < kKinds; ++k) {
    for (std::uint32_t n = 1; n <= kRows; ++n) {
      model::SavedFormula f = trees == Trees::None
                                  ? model::SavedFormula(run_formula(k, n).substr(1), {}, std::nullopt, false)
                                  : model::SavedFormula::from_text(run_formula(k, n));
      s.set_cell(n - 1, kFirstFormulaCol + k, model::Cell::with_formula(std::move(f)));
    }
  }
  model::Sheet other = model::Sheet::new_named("Other");
  for (std::uint32_t r = 0; r < kRows; ++r) {
    if (r % 5 != 2) other.set_cell(r, 0, model::Cell::from_value(core::Value::number(r * 3.0)));
  }
  wb.push_sheet(std::move(other));
  if (trees == Trees::None) return wb;
  // Read back from JSON so that each run shares one tree.
  auto read = model::Workbook::from_json_bytes(wb.to_json_bytes());
  EXPECT_TRUE(read.ok());
  return read.ok() ? std::move(read).value() : model::Workbook();
}

std::vector<core::Value> values_of(const model::Workbook& wb) {
  std::vector<core::Value> out;
  const model::Sheet& s = *wb.sheet(0);
  for (std::uint32_t r = 0; r < kRows + 4; ++r) {
    for (std::uint32_t c = 0; c < kFirstFormulaCol + kKinds; ++c) out.push_back(s.value_at(r, c));
  }
  return out;
}

TEST(ScalarTreeTest, RunsGiveTheValuesOfTheGeneralEvaluator) {
  for (const auto& [iterative, trees] : {std::pair{false, Trees::Shared}, std::pair{true, Trees::Shared},
                                          std::pair{false, Trees::None}}) {
    SCOPED_TRACE(iterative ? "iterative" : "not iterative");
    SCOPED_TRACE(trees == Trees::None ? "text only" : "shared trees");
    model::Workbook general = make_workbook(iterative, trees);
    model::Workbook prepared = make_workbook(iterative, trees);
    {
      ScalarTreesSetting off(false);
      CalcState state;
      state.recalc_all(general);
      // Twice: the second run starts from the values of the first.
      state.recalc_all(general);
    }
    {
      ScalarTreesSetting on(true);
      CalcState state;
      state.recalc_all(prepared);
      state.recalc_all(prepared);
    }
    const std::vector<core::Value> want = values_of(general);
    const std::vector<core::Value> got = values_of(prepared);
    ASSERT_EQ(want.size(), got.size());
    std::size_t errors = 0;
    std::size_t numbers = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const std::uint32_t cols = kFirstFormulaCol + kKinds;
      const core::CellRef at{static_cast<std::uint32_t>(i / cols), static_cast<std::uint32_t>(i % cols)};
      EXPECT_EQ(got[i], want[i]) << at.to_a1();
      errors += want[i].is_error() ? 1 : 0;
      numbers += want[i].is_number() ? 1 : 0;
    }
    // The table holds both kinds in number, so the comparison is not one of
    // errors alone.
    EXPECT_GT(errors, std::size_t{kRows * 2});
    EXPECT_GT(numbers, std::size_t{kRows * kKinds / 2});
  }
}

// More shapes than the sweep keeps prepared at once, each formula reading
// the one below it and the last the first: a circle, so that evaluations
// run nested inside the ones that read them. A tree under evaluation stays
// while the formulas it reads take their own (a memory checker sees any
// tree dropped while it runs).
TEST(ScalarTreeTest, NestedEvaluationsKeepTheTreesTheyRun) {
  // Each shape on two rows one after the other: the second evaluation of a
  // shape runs its prepared tree, with the formulas below inside it.
  constexpr std::uint32_t kShapes = 450;
  constexpr std::uint32_t kLength = kShapes * 2;
  model::Workbook own;
  model::Sheet& s = *own.sheet_mut(0);
  s.set_cell(kLength, 1, model::Cell::with_formula(model::SavedFormula::from_text("=B1")));
  for (std::uint32_t r = 0; r < kLength; ++r) {
    s.set_cell(r, 0, model::Cell::from_value(core::Value::number(r % 7)));
    const std::string below = std::to_string(r + 2);
    const std::string text = "=IF(A" + std::to_string(r + 1) + ">5,B" + below + "," + "B" + below + "+" +
                             std::to_string(r / 2) + ")";
    s.set_cell(r, 1, model::Cell::with_formula(model::SavedFormula::from_text(text)));
  }
  auto read = model::Workbook::from_json_bytes(own.to_json_bytes());
  ASSERT_TRUE(read.ok());
  model::Workbook general = read.value().duplicate();
  model::Workbook prepared = std::move(read).value();
  {
    ScalarTreesSetting off(false);
    CalcState().recalc_all(general);
  }
  {
    ScalarTreesSetting on(true);
    CalcState().recalc_all(prepared);
  }
  for (std::uint32_t r = 0; r < kLength; ++r) {
    EXPECT_EQ(prepared.sheet(0)->value_at(r, 1), general.sheet(0)->value_at(r, 1)) << r;
  }
  EXPECT_EQ(general.sheet(0)->value_at(kLength / 2, 1), core::Value::error(core::CellError::Circ));
}

// Which trees are prepared: the scalar parts only, the rest left to the
// general evaluator.
TEST(ScalarTreeTest, OnlyScalarPartsArePrepared) {
  struct Case {
    const char* formula;
    bool prepared;
  };
  const Case cases[] = {
      {"=A1*1.5", true},
      {"=IF(C1>100,C1-100,C1)", true},
      {"=ROUND(D1/3,2)", true},
      {"=IF(A1,,\"no\")", true},
      {"=-A1%&\"x\"", true},
      {"=$A$1*(B2+1)", true},
      {"=MOD(A1,3)+ABS(A1)", true},
      {"=IF(A1)", false},
      {"=IF(,1,2)", false},
      {"=ROUND(A1,)", false},
      {"=Other!A1+1", false},
      {"=SUM(A1:B2)", false},
      {"=A1:B2*2", false},
      {"=A1#", false},
      {"=RAND()+A1", false},
      {"=ISNUMBER(A1)", false},
      {"=Name1+1", false},
      {"={1,2}*A1", false},
      {"=LAMBDA(x,x)(A1)", false},
      {"=ROW(A1)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    auto parsed = formula::parse_formula(c.formula);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(ScalarTree::prepare(parsed.value()) != nullptr, c.prepared);
  }
}

}  // namespace
}  // namespace tabloom::calc
