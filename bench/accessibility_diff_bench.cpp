// What a drawn frame costs the accessibility bridge with a full screen of
// nodes (2,048 cells, 60 headers, a few dozen controls): the frame thread's
// check that nothing changed, and the bridge thread's diff when the active
// cell moved or the sheet scrolled by a row.
#include <benchmark/benchmark.h>

#include "platform/accessibility.h"

namespace {

using tabloom::platform::AccessibleFrame;
using tabloom::platform::AccessibleNode;

// Builds 2,205 nodes: the sheet, 32 column headers, 64 row headers, 2,048 cells and 60 controls.
// Equal arguments give equal frames, so two calls differ just by what the caller changed.
AccessibleFrame bench_access_frame(std::uint32_t first_row, std::uint32_t active_row) {
  AccessibleFrame f;
  f.window_name = "Book1";
  auto add = [&](std::string id, std::string parent, std::string name, float x, float y) {
    AccessibleNode n;
    n.id = std::move(id);
    n.parent = std::move(parent);
    n.name = std::move(name);
    n.x = x, n.y = y, n.w = 64, n.h = 20;
    f.nodes.push_back(std::move(n));
  };
  add("sheet-view", "", "Worksheet Sheet1, cell A1, value 1", 0, 0);
  for (std::uint32_t c = 0; c < 32; ++c) add("col:1:0:" + std::to_string(c), "sheet-view", "Column " + std::to_string(c), 64.0f * c, 0);
  for (std::uint32_t r = 0; r < 64; ++r) {
    const std::uint32_t row = first_row + r;
    // The id carries the row counted from 0 and the name counts from 1: sheet row 0 is
    // "row:1:0:0", "Row 1".
    add("row:1:0:" + std::to_string(row), "sheet-view", "Row " + std::to_string(row + 1), 0, 20.0f * r);
  }
  for (std::uint32_t r = 0; r < 64; ++r) {
    for (std::uint32_t c = 0; c < 32; ++c) {
      const std::uint32_t row = first_row + r;
      // The id follows the sheet row and not the place on screen, so a cell that stays visible
      // after a scroll keeps its id and name and changes its y: row 5 is at y 100 with first_row 0
      // and at 80 with first_row 1.
      add("cell:1:0:" + std::to_string(row) + ":" + std::to_string(c), "sheet-view",
          "R" + std::to_string(row) + "C" + std::to_string(c) + ": 12345.67" + (row == active_row && c == 0 ? ", active cell" : ""),
          64.0f * c, 20.0f * r);
      // back() is the cell that add has just pushed, so this must directly follow the call.
      f.nodes.back().states.selected = f.nodes.back().states.focused = row == active_row && c == 0;
    }
  }
  for (int i = 0; i < 60; ++i) add("ribbon:" + std::to_string(i), "", "Control " + std::to_string(i), 10.0f * i, 0);
  return f;
}

void BM_AccessibleFrameUnchangedCheck(benchmark::State& state) {
  // Two separately built equal frames are the slowest case for ==: no early mismatch can end the
  // comparison.
  const AccessibleFrame a = bench_access_frame(0, 3), b = bench_access_frame(0, 3);
  for (auto _ : state) benchmark::DoNotOptimize(a.nodes == b.nodes);
}
BENCHMARK(BM_AccessibleFrameUnchangedCheck)->Unit(benchmark::kMicrosecond);

void BM_AccessibleFrameDiffActiveCellMoved(benchmark::State& state) {
  // Just R3C0 and R4C0 differ, in name suffix and states; the diff still has to look through the
  // rest.
  const AccessibleFrame a = bench_access_frame(0, 3), b = bench_access_frame(0, 4);
  for (auto _ : state) benchmark::DoNotOptimize(tabloom::platform::diff_accessible_frames(a, b));
}
BENCHMARK(BM_AccessibleFrameDiffActiveCellMoved)->Unit(benchmark::kMicrosecond);

void BM_AccessibleFrameDiffScrolledByARow(benchmark::State& state) {
  // Row 0 leaves and row 64 enters, 33 nodes each with the header. The 63 rows in both frames move
  // up by 20, and the active cell stays R3C0.
  const AccessibleFrame a = bench_access_frame(0, 3), b = bench_access_frame(1, 3);
  for (auto _ : state) benchmark::DoNotOptimize(tabloom::platform::diff_accessible_frames(a, b));
}
BENCHMARK(BM_AccessibleFrameDiffScrolledByARow)->Unit(benchmark::kMicrosecond);

}  // namespace
