// Runs of the dependency graph: formulas filled down a column recorded once
// and found by arithmetic, which shapes join and which do not, edits that
// split a run, a randomized comparison with a graph of one record per
// formula, and recalculation after edits compared with a full one.
// YXO_RANDOM_SCALE (a whole number) multiplies the randomized rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "calc/dep_graph.h"
#include "calc/dep_order.h"
#include "dep_test_util.h"
#include "run_test_util.h"

namespace tabloom::calc {
namespace dep_runs_test {
namespace {

using namespace testutil;
using testing::num;

std::uint32_t runs_random_scale() {
  const char* text = std::getenv("YXO_RANDOM_SCALE");
  const long scale = text == nullptr ? 1 : std::strtol(text, nullptr, 10);
  return scale < 1 ? 1 : static_cast<std::uint32_t>(scale);
}

FormulaPrecedents prec_of(std::initializer_list<SheetRange> ranges, bool is_volatile = false) {
  return FormulaPrecedents{std::vector<SheetRange>(ranges), is_volatile};
}

SheetRange rows_of(std::uint32_t first, std::uint32_t last, std::uint32_t col, std::uint64_t sheet = 0) {
  return SheetRange{core::RangeRef::make(first, col, last, col), sheet};
}

std::vector<std::string> deps(const DependencyGraph& g, std::string_view a1) {
  const CellKey k = key(a1);
  std::vector<CellKey> out;
  g.dependents_of(k.sheet, k.row, k.col, out);
  return texts(out);
}

// Each formula of rows first_row..last_row (0-based) of column `col` reads
// the cell above it in column `read_col`: =A(n-1) one column over, or the
// chain A(n) = A(n-1) + 1 when both columns are the same.
void add_chain(DependencyGraph& g, std::uint32_t first_row, std::uint32_t last_row, std::uint32_t col = 1,
               std::uint32_t read_col = 0) {
  for (std::uint32_t r = first_row; r <= last_row; ++r) {
    g.add_formula_in_run(CellKey{0, r, col}, prec_of({rows_of(r - 1, r - 1, read_col)}));
  }
}

TEST(DependencyRuns, FilledDownFormulasShareOneRecord) {
  DependencyGraph g;
  add_chain(g, 1, 999);
  g.flush();
  EXPECT_EQ(g.run_count(), 1u);
  EXPECT_EQ(g.formula_count(), 999u);
  EXPECT_EQ(g.cell_edge_count(), 0u);
  EXPECT_EQ(deps(g, "A1"), key_texts({"B2"}));
  EXPECT_EQ(deps(g, "A500"), key_texts({"B501"}));
  EXPECT_EQ(deps(g, "A999"), key_texts({"B1000"}));
  EXPECT_EQ(deps(g, "A1000"), std::vector<std::string>{});
  EXPECT_EQ(deps(g, "B5"), std::vector<std::string>{});
  EXPECT_TRUE(g.contains(key("B2")));
  EXPECT_TRUE(g.contains(key("B1000")));
  EXPECT_FALSE(g.contains(key("B1")));
  EXPECT_FALSE(g.contains(key("B1001")));
  EXPECT_EQ(range_texts(g.precedents_of(key("B700"))), std::vector<std::string>{"A699"});
  std::vector<CellKey> out;
  g.dependents_of_range(0, rng("A10:C12"), out);
  EXPECT_EQ(texts(out), key_texts({"B11", "B12", "B13"}));
  const std::vector<CellKey> keys = g.formula_keys();
  ASSERT_EQ(keys.size(), 999u);
  EXPECT_EQ(keys.front(), key("B2"));
  EXPECT_EQ(keys.back(), key("B1000"));
}

// Each case fills rows 1..20 (0-based) of column E with the precedents the
// function gives and states how many runs that makes; then the same
// transposed, columns 1..20 of row 5 filled across.
TEST(DependencyRuns, WhichShapesJoin) {
  struct Case {
    const char* name;
    FormulaPrecedents (*at)(std::uint32_t row);
    std::size_t runs;
  };
  const Case cases[] = {
      {"same row, two columns", [](std::uint32_t r) { return prec_of({rows_of(r, r, 0), rows_of(r, r, 1)}); }, 1},
      {"fixed cell", [](std::uint32_t) { return prec_of({rows_of(0, 0, 0)}); }, 1},
      {"growing total", [](std::uint32_t r) { return prec_of({rows_of(0, r, 0)}); }, 1},
      {"moving window", [](std::uint32_t r) { return prec_of({rows_of(r - 1, r + 3, 0)}); }, 1},
      {"no precedents, volatile", [](std::uint32_t) { return prec_of({}, true); }, 1},
      {"wide rectangle",
       [](std::uint32_t r) { return prec_of({SheetRange{core::RangeRef::make(r, 0, r, 99), 1}}); }, 1},
      {"same cell twice", [](std::uint32_t r) { return prec_of({rows_of(r, r, 0), rows_of(r, r, 0)}); }, 1},
      // A$10:A(r) flips its corners at row 10: two shapes.
      {"range that flips", [](std::uint32_t r) { return prec_of({rows_of(std::min(r, 9u), std::max(r, 9u), 0)}); }, 2},
      // Moving two rows per row never lines up.
      {"two rows per row", [](std::uint32_t r) { return prec_of({rows_of(2 * r, 2 * r, 0)}); }, 0},
      {"volatile every other row", [](std::uint32_t r) { return prec_of({rows_of(r, r, 0)}, r % 2 == 0); }, 0},
  };
  for (const Case& c : cases) {
    for (const bool across : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (across ? ", across" : ", down"));
      // Position r of the line: row r of column E, or column r of row 5.
      auto cell_at = [&](std::uint32_t r, std::uint32_t other) {
        return across ? CellKey{0, other == 4 ? 5 : other, r} : CellKey{0, r, other};
      };
      auto precedents_at = [&](std::uint32_t r) {
        FormulaPrecedents p = c.at(r);
        if (across) {
          for (SheetRange& range : p.ranges) range = detail::transposed(range);
        }
        return p;
      };
      DependencyGraph joined, plain;
      for (std::uint32_t r = 1; r <= 20; ++r) {
        joined.add_formula_in_run(cell_at(r, 4), precedents_at(r));
        plain.add_formula(cell_at(r, 4), precedents_at(r));
      }
      joined.flush();
      EXPECT_EQ(joined.run_count(), c.runs);
      EXPECT_EQ(joined.across_run_count(), across ? c.runs : 0u);
      EXPECT_EQ(joined.formula_count(), 20u);
      EXPECT_EQ(joined.formula_keys(), plain.formula_keys());
      for (std::uint32_t r = 1; r <= 20; ++r) {
        const CellKey k = cell_at(r, 4);
        EXPECT_EQ(joined.precedents_of(k), plain.precedents_of(k)) << r;
        EXPECT_EQ(joined.is_volatile(k), plain.is_volatile(k)) << r;
      }
      for (std::uint32_t r = 0; r < 45; ++r) {
        for (std::uint32_t other : {0u, 1u, 50u}) {
          for (std::uint64_t sheet : {0u, 1u}) {
            const CellKey probe = across ? CellKey{sheet, other, r} : CellKey{sheet, r, other};
            std::vector<CellKey> a, b;
            joined.dependents_of(probe.sheet, probe.row, probe.col, a);
            plain.dependents_of(probe.sheet, probe.row, probe.col, b);
            EXPECT_EQ(texts(a), texts(b)) << text(probe);
          }
        }
      }
      EXPECT_EQ(joined.volatile_keys(), plain.volatile_keys());
    }
  }
}

TEST(DependencyRuns, EditsSplitTheRun) {
  DependencyGraph g;
  add_chain(g, 1, 9);  // B2:B10 read A1:A9
  g.flush();
  ASSERT_EQ(g.run_count(), 1u);

  // A different formula typed in the middle.
  g.add_formula(key("B5"), prec_of({sr("C1")}));
  EXPECT_EQ(g.run_count(), 2u);
  EXPECT_EQ(deps(g, "A4"), std::vector<std::string>{});
  EXPECT_EQ(deps(g, "C1"), key_texts({"B5"}));
  EXPECT_EQ(deps(g, "A3"), key_texts({"B4"}));
  EXPECT_EQ(deps(g, "A5"), key_texts({"B6"}));

  // Cleared next to the end: the single formula left below becomes a plain record.
  g.remove_formula(key("B9"));
  EXPECT_EQ(g.run_count(), 2u);
  EXPECT_EQ(g.formula_count(), 8u);
  EXPECT_EQ(deps(g, "A8"), std::vector<std::string>{});
  EXPECT_EQ(deps(g, "A9"), key_texts({"B10"}));
  EXPECT_EQ(range_texts(g.precedents_of(key("B10"))), std::vector<std::string>{"A9"});

  // Removing the rest of each part empties the graph's runs.
  for (const char* a1 : {"B2", "B3", "B4", "B6", "B7", "B8", "B10", "B5"}) g.remove_formula(key(a1));
  g.flush();
  EXPECT_EQ(g.formula_count(), 0u);
  EXPECT_EQ(g.run_count(), 0u);
  EXPECT_EQ(g.band_index_count(), 0u);
  EXPECT_EQ(deps(g, "A3"), std::vector<std::string>{});
}

TEST(DependencyRuns, RunsOnAHugeSheetIndex) {
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 40;
  DependencyGraph g;
  for (std::uint32_t r = 1; r <= 20; ++r) {
    g.add_formula_in_run(CellKey{kHuge, r, 3}, prec_of({rows_of(r - 1, r - 1, 0, kHuge), rows_of(0, 0, 100, 0)}));
  }
  g.flush();
  EXPECT_EQ(g.run_count(), 1u);
  std::vector<CellKey> out;
  g.dependents_of(kHuge, 4, 0, out);
  EXPECT_EQ(out, (std::vector<CellKey>{CellKey{kHuge, 5, 3}}));
  out.clear();
  g.dependents_of(0, 0, 100, out);
  EXPECT_EQ(out.size(), 20u);
  g.remove_formula(CellKey{kHuge, 10, 3});
  out.clear();
  g.dependents_of(kHuge, 9, 0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(g.formula_count(), 19u);
  EXPECT_EQ(g.precedents_of(CellKey{kHuge, 15, 3}),
            (std::vector<SheetRange>{rows_of(14, 14, 0, kHuge), rows_of(0, 0, 100, 0)}));
}

TEST(DependencyRuns, AddingTheSameFormulaAgainKeepsItsRun) {
  DependencyGraph g;
  add_chain(g, 1, 9);
  g.add_formula_in_run(key("B10"), prec_of({sr("A9")}));
  g.flush();
  EXPECT_EQ(g.formula_count(), 9u);
  EXPECT_EQ(deps(g, "A9"), key_texts({"B10"}));
  // A formula re-added in the middle splits and the part below stays a run.
  g.add_formula_in_run(key("B5"), prec_of({sr("A4")}));
  EXPECT_EQ(g.formula_count(), 9u);
  EXPECT_EQ(deps(g, "A4"), key_texts({"B5"}));
  EXPECT_EQ(deps(g, "A5"), key_texts({"B6"}));
}

TEST(DependencyRuns, ClosureWalksTheChainAndReportsEachMemberOnce) {
  DependencyGraph g;
  add_chain(g, 1, 5000, 1, 1);  // B2:B5001, each reading the cell above
  // Every one of C1:C5000 reads B2:B5001.
  for (std::uint32_t r = 0; r < 5000; ++r) g.add_formula_in_run(CellKey{0, r, 2}, prec_of({rows_of(1, 5000, 1)}));
  g.flush();
  EXPECT_EQ(g.run_count(), 2u);
  const CellKey seed = key("B1");
  const std::vector<CellKey> closure = dirty_closure(g, model::Workbook(), std::span<const CellKey>(&seed, 1), {});
  EXPECT_EQ(closure.size(), 10000u);
  EXPECT_EQ(texts(closure).size(), 10000u);

  // Under one set of marks, each member is reported once, whatever the
  // number of changed cells of B: the 5,000 of C, and B3:B5001 from the
  // cells above them.
  ClosureMarks marks;
  std::vector<CellKey> out;
  for (std::uint32_t r = 1; r <= 5000; ++r) g.collect_dependents_once(0, r, 1, marks, out);
  EXPECT_EQ(out.size(), 9999u);
  EXPECT_EQ(texts(out).size(), 9999u);
}

// The cells of blocks given in A1 form ("B2:B499"), in order.
std::vector<std::string> cells_of(std::initializer_list<std::string_view> blocks) {
  std::vector<CellKey> out;
  for (std::string_view b : blocks) {
    for (core::CellRef c : rng(b).cells()) out.push_back(CellKey{0, c.row, c.col});
  }
  return texts(out);
}

// A closure follows a run that reads its own line along itself in one step:
// as far as the run reaches, no further, from any member, through breaks
// left by edits and formulas of another shape, down, up and across.
TEST(DependencyRuns, ClosureFollowsARunReadingItsOwnLineAsFarAsItReaches) {
  // B2:B1000 each reading the cell above, one run.
  const auto chain = [](DependencyGraph& g) { add_chain(g, 1, 999, 1, 1); };
  const auto odd_rows = [] {
    std::vector<CellKey> out;
    for (std::uint32_t r = 2; r < 1000; r += 2) out.push_back(CellKey{0, r, 1});
    return texts(out);
  };
  struct Case {
    const char* name;
    std::function<void(DependencyGraph&)> build;
    const char* seed;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"from the head of the chain", chain, "B1", cells_of({"B2:B1000"})},
      {"from a member: itself and what follows", chain, "B500", cells_of({"B500:B1000"})},
      {"a run broken by a cleared member, before the break",
       [&](DependencyGraph& g) {
         chain(g);
         g.remove_formula(key("B500"));
       },
       "B1", cells_of({"B2:B499"})},
      {"a run broken by a cleared member, after the break",
       [&](DependencyGraph& g) {
         chain(g);
         g.remove_formula(key("B500"));
       },
       "B500", cells_of({"B501:B1000"})},
      {"a formula of another shape inside stops the walk",
       [&](DependencyGraph& g) {
         chain(g);
         g.add_formula(key("B500"), prec_of({sr("A1")}));
       },
       "B300", cells_of({"B300:B499"})},
      {"and carries on from what it reads",
       [&](DependencyGraph& g) {
         chain(g);
         g.add_formula(key("B500"), prec_of({sr("A1")}));
       },
       "A1", cells_of({"B500:B1000"})},
      {"each reading two rows above: every other row only",
       [](DependencyGraph& g) {
         for (std::uint32_t r = 2; r < 1000; ++r) g.add_formula_in_run(CellKey{0, r, 1}, prec_of({rows_of(r - 2, r - 2, 1)}));
       },
       "B1", odd_rows()},
      {"each reading the cell below: up to the top",
       [](DependencyGraph& g) {
         for (std::uint32_t r = 0; r < 999; ++r) g.add_formula_in_run(CellKey{0, r, 1}, prec_of({rows_of(r + 1, r + 1, 1)}));
       },
       "B1000", cells_of({"B1:B999"})},
      {"each reading its left neighbour across a row",
       [](DependencyGraph& g) {
         for (std::uint32_t c = 2; c < 26; ++c) {
           g.add_formula_in_run(CellKey{0, 0, c}, prec_of({SheetRange{core::RangeRef::make(0, c - 1, 0, c - 1), 0}}));
         }
       },
       "B1", cells_of({"C1:Z1"})},
      {"running totals of the column above",
       [](DependencyGraph& g) {
         for (std::uint32_t r = 1; r < 1000; ++r) g.add_formula_in_run(CellKey{0, r, 1}, prec_of({rows_of(0, r - 1, 1)}));
       },
       "B700", cells_of({"B700:B1000"})},
      {"with a column reading the chain",
       [&](DependencyGraph& g) {
         chain(g);
         for (std::uint32_t r = 0; r < 1000; ++r) g.add_formula_in_run(CellKey{0, r, 2}, prec_of({rows_of(r, r, 1)}));
       },
       "B1", cells_of({"B2:B1000", "C1:C1000"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DependencyGraph g;
    c.build(g);
    g.flush();
    const CellKey seed = key(c.seed);
    const std::vector<CellKey> closure = dirty_closure(g, model::Workbook(), std::span<const CellKey>(&seed, 1), {});
    EXPECT_EQ(texts(closure).size(), closure.size());  // each key once
    EXPECT_EQ(texts(closure), c.expected);
  }
}

// Precedent shapes for a formula at a given cell; a formula holds up to
// three and is filled down a block of rows of one column, across a block of
// columns of one row, or over a rectangle. Kinds 0 to 7 move with the row
// only, 8 to 11 with the column too.
constexpr std::uint32_t kShapeKinds = 12;
struct Shape {
  int kind = 0;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

SheetRange shape_at(const Shape& s, std::uint32_t row, std::uint32_t col) {
  switch (s.kind) {
    case 8: return SheetRange{core::RangeRef::make(row, col - 1 - s.a % 3, row, col - 1 - s.a % 3), 0};
    case 9: return SheetRange{core::RangeRef::make(row, col - 2, row + s.b % 3, col), 0};
    case 10: return SheetRange{core::RangeRef::make(s.a % 40, s.b % 8, s.a % 40, col), s.a % 5 == 0 ? 1u : 0u};
    case 11: return SheetRange{core::RangeRef::make(row, col, row, col + 70 + s.b % 10), 0};
    case 0: return rows_of(row == 0 ? 0 : row - 1, row == 0 ? 0 : row - 1, s.a % 8);
    case 1: return rows_of(row, row, s.a % 8);
    case 2: return rows_of(s.a % 40, s.a % 40, s.b % 8);
    case 3: return SheetRange{core::RangeRef::make(row > s.a % 3 ? row - s.a % 3 : 0, s.b % 8, row + s.b % 3, s.b % 8 + 1), 0};
    case 4: return rows_of(std::min(row, s.a % 40), std::max(row, s.a % 40), s.b % 8);
    case 5: return SheetRange{core::RangeRef::whole_columns(s.b % 8, s.b % 8 + 1), 0};
    case 6: return SheetRange{core::RangeRef::make(row, 0, row + s.a % 4, 70 + s.b % 10), 0};
    default: return SheetRange{core::RangeRef::make(row, s.b % 8, row + 2, s.b % 8), 1};
  }
}

struct Template {
  std::vector<Shape> shapes;
  bool is_volatile = false;
  FormulaPrecedents at(std::uint32_t row, std::uint32_t col) const {
    FormulaPrecedents p;
    p.is_volatile = is_volatile;
    for (const Shape& s : shapes) p.ranges.push_back(shape_at(s, row, col));
    return p;
  }
};

// Every question asked of both graphs gets the same answer: records,
// precedents, volatile marks, dependents of cells and ranges over rows
// 0..rows-1 of both sheets, and closures under one set of marks.
// `first_col` is where the formulas start, for the `contains` probes.
void expect_same_answers(const DependencyGraph& runs, const DependencyGraph& plain, std::mt19937& rnd,
                         std::uint32_t rows, std::uint32_t first_col) {
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rnd() % n); };
  ASSERT_EQ(runs.formula_count(), plain.formula_count());
  ASSERT_EQ(runs.formula_keys(), plain.formula_keys());
  ASSERT_EQ(runs.volatile_keys(), plain.volatile_keys());
  ASSERT_EQ(runs.volatile_count(), plain.volatile_count());
  for (const CellKey& k : plain.formula_keys()) {
    ASSERT_EQ(runs.precedents_of(k), plain.precedents_of(k)) << text(k);
    ASSERT_EQ(runs.is_volatile(k), plain.is_volatile(k)) << text(k);
  }
  for (std::uint64_t sheet : {0u, 1u}) {
    for (std::uint32_t r = 0; r < rows; ++r) {
      for (std::uint32_t c : {0u, 1u, 2u, 3u, 7u, 8u, 18u, 20u, 21u, 23u, 26u, 29u, 33u, 75u, 95u}) {
        ASSERT_EQ(runs.contains(CellKey{sheet, r, c + first_col}), plain.contains(CellKey{sheet, r, c + first_col}));
        std::vector<CellKey> a, b;
        runs.dependents_of(sheet, r, c, a);
        plain.dependents_of(sheet, r, c, b);
        ASSERT_EQ(texts(a), texts(b)) << sheet << "/" << r << "/" << c;
      }
    }
    for (int probe = 0; probe < 30; ++probe) {
      const core::RangeRef area = core::RangeRef::make(pick(rows), pick(10), pick(rows), pick(90));
      std::vector<CellKey> a, b;
      runs.dependents_of_range(sheet, area, a);
      plain.dependents_of_range(sheet, area, b);
      ASSERT_EQ(texts(a), texts(b)) << area.to_a1();
    }
  }
  ClosureMarks ma, mb;
  std::vector<CellKey> a, b, seeds;
  for (int probe = 0; probe < 40; ++probe) {
    const CellKey k{pick(2), pick(rows), pick(2) == 0 ? pick(10) : 15 + pick(20)};
    seeds.push_back(k);
    runs.collect_dependents_once(k.sheet, k.row, k.col, ma, a);
    plain.collect_dependents_once(k.sheet, k.row, k.col, mb, b);
    ASSERT_EQ(texts(a), texts(b));
  }
  // Closures from cells and formulas, against a plain search over dependents_of.
  const std::vector<CellKey> keys = plain.formula_keys();
  for (int probe = 0; probe < 8 && !keys.empty(); ++probe) seeds.push_back(keys[pick(static_cast<std::uint32_t>(keys.size()))]);
  std::set<CellKey> expected;
  std::vector<CellKey> step(seeds.begin(), seeds.end());
  for (const CellKey& k : seeds) {
    if (plain.contains(k)) expected.insert(k);
  }
  for (const CellKey& k : plain.volatile_keys()) {
    if (expected.insert(k).second) step.push_back(k);
  }
  for (std::size_t head = 0; head < step.size(); ++head) {
    std::vector<CellKey> found;
    plain.dependents_of(step[head].sheet, step[head].row, step[head].col, found);
    for (const CellKey& f : found) {
      if (expected.insert(f).second) step.push_back(f);
    }
  }
  const model::Workbook none;
  const std::vector<CellKey> with_runs = dirty_closure(runs, none, seeds, {});
  ASSERT_EQ(with_runs.size(), expected.size());  // each key once
  ASSERT_EQ(texts(with_runs), texts(std::vector<CellKey>(expected.begin(), expected.end())));
  ASSERT_EQ(texts(dirty_closure(plain, none, seeds, {})), texts(with_runs));
}

// A graph built with runs and one with a record per formula must answer
// every question alike, through fills down columns, across rows and over
// rectangles, single edits, clears and flushes.
TEST(DependencyRuns, RandomEditsMatchAGraphWithoutRuns) {
  std::mt19937 rnd(4302);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rnd() % n); };
  // Shapes that move with the column only when `across` (a template filled
  // across may be one that moves with the row only: every member reads the
  // same there).
  auto random_template = [&](bool across = false) {
    Template t;
    for (std::uint32_t n = pick(4); n > 0; --n) {
      const auto kind = static_cast<int>(across && pick(3) != 0 ? 8 + pick(4) : pick(8));
      t.shapes.push_back(Shape{kind, pick(100), pick(100)});
    }
    t.is_volatile = pick(8) == 0;
    return t;
  };
  DependencyGraph runs, plain;
  // A template over rows first..last of columns first_col..last_col, added
  // row by row.
  auto fill_block = [&](std::uint32_t first, std::uint32_t last, std::uint32_t first_col, std::uint32_t last_col,
                        bool joined) {
    const Template t = random_template(first_col != last_col);
    for (std::uint32_t r = first; r <= last; ++r) {
      for (std::uint32_t c = first_col; c <= last_col; ++c) {
        const CellKey k{0, r, c};
        if (joined) {
          runs.add_formula_in_run(k, t.at(r, c));
        } else {
          runs.add_formula(k, t.at(r, c));
        }
        plain.add_formula(k, t.at(r, c));
      }
    }
  };
  auto fill = [&](std::uint32_t col, std::uint32_t first, std::uint32_t last, bool joined) {
    fill_block(first, last, col, col, joined);
  };
  for (std::uint32_t col = 20; col < 26; ++col) {
    for (std::uint32_t row = 0; row < 60;) {
      const std::uint32_t len = 1 + pick(25);
      fill(col, row, std::min(row + len, 59u), true);
      row += len + 1 + pick(2);
    }
  }
  // Rows filled across, and a rectangle.
  for (std::uint32_t row = 60; row < 66; ++row) fill_block(row, row, 20 + pick(3), 24 + pick(8), true);
  fill_block(0, 4 + pick(5), 26, 27 + pick(4), true);
  runs.flush();
  plain.flush();
  ASSERT_GT(runs.run_count(), 5u);
  ASSERT_GT(runs.across_run_count(), 2u);

  auto compare = [&](int round) {
    SCOPED_TRACE(round);
    expect_same_answers(runs, plain, rnd, 70, 19);
  };
  compare(-1);
  const int rounds = 30 * static_cast<int>(runs_random_scale());
  for (int round = 0; round < rounds; ++round) {
    for (int edit = 0; edit < 12; ++edit) {
      const std::uint32_t col = 20 + pick(12);
      const std::uint32_t row = pick(66);
      switch (pick(7)) {
        case 0: {
          const CellKey k{0, row, col};
          runs.remove_formula(k);
          plain.remove_formula(k);
          break;
        }
        case 1: fill(col, row, std::min(row + pick(15), 65u), true); break;
        case 2: fill(col, row, std::min(row + pick(4), 65u), false); break;
        case 3: fill_block(row, row, col, std::min(col + pick(10), 33u), pick(4) != 0); break;
        case 4: fill_block(row, std::min(row + pick(4), 65u), col, std::min(col + pick(4), 33u), true); break;
        default: {
          const Template t = random_template(pick(2) == 0);
          const CellKey k{0, row, col};
          if (pick(2) == 0) {
            runs.add_formula(k, t.at(row, col));
          } else {
            runs.add_formula_in_run(k, t.at(row, col));
          }
          plain.add_formula(k, t.at(row, col));
        }
      }
    }
    if (round % 3 != 1) {
      runs.flush();
      plain.flush();
    }
    compare(round);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Formula texts for a cell at 0-based row r; filled down, equal relative
// forms share one tree, as a file reader stores them.
std::string fill_text(std::uint32_t kind, std::uint32_t r) {
  const auto n = [](std::int64_t row) { return std::to_string(row + 1); };  // A1 row number
  switch (kind % 9) {
    case 0: return "A" + n(r == 0 ? 0 : r - 1) + "+1";
    case 1: return "$B$5*2+C" + n(r);
    case 2: return "SUM(A$10:A" + n(r) + ")";
    case 3: return "SUM(C" + n(r) + ":D" + n(r + 2) + ")";
    case 4: return "Sheet2!A" + n(r) + "+B" + n(r);
    case 5: return "SUMIF(A" + n(r) + ":A" + n(r + 3) + ",\">0\",B" + n(r) + ")";
    case 6: return "SUM((A" + n(r) + ":B" + n(r) + "):C" + n(r) + ")";
    case 7: return "rate*A" + n(r);
    default: return "SUM(A1:CZ" + n(r) + ")";
  }
}

// Formula texts for a cell at 0-based (r, c), c >= 20, whose references
// move with the column too: filled across a row or over a rectangle, equal
// relative forms share one tree. They read columns A:J of both sheets only.
std::string across_text(std::uint32_t kind, std::uint32_t r, std::uint32_t c) {
  const auto at = [](std::uint32_t row, std::uint32_t col) { return core::CellRef{row, col}.to_a1(); };
  const std::string letters = at(0, c - 19).substr(0, at(0, c - 19).size() - 1);  // column c - 19
  const std::uint32_t k = c - 20;                                              // A at column U
  switch (kind % 5) {
    case 0: return at(r, k) + "*2";
    case 1: return "SUM($A" + std::to_string(r + 1) + ":" + at(r, k) + ")";
    case 2: return at(r, k) + "+" + letters + "$3";
    case 3: return "Sheet2!" + at(r == 0 ? 0 : r - 1, k) + "-$B$2";
    default: return "SUM(" + at(r, k) + ":" + at(r + 2, k + 1) + ")";
  }
}

// The graph that sync_dependencies fills (runs, and a run's further cells of
// one tree added without walking their trees) answers like a graph of one
// record per formula made from each cell's own precedents.
TEST(DependencyRuns, FilledGraphMatchesOneRecordPerFormula) {
  std::mt19937 rnd(913);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rnd() % n); };
  model::Workbook wb = testing::workbook_with_sheets({"Sheet1", "Sheet2"});
  testing::define(wb, "rate", std::nullopt, "Sheet1!$A$1");
  std::map<CellKey, std::string> texts_at;
  for (std::uint64_t sheet : {0u, 1u}) {
    for (std::uint32_t col = 20; col < 26; ++col) {
      for (std::uint32_t row = 0; row < 80;) {
        const std::uint32_t len = 1 + pick(30);
        const std::uint32_t kind = pick(9);
        for (std::uint32_t r = row; r < std::min(row + len, 80u); ++r) texts_at[CellKey{sheet, r, col}] = fill_text(kind, r);
        row += len + pick(2);
      }
    }
  }
  // Two trees whose precedents meet: a fixed A12 and, from the next row on,
  // the cell one row below.
  texts_at[CellKey{0, 9, 26}] = "$A$12";
  for (std::uint32_t r = 10; r < 30; ++r) texts_at[CellKey{0, r, 26}] = "A" + std::to_string(r + 2);
  // References that reach the last row and go on from the first one:
  // A1048527 ... A1048576, then A1, A2 ...
  for (std::uint32_t r = 20; r < 70; ++r) {
    const std::uint32_t target = r < 50 ? core::kLastRow - 49 + r : r - 50;
    texts_at[CellKey{0, r, 27}] = "A" + std::to_string(target + 1);
  }
  // Rows filled across, some of one kind over several rows (rectangles).
  for (std::uint64_t sheet : {0u, 1u}) {
    for (std::uint32_t row = 82; row < 96;) {
      const std::uint32_t kind = pick(5);
      const std::uint32_t rows = pick(3) == 0 ? 2 + pick(3) : 1;
      const std::uint32_t first = 20 + pick(4);
      const std::uint32_t last = first + pick(25);
      for (std::uint32_t r = row; r < std::min(row + rows, 96u); ++r) {
        for (std::uint32_t c = first; c <= last; ++c) texts_at[CellKey{sheet, r, c}] = across_text(kind, r, c);
      }
      row += rows;
    }
  }
  // References that reach the last column and go on from the first one.
  for (std::uint32_t c = 20; c < 40; ++c) {
    const std::uint32_t target = (c + core::kLastCol - 23) % (core::kLastCol + 1);
    texts_at[CellKey{0, 97, c}] = core::CellRef{3, target}.to_a1() + "+1";
  }
  for (std::uint64_t sheet : {0u, 1u}) {
    model::FormulaSharer sharer;
    for (const auto& [k, formula_text] : texts_at) {
      if (k.sheet != sheet) continue;
      model::SavedFormula shared =
          sharer.share(model::SavedFormula(formula_text, {}, std::nullopt, false), core::CellRef{k.row, k.col});
      wb.sheet_mut(sheet)->set_cell(k.row, k.col, model::Cell::with_formula(std::move(shared)));
    }
    EXPECT_LT(sharer.body_count(), texts_at.size() / 4);
  }

  CalcState state;
  state.sync_dependencies(wb);
  DependencyGraph plain;
  for (std::uint64_t s = 0; s < wb.sheet_count(); ++s) {
    wb.sheet(s)->cells.for_each_formula([&](const model::CellEntry& entry) {
      if (auto record = collect_precedents(*entry.cell.formula(), wb, s, entry.pos.row, entry.pos.col)) {
        plain.add_formula(CellKey{s, entry.pos.row, entry.pos.col}, *record);
      }
    });
  }
  plain.flush();
  EXPECT_GT(state.graph.run_count(), 20u);
  EXPECT_GT(state.graph.across_run_count(), 5u);
  EXPECT_EQ(plain.formula_count(), texts_at.size());
  expect_same_answers(state.graph, plain, rnd, 100, 19);
}

// Formulas entered by edits (blocks filled or pasted down columns, with
// shared or separate trees, in any order of the changed cells; single
// formulas typed inside runs; cells cleared or given numbers) are recorded
// so that the graph answers like one rebuilt from the whole workbook, keeps
// no more plain records than it, and the values equal a full recalculation.
TEST(DependencyRuns, EditedFormulasJoinRunsLikeARebuild) {
  std::mt19937 rnd(4343);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rnd() % n); };
  model::Workbook wb = testing::workbook_with_sheets({"Sheet1", "Sheet2"});
  testing::define(wb, "rate", std::nullopt, "Sheet1!$A$1");
  for (std::uint64_t sheet : {0u, 1u}) {
    for (std::uint32_t r = 0; r < 90; ++r) {
      for (std::uint32_t c = 0; c < 4; ++c) {
        wb.sheet_mut(sheet)->set_cell(r, c, model::Cell::from_value(core::Value::number((r * 7 + c * 3) % 23)));
      }
    }
  }
  CalcState state;
  state.recalc_all(wb);
  // Kinds 0..7 of fill_text read columns A:D and Sheet2 only, across_text
  // columns A:J: no cycles.
  auto write_block = [&](std::uint64_t sheet, std::uint32_t col, std::uint32_t first, std::uint32_t last,
                         std::uint32_t kind, bool shared, std::vector<CellKey>& changed) {
    model::FormulaSharer sharer;
    for (std::uint32_t r = first; r <= last; ++r) {
      model::SavedFormula f(fill_text(kind % 8, r), {}, std::nullopt, false);
      if (shared) f = sharer.share(std::move(f), core::CellRef{r, col});
      wb.sheet_mut(sheet)->set_cell(r, col, model::Cell::with_formula(std::move(f)));
      changed.push_back(CellKey{sheet, r, col});
    }
  };
  // A block filled across (one row) or over a rectangle, one tree when shared.
  auto write_across = [&](std::uint64_t sheet, std::uint32_t first, std::uint32_t last, std::uint32_t first_col,
                          std::uint32_t last_col, std::uint32_t kind, bool shared, std::vector<CellKey>& changed) {
    model::FormulaSharer sharer;
    for (std::uint32_t r = first; r <= last; ++r) {
      for (std::uint32_t c = first_col; c <= last_col; ++c) {
        model::SavedFormula f(across_text(kind, r, c), {}, std::nullopt, false);
        if (shared) f = sharer.share(std::move(f), core::CellRef{r, c});
        wb.sheet_mut(sheet)->set_cell(r, c, model::Cell::with_formula(std::move(f)));
        changed.push_back(CellKey{sheet, r, c});
      }
    }
  };
  auto plain_records = [](const DependencyGraph& g) { return g.formula_count() - g.run_member_count(); };
  const int rounds = 60 * static_cast<int>(runs_random_scale());
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    std::vector<CellKey> changed;
    for (int edit = 1 + static_cast<int>(pick(3)); edit > 0; --edit) {
      const std::uint64_t sheet = pick(4) == 0 ? 1 : 0;
      const std::uint32_t col = 20 + pick(4);
      const std::uint32_t row = pick(80);
      switch (pick(8)) {
        case 6:
        case 7: {  // a block filled across a row, or over a rectangle
          const std::uint32_t last = pick(2) == 0 ? row : std::min(row + pick(6), 85u);
          write_across(sheet, row, last, col, col + pick(5), pick(5), pick(4) != 0, changed);
          break;
        }
        case 0:
        case 1: {  // a block filled or pasted, maybe over several columns
          const std::uint32_t last = std::min(row + pick(40), 85u);
          const std::uint32_t kind = pick(8);
          const bool shared = pick(3) != 0;
          for (std::uint32_t c = col; c <= col + pick(2); ++c) write_block(sheet, c, row, last, kind, shared, changed);
          break;
        }
        case 2: write_block(sheet, col, row, row, pick(8), pick(2) == 0, changed); break;
        case 3:
          for (std::uint32_t r = row; r <= std::min(row + pick(3), 85u); ++r) {
            wb.sheet_mut(sheet)->remove_cell(r, col);
            changed.push_back(CellKey{sheet, r, col});
          }
          break;
        case 4: {
          const std::uint32_t input_col = pick(4);
          wb.sheet_mut(sheet)->set_cell(row, input_col, model::Cell::from_value(core::Value::number(pick(50))));
          changed.push_back(CellKey{sheet, row, input_col});
          break;
        }
        default:
          wb.sheet_mut(sheet)->set_cell(row, col, model::Cell::from_value(core::Value::number(pick(50))));
          changed.push_back(CellKey{sheet, row, col});
      }
    }
    std::shuffle(changed.begin(), changed.end(), rnd);
    state.recalc_changed(wb, changed);

    CalcState rebuilt;
    rebuilt.sync_dependencies(wb);
    expect_same_answers(state.graph, rebuilt.graph, rnd, 90, 19);
    ASSERT_LE(plain_records(state.graph), plain_records(rebuilt.graph));
    model::Workbook full = wb.duplicate();
    CalcState().recalc_all(full);
    ASSERT_EQ(wb.to_json_bytes(), full.to_json_bytes());
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(state.graph.run_count(), 10u);
  EXPECT_GT(state.graph.across_run_count(), 0u);
}

// A fill down entered as one edit is one run record, a different formula
// typed inside it splits it, and typing the filled formula back joins the
// parts again.
TEST(DependencyRuns, FilledBlockSplitsAndJoinsAgain) {
  constexpr std::uint32_t kRows = 5000;
  model::Workbook wb = testing::workbook_with_sheets({"Sheet1"});
  std::vector<CellKey> changed;
  model::FormulaSharer sharer;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    wb.sheet_mut(0)->set_cell(r, 0, model::Cell::from_value(core::Value::number(r)));
    wb.sheet_mut(0)->set_cell(
        r, 3,
        model::Cell::with_formula(sharer.share(model::SavedFormula(fill_text(1, r), {}, std::nullopt, false),
                                               core::CellRef{r, 3})));
    changed.push_back(CellKey{0, r, 3});
  }
  std::reverse(changed.begin(), changed.end());
  CalcState state;
  state.recalc_changed(wb, changed);
  EXPECT_EQ(state.graph.run_count(), 1u);
  EXPECT_EQ(state.graph.run_member_count(), kRows);
  EXPECT_EQ(state.graph.cell_edge_count(), 0u);

  auto type = [&](std::uint32_t row, const std::string& text) {
    wb.sheet_mut(0)->set_cell(row, 3, model::Cell::with_formula(model::SavedFormula::from_text("=" + text)));
    const CellKey k{0, row, 3};
    state.recalc_changed(wb, std::span<const CellKey>(&k, 1));
  };
  type(2500, "A1*5");
  EXPECT_EQ(state.graph.run_count(), 2u);
  EXPECT_EQ(state.graph.run_member_count(), kRows - 1);
  EXPECT_EQ(range_texts(state.graph.precedents_of(key("D2501"))), std::vector<std::string>{"A1"});
  type(2500, fill_text(1, 2500));
  EXPECT_EQ(state.graph.run_count(), 1u);
  EXPECT_EQ(state.graph.run_member_count(), kRows);
  EXPECT_EQ(range_texts(state.graph.precedents_of(key("D2501"))), (std::vector<std::string>{"B5", "C2501"}));
}

// A formula filled across a row is one record: its members are found by
// column arithmetic, queries over cells and ranges and the key order come
// out as with one record per formula, a closure reports each member once,
// and a different formula typed inside (or a cleared member) splits it.
TEST(DependencyRuns, FilledAcrossFormulasShareOneRecord) {
  // C5:ALL5 (columns 2..999 of row 4) read their left neighbour, $A$1 and
  // the three cells above from one column left.
  auto at = [](std::uint32_t c) {
    return prec_of({SheetRange{core::RangeRef::make(4, c - 1, 4, c - 1), 0}, sr("A1"),
                    SheetRange{core::RangeRef::make(3, c - 1, 3, c + 1), 0}});
  };
  DependencyGraph g;
  g.add_formula(key("B6"), prec_of({sr("C5")}));
  for (std::uint32_t c = 2; c <= 999; ++c) g.add_formula_in_run(CellKey{0, 4, c}, at(c));
  g.add_formula(key("B4"), prec_of({sr("ALL5")}));
  g.flush();
  EXPECT_EQ(g.run_count(), 1u);
  EXPECT_EQ(g.across_run_count(), 1u);
  EXPECT_EQ(g.across_run_member_count(), 998u);
  EXPECT_EQ(g.formula_count(), 1000u);
  EXPECT_EQ(g.cell_edge_count(), 2u);  // the two plain formulas

  EXPECT_EQ(deps(g, "D5"), key_texts({"E5"}));
  EXPECT_EQ(deps(g, "E4"), key_texts({"D5", "E5", "F5"}));
  EXPECT_EQ(deps(g, "C5"), key_texts({"D5", "B6"}));
  EXPECT_EQ(deps(g, "ALL5"), key_texts({"B4"}));
  EXPECT_EQ(deps(g, "A1").size(), 998u);
  EXPECT_EQ(deps(g, "E6"), std::vector<std::string>{});
  EXPECT_TRUE(g.contains(key("C5")));
  EXPECT_TRUE(g.contains(key("ALL5")));
  EXPECT_FALSE(g.contains(key("B5")));
  EXPECT_FALSE(g.contains(key("AMA5")));
  EXPECT_FALSE(g.contains(key("C6")));
  EXPECT_EQ(range_texts(g.precedents_of(key("Z5"))), (std::vector<std::string>{"Y5", "A1", "Y4:AA4"}));
  std::vector<CellKey> out;
  g.dependents_of_range(0, rng("J4:K5"), out);
  EXPECT_EQ(texts(out), key_texts({"I5", "J5", "K5", "L5"}));
  const std::vector<CellKey> keys = g.formula_keys();
  ASSERT_EQ(keys.size(), 1000u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.front(), key("B4"));
  EXPECT_EQ(keys[1], key("C5"));
  EXPECT_EQ(keys.back(), key("B6"));

  // Every cell of rows 4 and 5 changed: each member and B6 once.
  ClosureMarks marks;
  out.clear();
  for (std::uint32_t row : {3u, 4u}) {
    for (std::uint32_t c = 0; c <= 1000; ++c) g.collect_dependents_once(0, row, c, marks, out);
  }
  EXPECT_EQ(out.size(), 1000u);
  EXPECT_EQ(texts(out).size(), 1000u);

  g.add_formula(key("M5"), prec_of({sr("A2")}));
  EXPECT_EQ(g.run_count(), 2u);
  EXPECT_EQ(deps(g, "L5"), std::vector<std::string>{});
  EXPECT_EQ(deps(g, "M5"), key_texts({"N5"}));
  EXPECT_EQ(deps(g, "A2"), key_texts({"M5"}));
  g.remove_formula(key("D5"));  // C5 is left alone: a plain record
  g.flush();
  EXPECT_EQ(g.run_count(), 2u);
  EXPECT_EQ(g.formula_count(), 999u);
  EXPECT_EQ(g.run_member_count(), 995u);
  EXPECT_EQ(deps(g, "C5"), key_texts({"B6"}));
  EXPECT_EQ(range_texts(g.precedents_of(key("C5"))), (std::vector<std::string>{"B5", "A1", "B4:D4"}));
}

// The A1 name of the cell left of (r, c).
std::string left_of(std::uint32_t r, std::uint32_t c) { return core::CellRef{r, c - 1}.to_a1(); }

// Formulas filled into a workbook share records down a column where one
// tree goes on down, and across a row where it does not; the graph a
// rebuild fills and the one an edit entering every cell records agree.
TEST(DependencyRuns, FilledRowsShareRunsAcrossAndBlocksRunDown) {
  using TextAt = std::string (*)(std::uint32_t r, std::uint32_t c);
  struct Case {
    const char* name;
    std::vector<std::uint32_t> rows;
    std::uint32_t cols;
    TextAt text;
    std::size_t down, across, plain;
  };
  const Case cases[] = {
      {"one row", {0}, 60, [](std::uint32_t r, std::uint32_t c) { return left_of(r, c) + "+1"; }, 0, 1, 0},
      // Each row its own shape: the rows above and below differ.
      {"rows of three shapes",
       {0, 1, 2, 3, 4, 5},
       40,
       [](std::uint32_t r, std::uint32_t c) {
         switch (r % 3) {
           case 0: return left_of(r, c) + "+1";
           case 1: return left_of(r, c) + "+$A$1";
           default: return left_of(r, c) + "*" + core::CellRef{r - 1, c}.to_a1();
         }
       },
       0, 6, 0},
      {"one tree over a block", {0, 1, 2, 3, 4}, 30,
       [](std::uint32_t r, std::uint32_t c) { return left_of(r, c) + "*2"; }, 30, 0, 0},
      {"one tree on every other row", {0, 2, 4, 6}, 20,
       [](std::uint32_t r, std::uint32_t c) { return left_of(r, c) + "*2"; }, 0, 4, 0},
      // A row of fixed references below a row of the same: down, column by column.
      {"fixed cells", {0, 1}, 10, [](std::uint32_t, std::uint32_t) { return std::string("$A$1+1"); }, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook wb = testing::workbook_with_sheets({"Sheet1"});
    model::FormulaSharer sharer;
    std::vector<CellKey> changed;
    for (std::uint32_t r : c.rows) {
      wb.sheet_mut(0)->set_cell(r, 0, model::Cell::from_value(core::Value::number(r + 1)));
      for (std::uint32_t col = 1; col <= c.cols; ++col) {
        model::SavedFormula f = sharer.share(model::SavedFormula(c.text(r, col), {}, std::nullopt, false),
                                             core::CellRef{r, col});
        wb.sheet_mut(0)->set_cell(r, col, model::Cell::with_formula(std::move(f)));
        changed.push_back(CellKey{0, r, col});
      }
    }
    CalcState rebuilt;
    rebuilt.sync_dependencies(wb);
    std::shuffle(changed.begin(), changed.end(), std::mt19937(5));
    CalcState edited;
    edited.recalc_changed(wb, changed);
    for (const DependencyGraph* g : {&rebuilt.graph, &edited.graph}) {
      EXPECT_EQ(g->formula_count(), c.rows.size() * c.cols);
      EXPECT_EQ(g->run_count() - g->across_run_count(), c.down);
      EXPECT_EQ(g->across_run_count(), c.across);
      EXPECT_EQ(g->formula_count() - g->run_member_count(), c.plain);
    }
    std::mt19937 rnd(9);
    expect_same_answers(edited.graph, rebuilt.graph, rnd, 8, 0);
  }
}

// A formula entered next to runs is recorded as a rebuild records it, with
// no more plain records: each case enters its first cells as one edit, then
// the next ones as another (numbers where a text is no formula).
TEST(DependencyRuns, FormulasEnteredNextToRunsJoinThemAsARebuildDoes) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> first, then;
  };
  auto column = [](char col, int first, int last, std::string (*text)(int row)) {
    std::vector<std::pair<const char*, std::string>> out;
    static std::vector<std::string> names;  // the cell names outlive the cases
    names.reserve(1000);
    for (int r = first; r <= last; ++r) {
      names.push_back(std::string(1, col) + std::to_string(r));
      out.emplace_back(names.back().c_str(), text(r));
    }
    return out;
  };
  const Case cases[] = {
      // B11:B30 read the cell one row up in A; B10 and B11 both read A10:
      // filled in order, B11 joins B10 and B12:B30 make the run.
      {"the first member of a run of another shape",
       column('B', 11, 30, [](int r) { return "=A" + std::to_string(r - 1); }),
       {{"B10", "=A10"}}},
      // B3:B4 share a fixed A4; B5 reads A5. Entering B1:B3 as =A1.. makes
      // B4 and then B5 join the new run.
      {"plain formulas below that now continue the run",
       {{"B3", "=A4"}, {"B4", "=A4"}, {"B5", "=A5"}},
       column('B', 1, 3, [](int r) { return "=A" + std::to_string(r); })},
      // B2:D2 each read their left neighbour; B1 above reads A1: B2 leaves
      // the run across for one down with B1.
      {"a member of a run across that continues down",
       {{"B2", "=A2*2"}, {"C2", "=B2*2"}, {"D2", "=C2*2"}},
       {{"B1", "=A1*2"}}},
      // B1:B2 and C1 read $A$1; B1 runs down with B2 until B2 becomes a
      // number, then joins C1 across.
      {"a formula left alone by a changed cell below",
       {{"B1", "=$A$1"}, {"C1", "=$A$1"}, {"B2", "=$A$1"}},
       {{"B2", "7"}}},
      // C2 and D2 read the cell above; C1:D1 across as well: C2 typed last
      // joins D2, the run across C1:D1 stays.
      {"the first member of a run across",
       {{"C1", "=$A$1"}, {"D1", "=$A$1"}, {"D2", "=$A$3"}, {"E2", "=$A$3"}},
       {{"C2", "=$A$3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook wb = testing::workbook_with_sheets({"Sheet1"});
    CalcState state;
    for (const auto* step : {&c.first, &c.then}) {
      std::vector<CellKey> changed;
      for (const auto& [a1, input] : *step) {
        const CellKey k = key(a1);
        if (input[0] == '=') {
          wb.sheet_mut(0)->set_cell(k.row, k.col, model::Cell::with_formula(model::SavedFormula::from_text(input)));
        } else {
          wb.sheet_mut(0)->set_cell(k.row, k.col, model::Cell::from_value(core::Value::number(std::stod(input))));
        }
        changed.push_back(k);
      }
      state.recalc_changed(wb, changed);
    }
    CalcState rebuilt;
    rebuilt.sync_dependencies(wb);
    const auto plain = [](const DependencyGraph& g) { return g.formula_count() - g.run_member_count(); };
    EXPECT_EQ(plain(rebuilt.graph), 0u);
    EXPECT_EQ(plain(state.graph), 0u);
    std::mt19937 rnd(3);
    expect_same_answers(state.graph, rebuilt.graph, rnd, 35, 0);
  }
}

using RunRecalcTest = testing::RecalcTest;

// Incremental recalculation over a graph of runs against a full
// recalculation of a copy, through edits of inputs and of formulas inside
// runs.
TEST_F(RunRecalcTest, EditsInsideRunsRecalculateLikeAFullRecalculation) {
  constexpr std::uint32_t kRows = 120;
  std::mt19937 rnd(77);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rnd() % n); };
  auto a1 = [](char col, std::uint32_t row) { return std::string(1, col) + std::to_string(row); };
  for (std::uint32_t r = 1; r <= kRows; ++r) {
    set(a1('A', r), num(r));
    formula(a1('B', r), "=A" + std::to_string(r) + "*2");
    formula(a1('C', r), r == 1 ? "=B1" : "=C" + std::to_string(r - 1) + "+B" + std::to_string(r));
    formula(a1('D', r), "=SUM($A$1:A" + std::to_string(r) + ")");
    formula(a1('E', r), "=$A$3+A" + std::to_string(r));
  }
  state.recalc_all(wb);
  EXPECT_GE(state.graph.run_count(), 4u);
  // Typed formulas read column A only, which never holds one: no cycles.
  const std::vector<std::string> texts_of_formulas = {"=A{}+1", "=A{}*3", "=SUM(A1:A5)", "=7"};
  for (int round = 0; round < 40; ++round) {
    const std::uint32_t row = 1 + pick(kRows);
    const char col = static_cast<char>('A' + pick(5));
    switch (col == 'A' ? pick(2) : pick(3)) {
      case 0: clear(a1(col, row)); break;
      case 1: set(a1(col, row), num(pick(1000))); break;
      default: {
        std::string text = texts_of_formulas[pick(4)];
        if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, std::to_string(1 + pick(kRows)));
        formula(a1(col, row), text);
      }
    }
    changed({a1(col, row)});
    model::Workbook copy = wb;
    CalcState fresh;
    fresh.evaluation_thread = state.evaluation_thread;
    fresh.recalc_all(copy);
    for (std::uint32_t r = 1; r <= kRows; ++r) {
      for (char c = 'A'; c <= 'E'; ++c) {
        ASSERT_EQ(at(a1(c, r)), copy.sheet(0)->value_at(r - 1, static_cast<std::uint32_t>(c - 'A')))
            << "round " << round << " at " << a1(c, r);
      }
    }
  }
}

// A chain with a column reading it, edited at its head, broken in the
// middle by a value, given a formula of another shape inside, restored, and
// put back whole as an undo does (the workbook replaced and the graph
// rebuilt) before a further edit: every value as a full recalculation gives.
TEST_F(RunRecalcTest, ChainEditsAndTheirUndoRecalculateLikeAFullRecalculation) {
  constexpr std::uint32_t kRows = 400;
  set("A1", num(1));
  for (std::uint32_t r = 2; r <= kRows; ++r) formula("A" + std::to_string(r), "=A" + std::to_string(r - 1) + "+1");
  for (std::uint32_t r = 1; r <= kRows; ++r) formula("B" + std::to_string(r), "=A" + std::to_string(r) + "*2");
  state.recalc_all(wb);
  const model::Workbook original = wb;
  const auto expect_full = [&](const char* step) {
    model::Workbook copy = wb;
    CalcState fresh;
    fresh.evaluation_thread = state.evaluation_thread;
    fresh.recalc_all(copy);
    for (std::uint32_t r = 1; r <= kRows; ++r) {
      for (std::uint32_t c = 0; c < 2; ++c) {
        const std::string a1 = std::string(1, static_cast<char>('A' + c)) + std::to_string(r);
        ASSERT_EQ(at(a1), copy.sheet(0)->value_at(r - 1, c)) << step << " at " << a1;
      }
    }
  };
  edit("A1", num(5));
  expect_full("head edited");
  EXPECT_EQ(at("B400"), num(808));
  edit("A200", num(0));
  expect_full("broken by a value");
  EXPECT_EQ(at("A201"), num(1));
  edit_formula("A300", "=A1*10");
  expect_full("a formula of another shape inside");
  EXPECT_EQ(at("A301"), num(51));
  edit_formula("A200", "=A199+1");
  edit_formula("A300", "=A299+1");
  expect_full("restored");
  EXPECT_EQ(at("A400"), num(404));
  wb = original;
  state.sync_dependencies(wb);
  edit("A1", num(-1));
  expect_full("edited after the undo");
  EXPECT_EQ(at("B400"), num(796));
}

}  // namespace
}  // namespace dep_runs_test
}  // namespace tabloom::calc
