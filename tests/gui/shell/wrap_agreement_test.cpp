// A wrapped cell breaks its lines at the same places in the grid and on its
// printed page: the grid's painter in the real interface atlas (its lines
// as recorded, measured as the window measures them) against the text the
// PDF reads back (pdftotext, run as a program), for Japanese text whose
// ideographic commas and full stops may never start a line.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/value.h"
#include "engine/print/export.h"
#include "gui/app/internal/app.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/toolkit_input.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pdf_page_text.h"
#include "view/layout_cache.h"
#include "view/recording_painter.h"
#include "view/sheet_paint.h"

namespace tabloom::gui {
namespace {

namespace fs = std::filesystem;

// One sheet whose A1 holds the text wrapped, column A `width` pixels wide.
model::Workbook wrapped_book(const std::string& text, float width) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.cols[0].size = width;
  sheet.rows[0].size = 200;
  model::Style style;
  style.font.name = "Calibri";
  style.align.wrap = true;
  model::Cell cell = model::Cell::from_value(core::Value::text(text));
  cell.style = wb.styles.intern(style);
  sheet.set_cell(0, 0, cell);
  wb.push_sheet(std::move(sheet));
  return wb;
}

// The lines the grid draws A1's text in, top to bottom.
std::vector<std::string> grid_lines(HeadlessToolkit& toolkit, const model::Workbook& wb) {
  const model::Sheet& sheet = *wb.sheets.front();
  const view::SheetGeometry geometry = view::SheetGeometry::of_sheet(sheet);
  view::ViewportSpec spec;
  spec.cells_rect = {0, 0, 800, 600};
  spec.view_rect = spec.cells_rect;
  spec.zoom = 1.0f;
  const view::ViewportGeometry vp(geometry, spec);
  std::vector<view::PaintedShape> shapes;
  toolkit.frame(InputBatch{}, [&] {
    // The grid's own font choice (the window's draw of the sheet).
    CellFontMemo cell_fonts;
    const ImFontResolver fonts = [&cell_fonts](const view::FontSpec& f, std::string_view text) -> ImFont* {
      return f.family.empty() ? nullptr : cell_fonts.font_for(f.family, f.bold, f.italic, text);
    };
    ImGuiPainter painter(ImGui::GetWindowDrawList(), fonts);
    view::RecordingPainter recording(&painter);
    const ImGuiTextMeasure measure(fonts);
    view::LayoutCache cache;
    view::paint_viewport(recording, view::SheetPaintContext{wb, sheet, vp, measure, cache, nullptr, view::DisplayOptions{}});
    shapes = recording.take();
  });
  std::vector<std::pair<float, std::string>> lines;
  for (const view::PaintedShape& s : shapes) {
    if (s.kind == view::PaintedShape::Kind::Text && !s.text.empty() && !s.points.empty()) {
      lines.emplace_back(s.points.front().y, s.text);
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& l : lines) out.push_back(std::move(l.second));
  return out;
}

// The lines pdftotext reads from the printed page, the empty ones left out.
std::vector<std::string> pdf_lines(const model::Workbook& wb, const fs::path& file) {
  std::ofstream(file, std::ios::binary) << engine::print::export_pdf(wb, {}).bytes;
  std::istringstream text(engine::print::test::command_output("pdftotext '" + file.string() + "' -"));
  std::vector<std::string> out;
  for (std::string line; std::getline(text, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
    while (!line.empty() && line.front() == '\f') line.erase(0, 1);
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// Off until the grid measures ideographs as the page does: at 11 points
// the grid's atlas gives an ideograph 11.28 points, the page 11, so the
// grid breaks a character earlier in a narrow column.
TEST(WrapAgreement, DISABLED_AWrappedJapaneseCellBreaksAtTheSamePlacesInTheGridAndThePdf) {
  if (!engine::print::test::tool_installed("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  // 各部署、各担当者は確認してください。
  const std::string text =
      "\xE5\x90\x84\xE9\x83\xA8\xE7\xBD\xB2\xE3\x80\x81\xE5\x90\x84\xE6\x8B\x85\xE5\xBD\x93\xE8\x80\x85\xE3\x81\xAF"
      "\xE7\xA2\xBA\xE8\xAA\x8D\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82";
  const std::string comma = "\xE3\x80\x81";
  const std::string full_stop = "\xE3\x80\x82";
  HeadlessToolkit toolkit(800, 600, false);
  note_wanted_glyphs(text);
  rebuild_toolkit_fonts(FontBuild{});
  const fs::path dir = fs::temp_directory_path() / ("yxo_wrap_agreement_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Widths that put a break just before the comma or the full stop, and
  // others between ideographs.
  int wrapped = 0;
  for (const float width : {40.0f, 48.0f, 56.0f, 64.0f, 80.0f, 100.0f}) {
    SCOPED_TRACE(width);
    const model::Workbook wb = wrapped_book(text, width);
    const std::vector<std::string> grid = grid_lines(toolkit, wb);
    const std::vector<std::string> pdf = pdf_lines(wb, dir / ("w" + std::to_string(static_cast<int>(width)) + ".pdf"));
    EXPECT_EQ(grid, pdf);
    std::string joined;
    for (const std::string& line : grid) {
      EXPECT_FALSE(line.starts_with(comma) || line.starts_with(full_stop)) << line;
      joined += line;
    }
    EXPECT_EQ(joined, text);
    if (grid.size() > 1) ++wrapped;
  }
  EXPECT_GE(wrapped, 5);  // the cases wrap
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tabloom::gui
