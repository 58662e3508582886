// The Draw tab's start of a frame, drawn in a headless toolkit frame: the
// pen colour is made a colour before anything is drawn (#abc written out,
// lower case raised, silently; a text that is no colour reset to the
// default blue with the message box saying so, a blank one without it),
// and the tab's idle frames run no command. The ribbon is drawn from its
// parts alone, so any call it made of the program would be recorded.
#include <gtest/gtest.h>

#include "gui/ribbon/internal/custom_pens.h"
#include "gui/ribbon/internal/ribbon_parts.h"
#include "gui/shell/internal/ribbon_draw.h"
#include "gui/shell/internal/toolkit_input.h"
#include "ribbon_parts_fixture.h"

namespace tabloom::gui {
namespace {

TEST(RibbonDrawTab, ThePenColourIsMadeAColourBeforeTheTabDraws) {
  struct Case {
    const char* colour;
    const char* after;
    bool message;
  };
  const Case cases[] = {
      {"#abc", "#AABBCC", false},    {"#1f5fc9", "#1F5FC9", false}, {"#D13B2F", "#D13B2F", false},
      {"1F5FC9", "#1F5FC9", true},   {" #1F5FC9", "#1F5FC9", true}, {"#12345", "#1F5FC9", true},
      {"#GGGGGG", "#1F5FC9", true},  {"#", "#1F5FC9", true},        {"", "#1F5FC9", false},
      {"   ", "#1F5FC9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.colour + "\"");
    const PenColourCheck checked = check_pen_colour(c.colour);
    EXPECT_EQ(checked.colour, c.after);
    EXPECT_EQ(checked.message, c.message);
    // The same in a frame of the Draw tab: the engine's colour is replaced
    // without a command, and the message box opens only for a text that was
    // meant as a colour.
    test::RibbonFixture f;
    f.ui.ribbon_tab = "Draw";
    f.engine.ink_color = std::string(c.colour);
    const std::size_t journal = f.engine.journal.size();
    HeadlessToolkit toolkit(1440, 900, false);
    for (int frame = 0; frame < 3; ++frame)
      toolkit.frame({}, [&f] { (void)show_ribbon(f.parts(), 38, 1440); });
    EXPECT_EQ(f.engine.ink_color, std::optional<std::string>(c.after));
    ASSERT_EQ(f.messages.message_box.has_value(), c.message);
    if (c.message) {
      EXPECT_EQ(f.messages.message_box->title, "YXO Sheets");
      EXPECT_EQ(f.messages.message_box->text, kInvalidPenColourMessage);
    }
    EXPECT_EQ(f.engine.journal.size(), journal);
    EXPECT_EQ(f.calls.calls, std::vector<std::string>{});
  }
}

// Another tab leaves the colour alone: the check is the Draw tab's.
TEST(RibbonDrawTab, OtherTabsLeaveThePenColourAlone) {
  test::RibbonFixture f;
  f.ui.ribbon_tab = "Home";
  f.engine.ink_color = std::string("1F5FC9");
  HeadlessToolkit toolkit(1440, 900, false);
  toolkit.frame({}, [&f] { (void)show_ribbon(f.parts(), 38, 1440); });
  EXPECT_EQ(f.engine.ink_color, std::optional<std::string>("1F5FC9"));
  EXPECT_FALSE(f.messages.message_box.has_value());
  EXPECT_EQ(f.calls.calls, std::vector<std::string>{});
}

const Rect* drawn_rect_of(const RibbonState& ribbon, std::string_view action) {
  for (const DrawnControl& c : ribbon.controls) {
    if (c.action == action) return &c.rect;
  }
  return nullptr;
}

// The font boxes are 180 and 58 points wide at every interface size; the
// Sheet Options' boxes stand in two columns under their headings, the View
// box over the Print box, the heading's row above both.
TEST(RibbonDrawTab, FontBoxesAndSheetOptionColumnsKeepTheirPlaces) {
  for (const std::uint16_t scale : {100, 150, 200}) {
    SCOPED_TRACE(scale);
    test::RibbonFixture f;
    f.ui.interface_scale = scale;
    const float z = static_cast<float>(scale) / 100.0f;
    // A window as wide in points at every size, where no group is narrowed.
    const float width = 1440 * z;
    HeadlessToolkit toolkit(width, 900, false);
    f.ui.ribbon_tab = "Home";
    toolkit.frame({}, [&f, width] { (void)show_ribbon(f.parts(), 38, width); });
    const Rect* name = drawn_rect_of(f.ribbon, "picker:home.fontName");
    const Rect* size = drawn_rect_of(f.ribbon, "picker:home.fontSize");
    ASSERT_TRUE(name != nullptr && size != nullptr);
    EXPECT_FLOAT_EQ(name->w, 180 * z);
    EXPECT_FLOAT_EQ(size->w, 58 * z);
    EXPECT_GE(size->x, name->x + name->w);

    f.ui.ribbon_tab = "Page Layout";
    f.ribbon.controls.clear();
    toolkit.frame({}, [&f, width] { (void)show_ribbon(f.parts(), 38, width); });
    const Rect* view_grid = drawn_rect_of(f.ribbon, "view.gridlines");
    const Rect* print_grid = drawn_rect_of(f.ribbon, "pageLayout.printGridlines");
    const Rect* view_head = drawn_rect_of(f.ribbon, "view.headings");
    const Rect* print_head = drawn_rect_of(f.ribbon, "pageLayout.printHeadings");
    const Rect* rtl = drawn_rect_of(f.ribbon, "view.rightToLeft");
    ASSERT_TRUE(view_grid && print_grid && view_head && print_head && rtl);
    EXPECT_FLOAT_EQ(view_grid->x, print_grid->x);
    EXPECT_FLOAT_EQ(view_head->x, print_head->x);
    EXPECT_GE(print_grid->y, view_grid->y + view_grid->h);
    EXPECT_GE(view_head->x, view_grid->x + view_grid->w);
    EXPECT_GE(rtl->x, view_head->x + view_head->w);
    // The heading takes the first of three rows: the View box starts in the second.
    EXPECT_GT(view_grid->y - rtl->y, 20 * z);
  }
}

}  // namespace
}  // namespace tabloom::gui
