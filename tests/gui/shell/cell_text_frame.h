// A text drawn into a toolkit draw list as the grid draws a cell's text: in
// its workbook font, through the grid's own font choice and painter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"
#include "view/painter.h"

struct ImDrawList;

namespace tabloom::gui::test {

inline void paint_cell_text(ImDrawList* list, const std::string& text, const view::FontSpec& font, view::PointF at) {
  CellFontMemo cell_fonts;
  const ImFontResolver fonts = [&cell_fonts](const view::FontSpec& f, std::string_view t) -> ImFont* {
    return cell_fonts.font_for(f.family, f.bold, f.italic, t);
  };
  ImGuiPainter painter(list, fonts);
  painter.draw_text(view::TextRun{text, font, at, 0.0f, 0.0f, view::Rgba{0, 0, 0, 255}, std::nullopt, std::nullopt});
}

}  // namespace tabloom::gui::test
