// The dependency graph: records, single-cell edges, column bands and sheet
// rectangles answering dependents of cells and ranges (before and after
// compaction), closure marks, tombstones and rebuild thresholds, volatile
// marks, and a randomised comparison with a brute-force scan.
#include "calc/dep_graph.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "dep_test_util.h"

namespace tabloom::calc {
namespace dep_graph_test {
namespace {

using namespace testutil;

FormulaPrecedents prec(const std::vector<std::string_view>& ranges, bool is_volatile = false) {
  FormulaPrecedents p;
  for (std::string_view r : ranges) p.ranges.push_back(sr(r));
  p.is_volatile = is_volatile;
  return p;
}

std::vector<std::string> deps_of(const DependencyGraph& g, std::string_view at) {
  const CellKey k = key(at);
  std::vector<CellKey> out;
  g.dependents_of(k.sheet, k.row, k.col, out);
  return texts(out);
}

std::vector<std::string> deps_of_range(const DependencyGraph& g, std::string_view range) {
  const SheetRange r = sr(range);
  std::vector<CellKey> out;
  g.dependents_of_range(r.sheet, r.range, out);
  return texts(out);
}

std::vector<std::string> deps_once(const DependencyGraph& g, std::string_view at, ClosureMarks& marks) {
  const CellKey k = key(at);
  std::vector<CellKey> out;
  g.collect_dependents_once(k.sheet, k.row, k.col, marks, out);
  return texts(out);
}

struct Formula {
  const char* at;
  std::vector<std::string_view> ranges;
};

// Formulas covering every kind of edge: cells, narrow and 64-column
// ranges, 65-column rectangles, whole columns and rows, other sheets.
const std::vector<Formula> kFormulas = {
    {"Z1", {"A1", "A1"}},                // =A1+A1: one cell edge
    {"Z2", {"A:A"}},                     // whole column
    {"Z3", {"A1:BL10"}},                 // 64 columns: a column band
    {"Z4", {"A1:BM10"}},                 // 65 columns: a rectangle
    {"Z5", {"1:1"}},                     // whole row: a rectangle
    {"Z6", {"B2:C3", "C3"}},             // band and cell edge
    {"Z7", {"1!A1", "2!A1", "3!A1"}},    // 3-D, one cell per sheet
    {"Z8", {"1!B:D"}},                   // whole columns on another sheet
    {"1!Z9", {"A5:A7"}},                 // a formula on another sheet
    {"Z10", {"XFD1048576"}},             // the last cell
};

struct Probe {
  const char* cell;
  std::vector<std::string_view> expected;  // any order
};

const std::vector<Probe> kProbes = {
    {"A1", {"Z1", "Z2", "Z3", "Z4", "Z5"}},
    {"A1048576", {"Z2"}},
    {"A11", {"Z2"}},
    {"BL5", {"Z3", "Z4"}},
    {"BM5", {"Z4"}},
    {"BN5", {}},
    {"XFD1", {"Z5"}},
    {"B1", {"Z3", "Z4", "Z5"}},
    {"C3", {"Z3", "Z4", "Z6"}},
    {"D4", {"Z3", "Z4"}},
    {"1!A1", {"Z7"}},
    {"3!A1", {"Z7"}},
    {"4!A1", {}},
    {"1!C100", {"Z8"}},
    {"1!E1", {}},
    {"A6", {"1!Z9", "Z2", "Z3", "Z4"}},
    {"1!A6", {}},
    {"XFD1048576", {"Z10"}},
};

DependencyGraph build(const std::vector<Formula>& formulas) {
  DependencyGraph g;
  for (const Formula& f : formulas) g.add_formula(key(f.at), prec(f.ranges));
  return g;
}

void check_probes(const DependencyGraph& g) {
  for (const Probe& p : kProbes) {
    SCOPED_TRACE(p.cell);
    EXPECT_EQ(deps_of(g, p.cell), key_texts(p.expected));
    ClosureMarks marks;
    EXPECT_EQ(deps_once(g, p.cell, marks), key_texts(p.expected));
    EXPECT_EQ(deps_of_range(g, p.cell), key_texts(p.expected));
  }
}

TEST(DependencyGraph, DependentsOfCellsBeforeAndAfterFlush) {
  DependencyGraph g = build(kFormulas);
  check_probes(g);
  g.flush();
  check_probes(g);
}

TEST(DependencyGraph, RepeatedCellReportedOnce) {
  DependencyGraph g;
  g.add_formula(key("B1"), prec({"A1", "A1"}));
  std::vector<CellKey> out;
  g.dependents_of(0, 0, 0, out);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(g.cell_edge_count(), 1u);
}

TEST(DependencyGraph, RangesOfUpTo64ColumnsShareOneBandWiderOnesARectangle) {
  DependencyGraph g = build({{"Z3", {"A1:BL10"}}, {"Z4", {"A1:BM10"}}, {"Z5", {"1:1"}}});
  g.flush();
  ASSERT_TRUE(g.band_index_stats(0, 0, 63).has_value());
  EXPECT_EQ(g.band_index_count(), 1u);
  EXPECT_EQ(g.rect_index_count(), 1u);
  EXPECT_EQ(g.rect_index_stats(0)->pending, 2u);
}

TEST(DependencyGraph, DependentsOfRange) {
  DependencyGraph g = build(kFormulas);
  g.flush();
  const std::vector<Probe> probes = {
      {"B1:B3", {"Z3", "Z4", "Z5", "Z6"}},
      {"A2:A3", {"Z2", "Z3", "Z4"}},
      {"BM11:BN20", {}},
      {"A12:A13", {"Z2"}},
      {"C2:D2", {"Z3", "Z4", "Z6"}},
      {"A1:XFD1048576", {"Z1", "Z2", "Z3", "Z4", "Z5", "Z6", "Z10", "1!Z9"}},  // scans the edges
      {"A3:Z100", {"Z2", "Z3", "Z4", "Z6", "1!Z9"}},   // 2,548 cells: probes each cell
      {"A3:AZ100", {"Z2", "Z3", "Z4", "Z6", "1!Z9"}},  // 5,096 cells: scans the edges
      {"1!A1:A2", {"Z7"}},
      {"1!D1:F1", {"Z8"}},
      {"2!A1:C3", {"Z7"}},
      {"XFC1048575:XFD1048576", {"Z10"}},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.cell);
    EXPECT_EQ(deps_of_range(g, p.cell), key_texts(p.expected));
  }
}

TEST(DependencyGraph, DependentsOfRangeWithManyBands) {
  // More bands than the range has columns: the per-column lists are probed,
  // and a band over several of the range's columns is reported once.
  DependencyGraph g;
  for (std::uint32_t c = 0; c < 20; ++c) {
    g.add_formula(CellKey{0, 100, c}, FormulaPrecedents{{SheetRange{core::RangeRef::make(0, c, 9, c + 2), 0}}, false});
  }
  g.flush();
  std::vector<CellKey> out;
  g.dependents_of_range(0, rng("D1:E1"), out);
  // Bands starting at columns B..E (1..4) cover D or E.
  EXPECT_EQ(texts(out), key_texts({"B101", "C101", "D101", "E101"}));
  EXPECT_EQ(out.size(), 4u);
}

TEST(DependencyGraph, RemoveAndReplaceFormulas) {
  DependencyGraph g = build(kFormulas);
  g.flush();
  g.remove_formula(key("Z3"));
  g.remove_formula(key("Q99"));  // no record: no-op
  EXPECT_FALSE(g.contains(key("Z3")));
  EXPECT_TRUE(g.precedents_of(key("Z3")).empty());
  EXPECT_EQ(deps_of(g, "BL5"), key_texts({"Z4"}));
  // Replacing a record drops the old precedents.
  g.add_formula(key("Z1"), prec({"B7"}));
  EXPECT_EQ(deps_of(g, "A1"), key_texts({"Z2", "Z4", "Z5"}));
  EXPECT_EQ(deps_of(g, "B7"), key_texts({"Z1", "Z4"}));
  EXPECT_EQ(range_texts(g.precedents_of(key("Z1"))), std::vector<std::string>{"B7"});
  g.flush();
  EXPECT_EQ(deps_of(g, "A1"), key_texts({"Z2", "Z4", "Z5"}));
  EXPECT_EQ(g.formula_count(), kFormulas.size() - 1);
  // Removing everything leaves no index behind.
  for (const Formula& f : kFormulas) g.remove_formula(key(f.at));
  g.flush();
  EXPECT_EQ(g.formula_count(), 0u);
  EXPECT_EQ(g.band_index_count(), 0u);
  EXPECT_EQ(g.rect_index_count(), 0u);
  EXPECT_EQ(g.cell_edge_count(), 0u);
  EXPECT_EQ(deps_of(g, "A1"), std::vector<std::string>{});
}

TEST(DependencyGraph, PrecedentsAreKeptAsGiven) {
  DependencyGraph g;
  const FormulaPrecedents p = prec({"C3", "A1:B2", "C3", "1!A:A"});
  g.add_formula(key("D4"), p);
  EXPECT_EQ(g.precedents_of(key("D4")), p.ranges);
  EXPECT_TRUE(g.precedents_of(key("D5")).empty());
}

TEST(DependencyGraph, VolatileMarks) {
  DependencyGraph g;
  g.add_formula(key("B1"), prec({"A1"}, true));
  g.add_formula(key("B2"), prec({}, true));
  g.add_formula(key("B3"), prec({"A1"}));
  EXPECT_EQ(texts(g.volatile_keys()), key_texts({"B1", "B2"}));
  EXPECT_TRUE(g.is_volatile(key("B1")));
  EXPECT_FALSE(g.is_volatile(key("B3")));
  g.add_formula(key("B1"), prec({"A1"}));  // no longer volatile
  g.remove_formula(key("B2"));
  EXPECT_EQ(g.volatile_count(), 0u);
  EXPECT_FALSE(g.is_volatile(key("B1")));
  EXPECT_EQ(deps_of(g, "A1"), key_texts({"B1", "B3"}));
}

// Column A band (one column) with spans A(i+1):A(i+6) for formulas in column C.
void add_window(DependencyGraph& g, std::uint32_t i) {
  g.add_formula(CellKey{0, i, 2}, FormulaPrecedents{{SheetRange{core::RangeRef::make(i, 0, i + 5, 0), 0}}, false});
}

TEST(DependencyGraph, TombstonesAndRebuildThresholds) {
  DependencyGraph g;
  for (std::uint32_t i = 0; i < 32; ++i) add_window(g, i);
  g.flush();
  // 32 pending spans: answered from the pending set, no rebuild.
  SpanIndexStats s = *g.band_index_stats(0, 0, 0);
  EXPECT_EQ(s.rebuilds, 0u);
  EXPECT_EQ(s.pending, 32u);
  add_window(g, 32);
  g.flush();
  s = *g.band_index_stats(0, 0, 0);
  EXPECT_EQ(s.rebuilds, 1u);
  EXPECT_EQ(s.sorted, 33u);
  EXPECT_EQ(s.pending, 0u);

  // Removing and re-adding with the same precedents sets and clears the
  // same tombstone; the next flush does not rebuild.
  g.remove_formula(CellKey{0, 5, 2});
  EXPECT_EQ(g.band_index_stats(0, 0, 0)->removed, 1u);
  EXPECT_EQ(deps_of(g, "A7"), key_texts({"C2", "C3", "C4", "C5", "C7"}));
  add_window(g, 5);
  s = *g.band_index_stats(0, 0, 0);
  EXPECT_EQ(s.removed, 0u);
  EXPECT_EQ(s.pending, 0u);
  g.flush();
  EXPECT_EQ(g.band_index_stats(0, 0, 0)->rebuilds, 1u);
  EXPECT_EQ(deps_of(g, "A7"), key_texts({"C2", "C3", "C4", "C5", "C6", "C7"}));

  // 33 new spans in one index make the next flush rebuild it.
  for (std::uint32_t i = 100; i < 133; ++i) add_window(g, i);
  g.flush();
  s = *g.band_index_stats(0, 0, 0);
  EXPECT_EQ(s.rebuilds, 2u);
  EXPECT_EQ(s.sorted, 66u);

  // Removals rebuild only above max(half the list, 32).
  for (std::uint32_t i = 0; i < 33; ++i) g.remove_formula(CellKey{0, i, 2});
  g.flush();
  s = *g.band_index_stats(0, 0, 0);
  EXPECT_EQ(s.rebuilds, 2u);
  EXPECT_EQ(s.removed, 33u);
  g.remove_formula(CellKey{0, 100, 2});
  g.flush();
  s = *g.band_index_stats(0, 0, 0);
  EXPECT_EQ(s.rebuilds, 3u);
  EXPECT_EQ(s.sorted, 32u);
  EXPECT_EQ(s.removed, 0u);

  // Removing every formula of the index and flushing removes the index.
  for (std::uint32_t i = 101; i < 133; ++i) g.remove_formula(CellKey{0, i, 2});
  EXPECT_TRUE(g.band_index_stats(0, 0, 0).has_value());
  g.flush();
  EXPECT_FALSE(g.band_index_stats(0, 0, 0).has_value());
  EXPECT_EQ(g.band_index_count(), 0u);
}

TEST(DependencyGraph, ReusedFormulaSlotDoesNotReviveAnotherFormulasSpan) {
  DependencyGraph g;
  for (std::uint32_t i = 0; i < 40; ++i) add_window(g, i);
  g.flush();
  g.remove_formula(CellKey{0, 3, 2});  // C4 reads A4:A9
  // A new formula elsewhere reading a different range.
  g.add_formula(key("E1"), prec({"A100:A101"}));
  EXPECT_EQ(deps_of(g, "A4"), key_texts({"C1", "C2", "C3"}));
  EXPECT_EQ(deps_of(g, "A100"), key_texts({"E1"}));
  // A new formula reading exactly the removed formula's range.
  g.add_formula(key("E2"), prec({"A4:A9"}));
  EXPECT_EQ(deps_of(g, "A4"), key_texts({"C1", "C2", "C3", "E2"}));
  g.flush();
  EXPECT_EQ(deps_of(g, "A4"), key_texts({"C1", "C2", "C3", "E2"}));
  EXPECT_EQ(deps_of(g, "A100"), key_texts({"E1"}));
}

TEST(DependencyGraph, ClosureMarksReportEachSpanOnce) {
  for (int formulas : {3, 40}) {  // pending spans, and a rebuilt sorted list
    SCOPED_TRACE(formulas);
    DependencyGraph g;
    for (int i = 0; i < formulas; ++i) {
      g.add_formula(CellKey{0, static_cast<std::uint32_t>(i), 3}, prec({"A:A"}));
    }
    g.add_formula(key("E1"), prec({"A1"}));            // cell edges are not marked
    g.add_formula(key("E2"), prec({"B1:XFD1"}));       // rectangle
    g.flush();
    ClosureMarks marks;
    std::vector<CellKey> first;
    g.collect_dependents_once(0, 0, 0, marks, first);
    EXPECT_EQ(first.size(), static_cast<std::size_t>(formulas) + 1);
    // Another cell of column A: the spans were reported already.
    EXPECT_EQ(deps_once(g, "A500", marks), std::vector<std::string>{});
    EXPECT_EQ(deps_once(g, "A1", marks), key_texts({"E1"}));
    // The rectangle does not cover column A, so it is still reported for B1, once.
    EXPECT_EQ(deps_once(g, "B1", marks), key_texts({"E2"}));
    EXPECT_EQ(deps_once(g, "C1", marks), std::vector<std::string>{});
    // Fresh marks report everything again.
    ClosureMarks fresh;
    EXPECT_EQ(deps_once(g, "A500", fresh).size(), static_cast<std::size_t>(formulas));
  }
}

TEST(DependencyGraph, ClosureMarksKeepUnreportedSpansReachable) {
  // Spans of many lengths; each changed cell must still find the spans
  // covering it that earlier cells did not cover.
  DependencyGraph g;
  for (std::uint32_t i = 0; i < 64; ++i) {
    g.add_formula(CellKey{0, i, 5}, FormulaPrecedents{{SheetRange{core::RangeRef::make(i * 10, 0, i * 10 + 4, 0), 0}}, false});
  }
  g.flush();
  ClosureMarks marks;
  std::vector<CellKey> all;
  for (std::uint32_t r = 0; r < 640; ++r) g.collect_dependents_once(0, r, 0, marks, all);
  EXPECT_EQ(all.size(), 64u);
  EXPECT_EQ(sorted_unique(all).size(), 64u);
}

TEST(DependencyGraph, HugeSheetIndexesTakeTheSlowPathsCorrectly) {
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 40;
  DependencyGraph g;
  const CellKey at{kHuge, 4, 4};
  const FormulaPrecedents p{{SheetRange{rng("A1"), kHuge}, SheetRange{rng("B1:B9"), 0}, SheetRange{rng("C3"), 1}},
                            false};
  g.add_formula(at, p);
  g.add_formula(key("D1"), prec({"A1"}));
  EXPECT_EQ(g.precedents_of(at), p.ranges);
  std::vector<CellKey> out;
  g.dependents_of(kHuge, 0, 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], at);
  out.clear();
  g.dependents_of_range(kHuge, core::RangeRef::whole_sheet(), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(deps_of(g, "B5"), std::vector<std::string>{text(at)});
  g.remove_formula(at);
  out.clear();
  g.dependents_of(kHuge, 0, 0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(deps_of(g, "A1"), key_texts({"D1"}));
  EXPECT_EQ(g.cell_edge_count(), 1u);
}

// Random formulas over two sheets, random edits, compared with a scan of
// every recorded range.
TEST(DependencyGraph, MatchesBruteForce) {
  std::mt19937 rnd(20240611);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rnd() % n); };
  auto random_range = [&]() -> SheetRange {
    const std::uint64_t sheet = pick(2);
    // Half of the ranges start in a few columns, so that column bands fill
    // up past the rebuild thresholds and collect tombstones.
    const std::uint32_t r = pick(200), c = pick(2) == 0 ? pick(2) * 37 : pick(150);
    switch (pick(6)) {
      case 0: return SheetRange{core::RangeRef::make(r, c, r, c), sheet};
      case 1: return SheetRange{core::RangeRef::make(r, c, r + pick(30), c + pick(2)), sheet};
      case 2: return SheetRange{core::RangeRef::make(r, c, r + pick(5), c + 60 + pick(8)), sheet};
      case 3: return SheetRange{core::RangeRef::whole_columns(c, c + pick(3)), sheet};
      case 4: return SheetRange{core::RangeRef::whole_rows(r, r + pick(3)), sheet};
      default: return SheetRange{core::RangeRef::make(r, c, r + pick(100), c + pick(100)), sheet};
    }
  };
  DependencyGraph g;
  std::map<CellKey, FormulaPrecedents> model;
  auto check = [&] {
    for (int probe = 0; probe < 60; ++probe) {
      const std::uint64_t sheet = pick(2);
      const std::uint32_t r = pick(260), c = pick(220);
      std::vector<CellKey> expected;
      for (const auto& [k, p] : model) {
        for (const SheetRange& range : p.ranges) {
          if (range.sheet == sheet && range.range.contains(r, c)) expected.push_back(k);
        }
      }
      std::vector<CellKey> got;
      g.dependents_of(sheet, r, c, got);
      ASSERT_EQ(texts(got), texts(expected)) << "cell " << sheet << "/" << r << "/" << c;
      ClosureMarks marks;
      got.clear();
      g.collect_dependents_once(sheet, r, c, marks, got);
      ASSERT_EQ(texts(got), texts(expected));

      const core::RangeRef area = core::RangeRef::make(r, c, r + pick(80), c + pick(80));
      expected.clear();
      for (const auto& [k, p] : model) {
        for (const SheetRange& range : p.ranges) {
          if (range.sheet == sheet && range.range.intersects(area)) expected.push_back(k);
        }
      }
      got.clear();
      g.dependents_of_range(sheet, area, got);
      ASSERT_EQ(texts(got), texts(expected)) << "range " << area.to_a1();
    }
  };
  // One closure over many changed cells reports the union of their dependents.
  auto check_closure = [&] {
    ClosureMarks marks;
    std::vector<CellKey> got, expected;
    for (int probe = 0; probe < 40; ++probe) {
      const std::uint64_t sheet = pick(2);
      const std::uint32_t r = pick(260), c = pick(2) == 0 ? pick(2) * 37 : pick(220);
      g.collect_dependents_once(sheet, r, c, marks, got);
      for (const auto& [k, p] : model) {
        for (const SheetRange& range : p.ranges) {
          if (range.sheet == sheet && range.range.contains(r, c)) expected.push_back(k);
        }
      }
    }
    ASSERT_EQ(texts(got), texts(expected));
  };
  for (int round = 0; round < 20; ++round) {
    for (int edit = 0; edit < 150; ++edit) {
      const CellKey k{pick(2), pick(300), 200 + pick(20)};
      if (pick(4) == 0) {
        g.remove_formula(k);
        model.erase(k);
      } else {
        FormulaPrecedents p;
        for (std::uint32_t n = pick(4); n > 0; --n) p.ranges.push_back(random_range());
        g.add_formula(k, p);
        model[k] = p;
      }
    }
    check();
    check_closure();
    if (round % 3 != 2) g.flush();
    check();
    check_closure();
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_EQ(g.formula_count(), model.size());
}

}  // namespace
}  // namespace dep_graph_test
}  // namespace tabloom::calc
