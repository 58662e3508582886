// Sheet geometry on a full-size sheet (1,048,576 rows × 16,384 columns) with
// 10,000 rows of varied heights: pixel → cell, cell → pixel, and a height
// change.
#include <benchmark/benchmark.h>

#include <random>

#include "view/axis_geometry.h"
#include "view/sheet_geometry.h"

namespace {

using tabloom::view::AxisGeometry;
using tabloom::view::SheetGeometry;
using tabloom::view::ViewportGeometry;
using tabloom::view::ViewportSpec;

// Builds a sheet of uneven rows and columns, then times single geometry operations on it: two
// through a viewport scrolled to half the sheet's length, one directly on the row axis. The fixed
// seed gives each benchmark the same sizes. Heights run from 0 to 60 in steps of a half, so some
// rows may have no height, and a row drawn twice leaves fewer than 10,000 changed.
SheetGeometry varied_sheet() {
  SheetGeometry g{AxisGeometry(1048576, 20.0f), AxisGeometry(16384, 64.0f)};
  std::mt19937 rng(3);
  std::uniform_int_distribution<std::uint32_t> row(0, 1048575);
  std::uniform_int_distribution<int> height(0, 120);
  for (int i = 0; i < 10000; ++i) g.rows.set_size(row(rng), static_cast<float>(height(rng)) / 2.0f);
  for (std::uint32_t c = 0; c < 16384; c += 7) g.columns.set_size(c, 30.0f + static_cast<float>(c % 50));
  return g;
}

ViewportSpec mid_sheet_spec(const SheetGeometry& g) {
  ViewportSpec spec;
  spec.cells_rect = {40, 20, 1960, 1100};
  spec.view_rect = {0, 0, 1960, 1100};
  spec.scroll_y = static_cast<float>(g.rows.length() / 2);
  spec.scroll_x = static_cast<float>(g.columns.length() / 2);
  spec.frozen_rows = 2;
  return spec;
}

void BM_ViewPixelToCell(benchmark::State& state) {
  const SheetGeometry g = varied_sheet();
  const ViewportGeometry vp(g, mid_sheet_spec(g));
  float y = 25.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vp.cell_at({y * 1.7f, y}));
    // y runs from 25 to 1091 and x from 42.5 to about 1855, so each point stays inside the cells
    // rectangle.
    y = y > 1090.0f ? 25.0f : y + 3.25f;
  }
}
BENCHMARK(BM_ViewPixelToCell);

void BM_ViewCellToPixel(benchmark::State& state) {
  const SheetGeometry g = varied_sheet();
  const ViewportGeometry vp(g, mid_sheet_spec(g));
  std::uint32_t row = 524288;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vp.cell_rect(row, 8200));
    row = row > 524400 ? 524288 : row + 1;
  }
}
BENCHMARK(BM_ViewCellToPixel);

void BM_ViewHeightChange(benchmark::State& state) {
  SheetGeometry g = varied_sheet();
  std::uint32_t row = 1000;
  float h = 10.0f;
  for (auto _ : state) {
    g.rows.set_size(row, h);
    // The last row's offset depends on the heights above it, so the edit's effect on later offsets
    // is timed too.
    benchmark::DoNotOptimize(g.rows.offset(1048575));
    // Scatters the edits: 1000 is followed by 220008. The product may wrap at 32 bits without
    // changing the result, as 1048576 is a power of two.
    row = (row * 2654435761u) % 1048576u;
    h = h > 60.0f ? 10.0f : h + 1.5f;
  }
}
BENCHMARK(BM_ViewHeightChange);

}  // namespace
