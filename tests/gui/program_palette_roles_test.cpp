// The real program under Xvfb in the light and the dark interface: the
// formula bar, a grid menu and a task pane are painted in the palette's
// roles of the interface in force, and their text stands out from its
// ground. Screenshots are kept in the build folder (gui-palette-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/json.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

struct RoleRect {
  float x = 0, y = 0, w = 0, h = 0;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
};

RoleRect role_rect_of(const JsonValue* box) {
  if (box == nullptr || !box->is_array() || box->items().size() != 4) return {};
  const auto& v = box->items();
  auto f = [&](std::size_t i) { return static_cast<float>(v[i].as_number().as_f64()); };
  return RoleRect{f(0), f(1), f(2), f(3)};
}

RoleRect role_rect_xywh(const JsonValue& o) {
  auto f = [&](std::string_view k) {
    const JsonValue* n = o.find(k);
    return n != nullptr && n->is_number() ? static_cast<float>(n->as_number().as_f64()) : 0.0f;
  };
  return RoleRect{f("x"), f("y"), f("w"), f("h")};
}

Rgb role_pixel(const Image& image, float x, float y) {
  const auto p = image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  return Rgb{p[0], p[1], p[2]};
}

bool same_colour(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3; }

double luminance(Rgb c) {
  auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(Rgb a, Rgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast between the ground and any pixel of the box: the
// core of a glyph's stroke where text is drawn.
double best_text_contrast(const Image& image, const RoleRect& box, Rgb ground) {
  double best = 1.0;
  for (auto y = static_cast<std::uint32_t>(std::max(box.y, 0.0f)); y < std::min<std::uint32_t>(image.height, box.y + box.h); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(box.x, 0.0f)); x < std::min<std::uint32_t>(image.width, box.x + box.w); ++x)
      best = std::max(best, contrast(role_pixel(image, static_cast<float>(x), static_cast<float>(y)), ground));
  return best;
}

// Pixels of the box within a few levels of a colour.
int role_pixels(const Image& image, const RoleRect& box, Rgb c) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(box.y, 0.0f)); y < std::min<std::uint32_t>(image.height, box.y + box.h); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(box.x, 0.0f)); x < std::min<std::uint32_t>(image.width, box.x + box.w); ++x)
      n += same_colour(role_pixel(image, static_cast<float>(x), static_cast<float>(y)), c);
  return n;
}

JsonValue roles_settled(mcp::ControlClient& client) {
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  return test::control_call(client, "ui.inspect");
}

std::optional<RoleRect> pane_control(const JsonValue& report, std::string_view suffix) {
  for (const JsonValue& c : report.find("paneControls")->items()) {
    const std::string& name = c.find("name")->as_string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return role_rect_xywh(c);
  }
  return std::nullopt;
}

// The roles each surface is painted with, as the palette's two sets give them.
struct InterfaceRoles {
  const char* name;
  bool dark;
  Rgb input_bg, chrome_bg, window_bg, surface;
};

class ProgramPaletteRoles : public test::ProgramFixture {
 protected:
  ProgramPaletteRoles() : ProgramFixture("program-palette-roles-") {}
};

TEST_F(ProgramPaletteRoles, FormulaBarGridMenuAndTaskPaneTakeTheRolesOfTheInterfaceInForce) {
  mcp::ControlClient& c = client();
  test::control_call(c, "command", R"({"command":"cell.set","params":{"cell":"A1","input":"Quarterly revenue"}})");
  test::control_call(c, "command", R"({"command":"review.newComment","params":{"cell":"B2","text":"Check","author":"Ana"}})");
  test::control_call(c, "command", R"({"command":"review.showComments","params":{"on":true}})");
  const InterfaceRoles cases[] = {
      {"light", false, {0xFF, 0xFF, 0xFF}, {0xF3, 0xF3, 0xF3}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
      {"dark", true, {0x1F, 0x1F, 0x1F}, {0x29, 0x29, 0x29}, {0x30, 0x30, 0x30}, {0x33, 0x33, 0x33}},
  };
  for (const InterfaceRoles& k : cases) {
    SCOPED_TRACE(k.name);
    test::control_call(c, "ui.set", k.dark ? R"({"dark":true})" : R"({"dark":false})");
    // The cell whose text the formula bar shows (the menu's right-click below moves the selection).
    test::control_call(c, "command", R"({"command":"selection.set","params":{"cell":"A1"}})");
    JsonValue report = roles_settled(c);
    const RoleRect bar = role_rect_of(report.find("formulaBarArea"));
    const RoleRect name_box = role_rect_of(report.find("nameBoxArea"));
    ASSERT_GT(bar.w, 100.0f);
    Image shot = test::kept_screenshot(c, std::string("gui-palette-formula-bar-") + k.name + ".png");
    // The bar's row, its field and the name box; the cell's text and its address readable on them.
    EXPECT_TRUE(same_colour(role_pixel(shot, 1, bar.y + bar.h / 2), k.chrome_bg));
    EXPECT_TRUE(same_colour(role_pixel(shot, bar.x + bar.w - 8, bar.y + bar.h / 2), k.input_bg));
    EXPECT_TRUE(same_colour(role_pixel(shot, name_box.x + name_box.w - 24, name_box.y + name_box.h / 2), k.input_bg));
    EXPECT_GE(best_text_contrast(shot, RoleRect{bar.x + 2, bar.y + 2, 150, bar.h - 4}, k.input_bg), 7.0);
    EXPECT_GE(best_text_contrast(shot, RoleRect{name_box.x + 2, name_box.y + 2, 40, name_box.h - 4}, k.input_bg), 7.0);
    // The task pane: its surface, and its title legible on it.
    const std::optional<RoleRect> pane = pane_control(report, ".pane");
    const std::optional<RoleRect> title = pane_control(report, ".title");
    ASSERT_TRUE(pane && title) << core::json::to_string(*report.find("paneControls"));
    EXPECT_GT(role_pixels(shot, RoleRect{pane->x + 8, pane->y + pane->h - 60, pane->w - 16, 50}, k.surface), 500);
    EXPECT_GE(best_text_contrast(shot, RoleRect{title->x + 8, title->y + 4, 100, title->h - 8}, k.surface), 7.0);

    // A right-click on a cell opens the grid's menu in the window's roles.
    const std::optional<test::CellBox> c5 = test::cell_box(c, "C5");
    ASSERT_TRUE(c5 && c5->visible);
    test::control_call(c, "ui.click",
                       R"({"button":"right","x":)" + std::to_string(c5->x + 10) + R"(,"y":)" + std::to_string(c5->y + 8) + "}");
    report = roles_settled(c);
    const JsonValue* open = report.find("popup")->find("open");
    ASSERT_TRUE(open != nullptr && open->is_object()) << core::json::to_string(*report.find("popup"));
    const RoleRect frame = role_rect_xywh(*open->find("frame"));
    shot = test::kept_screenshot(c, std::string("gui-palette-grid-menu-") + k.name + ".png");
    // The right part of the frame, away from the pointer's row: the menu's fill.
    const RoleRect fill{frame.x + frame.w - 30, frame.y + 40, 20, frame.h - 80};
    EXPECT_GT(role_pixels(shot, fill, k.window_bg), static_cast<int>(fill.w * fill.h * 0.8f));
    // The labels in the rows below the pointer read clearly on it.
    EXPECT_GE(best_text_contrast(shot, RoleRect{frame.x + 8, frame.y + 40, frame.w / 2, frame.h - 80}, k.window_bg), 7.0);
    test::control_call(c, "ui.key", R"({"key":"Escape"})");
    report = roles_settled(c);
    EXPECT_TRUE(report.find("popup")->find("open")->is_null());
  }
}

}  // namespace
}  // namespace tabloom::gui
