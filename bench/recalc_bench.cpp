// Recalculation throughput, the headline calculation figures: full and
// incremental recalculation of a 1,000,000-cell chain (full both rebuilding
// the graph and over the graph already built), its opening from a
// file saved without results and the search for its file-name formulas,
// 100,000 rows x 10
// columns of mixed arithmetic, 100,000 SUMIFS over a 100,000-row table,
// 100,000 two-criteria SUMIFS and COUNTIFS over such a table, one amount,
// key or band changed under the peer comparison's 10,000 SUMIFS (also with
// one band or key a formula, and that band set to another formula), the
// twenty-sheet reporting workbook (SUMIFS and COUNTIFS over formula
// columns) opened and edited, a
// 100,000-row running total and 50,000 exact VLOOKUPs into a 100,000-row table. Items are formulas evaluated (per second of
// wall time: evaluation runs on its own large-stack thread); peak_MiB is the
// process's peak resident memory so far.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "calc/once.h"
#include "calc/state.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/workbook.h"
#include "memory_stats.h"
#include "reporting_workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace recalc_bench {

namespace {

using namespace tabloom;
using namespace bench_memory;
using core::Value;

std::string a1(std::uint32_t row, std::uint32_t col) {
  return core::column_letters(col) + std::to_string(std::uint64_t{row} + 1);
}

void put_formula(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, const std::string& text) {
  sheet.set_cell(row, col, model::Cell::with_formula(model::SavedFormula::from_text(text)));
}

void put_number(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, double x) {
  sheet.set_cell(row, col, model::Cell::from_value(Value::number(x)));
}

// One prepared workbook per case, built once per process, with the input
// cell that the incremental benchmark changes.
struct Case {
  model::Workbook workbook;
  calc::CalcState state;
  calc::CellKey input;
  double input_value = 0;
  bool calculated = false;
};

constexpr std::uint32_t kChainCells = 1'000'000;
constexpr std::uint32_t kRows = 100'000;

// A1 = 1, A(n) = A(n-1) + 1.
void build_chain(Case& c) {
  model::Sheet& s = *c.workbook.sheet_mut(0);
  put_number(s, 0, 0, 1);
  for (std::uint32_t r = 1; r < kChainCells; ++r) put_formula(s, r, 0, "=A" + std::to_string(r) + "+1");
  c.input = calc::CellKey{0, 0, 0};
  c.input_value = 1;
}

// An input column and ten formula columns of operators over it and each other.
void build_arithmetic(Case& c) {
  static const char* const kColumns[] = {
      "=A{}*2+1",       "=B{}-A{}/3",  "=(B{}+C{})*0.5", "=D{}^2-B{}",         "=E{}/(A{}+1)",
      "=F{}+C{}*2-D{}", "=-G{}+E{}/4", "=H{}*H{}-A{}",   "=(I{}+B{})/(C{}+3)", "=J{}-F{}+G{}%",
  };
  model::Sheet& s = *c.workbook.sheet_mut(0);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    put_number(s, r, 0, (r % 97) + 1);
    const std::string row = std::to_string(r + 1);
    for (std::uint32_t col = 0; col < 10; ++col) {
      std::string text = kColumns[col];
      for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at)) {
        text.replace(at, 2, row);
      }
      put_formula(s, r, col + 1, text);
    }
  }
  c.input = calc::CellKey{0, kRows / 2, 0};
  c.input_value = 5;
}

// A table of category numbers (A), amounts (B) and regions (C); E(n) sums the
// amounts of the category in D(n). The incremental case changes one D cell:
// one formula depends on it, while every formula reads columns A and B.
void build_sumifs(Case& c) {
  model::Sheet& s = *c.workbook.sheet_mut(0);
  const std::string sum_range = "$B$1:$B$" + std::to_string(kRows);
  const std::string crit_range = "$A$1:$A$" + std::to_string(kRows);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    put_number(s, r, 0, r % 100);
    put_number(s, r, 1, (r % 13) + 0.5);
    s.set_cell(r, 2, model::Cell::from_value(Value::text(r % 2 == 0 ? "north" : "south")));
    put_number(s, r, 3, (r * 7) % 100);
    put_formula(s, r, 4, "=SUMIFS(" + sum_range + "," + crit_range + "," + a1(r, 3) + ")");
  }
  c.input = calc::CellKey{0, kRows / 2, 3};
  c.input_value = 3;
}

// A table of category numbers (A), amounts (B) and eight region texts (C);
// F(n) aggregates the rows whose category is D(n) and whose region is E(n),
// with SUMIFS (sum of B) or COUNTIFS. The incremental case changes one D cell.
void build_two_criteria(Case& c, bool count) {
  model::Sheet& s = *c.workbook.sheet_mut(0);
  const std::string rows = std::to_string(kRows);
  const std::string pairs = "$A$1:$A$" + rows + ",";
  const std::string regions = ",$C$1:$C$" + rows + ",";
  for (std::uint32_t r = 0; r < kRows; ++r) {
    put_number(s, r, 0, r % 100);
    put_number(s, r, 1, (r % 13) + 0.5);
    s.set_cell(r, 2, model::Cell::from_value(Value::text("region-" + std::to_string(r % 8))));
    put_number(s, r, 3, (r * 7) % 100);
    s.set_cell(r, 4, model::Cell::from_value(Value::text("region-" + std::to_string((r * 3) % 8))));
    const std::string crit = pairs + a1(r, 3) + regions + a1(r, 4) + ")";
    put_formula(s, r, 5, count ? "=COUNTIFS(" + crit : "=SUMIFS($B$1:$B$" + rows + "," + crit);
  }
  c.input = calc::CellKey{0, kRows / 2, 3};
  c.input_value = 3;
}
void build_sumifs_two(Case& c) { build_two_criteria(c, false); }
// The peer comparison's workload: keys (A, 100 texts), bands (B) and
// amounts (C) in 100,000 rows; G(n) sums the amounts whose key is E(n) and
// whose band is F(n), 10,000 formulas each matching ten rows. The
// incremental case changes one amount, which every formula reads but only
// one matches.
void build_sumifs_amounts(Case& c) {
  reporting_workbook::fill_sumifs(*c.workbook.sheet_mut(0));
  c.input = calc::CellKey{0, kRows / 2 + 17, 2};
  c.input_value = 3;
}
// The same with the band B1 (0) or the key A1 ("k0") a formula giving what
// it held.
void build_sumifs_formula_band(Case& c) {
  reporting_workbook::fill_sumifs(*c.workbook.sheet_mut(0), reporting_workbook::SumifsFormulaCell::Band);
  c.input = calc::CellKey{0, kRows / 2 + 17, 2};
  c.input_value = 3;
}
void build_sumifs_formula_key(Case& c) {
  reporting_workbook::fill_sumifs(*c.workbook.sheet_mut(0), reporting_workbook::SumifsFormulaCell::Key);
  c.input = calc::CellKey{0, kRows / 2 + 17, 2};
  c.input_value = 3;
}

// The twenty-sheet reporting workbook; the edit changes a quantity on the
// second data sheet, which its amount and size formulas, four reports'
// aggregations and the summary read.
void build_reporting(Case& c) {
  c.workbook = reporting_workbook::build_reporting();
  c.input = calc::CellKey{2, 1000, 2};
  c.input_value = 20;
}

void build_countifs_two(Case& c) { build_two_criteria(c, true); }

// B(n) = SUM($A$1:A(n)).
void build_running_total(Case& c) {
  model::Sheet& s = *c.workbook.sheet_mut(0);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    put_number(s, r, 0, (r % 10) + 1);
    put_formula(s, r, 1, "=SUM($A$1:A" + std::to_string(r + 1) + ")");
  }
  c.input = calc::CellKey{0, 0, 0};
  c.input_value = 1;
}

// A 100,000-row table of keys (A) and amounts (B); D(n) looks up the key
// in C(n) with an exact VLOOKUP, 50,000 formulas. Keys are numbers or texts.
constexpr std::uint32_t kLookups = 50'000;
void build_vlookup(Case& c, bool text) {
  model::Sheet& s = *c.workbook.sheet_mut(0);
  const auto key = [text](std::uint32_t k) {
    return text ? Value::text("key-" + std::to_string(k)) : Value::number(static_cast<double>(k) * 3 + 1);
  };
  const std::string table = "$A$1:$B$" + std::to_string(kRows);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    s.set_cell(r, 0, model::Cell::from_value(key(r)));
    put_number(s, r, 1, (r % 13) + 0.5);
  }
  for (std::uint32_t r = 0; r < kLookups; ++r) {
    // Spread over the table, a few keys absent.
    const std::uint32_t k = static_cast<std::uint32_t>((std::uint64_t{r} * 7919) % (kRows + 500));
    s.set_cell(r, 2, model::Cell::from_value(key(k)));
    put_formula(s, r, 3, "=VLOOKUP(" + a1(r, 2) + "," + table + ",2,FALSE)");
  }
  c.input = calc::CellKey{0, kLookups / 2, 2};
  c.input_value = 4;
}
void build_vlookup_number(Case& c) { build_vlookup(c, false); }
void build_vlookup_text(Case& c) { build_vlookup(c, true); }

Case& prepared(const std::string& name, void (*build)(Case&)) {
  static std::map<std::string, std::unique_ptr<Case>> cases;
  auto& slot = cases[name];
  if (!slot) {
    slot = std::make_unique<Case>();
    build(*slot);
  }
  return *slot;
}

// The function the case needs gives a real result over cells (not a family
// still pending, which would measure #NAME?).
bool function_works(const char* text, double expected) {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  const double numbers[] = {1, 2, 4};
  const char* const labels[] = {"a", "b", "a"};
  for (std::uint32_t r = 0; r < 3; ++r) {
    put_number(s, r, 0, numbers[r]);
    s.set_cell(r, 1, model::Cell::from_value(Value::text(labels[r])));
  }
  const Value v = calc::evaluate_formula_text(wb, 0, 5, 5, text);
  return v.is_number() && v.number_value() == expected;
}

void finish(benchmark::State& st, std::uint64_t formulas) {
  st.SetItemsProcessed(static_cast<std::int64_t>(formulas));
  st.counters["formulas"] = static_cast<double>(formulas) / static_cast<double>(st.iterations());
  st.counters["peak_MiB"] = peak_resident_mib();
}

// Every formula evaluated; with `over_graph`, over the graph already built
// (Calculate Now), else rebuilding it first.
void full_recalc(benchmark::State& st, const std::string& name, void (*build)(Case&), bool over_graph = false) {
  Case& c = prepared(name, build);
  if (over_graph && !c.calculated) {
    c.state.recalc_all(c.workbook);
    c.calculated = true;
  }
  std::uint64_t formulas = 0;
  for (auto _ : st) {
    if (over_graph) {
      c.state.recalc_all_over_graph(c.workbook);
    } else {
      c.state.recalc_all(c.workbook);
    }
    formulas += c.state.last_run_count;
  }
  c.calculated = true;
  finish(st, formulas);
}

// The input cell takes the next number.
void type_next_number(Case& c) {
  c.input_value += 1;
  c.workbook.sheet_mut(c.input.sheet)
      ->set_cell(c.input.row, c.input.col, model::Cell::from_value(Value::number(c.input_value)));
}

// Each iteration makes one edit of the input cell (untimed) and times its
// recalculation.
void incremental_recalc(benchmark::State& st, const std::string& name, void (*build)(Case&),
                        void (*edit)(Case&) = type_next_number) {
  Case& c = prepared(name, build);
  if (!c.calculated) {
    c.state.recalc_all(c.workbook);
    c.calculated = true;
  }
  std::uint64_t formulas = 0;
  for (auto _ : st) {
    st.PauseTiming();
    edit(c);
    st.ResumeTiming();
    c.state.recalc_changed(c.workbook, std::span<const calc::CellKey>(&c.input, 1));
    formulas += c.state.last_run_count;
  }
  finish(st, formulas);
}

// Edits of the 10,000-SUMIFS workload's criteria columns in row 50,018
// (key k17, band 17): the key there turns from k17 to k18 and back, the
// band from 17 to 18 and back; or the band B1 becomes the formula =1, then
// =0 again.
void toggle_key(Case& c) {
  c.input = calc::CellKey{0, kRows / 2 + 17, 0};
  c.input_value = c.input_value == 17 ? 18 : 17;
  c.workbook.sheet_mut(0)->set_cell(c.input.row, 0,
                                    model::Cell::from_value(Value::text("k" + std::to_string(int(c.input_value)))));
}
void toggle_band(Case& c) {
  c.input = calc::CellKey{0, kRows / 2 + 17, 1};
  c.input_value = c.input_value == 17 ? 18 : 17;
  put_number(*c.workbook.sheet_mut(0), c.input.row, 1, c.input_value);
}
void toggle_band_formula(Case& c) {
  c.input = calc::CellKey{0, 0, 1};
  c.input_value = c.input_value == 0 ? 1 : 0;
  put_formula(*c.workbook.sheet_mut(0), 0, 1, c.input_value == 0 ? "=0" : "=1");
}

bool needs(benchmark::State& st, const char* text, double expected, const char* what) {
  if (function_works(text, expected)) return true;
  st.SkipWithError(what);
  return false;
}

void BM_Recalc_Chain_Full(benchmark::State& st) { full_recalc(st, "chain", build_chain); }
void BM_Recalc_Chain_FullOverGraph(benchmark::State& st) { full_recalc(st, "chain", build_chain, true); }
void BM_Recalc_Chain_Incremental(benchmark::State& st) { incremental_recalc(st, "chain", build_chain); }
// Opening a workbook saved without results: every formula is evaluated and
// the graph is built once. Each iteration opens a copy that shares the
// never-calculated cells; `check` looks at it untimed.
void open_recalc(benchmark::State& st, const std::string& name, void (*build)(Case&),
                 void (*check)(benchmark::State&, const model::Workbook&)) {
  Case& c = prepared(name, build);
  std::uint64_t formulas = 0;
  for (auto _ : st) {
    st.PauseTiming();
    model::Workbook copy = c.workbook.duplicate();
    calc::CalcState state;
    st.ResumeTiming();
    state.recalc_on_open(copy);
    formulas += state.last_run_count;
    st.PauseTiming();
    check(st, copy);
    st.ResumeTiming();
  }
  finish(st, formulas);
}
void BM_Recalc_Chain_OpenWithoutResults(benchmark::State& st) {
  open_recalc(st, "chain-open", build_chain, [](benchmark::State& state, const model::Workbook& wb) {
    const Value last = wb.sheet(0)->value_at(kChainCells - 1, 0);
    if (!last.is_number() || last.number_value() != kChainCells) state.SkipWithError("the chain's last value is wrong");
  });
}
// A 200,000-cell chain, as the peer comparison's chain workload: its
// evaluation when opened from an .xlsx package saved without results,
// against an edit of its head afterwards, made as the document makes one
// (on a copy of the workbook that shares every cell block with the one kept
// for undo). Each iteration reads the package (not timed) and opens it,
// then edits A1 twice, the second edit over the first one's copy. The time
// reported is the second edit's (graph update, dirty closure and run);
// open_eval_ms is the open's run, edit_closure_ms and edit_run_ms split the
// edit, and the chain's last value is checked after each step. The open's
// run finds its formulas on the walk that builds the graph, so its figure
// leaves out what the edit's run spends collecting them; recalc_all_ms, a
// recalculation of every formula over the graph after one more change of
// A1 (untimed for the reported time), collects them as the edit does.
constexpr std::uint32_t kShortChainCells = 200'000;
const std::vector<std::uint8_t>& short_chain_xlsx() {
  static const std::vector<std::uint8_t> bytes = [] {
    model::Workbook wb;
    model::Sheet& s = *wb.sheet_mut(0);
    put_number(s, 0, 0, 1);
    for (std::uint32_t r = 1; r < kShortChainCells; ++r) put_formula(s, r, 0, "=A" + std::to_string(r) + "+1");
    auto written = io::xlsx::write_xlsx_package(wb, io::PackageKind::Xlsx);
    return written.ok() ? std::move(written).value() : std::vector<std::uint8_t>{};
  }();
  return bytes;
}
void BM_Recalc_Chain200k_EditAgainstOpen(benchmark::State& st) {
  double open_eval = 0;
  double first_edit = 0;
  double closure = 0;
  double run = 0;
  double recalc_all = 0;
  std::uint64_t formulas = 0;
  const auto last_is = [&](const model::Workbook& wb, double expected) {
    const Value last = wb.sheet(0)->value_at(kShortChainCells - 1, 0);
    if (last.is_number() && last.number_value() == expected) return true;
    st.SkipWithError("the chain's last value is wrong");
    return false;
  };
  for (auto _ : st) {
    auto read = io::xlsx::read_xlsx_package(std::span<const std::uint8_t>(short_chain_xlsx()), nullptr);
    if (!read.ok()) {
      st.SkipWithError("the chain did not open");
      break;
    }
    model::Workbook opened = std::move(read->workbook);
    calc::CalcState state;
    state.recalc_on_open(opened);
    open_eval += state.last_times.run_ms;
    if (!last_is(opened, kShortChainCells)) break;
    const calc::CellKey head{0, 0, 0};
    model::Workbook kept = std::move(opened);
    double input = 1;
    for (int edit = 0; edit < 2; ++edit) {
      model::Workbook edited = kept.duplicate();
      input += 1;
      edited.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(input)));
      const auto start = std::chrono::steady_clock::now();
      state.recalc_changed(edited, std::span<const calc::CellKey>(&head, 1));
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!last_is(edited, input + kShortChainCells - 1)) break;
      if (edit == 0) {
        first_edit += seconds * 1e3;
      } else {
        st.SetIterationTime(seconds);
        closure += state.last_times.before_run_ms;
        run += state.last_times.run_ms;
        formulas += state.last_run_count;
      }
      kept = std::move(edited);
    }
    // Every formula evaluated again over the graph as it stands, after the
    // same change of the head: the run collects the formulas from the store
    // as the edit's does, where the open's takes them from its graph walk.
    model::Workbook everything = kept.duplicate();
    input += 1;
    everything.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(input)));
    const auto all_start = std::chrono::steady_clock::now();
    state.recalc_all_over_graph(everything);
    recalc_all += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - all_start).count();
    if (!last_is(everything, input + kShortChainCells - 1)) break;
  }
  const double n = static_cast<double>(st.iterations());
  st.counters["open_eval_ms"] = open_eval / n;
  st.counters["recalc_all_ms"] = recalc_all / n;
  st.counters["first_edit_ms"] = first_edit / n;
  st.counters["edit_closure_ms"] = closure / n;
  st.counters["edit_run_ms"] = run / n;
  finish(st, formulas);
}
// Looking for the file-name formulas of the calculated chain, which has none.
void BM_Recalc_Chain_FileNameCells(benchmark::State& st) {
  Case& c = prepared("chain", build_chain);
  if (!c.calculated) {
    c.state.recalc_all(c.workbook);
    c.calculated = true;
  }
  for (auto _ : st) c.state.recalc_filename_cells(c.workbook);
  finish(st, 0);
}
void BM_Recalc_Arithmetic_Full(benchmark::State& st) { full_recalc(st, "arith", build_arithmetic); }
void BM_Recalc_Arithmetic_FullOverGraph(benchmark::State& st) { full_recalc(st, "arith", build_arithmetic, true); }
void BM_Recalc_Arithmetic_Incremental(benchmark::State& st) {
  incremental_recalc(st, "arith", build_arithmetic);
}

void BM_Recalc_Sumifs_Full(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\")", 5, "SUMIFS is not available"))
    full_recalc(st, "sumifs", build_sumifs);
}
void BM_Recalc_Sumifs_Incremental(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\")", 5, "SUMIFS is not available"))
    incremental_recalc(st, "sumifs", build_sumifs);
}
void BM_Recalc_SumifsTwoCriteria_Full(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\",A1:A3,\">1\")", 4, "SUMIFS is not available"))
    full_recalc(st, "sumifs2", build_sumifs_two);
}
void BM_Recalc_SumifsTwoCriteria_Incremental(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\",A1:A3,\">1\")", 4, "SUMIFS is not available"))
    incremental_recalc(st, "sumifs2", build_sumifs_two);
}
void BM_Recalc_SumifsAmountEdit_Full(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\",A1:A3,\">1\")", 4, "SUMIFS is not available"))
    full_recalc(st, "sumifs-amounts", build_sumifs_amounts);
}
// One amount of the sum range changed under 10,000 SUMIFS.
void BM_Recalc_SumifsAmountEdit_Incremental(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\",A1:A3,\">1\")", 4, "SUMIFS is not available"))
    incremental_recalc(st, "sumifs-amounts", build_sumifs_amounts);
}
void BM_Recalc_SumifsFormulaBand_Full(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\")", 5, "SUMIFS is not available"))
    full_recalc(st, "sumifs-formula-band", build_sumifs_formula_band);
}
void BM_Recalc_SumifsFormulaKey_Full(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\")", 5, "SUMIFS is not available"))
    full_recalc(st, "sumifs-formula-key", build_sumifs_formula_key);
}
void BM_Recalc_SumifsFormulaBand_AmountEdit_Incremental(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\")", 5, "SUMIFS is not available"))
    incremental_recalc(st, "sumifs-formula-band", build_sumifs_formula_band);
}
void BM_Recalc_SumifsKeyEdit_Incremental(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\")", 5, "SUMIFS is not available"))
    incremental_recalc(st, "sumifs-key-edit", build_sumifs_amounts, toggle_key);
}
void BM_Recalc_SumifsBandEdit_Incremental(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\")", 5, "SUMIFS is not available"))
    incremental_recalc(st, "sumifs-band-edit", build_sumifs_amounts, toggle_band);
}
void BM_Recalc_SumifsBandFormulaEdit_Incremental(benchmark::State& st) {
  if (needs(st, "=SUMIFS(A1:A3,B1:B3,\"a\")", 5, "SUMIFS is not available"))
    incremental_recalc(st, "sumifs-band-formula-edit", build_sumifs_formula_band, toggle_band_formula);
}
// Opening the reporting workbook saved without results.
void BM_Recalc_Reporting_Open(benchmark::State& st) {
  open_recalc(st, "reporting-open", build_reporting, [](benchmark::State& state, const model::Workbook& wb) {
    // The summary's first sum, over Report1.
    if (!wb.sheet(0)->value_at(0, 1).is_number()) state.SkipWithError("the summary's first sum is not a number");
  });
}
void BM_Recalc_Reporting_QuantityEdit_Incremental(benchmark::State& st) {
  incremental_recalc(st, "reporting", build_reporting);
}
void BM_Recalc_CountifsTwoCriteria_Full(benchmark::State& st) {
  if (needs(st, "=COUNTIFS(B1:B3,\"a\",A1:A3,\">1\")", 1, "COUNTIFS is not available"))
    full_recalc(st, "countifs2", build_countifs_two);
}
void BM_Recalc_RunningTotal_Full(benchmark::State& st) {
  if (needs(st, "=SUM(A1:A3)", 7, "SUM is not available")) full_recalc(st, "running", build_running_total);
}
void BM_Recalc_RunningTotal_Incremental(benchmark::State& st) {
  if (needs(st, "=SUM(A1:A3)", 7, "SUM is not available"))
    incremental_recalc(st, "running", build_running_total);
}

void BM_Recalc_VlookupExactNumber_Full(benchmark::State& st) {
  if (needs(st, "=VLOOKUP(2,A1:A3,1,FALSE)", 2, "VLOOKUP is not available"))
    full_recalc(st, "vlookup-number", build_vlookup_number);
}
void BM_Recalc_VlookupExactText_Full(benchmark::State& st) {
  if (needs(st, "=VLOOKUP(2,A1:A3,1,FALSE)", 2, "VLOOKUP is not available"))
    full_recalc(st, "vlookup-text", build_vlookup_text);
}
void BM_Recalc_VlookupExactNumber_Incremental(benchmark::State& st) {
  if (needs(st, "=VLOOKUP(2,A1:A3,1,FALSE)", 2, "VLOOKUP is not available"))
    incremental_recalc(st, "vlookup-number", build_vlookup_number);
}

BENCHMARK(BM_Recalc_Chain_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Recalc_Chain_FullOverGraph)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Recalc_Chain_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Recalc_Chain_OpenWithoutResults)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Recalc_Chain200k_EditAgainstOpen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Recalc_Chain_FileNameCells)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Recalc_Arithmetic_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Recalc_Arithmetic_FullOverGraph)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Recalc_Arithmetic_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Recalc_Sumifs_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Recalc_Sumifs_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Recalc_SumifsTwoCriteria_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Recalc_SumifsTwoCriteria_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Recalc_SumifsAmountEdit_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Recalc_SumifsAmountEdit_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Recalc_SumifsFormulaBand_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Recalc_SumifsFormulaKey_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Recalc_SumifsFormulaBand_AmountEdit_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Recalc_SumifsKeyEdit_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Recalc_SumifsBandEdit_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Recalc_SumifsBandFormulaEdit_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_Recalc_Reporting_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Recalc_Reporting_QuantityEdit_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Recalc_CountifsTwoCriteria_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Recalc_RunningTotal_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Recalc_RunningTotal_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Recalc_VlookupExactNumber_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Recalc_VlookupExactText_Full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Recalc_VlookupExactNumber_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

}  // namespace recalc_bench
