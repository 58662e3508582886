// Dirty closure and evaluation order over the dependency graph: seeds,
// spill changes, volatile formulas, circular groups, and chains far longer
// and deeper than any native stack would allow a recursive walk.
#include "calc/dep_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dep_test_util.h"
#include "model/cell.h"
#include "model/workbook.h"

namespace tabloom::calc {
namespace dep_order_test {
namespace {

using namespace testutil;

FormulaPrecedents prec(const std::vector<std::string_view>& ranges, bool is_volatile = false) {
  FormulaPrecedents p;
  for (std::string_view r : ranges) p.ranges.push_back(sr(r));
  p.is_volatile = is_volatile;
  return p;
}

std::vector<std::string> ordered_texts(const std::vector<CellKey>& keys) {
  std::vector<std::string> out;
  for (const CellKey& k : keys) out.push_back(text(k));
  return out;
}

// B1 = A1, C1 = B1 + A:A, D1 = SUM(B1:C1), E1 = NOW(), F5 = Sheet2!A1, G1 = A2.
DependencyGraph sample_graph() {
  DependencyGraph g;
  g.add_formula(key("B1"), prec({"A1"}));
  g.add_formula(key("C1"), prec({"B1", "A:A"}));
  g.add_formula(key("D1"), prec({"B1:C1"}));
  g.add_formula(key("E1"), prec({}, true));
  g.add_formula(key("F5"), prec({"1!A1"}));
  g.add_formula(key("G1"), prec({"A2"}));
  g.flush();
  return g;
}

TEST(DirtyClosure, FollowsDependentsTransitively) {
  const DependencyGraph g = sample_graph();
  model::Workbook wb;
  wb.push_sheet(model::Sheet("Sheet2"));
  struct Case {
    std::vector<std::string_view> seeds;
    std::vector<std::string_view> expected;
  };
  const std::vector<Case> cases = {
      {{"A1"}, {"B1", "C1", "D1", "E1"}},           // A1 is no formula: only its dependents
      {{"A7"}, {"C1", "D1", "E1"}},                 // through A:A
      {{"B1"}, {"B1", "C1", "D1", "E1"}},           // a formula seed is in the closure
      {{"1!A1"}, {"F5", "E1"}},                     // another sheet
      {{"Q9"}, {"E1"}},                             // volatile formulas always
      {{"A2", "A1"}, {"B1", "C1", "D1", "E1", "G1"}},
  };
  for (const Case& c : cases) {
    std::vector<CellKey> seeds;
    for (std::string_view s : c.seeds) seeds.push_back(key(s));
    const std::vector<CellKey> closure = dirty_closure(g, wb, seeds, {});
    EXPECT_EQ(texts(closure), key_texts(c.expected)) << c.seeds.front();
    EXPECT_EQ(closure.size(), texts(closure).size());  // no duplicates
  }
}

TEST(DirtyClosure, SpillChangesAddStoredFormulasAndReaders) {
  DependencyGraph g = sample_graph();
  g.add_formula(key("K3"), prec({"J1:J10"}));
  g.add_formula(key("J2"), prec({"Z1"}));
  g.flush();
  model::Workbook wb;
  wb.sheet_mut(0)->set_cell(1, 9, model::Cell::with_formula(model::SavedFormula::from_text("=Z1")));  // J2
  wb.sheet_mut(0)->set_cell(2, 9, model::Cell::from_value(core::Value::number(4)));                   // J3
  const std::vector<SheetRange> changes = {sr("J1:J5"), sr("7!A1:B2")};  // no sheet 7: ignored
  const std::vector<CellKey> closure = dirty_closure(g, wb, {}, changes);
  EXPECT_EQ(texts(closure), key_texts({"E1", "J2", "K3"}));
}

// Formulas of a real workbook turned into records, then closures of edits.
TEST(DirtyClosure, FromWorkbookFormulas) {
  model::Workbook wb;
  wb.push_sheet(model::Sheet("Sheet2"));
  wb.push_sheet(model::Sheet("Sheet3"));
  wb.names.push_back(model::DefinedName{"Rate", std::nullopt, "Sheet1!$A$1", {}, false});
  const std::vector<std::pair<std::string_view, std::string_view>> formulas = {
      {"B1", "=A1*2"},
      {"C1", "=SUM(B1:B10)"},
      {"D1", "=SUM(Sheet1:Sheet3!E5)"},
      {"1!A1", "=Sheet1!C1+1"},
      {"2!B2", "=Sheet2!A1*Rate"},
      {"F1", "=SUM(A:A)"},
      {"G1", "=SUM(1:1)"},
  };
  DependencyGraph g;
  for (const auto& [at, text] : formulas) {
    const CellKey k = key(at);
    wb.sheet_mut(k.sheet)->set_cell(k.row, k.col, model::Cell::with_formula(model::SavedFormula::from_text(text)));
    const model::CellView cell = *wb.sheet(k.sheet)->cell(k.row, k.col);
    auto record = collect_precedents(*cell.formula(), wb, k.sheet, k.row, k.col);
    ASSERT_TRUE(record.has_value()) << text;
    g.add_formula(k, *record);
  }
  g.flush();
  struct Case {
    std::string_view changed;
    std::vector<std::string_view> expected;
  };
  const std::vector<Case> cases = {
      {"A1", {"B1", "C1", "F1", "G1", "1!A1", "2!B2"}},  // 2!B2 is volatile (a name)
      {"A2", {"F1", "G1", "2!B2"}},                     // G1 reads F1 through row 1
      {"B5", {"C1", "G1", "1!A1", "2!B2"}},
      {"2!E5", {"D1", "G1", "2!B2"}},                   // the last sheet of the 3-D span
      {"3!E5", {"2!B2"}},                               // no such sheet
      {"H1", {"G1", "2!B2"}},
  };
  for (const Case& c : cases) {
    const std::vector<CellKey> seeds = {key(c.changed)};
    EXPECT_EQ(texts(dirty_closure(g, wb, seeds, {})), key_texts(c.expected)) << c.changed;
  }
}

TEST(DirtyClosure, MillionLongChain) {
  // A2 = A1, A3 = A2, ...: each formula reads the one above.
  constexpr std::uint32_t kLength = 1'000'000;
  DependencyGraph g;
  for (std::uint32_t r = 1; r <= kLength; ++r) {
    g.add_formula(CellKey{0, r, 0}, FormulaPrecedents{{SheetRange{core::RangeRef::make(r - 1, 0, r - 1, 0), 0}}, false});
  }
  g.flush();
  model::Workbook wb;
  const std::vector<CellKey> seeds = {CellKey{0, 0, 0}};
  const std::vector<CellKey> closure = dirty_closure(g, wb, seeds, {});
  ASSERT_EQ(closure.size(), kLength);
  EXPECT_EQ(closure.front(), (CellKey{0, 1, 0}));
  EXPECT_EQ(closure.back(), (CellKey{0, kLength, 0}));

  const EvaluationOrder order = evaluation_order(g, closure);
  ASSERT_EQ(order.order.size(), kLength);
  EXPECT_TRUE(order.cyclic.empty());
  EXPECT_TRUE(std::is_sorted(order.order.begin(), order.order.end()));
}

TEST(EvaluationOrder, PrecedentsFirstAndCircularGroups) {
  DependencyGraph g;
  g.add_formula(key("A1"), prec({"B1"}));       // A1 = B1
  g.add_formula(key("B1"), prec({"A1"}));       // B1 = A1: cycle with A1
  g.add_formula(key("C1"), prec({"A1"}));       // reads the cycle, is not on it
  g.add_formula(key("D1"), prec({"D1:D3"}));    // reads its own cell
  g.add_formula(key("E1"), prec({"F1"}));       // E1 after F1
  g.add_formula(key("F1"), prec({"G1"}));
  g.add_formula(key("G1"), prec({}));
  g.add_formula(key("H1"), prec({"Z9"}));       // independent
  g.flush();
  const std::vector<CellKey> dirty = {key("C1"), key("E1"), key("A1"), key("D1"), key("F1"),
                                      key("B1"), key("G1"), key("H1"), key("E1")};
  const EvaluationOrder order = evaluation_order(g, dirty);
  // Free keys in input order, then what they release; then the circular
  // groups and what reads them, precedents first.
  EXPECT_EQ(ordered_texts(order.order),
            (std::vector<std::string>{"G1", "H1", "F1", "E1", "D1", "A1", "B1", "C1"}));
  EXPECT_EQ(ordered_texts(order.cyclic), (std::vector<std::string>{"D1", "A1", "B1"}));
}

TEST(EvaluationOrder, OnlyDirtyKeysCount) {
  // B1 reads A1, but A1 is not dirty: B1 needs nothing first.
  DependencyGraph g;
  g.add_formula(key("A1"), prec({"B1"}));
  g.add_formula(key("B1"), prec({"A1"}));
  const std::vector<CellKey> dirty = {key("B1")};
  const EvaluationOrder order = evaluation_order(g, dirty);
  EXPECT_EQ(ordered_texts(order.order), std::vector<std::string>{"B1"});
  EXPECT_TRUE(order.cyclic.empty());
}

TEST(EvaluationOrder, DeepUpwardChainAndLongCycle) {
  // A1 = A2 + 1, A2 = A3 + 1, ...: the sorted order is the worst case for
  // nested evaluation; the evaluation order starts at the bottom.
  constexpr std::uint32_t kDepth = 5'000;
  DependencyGraph g;
  std::vector<CellKey> dirty;
  for (std::uint32_t r = 0; r < kDepth; ++r) {
    FormulaPrecedents p;
    if (r + 1 < kDepth) p.ranges.push_back(SheetRange{core::RangeRef::make(r + 1, 0, r + 1, 0), 0});
    g.add_formula(CellKey{0, r, 0}, p);
    dirty.push_back(CellKey{0, r, 0});
  }
  g.flush();
  EvaluationOrder order = evaluation_order(g, dirty);
  ASSERT_EQ(order.order.size(), kDepth);
  EXPECT_EQ(order.order.front(), (CellKey{0, kDepth - 1, 0}));
  EXPECT_EQ(order.order.back(), (CellKey{0, 0, 0}));
  EXPECT_TRUE(order.cyclic.empty());

  // One ring of 300,000 formulas: Tarjan's walk
  // goes that many levels deep on its own work list.
  constexpr std::uint32_t kRing = 300'000;
  DependencyGraph ring;
  dirty.clear();
  for (std::uint32_t r = 0; r < kRing; ++r) {
    const std::uint32_t next = (r + 1) % kRing;
    ring.add_formula(CellKey{0, r, 1}, FormulaPrecedents{{SheetRange{core::RangeRef::make(next, 1, next, 1), 0}}, false});
    dirty.push_back(CellKey{0, r, 1});
  }
  dirty.push_back(CellKey{0, 0, 2});  // not a formula of the graph, independent
  ring.flush();
  order = evaluation_order(ring, dirty);
  ASSERT_EQ(order.order.size(), kRing + 1);
  EXPECT_EQ(order.order.front(), (CellKey{0, 0, 2}));
  EXPECT_EQ(order.cyclic.size(), kRing);
}

}  // namespace
}  // namespace dep_order_test
}  // namespace tabloom::calc
