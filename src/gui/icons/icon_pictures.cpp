// The pictures of the icon set, each a handful of primitives on the 16-unit
// grid: outlines and glyphs in the caller's colour, secondary marks muted,
// arrows and highlights in the fixed accents that look alike in both themes.
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "gui/icons/internal/icons.h"

namespace tabloom::gui {

namespace {

using Pts = std::initializer_list<IconPoint>;

// The accents are fixed values, so a shape drawn in one of them ignores the colour given to
// paint_icon. Only shapes using the canvas's main or muted colour follow the caller.
constexpr IconColor kIconBlue{43, 124, 211, 255};
constexpr IconColor kIconOrange{232, 125, 43, 255};
constexpr IconColor kIconGold{242, 195, 46, 255};
constexpr IconColor kIconRed{209, 59, 47, 255};
constexpr IconColor kIconGreen{16, 124, 65, 255};
constexpr IconColor kIconPurple{136, 85, 200, 255};
constexpr IconColor kIconWhite{255, 255, 255, 255};
constexpr IconColor kIconLightBlue{214, 230, 247, 255};

// The span borrows the list's array, which lives only until the end of the full expression that
// wrote the braces. It may be passed straight into a drawing call but must not be kept.
std::span<const IconPoint> pts(Pts p) { return {p.begin(), p.size()}; }

// The drawing of one icon: the canvas with short names for its primitives.
struct Pen {
  // Borrowed, so the canvas has to outlive the pen; paint_icon declares the canvas first for this
  // reason.
  const IconCanvas& c;
  // Lines without a width take icon_line's nominal 1.15; poly is the one to use where a stroke
  // must be heavier or lighter.
  void line(Pts p) const { icon_line(c, pts(p), c.main); }
  void line(Pts p, IconColor col) const { icon_line(c, pts(p), col); }
  void poly(Pts p, IconColor col, float width) const { icon_polyline(c, pts(p), col, width); }
  void fill(Pts p, IconColor col) const { icon_polygon(c, pts(p), col); }
  void rect(float x, float y, float w, float h, std::optional<IconColor> f, std::optional<IconColor> o) const {
    icon_rect(c, x, y, w, h, f, o);
  }
  void circle(float x, float y, float r, std::optional<IconColor> f, std::optional<IconColor> o) const {
    icon_circle(c, x, y, r, f, o);
  }
  void text(float x, float y, std::string_view t, float size, IconColor col, bool bold = false,
            bool italic = false) const {
    icon_text(c, x, y, t, size, col, bold, italic);
  }
  // A white sheet outlined in the main colour.
  void page(float x, float y, float w, float h) const { rect(x, y, w, h, kIconWhite, c.main); }
  // Muted text lines from x0 to x1 at each y.
  void lines(float x0, float x1, std::initializer_list<float> ys) const {
    for (float y : ys) line({{x0, y}, {x1, y}}, c.muted);
  }
};

// The rules at 6 and 10 cut the 12-unit square, which runs from 2 to 14, into three rows and three
// columns of 4 units. They are drawn after the frame, so their muted ends lie over it.
void paint_sheet_grid(const Pen& p) {
  p.rect(2, 2, 12, 12, std::nullopt, p.c.main);
  p.lines(2, 14, {6, 10});
  p.line({{6, 2}, {6, 14}}, p.c.muted);
  p.line({{10, 2}, {10, 14}}, p.c.muted);
}

// An open eye: the lid's outline and the pupil.
void paint_eye(const Pen& p, IconColor colour) {
  // The last point repeats the first to close the lid. The outline is symmetric about (8, 8),
  // reaching 6.5 units to the sides and 4.3 up and down, so the pupil belongs at that centre.
  p.poly({{1.5f, 8}, {3.5f, 5.4f}, {5.8f, 4.1f}, {8, 3.7f}, {10.2f, 4.1f}, {12.5f, 5.4f}, {14.5f, 8},
          {12.5f, 10.6f}, {10.2f, 11.9f}, {8, 12.3f}, {5.8f, 11.9f}, {3.5f, 10.6f}, {1.5f, 8}},
         colour, 1.2f);
  p.circle(8, 8, 2.2f, colour, std::nullopt);
}

void paint_magnifier(const Pen& p) {
  p.circle(6.5f, 6.5f, 4, std::nullopt, p.c.main);
  // The handle starts just outside the lens: along the diagonal the rim lies at 6.5 + 4 × 0.707,
  // about 9.33, and the stroke begins at 9.5.
  p.poly({{9.5f, 9.5f}, {14, 14}}, p.c.main, 1.6f);
}

void paint_bar_chart(const Pen& p) {
  p.line({{2, 14}, {14, 14}});
  // The top and the height of a bar must add up to 14 for it to stand on the axis: 8 + 6, 4 + 10
  // and 6 + 8. Changing a bar's height means moving its top as well.
  p.rect(3, 8, 2.5f, 6, kIconBlue, std::nullopt);
  p.rect(6.8f, 4, 2.5f, 10, kIconGreen, std::nullopt);
  p.rect(10.6f, 6, 2.5f, 8, kIconOrange, std::nullopt);
}

void paint_line_chart(const Pen& p) {
  p.line({{2, 14}, {14, 14}});
  p.poly({{2, 11}, {5.5f, 7}, {8.5f, 9.5f}, {13.5f, 3.5f}}, kIconBlue, 1.5f);
}

void paint_page_with_line(const Pen& p) {
  p.page(3.5f, 1.5f, 9, 13);
  p.line({{3.5f, 4.5f}, {12.5f, 4.5f}});
}

// The white sheet is laid down first, then the header band over its top 3 units, then the rules.
// The column rule starts at 6, below the header, and the row rule at 9.5 halves the body between 6
// and 13.
void paint_table(const Pen& p) {
  p.rect(2, 3, 12, 10, kIconWhite, p.c.main);
  p.rect(2, 3, 12, 3, kIconBlue, std::nullopt);
  p.lines(2, 14, {9.5f});
  p.line({{8, 6}, {8, 13}}, p.c.muted);
}

// The colour is a parameter because the same grid is the whole picture for all borders, in the
// main colour, and only a muted background for the bottom border.
void paint_four_cells(const Pen& p, IconColor col) {
  p.rect(2.5f, 2.5f, 11, 11, std::nullopt, col);
  p.line({{8, 2.5f}, {8, 13.5f}}, col);
  p.line({{2.5f, 8}, {13.5f, 8}}, col);
}

// The inner cross is drawn muted and first, so the outline in the main colour covers its ends. The
// width is all that separates the normal outside border from the thick one.
void paint_outside_borders(const Pen& p, float width) {
  p.line({{8, 2.5f}, {8, 13.5f}}, p.c.muted);
  p.line({{2.5f, 8}, {13.5f, 8}}, p.c.muted);
  // An array and not a braced list in the call, because icon_polyline takes a span. The fifth
  // point repeats the first to close the square.
  const IconPoint outline[] = {{2.5f, 2.5f}, {13.5f, 2.5f}, {13.5f, 13.5f}, {2.5f, 13.5f}, {2.5f, 2.5f}};
  icon_polyline(p.c, outline, p.c.main, width);
}

// Body and tail together are not convex, so they are filled as a rectangle and a triangle that
// share the edge at y 10.5. One stroke then runs round both, leaving no line where the tail joins
// the body.
void paint_speech_bubble(const Pen& p, IconColor fill) {
  p.fill({{2, 3}, {14, 3}, {14, 10.5f}, {2, 10.5f}}, fill);
  p.fill({{4.5f, 10.5f}, {8, 10.5f}, {4.5f, 13.5f}}, fill);
  p.poly({{2, 3}, {14, 3}, {14, 10.5f}, {8, 10.5f}, {4.5f, 13.5f}, {4.5f, 10.5f}, {2, 10.5f}, {2, 3}}, p.c.main,
         1.1f);
}

// The common background of the insert, delete and format cells icons. They draw their own marks
// after calling it, since its white fill would cover anything already there.
void paint_cell_block(const Pen& p) {
  p.rect(2, 2, 12, 12, kIconWhite, p.c.muted);
  p.lines(3.5f, 12.5f, {5, 8, 11});
}

void paint_folded_page(const Pen& p) {
  p.fill({{3.5f, 1.5f}, {10, 1.5f}, {12.5f, 4}, {12.5f, 14.5f}, {3.5f, 14.5f}}, kIconWhite);
  // One stroke draws the sheet and its fold: it starts at (10, 1.5), runs round the page back to
  // that point, then goes down to (10, 4) and across to (12.5, 4) for the turned corner.
  p.line({{10, 1.5f}, {3.5f, 1.5f}, {3.5f, 14.5f}, {12.5f, 14.5f}, {12.5f, 4}, {10, 1.5f}, {10, 4}, {12.5f, 4}});
}

void paint_page_band(const Pen& p, bool top) {
  p.page(3.5f, 1.5f, 9, 13);
  // The band is 3 units high and flush with the page, which spans 1.5 to 14.5, so the lower one
  // starts at 14.5 - 3 = 11.5.
  p.rect(3.5f, top ? 1.5f : 11.5f, 9, 3, kIconBlue, std::nullopt);
}

// Only the letters change places; the arrow points down in both directions of sorting, from the
// first letter to the last.
void paint_az(const Pen& p, bool descending) {
  p.text(5, 4.5f, descending ? "Z" : "A", 6, p.c.main, true);
  p.text(5, 11.5f, descending ? "A" : "Z", 6, p.c.main, true);
  p.poly({{11, 2.5f}, {11, 13}}, kIconBlue, 1.2f);
  p.fill({{8.5f, 10.5f}, {13.5f, 10.5f}, {11, 14}}, kIconBlue);
}

// The text lines start at x 7 to leave the bracket free, and the callers add a sign of their own
// that tells group, ungroup and subtotal apart.
void paint_outline_bracket(const Pen& p) {
  p.line({{3, 3}, {3, 13}, {6, 13}});
  p.lines(7, 14, {4, 7, 10});
}

// The shape is described in a box 12 units wide and scaled by k, so size is the width of the rim.
// At size 5, k is about 0.417 and the funnel is 5 wide and about 4.6 high.
void paint_funnel(const Pen& p, float x, float y, float size) {
  const float k = size / 12;
  // The funnel narrows sharply at its neck and is not convex, so the cone and the spout are filled
  // as two polygons that share the edge at 5.5 × k.
  p.fill({{x, y}, {x + 12 * k, y}, {x + 7.5f * k, y + 5.5f * k}, {x + 4.5f * k, y + 5.5f * k}}, p.c.main);
  p.fill({{x + 4.5f * k, y + 5.5f * k}, {x + 7.5f * k, y + 5.5f * k}, {x + 7.5f * k, y + 11 * k},
          {x + 4.5f * k, y + 9.5f * k}},
         p.c.main);
}

// Redo is the same drawing with the x of its control points and arrow tip passed through mirror_x,
// so both icons change together when the curve is edited.
void paint_undo(const Pen& p, bool mirrored) {
  // The cubic curve through (4, 7), (9, 3), (15, 6), (12, 12.5), stroked 1.2 points wide.
  const IconPoint c0{mirror_x(4, mirrored), 7}, c1{mirror_x(9, mirrored), 3}, c2{mirror_x(15, mirrored), 6},
      c3{mirror_x(12, mirrored), 12.5f};
  std::vector<IconPoint> curve;
  constexpr int kSteps = 16;
  // The loop includes both ends, giving 17 points for 16 segments. Unmirrored, the middle one at t
  // = 0.5 is x = (4 + 3 × 9 + 3 × 15 + 12) / 8 = 11 and y = (7 + 3 × 3 + 3 × 6 + 12.5) / 8, about
  // 5.8.
  for (int i = 0; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps, u = 1 - t;
    const float x = u * u * u * c0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * c3.x;
    const float y = u * u * u * c0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * c3.y;
    curve.push_back(icon_point(p.c, x, y));
  }
  // The points were already placed by icon_point, so they go straight to the painter;
  // icon_polyline would place them a second time. This also skips icon_stroke_width, so the width
  // is 1.2 at any icon size.
  p.c.painter.polyline(curve, p.c.main, 1.2f, false);
  p.fill({{mirror_x(2.5f, mirrored), 7.5f}, {mirror_x(6.5f, mirrored), 4.5f}, {mirror_x(6.5f, mirrored), 9.5f}},
         p.c.main);
}

void paint_text_lines_aligned(const Pen& p, int where) {
  const float lengths[] = {12, 8, 12, 8};
  const float ys[] = {3.5f, 6.5f, 9.5f, 12.5f};
  for (int i = 0; i < 4; ++i) {
    // The lines keep to the edge at 2, the centre at 8 or the edge at 14, for where 0, 1 and
    // anything else. A line of length 8 thus starts at 2, 4 or 6, while the 12-unit lines start at
    // 2 in all three.
    const float x0 = where == 0 ? 2 : (where == 1 ? 8 - lengths[i] / 2 : 14 - lengths[i]);
    p.line({{x0, ys[i]}, {x0 + lengths[i], ys[i]}});
  }
}

// The optional bar is the edge the lines rest against: above them for top, below them for bottom.
// Middle alignment passes nullopt and gets none.
void paint_vertical_align(const Pen& p, float y0, float y1, float y2, std::optional<float> bar) {
  p.line({{3, y0}, {13, y0}});
  p.line({{5, y1}, {11, y1}});
  p.line({{3, y2}, {13, y2}});
  if (bar) p.line({{1.5f, *bar}, {14.5f, *bar}}, p.c.muted);
}

void paint_indent(const Pen& p, bool increase) {
  // The outer lines keep the full width while the two inner ones start at x 7, which leaves room
  // for the arrow on the left. The arrow's direction alone tells the two icons apart.
  p.line({{2, 3.5f}, {14, 3.5f}});
  p.line({{7, 6.5f}, {14, 6.5f}});
  p.line({{7, 9.5f}, {14, 9.5f}});
  p.line({{2, 12.5f}, {14, 12.5f}});
  if (increase) {
    p.fill({{2, 6}, {5, 8}, {2, 10}}, kIconBlue);
  } else {
    p.fill({{5, 6}, {2, 8}, {5, 10}}, kIconBlue);
  }
}

void paint_decimals(const Pen& p, bool increase) {
  p.text(6.5f, 4.5f, increase ? ".0" : ".00", 5.5f, p.c.main);
  p.text(6.5f, 11.5f, increase ? ".00" : ".0", 5.5f, p.c.main);
  p.poly({{13, increase ? 3.0f : 13.0f}, {13, increase ? 13.0f : 3.0f}}, kIconBlue, 1.2f);
  if (increase) {
    p.fill({{11, 10.5f}, {15, 10.5f}, {13, 13.5f}}, kIconBlue);
  } else {
    p.fill({{11, 5.5f}, {15, 5.5f}, {13, 2.5f}}, kIconBlue);
  }
}

void paint_page_number(const Pen& p, bool of_pages) {
  // The second sheet has to come before the front page, whose white fill hides all of it but a
  // strip along the top and the right.
  if (of_pages) p.rect(5, 1, 9, 12, std::nullopt, p.c.muted);
  p.page(2.5f, 3, 9, 12);
  // The strokes form a slanted number sign: the upright ones shift half a unit to the left over
  // their height, and the lower crossbar sits 0.2 further left than the upper one.
  p.poly({{5.5f, 6}, {5, 12}}, kIconBlue, 1.1f);
  p.poly({{8.5f, 6}, {8, 12}}, kIconBlue, 1.1f);
  p.poly({{4, 7.5f}, {10, 7.5f}}, kIconBlue, 1.1f);
  p.poly({{3.8f, 10.5f}, {9.8f, 10.5f}}, kIconBlue, 1.1f);
}

// One of three switches that paint_icon runs in turn for the same icon. An icon handled in two of
// them would be drawn twice, one over the other, so a new icon belongs in just one.
void paint_picture_a(const Pen& p, Icon icon) {
  switch (icon) {
    case Icon::Paste:
      p.rect(2.5f, 2.5f, 9, 12, IconColor{200, 155, 92, 255}, std::nullopt);
      p.rect(5, 1.5f, 4, 2.5f, IconColor{138, 138, 138, 255}, std::nullopt);
      // The sheet comes after the board and its clip because it lies on top and hides the board's
      // lower right part.
      p.page(7, 6, 7, 8.5f);
      p.lines(8.5f, 12.5f, {8.5f, 10.5f, 12.5f});
      break;
    case Icon::Cut:
      p.circle(4.5f, 12, 2, std::nullopt, p.c.main);
      p.circle(11.5f, 12, 2, std::nullopt, p.c.main);
      // The blades cross at about (8, 6.9), so the one that starts at the left ring ends at the
      // upper right, and the other the reverse.
      p.line({{5.8f, 10.5f}, {11, 2}});
      p.line({{10.2f, 10.5f}, {5, 2}});
      break;
    case Icon::Copy:
      p.page(2, 2, 8, 10);
      // The second sheet covers the first where they overlap; its white fill is what makes it look
      // like it lies in front.
      p.page(6, 4.5f, 8, 10);
      break;
    case Icon::FormatPainter:
      p.rect(2, 2, 10, 4.5f, kIconGold, p.c.main);
      p.line({{12, 4.2f}, {14, 4.2f}, {14, 8}, {8, 8}, {8, 10}});
      p.poly({{8, 10}, {8, 14.5f}}, p.c.main, 2.2f);
      break;
    case Icon::Bold:
      p.text(8, 8.5f, "B", 12, p.c.main, true);
      break;
    case Icon::Italic:
      p.text(8, 8.5f, "I", 12, p.c.main, false, true);
      break;
    case Icon::Underline:
      p.text(8, 7.5f, "U", 11, p.c.main);
      p.line({{4, 14}, {12, 14}});
      break;
    case Icon::Strikethrough:
      p.text(8, 8, "ab", 10, p.c.main);
      p.line({{2.5f, 8.5f}, {13.5f, 8.5f}});
      break;
    case Icon::BottomBorder:
      paint_four_cells(p, p.c.muted);
      // Drawn after the muted grid so that the heavy edge lies over the grid's own bottom line. It
      // runs half a unit past the grid on both sides.
      p.poly({{2, 13.5f}, {14, 13.5f}}, p.c.main, 1.6f);
      break;
    case Icon::AllBorders:
      paint_four_cells(p, p.c.main);
      break;
    case Icon::NoBorder:
      // Six steps of 2.2 span the side exactly, from 2.5 to 2.5 + 5 × 2.2 = 13.5. One pass places
      // a dot on all four sides, so the sides meet in the corners.
      for (int k = 0; k <= 5; ++k) {
        const float v = 2.5f + 2.2f * static_cast<float>(k);
        p.circle(v, 2.5f, 0.4f, p.c.muted, std::nullopt);
        p.circle(v, 13.5f, 0.4f, p.c.muted, std::nullopt);
        p.circle(2.5f, v, 0.4f, p.c.muted, std::nullopt);
        p.circle(13.5f, v, 0.4f, p.c.muted, std::nullopt);
      }
      break;
    case Icon::OutsideBorders:
      paint_outside_borders(p, 1.2f);
      break;
    case Icon::ThickOutsideBorders:
      paint_outside_borders(p, 2.2f);
      break;
    case Icon::FillColor:
      p.fill({{3, 7}, {8, 2}, {13, 7}, {8, 12}}, kIconWhite);
      p.line({{3, 7}, {8, 2}, {13, 7}, {8, 12}, {3, 7}});
      p.circle(13.5f, 11.5f, 1.5f, kIconBlue, std::nullopt);
      break;
    case Icon::FontColor:
      p.text(8, 7, "A", 11, p.c.main);
      break;
    case Icon::AlignTop:
      paint_vertical_align(p, 3, 5.5f, 8, 1.5f);
      break;
    case Icon::AlignMiddle:
      paint_vertical_align(p, 5.5f, 8, 10.5f, std::nullopt);
      break;
    case Icon::AlignBottom:
      paint_vertical_align(p, 8, 10.5f, 13, 14.5f);
      break;
    case Icon::AlignLeft:
      paint_text_lines_aligned(p, 0);
      break;
    case Icon::AlignCenter:
      paint_text_lines_aligned(p, 1);
      break;
    case Icon::AlignRight:
      paint_text_lines_aligned(p, 2);
      break;
    case Icon::Orientation:
      p.text(6, 9, "ab", 8, p.c.main);
      p.poly({{3, 14}, {13, 3}}, kIconBlue, 1.2f);
      p.fill({{13.8f, 2.2f}, {10, 3.2f}, {12.8f, 6}}, kIconBlue);
      break;
    case Icon::DecreaseIndent:
      paint_indent(p, false);
      break;
    case Icon::IncreaseIndent:
      paint_indent(p, true);
      break;
    case Icon::WrapText: {
      // Only the first and last text lines are whole strokes in the main colour; the wrapped line
      // between them is the blue arrow built below.
      p.line({{2, 3.5f}, {14, 3.5f}});
      p.line({{2, 12.5f}, {6, 12.5f}});
      std::vector<IconPoint> arrow;
      // Nine points make a half circle of radius 2.5 around (10, 10). The angle runs from -90 to
      // 90 degrees and y grows downwards, so it goes from (10, 7.5) through (12.5, 10) to (10,
      // 12.5).
      for (int i = 0; i <= 8; ++i) {
        const double a = (static_cast<double>(i) / 8 - 0.5) * std::numbers::pi;
        arrow.push_back(icon_point(p.c, 10 + 2.5f * static_cast<float>(std::cos(a)),
                                   10 + 2.5f * static_cast<float>(std::sin(a))));
      }
      // The straight parts are joined to the ends of the arc afterwards: a run in from the left at
      // y 7.5 and a short run out at y 12.5, where the arrowhead takes over.
      arrow.insert(arrow.begin(), icon_point(p.c, 2, 7.5f));
      arrow.push_back(icon_point(p.c, 8.5f, 12.5f));
      // The arrow holds screen points, as the arc was built with icon_point, so it bypasses
      // icon_polyline. Its width of 1.1 is not scaled with the icon.
      p.c.painter.polyline(arrow, kIconBlue, 1.1f, false);
      p.fill({{7, 12.5f}, {9.5f, 10.5f}, {9.5f, 14.5f}}, kIconBlue);
      break;
    }
    case Icon::MergeCenter:
      p.rect(1.5f, 4, 13, 8, std::nullopt, p.c.main);
      // The shaft stops at 4 and 12, inside the two heads whose tips are at 3 and 13, so its ends
      // do not blunt the tips.
      p.poly({{4, 8}, {12, 8}}, kIconBlue, 1.2f);
      p.fill({{3, 8}, {5.5f, 6}, {5.5f, 10}}, kIconBlue);
      p.fill({{13, 8}, {10.5f, 6}, {10.5f, 10}}, kIconBlue);
      break;
    case Icon::Accounting:
      p.text(8, 8, "$", 12, p.c.main);
      break;
    case Icon::Percent:
      p.text(8, 8, "%", 11, p.c.main);
      break;
    case Icon::Comma:
      p.text(8, 7, ",", 14, p.c.main, true);
      break;
    case Icon::IncreaseDecimal:
      paint_decimals(p, true);
      break;
    case Icon::DecreaseDecimal:
      paint_decimals(p, false);
      break;
    case Icon::ConditionalFormatting:
      p.rect(2, 2, 12, 12, kIconWhite, p.c.muted);
      // The bars share their left edge and grow by 3 units a row, 4, 7 and 10 long, in the manner
      // of data bars.
      p.rect(3, 3.5f, 4, 2.5f, kIconRed, std::nullopt);
      p.rect(3, 7, 7, 2.5f, kIconGold, std::nullopt);
      p.rect(3, 10.5f, 10, 2.5f, kIconBlue, std::nullopt);
      break;
    case Icon::FormatAsTable:
      p.rect(2, 2.5f, 12, 11, kIconWhite, p.c.main);
      p.rect(2, 2.5f, 12, 3, kIconBlue, std::nullopt);
      // The pale band marks one row below the header as a banded row. Like the header it is filled
      // over the sheet's outline.
      p.rect(2, 8.5f, 12, 2.5f, kIconLightBlue, std::nullopt);
      break;
    case Icon::CellStyles:
      p.rect(1.5f, 3, 6, 10, IconColor{198, 239, 206, 255}, std::nullopt);
      p.rect(8.5f, 3, 6, 10, IconColor{255, 199, 206, 255}, std::nullopt);
      p.line({{3, 8}, {6, 8}}, kIconGreen);
      p.line({{10, 8}, {13, 8}}, kIconRed);
      break;
    case Icon::InsertCells:
      paint_cell_block(p);
      p.rect(7.5f, 7.5f, 5, 5, kIconLightBlue, kIconBlue);
      // The plus sign is centred on (4, 4), over the block's upper left corner, so it stays clear
      // of the highlighted cell in the lower right.
      p.poly({{4, 1.5f}, {4, 6.5f}}, kIconGreen, 1.4f);
      p.poly({{1.5f, 4}, {6.5f, 4}}, kIconGreen, 1.4f);
      break;
    case Icon::DeleteCells:
      paint_cell_block(p);
      p.poly({{8.5f, 8.5f}, {13.5f, 13.5f}}, kIconRed, 1.4f);
      p.poly({{13.5f, 8.5f}, {8.5f, 13.5f}}, kIconRed, 1.4f);
      break;
    case Icon::FormatCells:
      paint_cell_block(p);
      p.rect(7.5f, 7.5f, 5, 5, kIconLightBlue, std::nullopt);
      break;
    case Icon::Sum:
      p.text(8, 8, "\u03A3", 13, p.c.main);
      break;
    case Icon::FillDown:
      p.page(4, 1.5f, 5, 13);
      p.poly({{12, 3}, {12, 12}}, kIconBlue, 1.3f);
      p.fill({{10, 10.5f}, {14, 10.5f}, {12, 14}}, kIconBlue);
      break;
    case Icon::Clear:
      // The eraser is a slanted block in two shades. Both polygons contain the edge from (8, 4) to
      // (12, 8), and must keep it in common or a gap opens between them.
      p.fill({{2, 10}, {8, 4}, {12, 8}, {6, 14}}, IconColor{233, 138, 184, 255});
      p.fill({{8, 4}, {10, 2}, {14, 6}, {12, 8}}, IconColor{182, 78, 134, 255});
      p.line({{5, 14}, {14, 14}});
      break;
    case Icon::SortFilter:
      p.text(4, 4.5f, "A", 5.5f, p.c.main, true);
      p.text(4, 11.5f, "Z", 5.5f, p.c.main, true);
      p.poly({{8, 3}, {8, 12}}, kIconBlue, 1.2f);
      p.fill({{6.5f, 10.5f}, {9.5f, 10.5f}, {8, 13}}, kIconBlue);
      // The small funnel spans 10 to 15 across, to the right of the letters and the arrow, which
      // end at 9.5.
      paint_funnel(p, 10, 6, 5);
      break;
    // Three icons share this picture, so a change to the magnifier shows in all of them.
    case Icon::FindSelect:
    case Icon::Zoom:
    case Icon::Search:
      paint_magnifier(p);
      break;
    case Icon::Undo:
      paint_undo(p, false);
      break;
    case Icon::Redo:
      paint_undo(p, true);
      break;
    case Icon::Save:
      p.rect(2, 2, 12, 12, std::nullopt, p.c.main);
      p.rect(4.5f, 2, 7, 4, std::nullopt, p.c.main);
      p.rect(4, 9, 8, 5, p.c.muted, std::nullopt);
      break;
    case Icon::Home:
      // The roof, the walls and the door are separate open lines. The walls start at y 6.5, a
      // little below the slope of the roof, and so leave the eaves standing out.
      p.line({{2, 8}, {8, 2.5f}, {14, 8}});
      p.line({{4, 6.5f}, {4, 13.5f}, {12, 13.5f}, {12, 6.5f}});
      p.line({{7, 13.5f}, {7, 10}, {9, 10}, {9, 13.5f}});
      break;
    case Icon::More:
      for (float x : {4.0f, 8.0f, 12.0f}) p.circle(x, 8, 1.1f, p.c.main, std::nullopt);
      break;
    case Icon::ChevronDown:
      p.poly({{4.5f, 6.5f}, {8, 10}, {11.5f, 6.5f}}, p.c.main, 1.2f);
      break;
    case Icon::ChevronUp:
      p.poly({{4.5f, 10}, {8, 6.5f}, {11.5f, 10}}, p.c.main, 1.2f);
      break;
    case Icon::Close:
      p.poly({{4, 4}, {12, 12}}, p.c.main, 1.3f);
      p.poly({{12, 4}, {4, 12}}, p.c.main, 1.3f);
      break;
    case Icon::Check:
      p.poly({{3, 8.5f}, {6.5f, 12}, {13, 4.5f}}, p.c.main, 1.3f);
      break;
    case Icon::FormulaBarFunction:
      p.text(8, 8, "fx", 10.5f, p.c.main, false, true);
      break;
    case Icon::Plus:
      p.poly({{8, 3}, {8, 13}}, p.c.main, 1.3f);
      p.poly({{3, 8}, {13, 8}}, p.c.main, 1.3f);
      break;
    case Icon::ChevronLeft:
      p.poly({{10, 4}, {6, 8}, {10, 12}}, p.c.main, 1.2f);
      break;
    case Icon::ChevronRight:
      p.poly({{6, 4}, {10, 8}, {6, 12}}, p.c.main, 1.2f);
      break;
    case Icon::NormalView:
    case Icon::Sheet:
    case Icon::SheetGrid:
      paint_sheet_grid(p);
      break;
    case Icon::HeaderFooter:
    case Icon::PaperSize:
      paint_page_with_line(p);
      break;
    case Icon::PageBreaks:
      p.page(3.5f, 1.5f, 9, 13);
      p.poly({{2, 8}, {14, 8}}, kIconBlue, 1.3f);
      break;
    case Icon::Minus:
      p.poly({{3, 8}, {13, 8}}, p.c.main, 1.3f);
      break;
    // Needed, not an error: icons that belong to the other two switches pass through here and must
    // leave nothing drawn.
    default:
      break;
  }
}

void paint_picture_b(const Pen& p, Icon icon) {
  switch (icon) {
    case Icon::Table:
      paint_table(p);
      break;
    case Icon::PivotTable:
      paint_table(p);
      // The bent arrow goes over the finished table, in its lower right corner, and is the only
      // thing that tells this icon from the plain table.
      p.poly({{10, 10.5f}, {12.5f, 10.5f}, {12.5f, 13}}, kIconOrange, 1.3f);
      p.fill({{11, 13}, {14, 13}, {12.5f, 15}}, kIconOrange);
      break;
    case Icon::Chart:
    case Icon::ChartType:
      paint_bar_chart(p);
      break;
    case Icon::LineChart:
    case Icon::Sparklines:
      paint_line_chart(p);
      break;
    case Icon::PieChart:
      p.circle(8, 8, 6, kIconBlue, std::nullopt);
      // The slice is a polygon, not an arc: its outer points (8, 2), (12, 3.4) and (14, 8) lie on
      // or very near the circle of radius 6, so two chords stand in for a quarter of the rim.
      p.fill({{8, 8}, {8, 2}, {12, 3.4f}, {14, 8}}, kIconOrange);
      break;
    case Icon::Scatter:
      p.line({{2, 2}, {2, 14}, {14, 14}});
      for (const IconPoint& d : {IconPoint{5, 10}, IconPoint{7.5f, 7}, IconPoint{10, 8.5f}, IconPoint{12, 4}}) {
        p.circle(d.x, d.y, 1.1f, kIconBlue, std::nullopt);
      }
      break;
    case Icon::Picture:
      p.rect(1.5f, 2.5f, 13, 11, kIconLightBlue, p.c.main);
      // The hill stands on y 12.5, one unit above the frame's lower edge at 13.5, so its fill does
      // not touch the outline.
      p.fill({{2.5f, 12.5f}, {7, 7}, {11, 12.5f}}, kIconGreen);
      p.circle(11, 6, 1.6f, kIconGold, std::nullopt);
      break;
    case Icon::Shapes:
      p.rect(7, 7, 7, 7, kIconOrange, std::nullopt);
      // The circle is drawn second and covers the corner of the square that reaches under it.
      p.circle(6, 6, 4, kIconBlue, std::nullopt);
      break;
    case Icon::Link:
      // The two links overlap by one unit, from 7.5 to 8.5. Neither is filled, so both outlines
      // show through and look joined.
      p.rect(1.5f, 6, 7, 4, std::nullopt, p.c.main);
      p.rect(7.5f, 6, 7, 4, std::nullopt, p.c.main);
      break;
    case Icon::Comment:
      paint_speech_bubble(p, kIconWhite);
      break;
    case Icon::Note:
      paint_speech_bubble(p, IconColor{255, 242, 168, 255});
      break;
    case Icon::Text:
      p.rect(2, 2, 12, 12, std::nullopt, p.c.main);
      p.text(8, 8, "A", 9, p.c.main);
      break;
    case Icon::Symbol:
      p.text(8, 8, "\u03A9", 12, p.c.main);
      break;
    case Icon::Checkbox:
      p.rect(2.5f, 2.5f, 11, 11, std::nullopt, p.c.main);
      p.poly({{5, 8}, {7, 10.5f}, {11, 5}}, p.c.main, 1.3f);
      break;
    case Icon::InsertFunction:
      p.text(8, 8, "fx", 11, p.c.main, false, true);
      break;
    case Icon::DefineName:
      p.rect(1.5f, 3.5f, 13, 9, std::nullopt, p.c.main);
      p.text(8, 8, "ab", 8, p.c.main);
      break;
    case Icon::Trace:
      // The cells in the caller's colour, so the icon reads on either
      // palette when it is shown without its caption; the arrow blue.
      p.circle(3.5f, 12, 1.5f, p.c.main, std::nullopt);
      p.circle(12.5f, 4, 1.5f, p.c.main, std::nullopt);
      // The shaft ends at (10, 6.2), inside the arrowhead, whose tip at (11.2, 5.2) stops short of
      // the second cell's dot.
      p.poly({{4.5f, 11}, {10, 6.2f}}, kIconBlue, 1.2f);
      p.fill({{11.2f, 5.2f}, {8, 5.6f}, {10.4f, 8.2f}}, kIconBlue);
      break;
    case Icon::Calculator:
      p.rect(3, 1.5f, 10, 13, std::nullopt, p.c.main);
      p.rect(4.5f, 3, 7, 3, p.c.muted, std::nullopt);
      // Three rows of three dots, spaced 2.5 units both ways, below the display, which ends at y
      // 6.
      for (float y : {8.0f, 10.5f, 13.0f}) {
        for (float x : {5.5f, 8.0f, 10.5f}) p.circle(x, y, 0.7f, p.c.main, std::nullopt);
      }
      break;
    case Icon::Filter:
      paint_funnel(p, 2, 2.5f, 12);
      break;
    case Icon::SortAscending:
      paint_az(p, false);
      break;
    case Icon::SortDescending:
      paint_az(p, true);
      break;
    case Icon::RemoveDuplicates:
      p.rect(1.5f, 3, 9, 3, kIconWhite, p.c.main);
      p.rect(1.5f, 8, 9, 3, kIconWhite, p.c.main);
      p.poly({{10.5f, 10}, {14.5f, 14}}, kIconRed, 1.4f);
      p.poly({{14.5f, 10}, {10.5f, 14}}, kIconRed, 1.4f);
      break;
    case Icon::TextToColumns:
      p.rect(1.5f, 2, 4.5f, 12, kIconWhite, p.c.main);
      p.rect(10, 2, 4.5f, 12, kIconWhite, p.c.main);
      // The arrow has only the gap between the two columns, from 6 to 10, so both its shaft and
      // its head are kept inside that range.
      p.poly({{6.5f, 8}, {9, 8}}, kIconBlue, 1.2f);
      p.fill({{9.5f, 8}, {7.8f, 6.5f}, {7.8f, 9.5f}}, kIconBlue);
      break;
    case Icon::Validation:
      p.page(2, 1.5f, 10, 13);
      p.lines(3.5f, 10.5f, {4.5f, 7});
      // The tick is drawn last because it runs past the page's right edge at 12 and must lie over
      // the outline.
      p.poly({{7.5f, 11}, {9.5f, 13.5f}, {14.5f, 7.5f}}, kIconGreen, 1.5f);
      break;
    case Icon::Group:
      paint_outline_bracket(p);
      p.text(3, 2.5f, "+", 6, kIconBlue, true);
      break;
    case Icon::Ungroup:
      paint_outline_bracket(p);
      // This is the minus sign U+2212 and not a hyphen, so the glyph has to be in the font the
      // painter uses.
      p.text(3, 2.5f, "\u2212", 6, kIconBlue, true);
      break;
    case Icon::Subtotal:
      paint_outline_bracket(p);
      p.text(11, 13, "\u03A3", 6, kIconBlue);
      break;
    case Icon::Lock:
      p.rect(3, 7, 10, 7.5f, kIconGold, std::nullopt);
      // Both ends of the shackle stop at y 7, the top of the body. It is one open stroke with its
      // corners cut by short slants instead of an arc.
      p.poly({{5, 7}, {5, 4.5f}, {6.5f, 2.5f}, {9.5f, 2.5f}, {11, 4.5f}, {11, 7}}, p.c.main, 1.4f);
      break;
    case Icon::Spelling:
      p.text(7, 6, "abc", 7, p.c.main);
      p.poly({{6, 11.5f}, {8.5f, 14}, {14, 8.5f}}, kIconGreen, 1.5f);
      break;
    case Icon::FreezePanes:
      p.rect(2, 2, 12, 12, kIconWhite, p.c.main);
      // The frozen row and column are two bands 3 units deep that overlap in the corner. The blue
      // lines at 5 mark their inner edges, 2 + 3, and come last so that the fills do not cover
      // them.
      p.rect(2, 2, 12, 3, kIconLightBlue, std::nullopt);
      p.rect(2, 2, 3, 12, kIconLightBlue, std::nullopt);
      p.poly({{2, 5}, {14, 5}}, kIconBlue, 1.2f);
      p.poly({{5, 2}, {5, 14}}, kIconBlue, 1.2f);
      break;
    case Icon::Theme:
      // Four swatches of 5.5 units with a gap of one: 2 + 5.5 = 7.5, then 8.5 + 5.5 = 14. Changing
      // the size of one means moving its neighbours.
      p.rect(2, 2, 5.5f, 5.5f, kIconBlue, std::nullopt);
      p.rect(8.5f, 2, 5.5f, 5.5f, kIconOrange, std::nullopt);
      p.rect(2, 8.5f, 5.5f, 5.5f, kIconGreen, std::nullopt);
      p.rect(8.5f, 8.5f, 5.5f, 5.5f, kIconPurple, std::nullopt);
      break;
    case Icon::Margins:
      p.page(3, 1.5f, 10, 13);
      // The blue frame lies 2 units inside the page on all four sides, from 5 to 11 across and
      // from 3.5 to 12.5 down.
      p.rect(5, 3.5f, 6, 9, std::nullopt, kIconBlue);
      break;
    case Icon::PageOrientation:
      p.page(1.5f, 2, 6.5f, 9);
      // The landscape page is drawn over the lower right corner of the portrait one, so the order
      // decides which lies in front.
      p.page(5.5f, 8, 9, 6.5f);
      break;
    case Icon::RightToLeft:
      p.page(2, 2, 12, 12);
      // The lines end at 12 and stop at 5, leaving more room on the left, and the arrow below
      // points to that side.
      p.lines(5, 12, {5, 7.5f});
      p.poly({{12, 11}, {5, 11}}, kIconBlue, 1.2f);
      p.fill({{3.5f, 11}, {6, 9.3f}, {6, 12.7f}}, kIconBlue);
      break;
    case Icon::PrintArea:
      p.page(3, 1.5f, 10, 13);
      p.rect(4.5f, 4, 7, 6, std::nullopt, kIconBlue);
      break;
    case Icon::Macros:
      p.page(2.5f, 1.5f, 11, 13);
      p.poly({{4.5f, 6}, {6, 7.5f}, {9, 4}}, kIconGreen, 1.4f);
      p.line({{4.5f, 11}, {11.5f, 11}}, p.c.muted);
      break;
    default:
      break;
  }
}

void paint_picture_c(const Pen& p, Icon icon) {
  switch (icon) {
    case Icon::Pen:
      p.fill({{3, 13}, {4, 10}, {11.5f, 2.5f}, {13.5f, 4.5f}, {6, 12}}, kIconBlue);
      // The nib is a small triangle in the caller's colour laid over the lower end of the blue
      // shaft, so it has to follow the shaft.
      p.fill({{2.5f, 13.5f}, {3, 11.8f}, {4.2f, 13}}, p.c.main);
      break;
    case Icon::Share:
      // The box is left open at the top between 5 and 11, where the arrow passes through.
      p.line({{5, 6.5f}, {3, 6.5f}, {3, 14}, {13, 14}, {13, 6.5f}, {11, 6.5f}});
      p.poly({{8, 11}, {8, 2.5f}}, p.c.main, 1.3f);
      p.poly({{5.5f, 5}, {8, 2.5f}, {10.5f, 5}}, p.c.main, 1.3f);
      break;
    case Icon::Settings:
      p.circle(8, 8, 6, std::nullopt, p.c.main);
      p.circle(8, 8, 2.5f, std::nullopt, p.c.main);
      break;
    case Icon::DarkMode: {
      p.circle(8, 8, 5.5f, std::nullopt, p.c.main);
      std::vector<IconPoint> half;
      // Thirteen points from -90 to 90 degrees trace the right half: (8, 2.5), then (13.5, 8) in
      // the middle, then (8, 13.5). The polygon closes along the vertical through the centre.
      for (int i = 0; i <= 12; ++i) {
        const double a = (static_cast<double>(i) / 12 - 0.5) * std::numbers::pi;
        half.push_back({8 + 5.5f * static_cast<float>(std::cos(a)), 8 + 5.5f * static_cast<float>(std::sin(a))});
      }
      // These points are still in grid units, unlike the arc of the wrap text arrow, so they go
      // through icon_polygon, which places them.
      icon_polygon(p.c, half, p.c.main);
      break;
    }
    case Icon::AllSheets:
      // The frames are 2.5 high and 3.5 apart, which leaves a gap of one unit between them. The
      // last ends at 12.5, and the single line at 13.5 hints at more below.
      for (float y : {3.0f, 6.5f, 10.0f}) {
        p.rect(2, y, 12, 2.5f, std::nullopt, p.c.main);
      }
      p.lines(2, 14, {13.5f});
      break;
    case Icon::Book:
      p.rect(3, 2, 10, 12, kIconGreen, std::nullopt);
      p.line({{5, 2}, {5, 14}}, kIconWhite);
      break;
    case Icon::Folder:
      // The tab and the body are two fills in the same gold that meet at y 5.5, so they read as
      // one shape.
      p.fill({{1.5f, 4}, {6, 4}, {7.5f, 5.5f}, {1.5f, 5.5f}}, kIconGold);
      p.rect(1.5f, 5.5f, 13, 8, kIconGold, std::nullopt);
      break;
    case Icon::GoToHeader:
      // Header and footer share one drawing; the flag only moves the blue band to the other end of
      // the page.
      paint_page_band(p, true);
      break;
    case Icon::GoToFooter:
      paint_page_band(p, false);
      break;
    case Icon::PageNumber:
      paint_page_number(p, false);
      break;
    case Icon::NumberOfPages:
      paint_page_number(p, true);
      break;
    case Icon::CurrentDate:
      p.page(2, 2.5f, 12, 11.5f);
      p.rect(2, 2.5f, 12, 3, kIconBlue, std::nullopt);
      for (float y : {7.5f, 10.5f}) {
        for (float x : {3.5f, 6.0f, 8.5f, 11.0f}) {
          // Two rows of four marks with the last of the lower row left out: the test holds only
          // for y 10.5 with x 11, so seven squares are drawn.
          if (y > 10 && x > 10) continue;  // five days
          p.rect(x, y, 1.6f, 1.6f, p.c.muted, std::nullopt);
        }
      }
      break;
    case Icon::CurrentTime:
      // Calls the painter itself because icon_circle passes a fixed outline width of 1.0, while
      // the clock's rim is 1.2 and scaled like the other strokes. The centre and the radius must
      // therefore be converted here.
      p.c.painter.circle_outline(icon_point(p.c, 8, 8), 6 * p.c.s, p.c.main, icon_stroke_width(p.c, 1.2f));
      p.line({{8, 4}, {8, 8}, {11, 9.5f}});
      break;
    case Icon::FileName:
      paint_folded_page(p);
      p.lines(5, 11, {8, 11});
      break;
    case Icon::Back:
      p.circle(8, 8, 6, std::nullopt, p.c.main);
      p.poly({{11, 8}, {5, 8}}, p.c.main, 1.3f);
      p.poly({{7.5f, 5.5f}, {5, 8}, {7.5f, 10.5f}}, p.c.main, 1.3f);
      break;
    case Icon::NewDocument:
      paint_folded_page(p);
      break;
    case Icon::Open:
      p.line({{1.5f, 13}, {1.5f, 3.5f}, {6, 3.5f}, {7.5f, 5}, {12.5f, 5}, {12.5f, 7}});
      // The front of the folder covers the lower part of the back, whose outline ends at (12.5,
      // 7), right on the front's upper edge.
      p.fill({{1.5f, 13}, {4, 7}, {15, 7}, {12.5f, 13}}, kIconGold);
      break;
    case Icon::Info:
      p.circle(8, 8, 6, std::nullopt, p.c.main);
      p.circle(8, 5, 0.8f, p.c.main, std::nullopt);
      p.poly({{8, 7.5f}, {8, 11.5f}}, p.c.main, 1.4f);
      break;
    case Icon::Print:
      p.page(4.5f, 1.5f, 7, 4);
      // The printer's body hides the lower end of nothing but the first sheet, which meets it at y
      // 5.5; the printed sheet follows afterwards because it lies over the body.
      p.rect(1.5f, 5.5f, 13, 6, p.c.muted, p.c.main);
      p.page(4.5f, 9, 7, 5.5f);
      break;
    case Icon::Eye:
      paint_eye(p, p.c.main);
      break;
    case Icon::EyeHidden:
      // The eye faded and struck through.
      paint_eye(p, p.c.muted);
      p.poly({{2.5f, 13.5f}, {13.5f, 2.5f}}, p.c.main, 1.4f);
      break;
    case Icon::Icons:
      // A smiling face, the first of the pictures the gallery offers.
      p.circle(8, 8, 6, kIconGold, p.c.main);
      p.circle(6, 6.5f, 0.8f, p.c.main, std::nullopt);
      p.circle(10, 6.5f, 0.8f, p.c.main, std::nullopt);
      p.poly({{5, 9.5f}, {6.5f, 11}, {9.5f, 11}, {11, 9.5f}}, p.c.main, 1.2f);
      break;
    case Icon::CommentsPane:
      // A speech bubble holding the lines of a thread.
      paint_speech_bubble(p, kIconWhite);
      p.lines(4, 12, {5.5f, 8});
      break;
    case Icon::ZoomHundred:
      // The magnifier over the figure it returns to.
      p.text(8, 5.5f, "100", 7, p.c.main, true);
      p.poly({{3, 9}, {13, 9}}, p.c.muted, 1.0f);
      // The lens sits small under the figure, with its centre at (8, 12), so its handle needs
      // coordinates of its own and paint_magnifier is not used.
      p.circle(8, 12, 2.2f, std::nullopt, p.c.main);
      p.poly({{9.6f, 13.6f}, {11.5f, 15}}, p.c.main, 1.3f);
      break;
    case Icon::ZoomSelection:
      // A selected range and the magnifier over it.
      p.rect(1.5f, 1.5f, 9, 7, kIconLightBlue, p.c.main);
      // The lens is filled white so that the corner of the range does not show through it.
      p.circle(9.5f, 9.5f, 3, kIconWhite, p.c.main);
      p.poly({{11.7f, 11.7f}, {14.5f, 14.5f}}, p.c.main, 1.5f);
      break;
    case Icon::BringForward:
      // The orange square over the blue one.
      p.rect(2, 2, 8, 8, kIconLightBlue, p.c.muted);
      // Drawn second, so it covers the other square where they overlap, from 6 to 10 both ways.
      // The one in front also gets the main outline and the one behind the muted one.
      p.rect(6, 6, 8, 8, kIconOrange, p.c.main);
      break;
    case Icon::SendBackward:
      // The orange square under the blue one.
      p.rect(6, 6, 8, 8, kIconOrange, p.c.muted);
      p.rect(2, 2, 8, 8, kIconLightBlue, p.c.main);
      break;
    case Icon::SelectionPane:
      // A pane listing the sheet's objects, each with its eye.
      p.rect(2.5f, 1.5f, 11, 13, kIconWhite, p.c.main);
      // The three rows are 3.5 units apart, each a blue dot of radius 1 with a muted line starting
      // one unit to its right.
      for (float y : {5.0f, 8.5f, 12.0f}) {
        p.circle(5, y, 1, kIconBlue, std::nullopt);
        p.line({{7, y}, {11.5f, y}}, p.c.muted);
      }
      break;
    case Icon::TraceDependents:
      // From the cell to the cells that use it, down and right.
      p.circle(3.5f, 4, 1.5f, p.c.main, std::nullopt);
      p.circle(12.5f, 12, 1.5f, p.c.main, std::nullopt);
      // The coordinates are those of the Trace icon turned upside down, y becoming 16 - y: its
      // shaft from (4.5, 11) to (10, 6.2) is here from (4.5, 5) to (10, 9.8). The two should be
      // changed together.
      p.poly({{4.5f, 5}, {10, 9.8f}}, kIconBlue, 1.2f);
      p.fill({{11.2f, 10.8f}, {8, 10.4f}, {10.4f, 7.8f}}, kIconBlue);
      break;
    case Icon::TraceError:
      // The arrow to a cell showing an error, in red.
      p.circle(3.5f, 12, 1.5f, p.c.main, std::nullopt);
      p.poly({{4.5f, 11}, {9, 7}}, kIconRed, 1.2f);
      // The head has the shape of the Trace icon's but sits one unit further left and 0.8 lower,
      // which makes room for the exclamation mark in the place of the second cell.
      p.fill({{10.2f, 6}, {7, 6.4f}, {9.4f, 9}}, kIconRed);
      p.text(12, 4.5f, "!", 8, kIconRed, true);
      break;
    case Icon::AdvancedFilter:
      // The funnel is 10 wide here and not 12, which leaves the lower right corner free for the
      // ring and its dot.
      paint_funnel(p, 1.5f, 2.5f, 10);
      p.circle(12, 11.5f, 2.5f, std::nullopt, p.c.main);
      p.circle(12, 11.5f, 0.8f, p.c.main, std::nullopt);
      break;
    case Icon::RecordMacro:
      p.page(2.5f, 1.5f, 11, 13);
      p.circle(8, 8.5f, 3, kIconRed, std::nullopt);
      break;
    case Icon::VisualBasic:
      // A page of code.
      p.page(2.5f, 1.5f, 11, 13);
      p.poly({{6.5f, 5}, {4.5f, 7.5f}, {6.5f, 10}}, kIconBlue, 1.2f);
      p.poly({{9.5f, 5}, {11.5f, 7.5f}, {9.5f, 10}}, kIconBlue, 1.2f);
      p.line({{4.5f, 12.5f}, {11.5f, 12.5f}}, p.c.muted);
      break;
    case Icon::RecommendedCharts:
      // The bar chart and the star of a suggestion.
      paint_bar_chart(p);
      p.fill({{12.5f, 0.8f}, {13.4f, 2.9f}, {15.6f, 3.1f}, {13.9f, 4.5f}, {14.4f, 6.6f}, {12.5f, 5.5f}, {10.6f, 6.6f},
              {11.1f, 4.5f}, {9.4f, 3.1f}, {11.6f, 2.9f}},
             kIconGold);
      break;
    default:
      break;
  }
}

}  // namespace

namespace {
// Shared by all calls of paint_icon. Its two callbacks are checked apart, so an observer may set
// only one of them.
IconDrawObserver g_observer;
}  // namespace

// There is one observer at a time: a new one replaces the last, and passing one with null
// callbacks turns observing off.
void observe_icons(IconDrawObserver observer) { g_observer = observer; }

// The way from an icon's number to its picture: the observer is told, the canvas is fitted to the
// rectangle, and the three switches run over the same pen. The observer gets the rectangle as the
// caller gave it, not the fitted square, and it is called even for an icon that no switch draws.
void paint_icon(IconPainter& painter, IconRect rect, Icon icon, IconColor colour) {
  if (g_observer.before != nullptr) g_observer.before(icon, rect);
  const IconCanvas canvas = icon_canvas(painter, rect, colour);
  const Pen pen{canvas};
  // Each part draws its own icons and passes over the others.
  paint_picture_a(pen, icon);
  paint_picture_b(pen, icon);
  paint_picture_c(pen, icon);
  // Comes after the last switch, so that what the painter is asked to draw for this icon falls
  // between the two callbacks.
  if (g_observer.after != nullptr) g_observer.after();
}

}  // namespace tabloom::gui
