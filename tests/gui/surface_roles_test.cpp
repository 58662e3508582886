// The surfaces drawn over and beside the sheet take their colours from the
// palette in force by role: painted with a palette whose every role has a
// colour neither interface holds, they draw those colours and nothing else
// of their own; painted with the two real sets, the chrome follows the
// interface while the paper and the sheet's own marks stay as they print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/grid/input/internal/drag_preview.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "gui/widgets/internal/interface_palette.h"
#include "model/workbook.h"
#include "painted_view_fixture.h"

namespace tabloom::gui {
namespace {

using view::PaintedShape;

// A role, as the place in a palette that holds its colour.
using Role = Rgba& (*)(Palette&);
// A pointer to member given as a template argument makes each instantiation a plain function of
// its own, so its address can stand in the table as a Role.
template <auto Field>
Rgba& role(Palette& p) {
  return p.*Field;
}
// A single pointer to member cannot reach a member of a member, so the roles inside sheet, headers
// and notices take two steps: first the part, then its field.
template <auto Part, auto Field>
Rgba& part_role(Palette& p) {
  return (p.*Part).*Field;
}
// A Role wants a palette it may change, so the lookup goes through a copy. The result is converted
// to the colour type that painted shapes carry, ready for an exact comparison.
view::Rgba colour_of(const Palette& p, Role r) {
  Palette copy = p;
  return view_colour(r(copy));
}

// The place in this table decides a role's probe colour, so moving an entry changes the colours
// named in failure messages, but not what the tests demand.
constexpr Role kRoleFields[] = {
    &role<&Palette::chrome_bg>,
    &role<&Palette::surface>,
    &role<&Palette::border>,
    &role<&Palette::text>,
    &role<&Palette::text_secondary>,
    &role<&Palette::text_disabled>,
    &role<&Palette::accent>,
    &role<&Palette::accent_strong>,
    &role<&Palette::accent_soft>,
    &role<&Palette::hover>,
    &role<&Palette::pressed>,
    &role<&Palette::separator>,
    &part_role<&Palette::sheet, &SheetColours::background>,
    &part_role<&Palette::sheet, &SheetColours::page_surround>,
    &part_role<&Palette::sheet, &SheetColours::gridline>,
    &part_role<&Palette::headers, &HeaderColours::background>,
    &part_role<&Palette::headers, &HeaderColours::text>,
    &part_role<&Palette::headers, &HeaderColours::border>,
    &part_role<&Palette::headers, &HeaderColours::highlight_bg>,
    &part_role<&Palette::headers, &HeaderColours::highlight_text>,
    &part_role<&Palette::headers, &HeaderColours::selected_bg>,
    &part_role<&Palette::sheet, &SheetColours::selection_fill>,
    &part_role<&Palette::sheet, &SheetColours::selection_border>,
    &role<&Palette::input_bg>,
    &role<&Palette::input_border>,
    &role<&Palette::tab_strip_bg>,
    &role<&Palette::tab_active_bg>,
    &role<&Palette::status_bar_bg>,
    &part_role<&Palette::sheet, &SheetColours::text>,
    &role<&Palette::window_bg>,
    &role<&Palette::shadow>,
    &part_role<&Palette::notices, &NoticeColours::danger>,
    &part_role<&Palette::notices, &NoticeColours::warning_bg>,
    &part_role<&Palette::notices, &NoticeColours::warning_border>,
    &part_role<&Palette::notices, &NoticeColours::info_bg>,
    &part_role<&Palette::notices, &NoticeColours::info_border>,
};
// The count guards the arithmetic in probe_palette as well as the table. The last index, 35, gives
// 217,26,118; from index 41 on, green (201 - 5 * 41 = -4) would wrap round in its byte. The
// assertion does not notice an entry listed twice.
static_assert(std::size(kRoleFields) == 36);

// A palette none of whose colours is grey, a colour of either real set or
// another role's: anything a surface draws that is not one of these it
// holds itself.
Palette probe_palette() {
  Palette p;
  int i = 0;
  for (Role f : kRoleFields) {
    // Index 0 gives 7,201,13 and index 1 gives 13,196,16. Red rises by 6 at each step, so no two
    // roles share a colour, and red equals green only at i = 194 / 11, which is no whole number,
    // so none is grey.
    f(p) = Rgba{static_cast<std::uint8_t>(7 + 6 * i), static_cast<std::uint8_t>(201 - 5 * i),
                static_cast<std::uint8_t>(13 + 3 * i), 255};
    ++i;
  }
  // These two come after the loop because it writes alpha 255 into every role. They give the
  // selection fill and the shadow a translucent probe colour.
  p.sheet.selection_fill.a = 61;
  p.shadow.a = 77;
  // paint_in hands this flag to the painter beside the palette, so the probe is painted with the
  // dark setting on.
  p.is_dark = true;
  return p;
}

// The ruler's ticks are its ink at 60 %, the one colour derived from a role.
view::Rgba at_sixty_percent(view::Rgba c) {
  // Alpha is scaled along with the colour, and each channel is rounded to the nearest: the first
  // probe colour 7,201,13,255 becomes 4,121,8,153.
  auto f = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.6f)); };
  return view::Rgba{f(c.r), f(c.g), f(c.b), f(c.a)};
}

// The match is exact, with no tolerance. The 60 % form is accepted for any role, not just for the
// ruler's ink.
bool is_role(const Palette& p, view::Rgba c) {
  return std::any_of(std::begin(kRoleFields), std::end(kRoleFields),
                     [&](Role f) { return colour_of(p, f) == c || at_sixty_percent(colour_of(p, f)) == c; });
}

// The shape must lie wholly in the box, with about half a unit of slack on each side for edges set
// off by half a pixel. For a box starting at 100, a left edge of 99.5 passes and one of 99.4 does
// not.
bool inside(const view::RectF& r, const view::RectF& box) {
  return r.left >= box.left - 0.51f && r.right <= box.right + 0.51f && r.top >= box.top - 0.51f &&
         r.bottom <= box.bottom + 0.51f;
}

std::string rgba_text(view::Rgba c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// The tests lean on `last`, the sheet view that paint_in stores: the boxes are measured from it,
// so they are asked for only after painting.
class SurfaceRolesTest : public test::PaintedViewFixture {
 protected:
  // One frame, then the sheet view painted in `palette`; `before` sets up
  // what the frame's own input would (a drag held, a margin pointed at).
  std::vector<PaintedShape> paint_in(const Palette& palette, const std::function<void()>& before = {}) {
    h.frame();
    // The view is worked out after the frame and kept, so that the painter and the expected boxes
    // use the same geometry.
    last = grid::update_sheet_view(grid_parts_of(h.app), h.now);
    EXPECT_TRUE(last.has_value());
    // This runs after both the frame and the view update, so neither of them sees the drag or
    // hover it sets; only the painting does.
    if (before) before();
    view::RecordingPainter rec;
    if (last)
      grid::paint_sheet_view(grid_parts_of(h.app), rec, measure, *last,
                             grid::SheetPaintOptions{palette.is_dark, &palette});
    return rec.shapes;
  }
  // Looked up afresh on each call, because every run starts a new workbook and a reference kept
  // from an earlier one would not follow it.
  const model::Sheet& sheet() { return *h.app.engine.active_document()->workbook->active(); }
  // 1 and 2 in A1:A2, and their fill handle held down to A5.
  void two_numbers() {
    run("cell.set", R"({"cell":"A1","input":"1"})");
    run("cell.set", R"({"cell":"A2","input":"2"})");
  }
  void hold_fill_drag() {
    // Ranges are zero-based, as first row, first column, last row, last column: the source 0,0,1,0
    // is A1:A2 and the target 0,0,4,0 is A1:A5.
    h.app.grid->gesture.drag = grid::input::FillHandle{core::RangeRef::make(0, 0, 1, 0), core::RangeRef::make(0, 0, 4, 0)};
  }
};

// One surface: how to get it on the screen, the boxes it is drawn in, and
// which of its parts take which role.
struct SurfaceCase {
  const char* name;
  // Runs in a fresh workbook before the frame. It may be empty, as it is for the column move line.
  std::function<void()> set_up;
  std::function<void()> before_paint;
  // Everything drawn wholly inside these boxes is the surface's own.
  std::function<std::vector<view::RectF>()> boxes;
  // Each pair asks for at least one shape of that kind in that role's colour. With an empty list
  // of boxes, the shape may be anywhere in the view.
  std::vector<std::pair<Role, PaintedShape::Kind>> parts;
};

TEST_F(SurfaceRolesTest, EachSurfaceDrawsItsPartsInThePalettesRolesAndNothingOfItsOwn) {
  using K = PaintedShape::Kind;
  // The cells are filled and B2:C3 selected before the switch to page layout, so the headings have
  // both highlighted and ordinary columns and rows to draw.
  const auto pages_with_selection = [&] {
    run("cell.set", R"({"cell":"A1","input":"x"})");
    run("cell.set", R"({"cell":"C4","input":"y"})");
    run("selection.set", R"({"range":"B2:C3"})");
    run("view.pageLayout", "{}");
  };
  const auto state = [&]() -> page_layout::PageLayoutState& {
    return page_layout::page_layout_state(h.app.page_layout);
  };
  const view::PointF pointer{300, 60};
  const std::vector<SurfaceCase> cases = {
      {"slicer",
       [&] {
         run("cell.set", R"({"cell":"A1","input":"Region"})");
         run("cell.set", R"({"cell":"A2","input":"North"})");
         run("cell.set", R"({"cell":"A3","input":"South"})");
         run("insert.table", R"({"range":"A1:A3"})");
         run("insert.slicer", R"({"column":"Region","at":"D2","width":168,"height":200})");
         // The id exists only once the slicer is inserted, so the parameters are put together
         // here. Toggling one of the two values leaves the items in different states, and the
         // parts listed below cover both.
         run("slicer.toggle", R"({"slicer":)" + std::to_string(sheet().slicers.at(0).id) + R"(,"value":"South"})");
       },
       {},
       [&] {
         return std::vector<view::RectF>{objects::anchor_rect(*last, sheet().slicers.at(0).anchor).value()};
       },
       {{&role<&Palette::chrome_bg>, K::Polygon},
        {&role<&Palette::separator>, K::Line},
        {&role<&Palette::accent_soft>, K::Polygon},
        {&role<&Palette::accent_strong>, K::Text},
        {&role<&Palette::accent>, K::Polygon},
        {&role<&Palette::input_bg>, K::Text},
        {&role<&Palette::text_secondary>, K::Text},
        {&role<&Palette::hover>, K::Polygon}}},
      {"page layout rulers",
       pages_with_selection,
       {},
       [&] {
         // The rulers, and the strips they stand in with the corner between them.
         const view::RectF& v = last->view_rect;
         const page_layout::PageLayoutState& s = state();
         // The two boxes overlap in the corner, which is harmless: a shape needs to lie in only
         // one of them.
         return std::vector<view::RectF>{view::RectF{v.left, v.top, v.right, s.top_ruler.bottom},
                                         view::RectF{s.left_ruler.left, v.top, s.left_ruler.right, v.bottom}};
       },
       {{&role<&Palette::chrome_bg>, K::Rect},
        {&part_role<&Palette::headers, &HeaderColours::highlight_bg>, K::Rect},
        {&part_role<&Palette::headers, &HeaderColours::background>, K::Rect},
        {&part_role<&Palette::headers, &HeaderColours::text>, K::Text},
        {&part_role<&Palette::headers, &HeaderColours::border>, K::Line}}},
      {"page layout headings",
       pages_with_selection,
       {},
       [&] {
         return std::vector<view::RectF>{state().column_headings, state().row_headings};
       },
       {{&part_role<&Palette::headers, &HeaderColours::background>, K::Rect},
        {&part_role<&Palette::headers, &HeaderColours::text>, K::Text},
        {&part_role<&Palette::headers, &HeaderColours::border>, K::Line},
        {&part_role<&Palette::headers, &HeaderColours::highlight_bg>, K::Rect},
        {&part_role<&Palette::headers, &HeaderColours::highlight_text>, K::Text},
        {&role<&Palette::accent>, K::Rect}}},
      {"page layout desk, paper and selection",
       pages_with_selection,
       {},
       [] { return std::vector<view::RectF>{}; },
       {{&part_role<&Palette::sheet, &SheetColours::page_surround>, K::Rect},
        {&role<&Palette::shadow>, K::Rect},
        {&part_role<&Palette::sheet, &SheetColours::background>, K::Rect},
        {&part_role<&Palette::sheet, &SheetColours::gridline>, K::Line},
        {&part_role<&Palette::sheet, &SheetColours::selection_fill>, K::Rect},
        {&part_role<&Palette::sheet, &SheetColours::selection_border>, K::Rect}}},
      {"margin tip",
       pages_with_selection,
       [&] {
         state().hover = page_layout::MarginHover{0, pointer};
       },
       [&] {
         // With the pointer at 300,60 the box starts at 312,76 and is one line of text plus 6
         // high. Its right edge, at 700, is only a generous bound, since shapes are tested for
         // lying inside and not for filling the box.
         const view::FontMetrics m = measure.metrics(view::FontSpec{"", 12.0f, false, false});
         return std::vector<view::RectF>{
             view::RectF{pointer.x + 12, pointer.y + 16, pointer.x + 400, pointer.y + 16 + m.ascent + m.descent + 6}};
       },
       {{&role<&Palette::window_bg>, K::Rect},
        {&role<&Palette::input_border>, K::Rect},
        {&role<&Palette::text>, K::Text}}},
      {"fill tip",
       [&] { two_numbers(); },
       [&] { hold_fill_drag(); },
       [&] {
         // The box comes from the function and font size of the tip itself. The text must be the
         // one shown, as its width sets the box: 1 and 2 carried on down to A5 give 5, and
         // cell_rect(4, 0) is A5.
         view::FontSpec font;
         font.size = grid::input::kFillTipFontSize;
         const view::FontMetrics m = measure.metrics(font);
         return std::vector<view::RectF>{grid::input::fill_tip_box(measure.advance("Preview: 5", font),
                                                                   m.ascent + m.descent, last->cell_rect(4, 0),
                                                                   last->cells_rect)
                                             .box};
       },
       {{&part_role<&Palette::sheet, &SheetColours::selection_border>, K::Polygon},
        {&role<&Palette::window_bg>, K::Polygon},
        {&role<&Palette::text>, K::Text}}},
      {"column move line",
       {},
       [&] {
         // Column index 1, B, is held over index 3, so the line is expected at the left edge of D,
         // in a strip 3 wide centred on it.
         h.app.grid->gesture.drag =
             grid::input::MoveColumns{core::RangeRef::make(0, 1, core::kLastRow, 1), 1, 3, true};
       },
       [&] {
         const float x = last->column_left(3);
         return std::vector<view::RectF>{view::RectF{x - 1.5f, last->view_rect.top, x + 1.5f, last->view_rect.bottom}};
       },
       {{&role<&Palette::accent>, K::Rect}}},
  };
  // A named object, because the check for stray colours below tells the probe run from the others
  // by this palette's address.
  const Palette probe = probe_palette();
  const struct {
    const char* name;
    const Palette& palette;
  } palettes[] = {{"probe", probe}, {"light", Palette::light()}, {"dark", Palette::dark()}};
  for (const SurfaceCase& c : cases) {
    for (const auto& pal : palettes) {
      SCOPED_TRACE(std::string(c.name) + " in the " + pal.name + " palette");
      h.app.engine.new_workbook();
      if (c.set_up) c.set_up();
      const std::vector<PaintedShape> shapes = paint_in(pal.palette, c.before_paint);
      // The drag and the hover live in the app and not in the workbook, so a new workbook is not
      // relied on to clear them before the next run's frame.
      h.app.grid->gesture.drag = grid::input::GridDrag{};
      page_layout::page_layout_state(h.app.page_layout).hover.reset();
      const std::vector<view::RectF> boxes = c.boxes();
      // No boxes at all means the whole view counts, while a box that is itself empty holds
      // nothing, so a surface that was not laid out cannot pass by way of the slack in inside().
      auto in_boxes = [&](const PaintedShape& s) {
        return boxes.empty() || std::any_of(boxes.begin(), boxes.end(), [&](const view::RectF& b) {
                 return !b.empty() && inside(s.rect, b);
               });
      };
      for (const auto& part : c.parts) {
        const auto& kind = part.second;
        const view::Rgba want = colour_of(pal.palette, part.first);
        EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const PaintedShape& s) {
          return s.kind == kind && s.color == want && in_boxes(s);
        })) << "no part in " << rgba_text(want);
      }
      // A colour of the surface's own shows only against the probe, whose
      // roles no literal matches.
      if (&pal.palette != &probe || boxes.empty()) continue;
      // The reverse of the check above: every shape in the boxes must have a role's colour.
      // Failures are added without stopping, so one run lists all the strays.
      for (const PaintedShape& s : shapes) {
        if (in_boxes(s) && !is_role(probe, s.color))
          ADD_FAILURE() << "drawn in " << rgba_text(s.color) << (s.text.empty() ? "" : " (\"" + s.text + "\")");
      }
    }
  }
}

// The marks on the sheet are the sheet's, as it prints: the same colours
// whatever palette the chrome around them takes.
TEST_F(SurfaceRolesTest, TheSheetsOwnMarksKeepTheirColoursWhateverThePalette) {
  using K = PaintedShape::Kind;
  const struct {
    const char* name;
    std::function<void()> set_up;
    std::function<void()> before_paint;
    // Fixed colours rather than roles, so the same values are expected in all three palettes.
    std::vector<std::pair<view::Rgba, K>> marks;
  } cases[] = {
      {"page break preview",
       [&] {
         run("cell.set", R"({"cell":"A1","input":"x"})");
         run("view.pageBreakPreview", "{}");
         (void)paint_in(Palette::light());
         // The painting before this sets the page breaks going and its shapes are dropped. Waiting
         // here lets the painting that is checked find them finished.
         h.app.grid->page_breaks.wait();
       },
       {},
       {{fixed_colours::kPageBreak, K::Line}, {fixed_colours::kOutsidePrintArea, K::Rect},
        {fixed_colours::kPageNumber, K::Text}}},
      {"fill target", [&] { two_numbers(); }, [&] { hold_fill_drag(); },
       {{fixed_colours::kFillTarget, K::Line}, {fixed_colours::kHandleRing, K::Rect}}},
      {"circled value",
       [&] {
         run("data.validation", R"({"range":"B2","type":"whole","operator":"between","formula1":"1","formula2":"10"})");
         run("cell.set", R"({"cell":"B2","input":"40"})");
         // ASSERT_TRUE returns only from this lambda; after a failure the test still goes on to
         // paint and check the marks.
         ASSERT_TRUE(h.app.run_action("data.circleInvalid", core::json::JsonValue::object()).ok());
       },
       {},
       {{fixed_colours::kInvalidCircle, K::Line}}},
      {"selected chart",
       [&] {
         run("cell.set", R"({"cell":"A1","input":"1"})");
         run("cell.set", R"({"cell":"A2","input":"2"})");
         run("insert.chart", R"({"range":"A1:A2","type":"column","at":"C2","width":200,"height":120})");
         h.app.sheet_view.selected_chart = sheet().charts.at(0).id;
       },
       {},
       {{fixed_colours::kObjectFrame, K::Rect}, {fixed_colours::kObjectShadow, K::Polygon}}},
  };
  const Palette probe = probe_palette();
  for (const auto& c : cases) {
    for (const Palette* pal : {&probe, &Palette::dark(), &Palette::light()}) {
      // The probe is recognised by address first, because its is_dark is set and it would
      // otherwise be labelled dark.
      SCOPED_TRACE(std::string(c.name) + (pal == &probe ? " in the probe palette" : pal->is_dark ? " dark" : " light"));
      h.app.engine.new_workbook();
      // Called without a check for an empty function, unlike in the test above, so every case here
      // needs a set_up.
      c.set_up();
      const std::vector<PaintedShape> shapes = paint_in(*pal, c.before_paint);
      h.app.grid->gesture.drag = grid::input::GridDrag{};
      for (const auto& mark : c.marks) {
        const auto& colour = mark.first;
        const auto& kind = mark.second;
        // The mark may be anywhere in the view, and other colours are not looked at: this shows
        // that the mark is there, not that it is alone.
        EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(),
                                [&](const PaintedShape& s) { return s.kind == kind && s.color == colour; }))
            << rgba_text(colour);
      }
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
