// A General number in a column too narrow for all its digits shows the
// longest form that fits as the cell's own font draws it, at any zoom: the
// screen (pixels) and the printed page (points) show the same digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/sheet.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"
#include "view/cell_layout.h"
#include "view/font_choice.h"
#include "view/recording_painter.h"
#include "view/sheet_paint.h"
#include "view/text_measure.h"

namespace tabloom::view {
namespace {

// The text painted for A1 holding the number in the family, at the zoom.
std::string painted_number(double number, const char* family, float zoom, const TextMeasure& measure) {
  model::Workbook wb = model::Workbook::without_sheets();
  wb.push_sheet(model::Sheet("S"));
  model::Sheet& sheet = *wb.sheet_mut(0);
  model::Style style;
  style.font.name = family;
  model::Cell cell = model::Cell::from_value(core::Value::number(number));
  cell.style = wb.styles.intern(style);
  sheet.set_cell(0, 0, cell);
  const SheetGeometry geometry = SheetGeometry::of_sheet(sheet);
  ViewportSpec spec;
  spec.cells_rect = {0, 0, 400 * zoom, 200 * zoom};
  spec.view_rect = spec.cells_rect;
  spec.zoom = zoom;
  const ViewportGeometry vp(geometry, spec);
  LayoutCache cache;
  RecordingPainter rec;
  SheetPaintContext ctx{wb, sheet, vp, measure, cache, nullptr, DisplayOptions{}};
  paint_cells(rec, ctx, 0, 0, 0, 0);
  for (const PaintedShape& s : rec.shapes) {
    if (s.kind == PaintedShape::Kind::Text) return s.text;
  }
  return {};
}

TEST(GeneralFit, TheDigitsShownAreThoseTheDrawnFontFitsAtEveryZoom) {
  const ShapingText& shaping = shared_shaping_text();
  if (!shaping.has_fonts()) GTEST_SKIP() << "no system fonts";
  const model::Sheet sheet("S");
  const float column = sheet.col_width(0);
  for (const char* family : {"Calibri", "Cambria", "Arial", "Courier New", "DejaVu Serif"}) {
    for (const double number : {1234.5678, 0.123456789, 98765432.1}) {
      SCOPED_TRACE(std::string(family) + " " + std::to_string(number));
      const std::string screen = painted_number(number, family, 1.0f, shaping);
      ASSERT_FALSE(screen.empty());
      // The paper's unit: points, three quarters of a pixel.
      EXPECT_EQ(painted_number(number, family, 0.75f, shaping), screen);
      EXPECT_EQ(painted_number(number, family, 2.0f, shaping), screen);
      // The longest form that fits between the paddings, and no longer.
      model::Font f;
      f.name = family;
      const FontSpec font = cell_font(f, 1.0f);
      const float room = column - 2.0f * kCellTextPadding;
      EXPECT_LE(shaping.advance(screen, font), room) << screen;
      const auto longer = numfmt::general_number_text(number, static_cast<std::int32_t>(screen.size()) + 1, core::Region::EnUS);
      if (longer && *longer != screen && longer->size() <= 11) {
        EXPECT_GT(shaping.advance(*longer, font), room) << *longer;
      }
    }
  }
}

}  // namespace
}  // namespace tabloom::view
