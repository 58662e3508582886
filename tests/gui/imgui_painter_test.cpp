// The view painter over the toolkit's draw lists, in a headless toolkit
// frame: shapes land at their places in their colours, clips become the
// commands' clip rectangles, turned text turns about its pen origin, and a
// sheet block painted through it puts its fills where the geometry says;
// cell texts are cut at their boxes on the CPU, so a screen of cells stays
// a few draw commands.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/shell/internal/imgui_painter.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/sheet_paint.h"

namespace tabloom::gui {
namespace {

using view::PointF;
using view::RectF;

bool has_vertex(const DrawListCopy& copy, float x, float y, view::Rgba color) {
  return std::any_of(copy.vertices.begin(), copy.vertices.end(), [&](const DrawListCopy::Vertex& v) {
    return std::fabs(v.x - x) < 0.01f && std::fabs(v.y - y) < 0.01f && v.color == color;
  });
}

// The sheet painted at 100 % from A1 into a headless draw list of the size.
DrawListCopy paint_sheet_into_draw_list(const model::Workbook& wb, const model::Sheet& sheet, float width, float height) {
  const view::SheetGeometry geometry = view::SheetGeometry::of_sheet(sheet);
  view::ViewportSpec spec;
  spec.cells_rect = {0, 0, width, height};
  spec.view_rect = spec.cells_rect;
  spec.zoom = 1.0f;
  const view::ViewportGeometry vp(geometry, spec);
  return paint_into_headless_draw_list(width, height, [&](view::Painter& p, const view::TextMeasure& m) {
    view::LayoutCache cache;
    view::paint_viewport(p, view::SheetPaintContext{wb, sheet, vp, m, cache, nullptr, view::DisplayOptions{}});
  });
}

TEST(ImGuiPainter, ShapesAndClipsReachTheDrawList) {
  const view::Rgba red{200, 30, 30, 255};
  const auto copy = paint_into_headless_draw_list(400, 300, [&](view::Painter& p, const view::TextMeasure&) {
    p.fill_rect(RectF{10, 20, 50, 40}, red);
    {
      view::ClipScope clip(p, RectF{100, 100, 150, 130});
      EXPECT_EQ(p.clip(), (RectF{100, 100, 150, 130}));
      p.fill_rect(RectF{90, 90, 200, 200}, view::Rgba{0, 0, 255, 255});
    }
    p.pop_clip();  // an unbalanced pop is ignored
  });
  EXPECT_TRUE(has_vertex(copy, 10, 20, red));
  EXPECT_TRUE(has_vertex(copy, 50, 40, red));
  const bool clipped = std::any_of(copy.commands.begin(), copy.commands.end(), [](const DrawListCopy::Command& c) {
    return c.clip == RectF{100, 100, 150, 130} && c.elements > 0;
  });
  EXPECT_TRUE(clipped);
}

// Level and upright lines of whole pixels are bands on the pixel grid: a
// 1-point line on a pixel's centre covers that pixel alone, one on a pixel
// edge the pixel after the edge, a 2-point line the two pixels about its middle.
TEST(ImGuiPainter, LevelAndUprightLinesFillWholePixels) {
  const view::Rgba grey{225, 225, 225, 255};
  const view::Rgba ink{0, 0, 0, 255};
  const view::Rgba green{16, 124, 65, 255};
  const auto copy = paint_into_headless_draw_list(400, 300, [&](view::Painter& p, const view::TextMeasure&) {
    p.line(PointF{99.5f, 10}, PointF{99.5f, 60}, view::Stroke{1.0f, grey});
    p.line(PointF{20, 50.5f}, PointF{80, 50.5f}, view::Stroke{1.0f, grey});
    p.line(PointF{200, 10}, PointF{200, 60}, view::Stroke{1.0f, ink});
    p.line(PointF{120, 30}, PointF{180, 30}, view::Stroke{2.0f, green});
  });
  for (const auto& [x, y] : {std::pair{99.0f, 10.0f}, {100.0f, 10.0f}, {99.0f, 60.0f}, {100.0f, 60.0f}})
    EXPECT_TRUE(has_vertex(copy, x, y, grey)) << x << "," << y;
  for (const auto& [x, y] : {std::pair{20.0f, 50.0f}, {80.0f, 51.0f}}) EXPECT_TRUE(has_vertex(copy, x, y, grey)) << x << "," << y;
  EXPECT_TRUE(has_vertex(copy, 200, 10, ink));
  EXPECT_TRUE(has_vertex(copy, 201, 60, ink));
  EXPECT_TRUE(has_vertex(copy, 120, 29, green));
  EXPECT_TRUE(has_vertex(copy, 180, 31, green));
  // No vertex of the lines falls between pixels.
  for (const DrawListCopy::Vertex& v : copy.vertices) {
    if (v.color.a == 0) continue;
    EXPECT_EQ(v.x, std::round(v.x));
    EXPECT_EQ(v.y, std::round(v.y));
  }
}

TEST(ImGuiPainter, TurnedTextTurnsAboutItsPenOrigin) {
  const view::Rgba ink{10, 10, 10, 255};
  auto glyph_box = [&](float angle) {
    const auto copy = paint_into_headless_draw_list(400, 300, [&](view::Painter& p, const view::TextMeasure& m) {
      view::FontSpec font;
      font.size = 20;
      p.draw_text(view::TextRun{"Upward", font, PointF{200, 200}, angle, m.advance("Upward", font), ink, std::nullopt, std::nullopt});
    });
    RectF box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& v : copy.vertices) {
      if (!(v.color == ink)) continue;
      box = RectF{std::min(box.left, v.x), std::min(box.top, v.y), std::max(box.right, v.x), std::max(box.bottom, v.y)};
    }
    return box;
  };
  const RectF flat = glyph_box(0.0f);
  EXPECT_GT(flat.right - flat.left, 40.0f);  // runs to the right of the origin
  EXPECT_LT(flat.bottom, 206.0f);
  const RectF up = glyph_box(std::numbers::pi_v<float> / 2);
  EXPECT_LT(up.top, 160.0f);  // rises above the origin
  EXPECT_GT(up.bottom, 195.0f);
  EXPECT_LT(up.right - up.left, 30.0f);
  EXPECT_LT(up.right, 206.0f);  // the glyphs' tops lean to the left of the baseline
}

TEST(ImGuiPainter, ASheetBlockPaintsThroughTheDrawList) {
  model::Workbook wb = model::Workbook::without_sheets();
  wb.push_sheet(model::Sheet("S"));
  model::Sheet& sheet = *wb.sheet_mut(0);
  model::Style blue;
  blue.fill = model::Fill::solid(model::Color::rgb(68, 114, 196));
  model::Cell cell = model::Cell::from_value(core::Value::text("Header"));
  cell.style = wb.styles.intern(blue);
  sheet.set_cell(1, 1, std::move(cell));
  const DrawListCopy copy = paint_sheet_into_draw_list(wb, sheet, 400, 300);
  // B2's fill at 64..128 × 20..40, gridlines in their grey.
  EXPECT_TRUE(has_vertex(copy, 64, 20, view::Rgba{68, 114, 196, 255}));
  EXPECT_TRUE(has_vertex(copy, 128, 40, view::Rgba{68, 114, 196, 255}));
  const bool grid = std::any_of(copy.vertices.begin(), copy.vertices.end(),
                                [](const auto& v) { return v.color == view::Rgba{225, 225, 225, 255}; });
  EXPECT_TRUE(grid);
}

// Vertices of the colour, and whether all of them lie inside the box.
std::vector<DrawListCopy::Vertex> of_colour(const DrawListCopy& copy, view::Rgba color) {
  std::vector<DrawListCopy::Vertex> out;
  for (const auto& v : copy.vertices)
    if (v.color == color) out.push_back(v);
  return out;
}

std::size_t drawn_commands(const DrawListCopy& copy) {
  return static_cast<std::size_t>(std::count_if(copy.commands.begin(), copy.commands.end(),
                                                [](const DrawListCopy::Command& c) { return c.elements > 0; }));
}

// Text cut at a box: every glyph corner inside it, glyphs crossing the
// edge cut there (not dropped), and no clip change of its own.
TEST(ImGuiPainter, TextInABoxIsCutAtTheBoxWithoutAClipChange) {
  const view::Rgba ink{20, 90, 160, 255};
  struct Case {
    const char* name;
    std::string text;
    float angle;
    RectF box;
    bool cut_right;  // a glyph crosses the right edge
  };
  const Case cases[] = {
      {"one line", "Overflowing text of a cell", 0.0f, RectF{100, 80, 166, 110}, true},
      {"lines", "First line\nSecond line runs on", 0.0f, RectF{100, 80, 166, 110}, true},
      {"turned", "Turned text runs up", std::numbers::pi_v<float> / 6, RectF{100, 40, 171, 100}, true},
      {"inside", "Fits", 0.0f, RectF{100, 80, 171, 110}, false},
      {"outside", "Gone", 0.0f, RectF{300, 80, 350, 110}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto paint = [&](bool cut) {
      return paint_into_headless_draw_list(400, 300, [&](view::Painter& p, const view::TextMeasure& m) {
        view::FontSpec font;
        font.size = 16;
        const view::TextRun run{c.text, font, PointF{102, 100}, c.angle, m.advance(c.text, font), ink, std::nullopt, std::nullopt};
        if (cut) {
          p.draw_text_in(run, c.box);
        } else {
          p.draw_text(run);
        }
      });
    };
    const DrawListCopy whole = paint(false);
    const DrawListCopy cut = paint(true);
    EXPECT_LE(drawn_commands(cut), drawn_commands(whole));
    EXPECT_LE(drawn_commands(cut), 1u);
    const auto inked = of_colour(cut, ink);
    for (const auto& v : inked) {
      EXPECT_GE(v.x, c.box.left - 0.01f);
      EXPECT_LE(v.x, c.box.right + 0.01f);
      EXPECT_GE(v.y, c.box.top - 0.01f);
      EXPECT_LE(v.y, c.box.bottom + 0.01f);
    }
    const bool on_edge = std::any_of(inked.begin(), inked.end(),
                                     [&](const auto& v) { return std::fabs(v.x - c.box.right) < 0.01f; });
    EXPECT_EQ(on_edge, c.cut_right);
    if (std::string(c.name) == "inside") {
      EXPECT_EQ(inked.size(), of_colour(whole, ink).size());
    }
    if (std::string(c.name) == "outside") {
      EXPECT_TRUE(inked.empty());
    }
  }
}

// A 4K screen of cells whose texts run past their cells: one clip and a
// few draw commands for the whole pane (not one per cell), and each
// column's text stays in its column (the texts of even and odd columns
// differ in colour).
TEST(ImGuiPainter, AScreenOfCutTextsIsAFewDrawCommands) {
  model::Workbook wb = model::Workbook::without_sheets();
  wb.push_sheet(model::Sheet("S"));
  model::Sheet& sheet = *wb.sheet_mut(0);
  const view::Rgba even{200, 20, 20, 255};
  const view::Rgba odd{20, 20, 200, 255};
  model::Style red;
  red.font.color = model::Color::rgb(even.r, even.g, even.b);
  model::Style blue;
  blue.font.color = model::Color::rgb(odd.r, odd.g, odd.b);
  const auto red_id = wb.styles.intern(red);
  const auto blue_id = wb.styles.intern(blue);
  constexpr std::uint32_t kRowsShown = 110;
  constexpr std::uint32_t kColumnsShown = 61;
  for (std::uint32_t r = 0; r < kRowsShown; ++r)
    for (std::uint32_t c = 0; c < kColumnsShown; ++c) {
      model::Cell cell = model::Cell::from_value(core::Value::text("Longer than its cell " + std::to_string(r * 100 + c)));
      cell.style = c % 2 == 0 ? red_id : blue_id;
      sheet.set_cell(r, c, std::move(cell));
    }
  const DrawListCopy copy = paint_sheet_into_draw_list(wb, sheet, 3840, 2160);
  // One clip for the whole pane: the commands differ only where the toolkit
  // starts a new one every 65,536 vertices.
  EXPECT_LE(drawn_commands(copy), copy.vertices.size() / 65536 + 2);
  for (const DrawListCopy::Command& c : copy.commands) EXPECT_EQ(c.clip, copy.commands.front().clip);
  for (const auto& [colour, parity] : {std::pair{even, 0}, std::pair{odd, 1}}) {
    const auto inked = of_colour(copy, colour);
    EXPECT_GT(inked.size(), 60u * 100u);
    std::size_t outside = 0;
    for (const auto& v : inked) {
      const float column = v.x / 64.0f;
      const float edge = std::round(column);
      if (std::fabs(column - edge) < 0.001f) continue;  // on a column edge: cut there
      if (v.x > 3840.0f) continue;                       // past the view: the pane's clip cuts it
      outside += static_cast<int>(std::floor(column)) % 2 != parity;
    }
    EXPECT_EQ(outside, 0u);
  }
}

// A patterned fill shows on screen as one flat colour: per channel
// (foreground + 3 × background) / 4, automatic foreground black and
// automatic background white, whatever the pattern's share of set pixels.
TEST(ImGuiPainter, PatternedFillsShowTheirFlatColour) {
  struct Case {
    model::PatternType pattern;
    model::Color fg;
    model::Color bg;
    view::Rgba shown;
  };
  const Case cases[] = {
      {model::PatternType::Gray50, model::Color::rgb(255, 0, 0), model::Color::rgb(255, 255, 255), view::Rgba{255, 191, 191, 255}},
      {model::PatternType::Gray50, model::Color::automatic(), model::Color::automatic(), view::Rgba{191, 191, 191, 255}},
      {model::PatternType::Gray125, model::Color::rgb(0, 128, 0), model::Color::automatic(), view::Rgba{191, 223, 191, 255}},
      {model::PatternType::DarkHorizontal, model::Color::rgb(0, 0, 255), model::Color::rgb(255, 255, 0), view::Rgba{191, 191, 63, 255}},
      {model::PatternType::Gray75, model::Color::automatic(), model::Color::rgb(10, 20, 30), view::Rgba{7, 15, 22, 255}},
  };
  for (const Case& c : cases) {
    model::Workbook wb = model::Workbook::without_sheets();
    wb.push_sheet(model::Sheet("S"));
    model::Sheet& sheet = *wb.sheet_mut(0);
    model::Style style;
    style.fill = model::Fill{c.pattern, c.fg, c.bg, std::nullopt};
    model::Cell cell = model::Cell::from_value(core::Value::number(1));
    cell.style = wb.styles.intern(style);
    sheet.set_cell(1, 1, std::move(cell));
    const DrawListCopy copy = paint_sheet_into_draw_list(wb, sheet, 400, 300);
    SCOPED_TRACE(static_cast<int>(c.pattern));
    // B2 at 64..128 × 20..40 in the one colour.
    EXPECT_TRUE(has_vertex(copy, 64, 20, c.shown));
    EXPECT_TRUE(has_vertex(copy, 128, 40, c.shown));
  }
}

}  // namespace
}  // namespace tabloom::gui
