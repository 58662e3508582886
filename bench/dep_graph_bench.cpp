// Dependency graph and spill index benchmarks: a wide SUM filled down a
// million rows (time and heap bytes per formula), dependents of a changed
// cell, dirty closure and evaluation order of a million-long chain (one
// record per formula, and one run), running totals over one column,
// precedent collection, the graph of a whole workbook filled as on open
// (runs against one record per formula) or entered as one edit, and spill
// lookups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "calc/dep_graph.h"
#include "calc/dep_order.h"
#include "calc/spill_index.h"
#include "calc/state.h"
#include "formula/parser.h"
#include "model/workbook.h"
#include "memory_stats.h"

// Private to this file: benchmarks compile together in unity batches.
namespace dep_graph_bench {

namespace {

using tabloom::calc::CellKey;
using tabloom::calc::ClosureMarks;
using tabloom::calc::DependencyGraph;
using tabloom::calc::FormulaPrecedents;
using tabloom::calc::SheetRange;
using tabloom::calc::SpillIndex;
using tabloom::core::RangeRef;

// Bytes in use on the heap, large blocks served by mmap included.
using bench_memory::heap_in_use;

// BN(r+1) = SUM($A(r+1):$BL(r+1)): 64 columns, one row, for every row.
void add_wide_sums(DependencyGraph& g, std::uint32_t rows) {
  FormulaPrecedents p;
  p.ranges.resize(1);
  for (std::uint32_t r = 0; r < rows; ++r) {
    p.ranges[0] = SheetRange{RangeRef::make(r, 0, r, 63), 0};
    g.add_formula(CellKey{0, r, 65}, p);
  }
}

// bytes/formula: heap held by the graph after the flush (glibc's count of
// bytes in use, allocator headers included); peak_bytes/formula: the same
// just before the flush, while every span still waits in the pending sets;
// graph_bytes/formula: the graph's own count by capacity.
void BM_WideSumFillDown(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  double bytes = 0, peak = 0, own = 0;
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    DependencyGraph g;
    add_wide_sums(g, rows);
    peak = static_cast<double>(heap_in_use() - before) / rows;
    g.flush();
    bytes = static_cast<double>(heap_in_use() - before) / rows;
    own = static_cast<double>(g.memory_bytes()) / rows;
    benchmark::DoNotOptimize(g.formula_count());
  }
  state.counters["bytes/formula"] = bytes;
  state.counters["peak_bytes/formula"] = peak;
  state.counters["graph_bytes/formula"] = own;
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_WideSumFillDown)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Cell edges: C(r+1) = A(r+1) + B(r+1) for a million rows.
void BM_CellEdgesFillDown(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  double bytes = 0;
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    DependencyGraph g;
    FormulaPrecedents p;
    p.ranges.resize(2);
    for (std::uint32_t r = 0; r < rows; ++r) {
      p.ranges[0] = SheetRange{RangeRef::make(r, 0, r, 0), 0};
      p.ranges[1] = SheetRange{RangeRef::make(r, 1, r, 1), 0};
      g.add_formula(CellKey{0, r, 2}, p);
    }
    g.flush();
    bytes = static_cast<double>(heap_in_use() - before) / rows;
    benchmark::DoNotOptimize(g.cell_edge_count());
  }
  state.counters["bytes/formula"] = bytes;
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_CellEdgesFillDown)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Dependents of one changed cell among a million wide sums.
void BM_DependentsOfWideSums(benchmark::State& state) {
  DependencyGraph g;
  add_wide_sums(g, 1'000'000);
  g.flush();
  std::mt19937 rnd(7);
  std::vector<CellKey> out;
  for (auto _ : state) {
    out.clear();
    g.dependents_of(0, rnd() % 1'000'000, rnd() % 64, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_DependentsOfWideSums);

// A(r+1) = A(r) for a million rows, changed at A1: one record per formula,
// or (as_run) the whole chain as one run.
DependencyGraph chain(std::uint32_t length, bool as_run = false) {
  DependencyGraph g;
  FormulaPrecedents p;
  p.ranges.resize(1);
  for (std::uint32_t r = 1; r <= length; ++r) {
    p.ranges[0] = SheetRange{RangeRef::make(r - 1, 0, r - 1, 0), 0};
    if (as_run) {
      g.add_formula_in_run(CellKey{0, r, 0}, p);
    } else {
      g.add_formula(CellKey{0, r, 0}, p);
    }
  }
  g.flush();
  return g;
}

// Arg 1: the chain as one run.
void BM_ChainDirtyClosure(benchmark::State& state) {
  const DependencyGraph g = chain(1'000'000, state.range(0) == 1);
  const tabloom::model::Workbook wb;
  const std::vector<CellKey> seeds = {CellKey{0, 0, 0}};
  for (auto _ : state) benchmark::DoNotOptimize(tabloom::calc::dirty_closure(g, wb, seeds, {}).size());
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_ChainDirtyClosure)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every formula key in order (what a full recalculation starts from). Arg 1:
// the chain as one run.
void BM_ChainFormulaKeys(benchmark::State& state) {
  const DependencyGraph g = chain(1'000'000, state.range(0) == 1);
  for (auto _ : state) benchmark::DoNotOptimize(g.formula_keys().size());
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_ChainFormulaKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChainEvaluationOrder(benchmark::State& state) {
  const DependencyGraph g = chain(static_cast<std::uint32_t>(state.range(0)));
  std::vector<CellKey> dirty = g.formula_keys();
  std::reverse(dirty.begin(), dirty.end());
  for (auto _ : state) benchmark::DoNotOptimize(tabloom::calc::evaluation_order(g, dirty).order.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainEvaluationOrder)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// B(r+1) = SUM(A$1:A(r+1)): nested spans over one column. A closure over
// many changed cells of column A walks the tree once thanks to the marks.
void BM_RunningTotalsClosure(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  DependencyGraph g;
  FormulaPrecedents p;
  p.ranges.resize(1);
  for (std::uint32_t r = 0; r < rows; ++r) {
    p.ranges[0] = SheetRange{RangeRef::make(0, 0, r, 0), 0};
    g.add_formula(CellKey{0, r, 1}, p);
  }
  g.flush();
  std::vector<CellKey> out;
  for (auto _ : state) {
    ClosureMarks marks;
    out.clear();
    for (std::uint32_t r = 0; r < rows; ++r) g.collect_dependents_once(0, r, 0, marks, out);
    benchmark::DoNotOptimize(out.size());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_RunningTotalsClosure)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_CollectPrecedents(benchmark::State& state) {
  const tabloom::model::Workbook wb;
  auto tree = tabloom::formula::parse_formula("SUMIF($A1:$BL1,\">0\",B1)+INDEX(C1:C9,2):D5+Sheet1!E5");
  for (auto _ : state) benchmark::DoNotOptimize(tabloom::calc::collect_precedents(*tree, wb, 0, 0, 70));
}
BENCHMARK(BM_CollectPrecedents);

// Workbooks as a file reader stores them (filled formulas share one tree):
// 0, the chain A1 = 1, A(n) = A(n-1) + 1 over 1,000,000 rows; 1, 100,000
// rows of 4 inputs and 4 formulas over them; 2, B(n) = A(n)*2+$C$1 filled
// down 1,000,000 rows; 3, 16 rows of 16,000 formulas filled across, each its
// left neighbour plus one (runs down a column are 16 rows long there); 4,
// 1,000 rows of 200 formulas filled across, each row of a shape unlike the
// row above (no runs down a column); 5, one row of 16,383 formulas filled
// across, each its left neighbour plus one.
const tabloom::model::Workbook& filled_workbook(std::int64_t which) {
  static const auto make = [](std::int64_t kind) {
    using namespace tabloom;
    model::Workbook wb;
    model::Sheet& s = *wb.sheet_mut(0);
    model::FormulaSharer sharer;
    auto put = [&](std::uint32_t row, std::uint32_t col, const std::string& text) {
      s.set_cell(row, col, model::Cell::with_formula(sharer.share(
                               model::SavedFormula(text, {}, std::nullopt, false), core::CellRef{row, col})));
    };
    if (kind == 0) {
      s.set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
      for (std::uint32_t r = 1; r < 1'000'000; ++r) put(r, 0, "A" + std::to_string(r) + "+1");
    } else if (kind == 3) {
      for (std::uint32_t r = 0; r < 16; ++r) {
        s.set_cell(r, 0, model::Cell::from_value(core::Value::number(r)));
        for (std::uint32_t c = 1; c <= 16'000; ++c) {
          put(r, c, core::CellRef{r, c - 1}.to_a1() + "+1");
        }
      }
    } else if (kind == 4) {
      for (std::uint32_t r = 0; r < 1'000; ++r) {
        s.set_cell(r, 0, model::Cell::from_value(core::Value::number(r)));
        const std::string n = std::to_string(r + 1);
        for (std::uint32_t c = 1; c <= 200; ++c) {
          const std::string left = core::CellRef{r, c - 1}.to_a1();
          const std::string col = core::CellRef{0, c}.to_a1();
          switch (r % 4) {
            case 0: put(r, c, left + "+1"); break;
            case 1: put(r, c, left + "*2-" + col.substr(0, col.size() - 1) + "$1"); break;
            case 2: put(r, c, "SUM($A" + n + ":" + left + ")"); break;
            default: put(r, c, left + "+" + core::CellRef{r - 1, c}.to_a1()); break;
          }
        }
      }
    } else if (kind == 5) {
      s.set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
      for (std::uint32_t c = 1; c <= tabloom::core::kLastCol; ++c) put(0, c, core::CellRef{0, c - 1}.to_a1() + "+1");
    } else if (kind == 2) {
      for (std::uint32_t r = 0; r < 1'000'000; ++r) put(r, 1, "A" + std::to_string(r + 1) + "*2+$C$1");
    } else {
      for (std::uint32_t r = 0; r < 100'000; ++r) {
        const std::string n = std::to_string(r + 1);
        for (std::uint32_t c = 0; c < 4; ++c) s.set_cell(r, c, model::Cell::from_value(core::Value::number(r + c)));
        put(r, 4, "A" + n + "+B" + n);
        put(r, 5, "C" + n + "*D" + n);
        put(r, 6, "E" + n + "-F" + n);
        put(r, 7, "IF(G" + n + ">0,G" + n + ",-G" + n + ")");
      }
    }
    return wb;
  };
  if (which == 2) {
    static const tabloom::model::Workbook fill_wb = make(2);
    return fill_wb;
  }
  if (which == 3) {
    static const tabloom::model::Workbook across_wb = make(3);
    return across_wb;
  }
  if (which == 4) {
    static const tabloom::model::Workbook row_fill_wb = make(4);
    return row_fill_wb;
  }
  if (which == 5) {
    static const tabloom::model::Workbook long_row_wb = make(5);
    return long_row_wb;
  }
  static const tabloom::model::Workbook chain_wb = make(0);
  static const tabloom::model::Workbook rows_wb = make(1);
  return which == 0 ? chain_wb : rows_wb;
}

// The graph CalcState::sync_dependencies fills on open, with the heap it
// holds per formula.
void BM_SyncDependencies(benchmark::State& state) {
  const tabloom::model::Workbook& wb = filled_workbook(state.range(0));
  double bytes = 0;
  std::size_t formulas = 0;
  for (auto _ : state) {
    tabloom::calc::CalcState calc;
    calc.sync_dependencies(wb);
    formulas = calc.graph.formula_count();
    bytes = static_cast<double>(calc.graph.memory_bytes()) / static_cast<double>(formulas);
  }
  state.counters["graph_bytes/formula"] = bytes;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formulas));
}
BENCHMARK(BM_SyncDependencies)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The same graph with one record per formula, each cell's tree walked.
void BM_SyncDependenciesPerFormula(benchmark::State& state) {
  const tabloom::model::Workbook& wb = filled_workbook(state.range(0));
  double bytes = 0;
  std::size_t formulas = 0;
  for (auto _ : state) {
    DependencyGraph g;
    wb.sheet(0)->cells.for_each_formula([&](const tabloom::model::CellEntry& entry) {
      if (auto record = tabloom::calc::collect_precedents(*entry.cell.formula(), wb, 0, entry.pos.row, entry.pos.col))
        g.add_formula(CellKey{0, entry.pos.row, entry.pos.col}, *record);
    });
    g.flush();
    formulas = g.formula_count();
    bytes = static_cast<double>(g.memory_bytes()) / static_cast<double>(formulas);
  }
  state.counters["graph_bytes/formula"] = bytes;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formulas));
}
BENCHMARK(BM_SyncDependenciesPerFormula)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// A full recalculation of the filled workbooks 4 and 5 (the graph filled,
// then every formula evaluated), and one edit of an input: the first
// column's cell of a row, which every formula of that row's run reads
// through its left neighbours.
void BM_RowFillRecalcAll(benchmark::State& state) {
  const tabloom::model::Workbook& filled = filled_workbook(state.range(0));
  tabloom::model::Workbook wb = filled.duplicate();
  for (auto _ : state) {
    tabloom::calc::CalcState calc;
    calc.recalc_all(wb);
    benchmark::DoNotOptimize(calc.last_run_count);
  }
}
BENCHMARK(BM_RowFillRecalcAll)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_RowFillEditInput(benchmark::State& state) {
  const tabloom::model::Workbook& filled = filled_workbook(state.range(0));
  tabloom::model::Workbook wb = filled.duplicate();
  tabloom::calc::CalcState calc;
  calc.recalc_all(wb);
  const CellKey input{0, 0, 0};
  double value = 0;
  std::size_t evaluated = 0;
  for (auto _ : state) {
    wb.sheet_mut(0)->set_cell(0, 0, tabloom::model::Cell::from_value(tabloom::core::Value::number(++value)));
    calc.recalc_changed(wb, std::span<const CellKey>(&input, 1));
    evaluated = calc.last_run_count;
  }
  state.counters["evaluated"] = static_cast<double>(evaluated);
}
BENCHMARK(BM_RowFillEditInput)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

// The same formulas entered as one edit (a fill down, a paste): the graph
// CalcState::recalc_changed records, with the heap it holds per formula;
// the time includes the recalculation of the edited cells.
void BM_RecalcChangedFill(benchmark::State& state) {
  const tabloom::model::Workbook& filled = filled_workbook(state.range(0));
  std::vector<CellKey> changed;
  filled.sheet(0)->cells.for_each_formula(
      [&](const tabloom::model::CellEntry& entry) { changed.push_back(CellKey{0, entry.pos.row, entry.pos.col}); });
  double bytes = 0;
  std::size_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tabloom::model::Workbook wb = filled.duplicate();
    tabloom::calc::CalcState calc;
    if (state.range(1) != 0) calc.sync_dependencies(wb);
    state.ResumeTiming();
    calc.recalc_changed(wb, changed);
    bytes = static_cast<double>(calc.graph.memory_bytes()) / static_cast<double>(calc.graph.formula_count());
    runs = calc.graph.run_count();
  }
  state.counters["graph_bytes/formula"] = bytes;
  state.counters["runs"] = static_cast<double>(runs);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(changed.size()));
}
// Second argument 1: the same cells entered again over their own records.
BENCHMARK(BM_RecalcChangedFill)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Cell lookups and 10 x 10 range queries among 10,000 small spills.
void BM_SpillIndexLookups(benchmark::State& state) {
  SpillIndex index;
  std::mt19937 rnd(11);
  for (int i = 0; i < 10'000; ++i) {
    index.insert_array(CellKey{0, static_cast<std::uint32_t>(rnd() % 100'000), static_cast<std::uint32_t>(rnd() % 200)},
                       1 + rnd() % 20, 1 + rnd() % 5);
  }
  std::vector<tabloom::core::CellRef> out;
  for (auto _ : state) {
    const std::uint32_t row = rnd() % 100'000, col = rnd() % 200;
    benchmark::DoNotOptimize(index.anchor_at(0, row, col));
    index.query(0, RangeRef::make(row, col, row + 9, col + 9), out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SpillIndexLookups);

}  // namespace

}  // namespace dep_graph_bench
