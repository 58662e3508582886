// The real program under Xvfb in the light and the dark interface: the
// formula bar, a grid menu, a task pane, the tips, the frozen panes' split
// lines and the popups' shadows are painted in the palette's roles of the
// interface in force, and their text stands out from its ground.
// Screenshots are kept in the build folder (gui-palette-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/views/internal/view_registry.h"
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

// The end of a span of pixels, inside the image (an empty or negative span ends at once).
std::uint32_t role_end(std::uint32_t limit, float end) {
  return end <= 0.0f ? 0u : std::min<std::uint32_t>(limit, static_cast<std::uint32_t>(end));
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
  for (auto y = static_cast<std::uint32_t>(std::max(box.y, 0.0f)); y < role_end(image.height, box.y + box.h); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(box.x, 0.0f)); x < role_end(image.width, box.x + box.w); ++x)
      best = std::max(best, contrast(role_pixel(image, static_cast<float>(x), static_cast<float>(y)), ground));
  return best;
}

// Pixels of the box within a few levels of a colour.
int role_pixels(const Image& image, const RoleRect& box, Rgb c) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(box.y, 0.0f)); y < role_end(image.height, box.y + box.h); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(box.x, 0.0f)); x < role_end(image.width, box.x + box.w); ++x)
      n += same_colour(role_pixel(image, static_cast<float>(x), static_cast<float>(y)), c);
  return n;
}

JsonValue roles_settled(mcp::ControlClient& client) {
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  return test::control_call(client, "ui.inspect");
}

// The first report that shows the toolkit's shadowed popups (a drop-down, a
// screen tip), which stand there in every frame after it, and a picture of
// them.
std::pair<JsonValue, Image> popups_pictured(mcp::ControlClient& client, const std::string& keep) {
  JsonValue report = test::inspect_first_placed(client, [](const JsonValue& r) {
    const JsonValue* popups = r.find("shadowedPopups");
    return popups != nullptr && popups->is_array() && !popups->items().empty() ? core::json::to_string(*popups)
                                                                                : std::string();
  });
  Image shot = test::kept_screenshot(client, keep);
  return {std::move(report), std::move(shot)};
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

// The brightest pixel of a few rows across a span: a gridline of the white
// sheet in one row or one column does not hide the ground's own shade.
int brightest_of_rows(const Image& image, float left, float right, float top, int rows) {
  int best = 0;
  for (int dy = 0; dy < rows; ++dy)
    for (auto x = static_cast<std::uint32_t>(std::max(left, 0.0f)); x < role_end(image.width, right); ++x) {
      const Rgb p = role_pixel(image, static_cast<float>(x), top + static_cast<float>(dy));
      best = std::max(best, (p.r + p.g + p.b) / 3);
    }
  return best;
}

// The shadow under a popup over the white sheet: the rows just below its
// frame are shaded, those well below are the sheet's own white.
void expect_popup_shadow(const Image& shot, const RoleRect& frame, int least_shade, const std::string& what) {
  const float left = frame.x + frame.w / 4, right = frame.x + frame.w * 3 / 4;
  const int under = brightest_of_rows(shot, left, right, frame.y + frame.h + 2, 3);
  const int clear = brightest_of_rows(shot, left, right, frame.y + frame.h + 28, 3);
  EXPECT_GE(clear, 253) << what;
  EXPECT_LE(under, 255 - least_shade) << what << ": no shadow below the frame";
}

// Pixels of the box near a colour: a one-point line drawn between pixels
// is blended with the ground on both sides.
int near_pixels(const Image& image, const RoleRect& box, Rgb c, int tolerance) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(box.y, 0.0f)); y < role_end(image.height, box.y + box.h); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(box.x, 0.0f)); x < role_end(image.width, box.x + box.w); ++x) {
      const Rgb p = role_pixel(image, static_cast<float>(x), static_cast<float>(y));
      n += std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
    }
  return n;
}

struct TipRoles {
  const char* name;
  bool dark;
  Rgb window_bg, note_bg, faint;
  int least_shade;  // how much the shadow darkens the sheet's white right below a popup, at least
};

TEST_F(ProgramPaletteRoles, TipsSplitLinesAndPopupShadowsTakeTheRolesOfTheInterfaceInForce) {
  mcp::ControlClient& c = client();
  auto command = [&c](std::string_view name, std::string_view params) {
    test::control_call(c, "command", R"({"command":")" + std::string(name) + R"(","params":)" + std::string(params) + "}");
  };
  command("view.freezePanes", R"({"cell":"B3"})");
  command("data.validation", R"({"range":"C6","type":"list","formula1":"Red,Green,Blue","inputTitle":"Colour",)"
                             R"("inputMessage":"Pick one of the three"})");
  command("review.newNote", R"({"cell":"H5","text":"A note that is long enough to be wide"})");
  command("review.showAllNotes", "{}");
  command("cell.set", R"({"cell":"B14","input":"go"})");
  command("insert.link", R"({"cell":"B14","target":"#D30"})");
  const TipRoles cases[] = {
      {"light", false, {0xFF, 0xFF, 0xFF}, {0xFF, 0xF4, 0xCE}, {0xB0, 0xB0, 0xB0}, 8},
      {"dark", true, {0x30, 0x30, 0x30}, {0x4A, 0x3F, 0x1E}, {0x80, 0x80, 0x80}, 25},
  };
  for (const TipRoles& k : cases) {
    SCOPED_TRACE(k.name);
    test::control_call(c, "ui.set", k.dark ? R"({"dark":true})" : R"({"dark":false})");
    command("selection.set", R"({"cell":"C6"})");
    const std::optional<test::CellBox> link = test::cell_box(c, "B14");
    const std::optional<test::CellBox> c3 = test::cell_box(c, "C3");
    ASSERT_TRUE(link && c3);
    test::control_call(c, "ui.move", R"({"x":)" + std::to_string(link->x + 6) + R"(,"y":)" + std::to_string(link->y + link->h / 2) + "}");
    // The link's tip shows once the pointer has rested on it.
    JsonValue report = test::inspect_until(c, [](const JsonValue& r) {
      const JsonValue* view = r.find("sheetView");
      const JsonValue* shown = view != nullptr ? view->find("tips") : nullptr;
      return shown != nullptr && shown->is_array() && shown->items().size() >= 3;
    });
    test::wait_frames(c, 2);
    Image shot = test::kept_screenshot(c, std::string("gui-palette-tips-") + k.name + ".png");
    // Each tip filled with its role, its text legible on it; the note's tip shaded below.
    int tips = 0;
    for (const JsonValue& tip : report.find("sheetView")->find("tips")->items()) {
      const std::string id = tip.find("id")->as_string();
      const RoleRect box = role_rect_of(tip.find("rect"));
      ASSERT_GT(box.w, 20.0f);
      const bool note = id.starts_with("tip:note:") || id == "tip:input-message";
      const Rgb fill = note ? k.note_bg : k.window_bg;
      SCOPED_TRACE(id);
      ++tips;
      // The bottom row inside the frame, right of the text's start: the fill.
      EXPECT_GT(role_pixels(shot, RoleRect{box.x + 2, box.y + box.h - 3, box.w - 4, 1}, fill), static_cast<int>(box.w * 0.8f));
      EXPECT_GE(best_text_contrast(shot, RoleRect{box.x + 2, box.y + 2, box.w - 4, box.h - 4}, fill), 4.5);
      if (id == "tip:note:H5") expect_popup_shadow(shot, box, k.least_shade, id);
    }
    EXPECT_EQ(tips, 3);
    // The split lines of the frozen rows and column, in the faint grey (the column's
    // falls between pixels and is blended with the gridline beside it).
    EXPECT_GT(near_pixels(shot, RoleRect{c3->x + 30, c3->y - 1, 80, 2}, k.faint, 6), 40);
    EXPECT_GT(near_pixels(shot, RoleRect{c3->x - test::cell_box(c, "B3")->w - 2, c3->y + 30, 4, 80}, k.faint, 32), 40);

    // The argument hint below the edited cell: the window's fill, the signature legible on it.
    const std::optional<test::CellBox> e8 = test::cell_box(c, "E8");
    ASSERT_TRUE(e8);
    command("selection.set", R"({"cell":"E8"})");
    test::control_call(c, "ui.move", R"({"x":)" + std::to_string(e8->x + 300) + R"(,"y":)" + std::to_string(e8->y + 200) + "}");
    test::control_call(c, "ui.text", R"({"text":"=ROUND("})");
    report = test::inspect_until(c, [](const JsonValue& r) {
      return r.find("argumentTip") != nullptr && !r.find("argumentTip")->is_null();
    });
    test::wait_frames(c, 2);
    ASSERT_TRUE(report.find("argumentTip") != nullptr && !report.find("argumentTip")->is_null());
    shot = test::kept_screenshot(c, std::string("gui-palette-argument-hint-") + k.name + ".png");
    const RoleRect hint{e8->x + 4, e8->y + e8->h + 8, 200, 30};
    EXPECT_GT(role_pixels(shot, hint, k.window_bg), 2000);
    EXPECT_GE(best_text_contrast(shot, hint, k.window_bg), 4.5);
    test::control_call(c, "ui.key", R"({"key":"Escape"})");

    // A ribbon drop-down, the toolkit's own popup: its fill and the shadow under it.
    report = roles_settled(c);
    RoleRect borders;
    for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items())
      if (ctl.find("action")->as_string() == "home.borders") borders = role_rect_of(ctl.find("rect"));
    ASSERT_GT(borders.w, 0.0f);
    test::control_call(c, "ui.click", R"({"x":)" + std::to_string(borders.x + borders.w - 5) + R"(,"y":)" +
                                          std::to_string(borders.y + borders.h / 2) + "}");
    std::tie(report, shot) = popups_pictured(c, std::string("gui-palette-ribbon-menu-") + k.name + ".png");
    ASSERT_EQ(report.find("shadowedPopups")->items().size(), 1u) << core::json::to_string(*report.find("shadowedPopups"));
    const RoleRect menu = role_rect_of(&report.find("shadowedPopups")->items()[0]);
    // The frame is the drop-down's, below the Borders button; its fill is the window's.
    EXPECT_NEAR(menu.y, borders.y + borders.h, 2.0f);
    EXPECT_GT(role_pixels(shot, RoleRect{menu.x + menu.w - 20, menu.y + 8, 12, menu.h - 16}, k.window_bg),
              static_cast<int>(12 * (menu.h - 16) * 0.8f));
    EXPECT_GE(best_text_contrast(shot, RoleRect{menu.x + 4, menu.y + 4, menu.w / 2, menu.h - 8}, k.window_bg), 4.5);
    expect_popup_shadow(shot, menu, k.least_shade, "the Borders drop-down");
    test::control_call(c, "ui.key", R"({"key":"Escape"})");

    // A ribbon screen tip, the toolkit's tooltip: shaded as its popups are, its text legible on the window fill.
    report = roles_settled(c);
    RoleRect bold;
    for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items())
      if (ctl.find("action")->as_string() == "home.bold") bold = role_rect_of(ctl.find("rect"));
    ASSERT_GT(bold.w, 0.0f);
    test::control_call(c, "ui.move", R"({"x":)" + std::to_string(bold.x + bold.w / 2) + R"(,"y":)" +
                                         std::to_string(bold.y + bold.h / 2) + "}");
    std::tie(report, shot) = popups_pictured(c, std::string("gui-palette-screen-tip-") + k.name + ".png");
    ASSERT_EQ(report.find("shadowedPopups")->items().size(), 1u) << "no screen tip, or it has no shadow";
    const RoleRect tip = role_rect_of(&report.find("shadowedPopups")->items()[0]);
    EXPECT_GT(tip.y, bold.y);  // below the pointer
    EXPECT_GT(role_pixels(shot, RoleRect{tip.x + 2, tip.y + tip.h - 3, tip.w - 4, 1}, k.window_bg),
              static_cast<int>(tip.w * 0.8f));
    EXPECT_GE(best_text_contrast(shot, RoleRect{tip.x + 2, tip.y + 2, tip.w - 4, tip.h - 4}, k.window_bg), 4.5);
    test::control_call(c, "ui.move", R"({"x":700,"y":600})");
    (void)roles_settled(c);
  }
}

// The colour most pixels of the box have: the ground a control is drawn on.
Rgb ground_of(const Image& image, const RoleRect& box) {
  std::map<int, int> counts;
  for (auto y = static_cast<std::uint32_t>(std::max(box.y, 0.0f)); y < role_end(image.height, box.y + box.h); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(box.x, 0.0f)); x < role_end(image.width, box.x + box.w); ++x) {
      const Rgb p = role_pixel(image, static_cast<float>(x), static_cast<float>(y));
      ++counts[(p.r << 16) | (p.g << 8) | p.b];
    }
  int best = 0, seen = -1;
  for (const auto& [colour, n] : counts)
    if (n > seen) best = colour, seen = n;
  return Rgb{(best >> 16) & 0xFF, (best >> 8) & 0xFF, best & 0xFF};
}

std::string rgb_text(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A control of the dark interface reads when it stands on a dark ground (no
// light-only fill left behind) and its text or glyph stands out from it.
// Returns what is wrong, empty when nothing is.
std::string dark_control_fault(const Image& shot, const RoleRect& r, double least_contrast) {
  const RoleRect inner{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
  if (inner.w < 4 || inner.h < 4) return {};
  const Rgb ground = ground_of(shot, inner);
  if (luminance(ground) > 0.12) return "a light ground " + rgb_text(ground);
  const double c = best_text_contrast(shot, inner, ground);
  if (c < least_contrast) return "contrast " + std::to_string(c) + " on " + rgb_text(ground);
  return {};
}

RoleRect node_rect(const JsonValue& node) { return role_rect_of(node.find("rect")); }

// The workbook the dark sweeps open their dialogs over, in the dark
// interface; the chart made, for Select Data.
JsonValue dark_workbook(mcp::ControlClient& c) {
  auto command = [&c](std::string_view name, std::string_view params) {
    return test::control_call(c, "command", R"({"command":")" + std::string(name) + R"(","params":)" + std::string(params) + "}");
  };
  command("range.setValues", R"({"range":"A1:B4","values":[["Item","Amount"],["Rent",900],["Food",300],["Rent",50]]})");
  command("formulas.defineName", R"({"name":"Amounts","refersTo":"=Sheet1!$B$2:$B$4"})");
  command("selection.set", R"({"range":"A1:B4"})");
  const JsonValue chart = command("insert.chart", R"({"type":"column"})");
  command("selection.set", R"({"range":"A6"})");
  test::control_call(c, "ui.set", R"({"dark":true})");
  return chart;
}

std::string faults_text(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  return all;
}

std::vector<const ViewRow*> dark_dialogs() {
  std::vector<const ViewRow*> dialogs;
  for (const ViewRow& row : view_registry()) {
    if (row.kind == ViewKind::Dialog) dialogs.push_back(&row);
  }
  return dialogs;
}

// Every dialog's controls read on the dark window, in parts of a program
// each. Of all the registry's dialogs, more than 50 lie whole on the
// screen and more than 250 controls are looked at: each part holds its
// share of both.
class ProgramPaletteRolesDialogs : public ProgramPaletteRoles, public ::testing::WithParamInterface<int> {};
constexpr int kDarkDialogParts = 5;

TEST_P(ProgramPaletteRolesDialogs, EveryDialogReadsInTheDarkInterface) {
  mcp::ControlClient& c = client();
  auto command = [&c](std::string_view name, std::string_view params) {
    return test::control_call(c, "command", R"({"command":")" + std::string(name) + R"(","params":)" + std::string(params) + "}");
  };
  const JsonValue chart = dark_workbook(c);
  const Rgb window_bg{0x30, 0x30, 0x30};
  std::vector<std::string> faults;
  int dialogs = 0, controls = 0;
  std::vector<std::string> silent;  // dialogs that told of no control to look at
  const std::vector<const ViewRow*> all = dark_dialogs();
  ASSERT_GT(all.size(), 50u);
  const std::vector<const ViewRow*> part = test::sweep_part(all, GetParam(), kDarkDialogParts);
  for (const ViewRow* listed : part) {
    const ViewRow& row = *listed;
    JsonValue open = JsonValue::object();
    open.set("name", std::string(row.id));
    if (row.id == "selectData" && chart.find("chart") != nullptr) open.set("chart", *chart.find("chart"));
    // Insert Chart asks for the data first.
    command("selection.set", row.id == "recommendedCharts" ? R"({"range":"A1:B4"})" : R"({"range":"A6"})");
    if (!c.call("ui.dialog", open).ok()) continue;
    // The window and its controls where they stand once the dialog has
    // fitted itself to the screen, as the picture after it shows them.
    const JsonValue report = test::inspect_when_still(c, row.id, test::open_dialog_layout);
    const Image shot = test::kept_screenshot(c, "palette-dialogs-dark/" + std::string(row.id) + ".png");
    EXPECT_EQ(test::open_dialog_layout(test::control_call(c, "ui.inspect")), test::open_dialog_layout(report))
        << row.id << " moved its controls after the report the picture is checked against";
    const std::string dialog = "dialog:" + std::string(row.id == "comment" ? "comment" : row.id);
    std::optional<RoleRect> window;
    int looked_at = 0;
    for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
      if (n.find("id")->as_string() == dialog) window = node_rect(n);
      if (n.find("parent")->as_string() != dialog) continue;
      const std::string role = n.find("role")->as_string();
      // Buttons (combo boxes among them), check boxes, rows and boxes of text.
      if (role != "button" && role != "checkBox" && role != "listItem" && role != "label") continue;
      ++controls;
      ++looked_at;
      const std::string name = n.find("name")->as_string();
      if (name == "chart_preview") continue;  // a preview of the document, in its own colours
      // A faint text (a hint, an empty list's note) as clear as the palette's
      // disabled text; a symbol alone (an arrow, a separator) as a graphic.
      const bool faint = role == "label" && n.find("states") != nullptr &&
                         core::json::to_string(*n.find("states")).find("disabled") != std::string::npos;
      const bool symbol = std::none_of(name.begin(), name.end(), [](char ch) {
        // (Letters of other scripts start at U+00C0; U+2000 to U+2FFF are punctuation and symbols.)
        const auto u = static_cast<unsigned char>(ch);
        return std::isalnum(u) || (u >= 0xC3 && u != 0xE2);
      });
      const std::string fault = dark_control_fault(shot, node_rect(n), faint || symbol ? 3.0 : 4.5);
      if (!fault.empty()) faults.push_back(std::string(row.id) + " \u201c" + n.find("name")->as_string() + "\u201d: " + fault);
    }
    // (A dialog whose controls are all off the screen, or that has none, has no box to look at.)
    if (window && window->w > 40 && window->h > 20 && window->x >= 0 && window->y >= 0 &&
        window->x + window->w <= static_cast<float>(shot.width) && window->y + window->h <= static_cast<float>(shot.height)) {
      ++dialogs;
      // The window's body between its controls is the window fill of the dark set.
      const Rgb ground = ground_of(shot, *window);
      if (!same_colour(ground, window_bg)) faults.push_back(std::string(row.id) + ": the window is " + rgb_text(ground));
    }
    if (looked_at == 0) silent.push_back(std::string(row.id));
    (void)c.call("ui.dialog.cancel", JsonValue::object());
    (void)c.call("ui.message.dismiss", JsonValue::object());
  }
  const double share = static_cast<double>(part.size()) / static_cast<double>(all.size());
  EXPECT_GT(dialogs, 50 * share);
  EXPECT_GT(controls, 250 * share);
  std::string unseen;
  for (const std::string& id : silent) unseen += " " + id;
  EXPECT_TRUE(silent.empty()) << "dialogs with nothing to look at:" << unseen;
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << faults_text(faults);
}

INSTANTIATE_TEST_SUITE_P(Registry, ProgramPaletteRolesDialogs, ::testing::Range(0, kDarkDialogParts), test::part_name);

TEST_F(ProgramPaletteRoles, EveryRibbonTabReadsInTheDarkInterface) {
  mcp::ControlClient& c = client();
  (void)dark_workbook(c);
  std::vector<std::string> faults;
  // Each ribbon tab: its controls on the dark body, their captions and glyphs
  // clear of it; disabled ones faint, yet as clear as the disabled text of
  // the palette. The body never scrolls (its groups narrow to fit), so one
  // picture shows every control whole.
  const JsonValue tabs = *roles_settled(c).find("ribbon")->find("tabs");
  int disabled = 0;
  for (const JsonValue& tab : tabs.items()) {
    const std::string caption = tab.find("caption")->as_string();
    test::control_call(c, "ui.ribbon", R"({"tab":")" + caption + R"("})");
    std::set<std::string> seen, checked;
    {
      const JsonValue report = roles_settled(c);
      const double content = report.find("ribbon")->find("contentWidth")->as_number().as_f64();
      const double body = report.find("ribbon")->find("bodyWidth")->as_number().as_f64();
      if (content > body + 0.5) faults.push_back(caption + ": the body's groups are wider than the body");
      const Image shot = test::kept_screenshot(c, "gui-palette-ribbon-" + caption + "-dark.png");
      const RoleRect panel = role_rect_of(report.find("ribbon")->find("panel"));
      for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
        const std::string kind = ctl.find("kind")->as_string();
        const std::string action = ctl.find("action")->as_string() + "#" + kind;
        // The document's own colours and the pen's colour shown as a sample.
        if (kind == "galleryTile" || kind == "swatch" || ctl.find("action")->as_string() == "pens.colorPicker")
          continue;
        const RoleRect r = role_rect_of(ctl.find("rect"));
        // The body lies below the 32-point strip of tabs; its controls lie
        // 20 points inside the window's sides, its groups narrowed to fit.
        const bool in_body = r.y >= panel.y + 32 && r.y + r.h <= panel.y + panel.h;
        if (in_body) seen.insert(action);
        const float left = panel.x + (in_body ? 20 : 30), right = panel.x + panel.w - (in_body ? 20 : 50);
        if (r.x < left - 0.5f || r.x + r.w > right + 0.5f || !checked.insert(action).second) continue;
        const bool enabled = ctl.find("enabled")->as_bool();
        disabled += !enabled;
        // Glyphs and captions: the contrast asked of graphics, text standing out far more.
        const std::string fault = dark_control_fault(shot, r, 3.0);
        if (!fault.empty())
          faults.push_back(caption + " " + ctl.find("action")->as_string() + " (" + kind + (enabled ? "" : ", disabled") +
                           "): " + fault);
        // A ticked box of the View tab (Gridlines, Headings): its mark stands out from the accent it sits on.
        if (kind == "toggle" && ctl.find("checked")->as_bool() && r.h < 40) {
          const RoleRect box{r.x + 6, r.y + r.h / 2 - 5.5f, 11, 11};
          const Rgb fill = ground_of(shot, box);
          const double mark = best_text_contrast(shot, box, fill);
          if (mark < 4.5)
            faults.push_back(caption + " " + ctl.find("action")->as_string() + ": a tick of contrast " + std::to_string(mark) +
                             " on " + rgb_text(fill));
        }
      }
    }
    for (const std::string& a : seen)
      if (!checked.count(a)) faults.push_back(caption + " " + a + ": never shown whole");
  }
  EXPECT_GT(disabled, 0) << "no disabled control was looked at";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << faults_text(faults);
}

}  // namespace
}  // namespace tabloom::gui
