// The real program under Xvfb in a window of 1280 by 800 at 100, 150 and
// 200 % interface size, in German (the longest labels): the sheet-tab menu
// and its Tab Color palette, the grid's scroll bars, the colour palette of
// Font Color, the Borders drop-down's miniatures and labels and the Format
// Cells Protection note are sized in points, so at every size they hold
// their texts and swatches as at 100 %: nothing drawn past its box, outside
// its popup or over its neighbour. The pictures stay in the build folder
// (point-sizes-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "dialog_fit.h"
#include "image_fixtures.h"
#include "program_launcher.h"
#include "program_screenshot.h"
#include "shared_program.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  bool inside(const Box& o, double slack = 0.5) const {
    return x >= o.x - slack && y >= o.y - slack && x + w <= o.x + o.w + slack && y + h <= o.y + o.h + slack;
  }
  bool overlaps(const Box& o) const { return x < o.x + o.w - 0.5 && o.x < x + w - 0.5 && y < o.y + o.h - 0.5 && o.y < y + h - 0.5; }
};
std::ostream& operator<<(std::ostream& os, const Box& b) { return os << b.x << "," << b.y << " " << b.w << "x" << b.h; }

Box box_of(const JsonValue& rect) {
  const auto& a = rect.items();
  return Box{a[0].as_number().as_f64(), a[1].as_number().as_f64(), a[2].as_number().as_f64(), a[3].as_number().as_f64()};
}

std::optional<Box> ribbon_control(const JsonValue& report, std::string_view action) {
  for (const JsonValue& c : report.find("ribbon")->find("controls")->items())
    if (c.find("action")->as_string() == action) return box_of(*c.find("rect"));
  return std::nullopt;
}

// Pixels of a box whose colour is within a few levels of `rgb` (or, with
// `dark`, darker than it on every channel).
int pixels(const Image& image, const Box& b, std::array<int, 3> rgb, bool dark = false) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(b.y, 0.0)); y < std::min<double>(b.y + b.h, image.height); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(b.x, 0.0)); x < std::min<double>(b.x + b.w, image.width); ++x) {
      const auto p = image.pixel(x, y);
      bool hit = true;
      for (int k = 0; k < 3; ++k) hit = hit && (dark ? p[k] < rgb[k] : std::abs(p[k] - rgb[k]) <= 6);
      n += hit;
    }
  return n;
}

// The longest run of the scroll thumb's idle grey across a line through
// the picture, from (x, y) along x (`along_x`) or y.
int thumb_run(const Image& image, double x, double y, bool along_x, int reach) {
  int best = 0, run = 0;
  for (int i = -reach; i <= reach; ++i) {
    const auto px = static_cast<std::uint32_t>(along_x ? x + i : x), py = static_cast<std::uint32_t>(along_x ? y : y + i);
    const auto p = image.pixel(px, py);
    const bool thumb = std::abs(p[0] - 176) <= 8 && std::abs(p[1] - 176) <= 8 && std::abs(p[2] - 176) <= 8;
    run = thumb ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

// The cases share one program: they open menus, palettes and dialogs and
// close them, and the size, the language and the window are set back.
class ProgramPointSizes : public test::SharedProgramFixture<ProgramPointSizes> {
 protected:
  ProgramPointSizes() : SharedProgramFixture("point-sizes-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  void at_size(int percent) {
    (void)call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
    (void)settled();
  }
  void german_small_window() {
    (void)call("ui.resize", R"({"width":1280,"height":800})");
    (void)call("command", R"({"command":"app.language.set","params":{"language":"de"}})");
    (void)settled();
  }
  void click(const Box& b, double dx = -1, std::string_view button = "left") {
    (void)call("ui.click", R"({"x":)" + std::to_string(dx < 0 ? b.x + b.w / 2 : b.x + dx) + R"(,"y":)" +
                               std::to_string(b.y + b.h / 2) + R"(,"button":")" + std::string(button) + R"("})");
  }
  // Clicks a Home control, through its group's button where the ribbon of
  // this size folds the group into one.
  std::optional<Box> home_control(std::string_view action, std::string_view group) {
    JsonValue report = settled();
    if (ribbon_control(report, action)) return ribbon_control(report, action);
    const std::optional<Box> folded = ribbon_control(report, "ribbonGroup:Home/" + std::string(group));
    if (!folded) return std::nullopt;
    click(*folded);
    report = test::inspect_first_placed(client(), [action](const JsonValue& r) {
      const std::optional<Box> b = ribbon_control(r, action);
      return b ? std::to_string(b->x) + " " + std::to_string(b->y) : std::string();
    });
    return ribbon_control(report, action);
  }
};

TEST_F(ProgramPointSizes, TheSheetTabMenuItsTabColorPaletteAndTheScrollBarsGrowWithTheInterface) {
  if (!started()) return;
  german_small_window();
  for (const int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    const double pt = percent / 100.0;
    at_size(percent);
    JsonValue report = settled();
    const Box window{0, 0, 1280, 800};
    const Box tab = box_of(*report.find("bottom")->find("tabs")->items()[0].find("rect"));
    click(tab, -1, "right");
    report = settled();
    const std::vector<JsonValue>& rows = report.find("bottom")->find("menu")->items();
    ASSERT_EQ(rows.size(), 10u);
    std::optional<Box> tab_color;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Box r = box_of(*rows[i].find("rect"));
      EXPECT_NEAR(r.h, 24 * pt, 0.5) << rows[i].find("label")->as_string();
      EXPECT_TRUE(r.inside(window)) << r;
      if (i > 0) {
        EXPECT_GE(r.y, box_of(*rows[i - 1].find("rect")).y + 24 * pt - 0.5);
      }
      if (rows[i].find("label")->as_string() == "Tab Color") tab_color = r;
    }
    EXPECT_EQ(cut_texts("Sheet tabs"), std::vector<std::string>{});
    ASSERT_TRUE(tab_color.has_value());
    click(*tab_color);
    report = settled();
    std::vector<Box> swatches;
    for (const JsonValue& m : report.find("bottom")->find("menu")->items()) {
      if (m.find("held") == nullptr) continue;  // a row, not a swatch
      swatches.push_back(box_of(*m.find("rect")));
    }
    ASSERT_EQ(swatches.size(), 70u);
    for (std::size_t i = 0; i < swatches.size(); ++i) {
      EXPECT_NEAR(swatches[i].w, 16 * pt, 0.5) << swatches[i];
      EXPECT_NEAR(swatches[i].h, 14 * pt, 0.5) << swatches[i];
      EXPECT_TRUE(swatches[i].inside(window)) << swatches[i];
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(swatches[i].overlaps(swatches[j])) << swatches[i] << " on " << swatches[j];
    }
    EXPECT_EQ(cut_texts("Sheet tabs"), std::vector<std::string>{});
    const Image menu = test::kept_screenshot(client(), "point-sizes-tab-color-" + std::to_string(percent) + ".png");
    ASSERT_GT(menu.width, 0u);
    (void)call("ui.key", R"({"key":"Escape"})");
    (void)call("ui.key", R"({"key":"Escape"})");
    report = settled();
    if (!report.find("bottom")->find("menu")->items().empty()) click(Box{640, 450, 0, 0});

    // The scroll bars: each thumb 3 pixels inside a bar 14 points thick.
    report = settled();
    const Image bars = test::kept_screenshot(client(), "point-sizes-scroll-bars-" + std::to_string(percent) + ".png");
    const Box area = box_of(*report.find("sheetArea"));
    const double thumb = 14 * pt - 6;
    // Across the vertical thumb at the window's right edge, and across the
    // horizontal one beside the tabs: the widest run of its grey.
    int across_vertical = 0, across_horizontal = 0;
    for (double y = area.y; y < area.y + area.h; y += 4)
      across_vertical = std::max(across_vertical, thumb_run(bars, area.x + area.w - 30 * pt, y, true, static_cast<int>(30 * pt)));
    for (double x = tab.x + tab.w; x < 1270; x += 8)
      across_horizontal = std::max(across_horizontal, thumb_run(bars, x, tab.y + tab.h / 2, false, static_cast<int>(tab.h / 2)));
    EXPECT_NEAR(across_vertical, thumb, 1.5);
    EXPECT_NEAR(across_horizontal, thumb, 1.5);
  }
  at_size(100);
}

TEST_F(ProgramPointSizes, TheColourPaletteAndTheBordersMiniaturesGrowWithTheInterface) {
  if (!started()) return;
  german_small_window();
  std::optional<int> red_at_100;
  for (const int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    const double pt = percent / 100.0;
    at_size(percent);
    // Font Color's palette: its swatches four times as large at 200 %.
    std::optional<Box> opener = home_control("picker:home.fontColor", "Font");
    ASSERT_TRUE(opener.has_value());
    const std::size_t before = settled().find("shadowedPopups")->items().size();
    click(*opener, opener->w - 5 * pt);
    JsonValue report = test::inspect_first_placed(client(), [before](const JsonValue& r) {
      const JsonValue* popups = r.find("shadowedPopups");
      return popups->items().size() > before ? core::json::to_string(*popups) : std::string();
    });
    const Box palette = box_of(report.find("shadowedPopups")->items().back());
    EXPECT_TRUE(palette.inside(Box{0, 0, 1280, 800})) << palette;
    Image shot = test::kept_screenshot(client(), "point-sizes-font-color-" + std::to_string(percent) + ".png");
    const int red = pixels(shot, palette, {255, 0, 0});
    if (percent == 100) red_at_100 = red;
    ASSERT_TRUE(red_at_100.has_value());
    EXPECT_GT(*red_at_100, 100);
    EXPECT_NEAR(static_cast<double>(red) / *red_at_100, pt * pt, 0.3 * pt * pt) << red << " red pixels against " << *red_at_100;
    (void)call("ui.key", R"({"key":"Escape"})");
    (void)call("ui.key", R"({"key":"Escape"})");
    (void)settled();

    // The Borders drop-down: it inside the window, each preset's row 30
    // points high; where the window has room every entry shows with no
    // scroll bar, else (200 % in 1280 by 800) it scrolls and the entries
    // shown lie inside it; each miniature 6 to 26 points in, its label from
    // 36 points, nothing drawn between them.
    opener = home_control("home.borders", "Font");
    ASSERT_TRUE(opener.has_value());
    click(*opener, opener->w - 5 * pt);
    report = test::inspect_first_placed(client(), [](const JsonValue& r) {
      const std::optional<Box> b = ribbon_control(r, "home.borders:all");
      return b ? std::to_string(b->x) + " " + std::to_string(b->y) + " " + std::to_string(b->w) : std::string();
    });
    shot = test::kept_screenshot(client(), "point-sizes-borders-" + std::to_string(percent) + ".png");
    const Box menu = box_of(report.find("shadowedPopups")->items().back());
    EXPECT_TRUE(menu.inside(Box{0, 0, 1280, 800})) << menu;
    int rows = 0, others = 0;
    std::optional<Box> above;
    for (const JsonValue& c : report.find("ribbon")->find("controls")->items()) {
      const std::string& action = c.find("action")->as_string();
      const Box row = box_of(*c.find("rect"));
      const bool scrolls = percent == 200;
      const bool shown = row.y >= menu.y && row.y + row.h <= menu.y + menu.h;
      if (action == "home.drawBorder" || action == "dialog:formatCells:border") {
        ++others;
        if (!scrolls) {
          EXPECT_TRUE(row.inside(menu)) << action << " " << row << " in " << menu;
        }
      }
      if (!action.starts_with("home.borders:")) continue;
      ++rows;
      if (!scrolls || shown) {
        EXPECT_TRUE(row.inside(menu)) << action << " " << row << " in " << menu;
      }
      if (above) {
        EXPECT_GE(row.y, above->y + above->h - 0.5) << action;
      }
      above = row;
      EXPECT_NEAR(row.h, 26 * pt + 4 * pt, 1.0) << action;
      if (!shown) continue;
      const double cy = row.y + row.h / 2;
      EXPECT_EQ(pixels(shot, Box{row.x + 28 * pt, cy - 8 * pt, 6 * pt, 16 * pt}, {110, 110, 110}, true), 0)
          << action << ": something is drawn between the miniature and the label";
      EXPECT_GT(pixels(shot, Box{row.x + 36 * pt, cy - 8 * pt, 40 * pt, 16 * pt}, {110, 110, 110}, true), 0)
          << action << ": no label from 36 points in";
      if (action == "home.borders:all") {
        // The box's left edge and the cross's middle line, in ink.
        EXPECT_GT(pixels(shot, Box{row.x + 5 * pt, cy - 7 * pt, 2.5 * pt, 14 * pt}, {90, 90, 90}, true), 8 * pt) << action;
        EXPECT_GT(pixels(shot, Box{row.x + 14.5 * pt, cy - 7 * pt, 3 * pt, 14 * pt}, {90, 90, 90}, true), 8 * pt) << action;
      }
    }
    EXPECT_EQ(rows, 14);
    EXPECT_EQ(others, 2);
    // No scroll bar down the drop-down's right edge (its grab's grey).
    int grab = 0;
    for (double x = menu.x + menu.w - 16; x < menu.x + menu.w - 1; x += 1) {
      int run = 0;
      for (double y = menu.y; y < menu.y + menu.h; y += 1) {
        const auto p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        run = std::abs(p[0] - 190) <= 4 && std::abs(p[1] - 190) <= 4 && std::abs(p[2] - 190) <= 4 ? run + 1 : 0;
        grab = std::max(grab, run);
      }
    }
    if (percent < 200) {
      EXPECT_LT(grab, 20 * pt) << "the drop-down scrolls";
    }
    EXPECT_EQ(cut_texts("Ribbon"), std::vector<std::string>{});
    (void)call("ui.key", R"({"key":"Escape"})");
    (void)call("ui.key", R"({"key":"Escape"})");
    (void)settled();
  }
  at_size(100);
}

// The Protection note wraps at 500 points: at 200 % it is as wide against
// its text as at 100 %, so it keeps its lines, and it stays inside the dialog.
TEST_F(ProgramPointSizes, TheProtectionNoteKeepsItsLinesAtEveryInterfaceSize) {
  if (!started()) return;
  (void)call("ui.resize", R"({"width":1280,"height":800})");
  const std::string note =
      "Locking cells or hiding formulas has no effect until you protect the worksheet (Review \xE2\x80\xBA Protect Sheet).";
  std::optional<Box> at_100;
  for (const int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    at_size(percent);
    (void)call("ui.dialog", R"({"name":"formatCells","tab":"Protection"})");
    const JsonValue report = dialog_settled();
    std::optional<Box> text;
    for (const JsonValue& n : report.find("accessibility")->find("nodes")->items())
      if (n.find("name")->as_string() == note) text = box_of(*n.find("rect"));
    ASSERT_TRUE(text.has_value());
    const JsonValue* window = report.find("dialog")->find("window");
    const Box dialog{window->find("x")->as_number().as_f64(), window->find("y")->as_number().as_f64(),
                     window->find("width")->as_number().as_f64(), window->find("height")->as_number().as_f64()};
    EXPECT_TRUE(text->inside(dialog)) << *text << " in " << dialog;
    if (!at_100) at_100 = text;
    const double pt = percent / 100.0;
    EXPECT_NEAR(text->w / at_100->w, pt, 0.1 * pt) << *text;
    EXPECT_NEAR(text->h / at_100->h, pt, 0.1 * pt) << *text << ": its lines changed";
    (void)test::kept_screenshot(client(), "point-sizes-protection-" + std::to_string(percent) + ".png");
    (void)call("ui.dialog.cancel");
  }
  at_size(100);
}

// One control of the open dialog as its last frame drew it.
struct DialogNode {
  std::string name;
  Box rect;
  bool expanded = false;
};

std::vector<DialogNode> dialog_nodes(const JsonValue& report) {
  std::vector<DialogNode> out;
  for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
    const JsonValue* parent = n.find("parent");
    if (parent == nullptr || !parent->is_string() || !parent->as_string().starts_with("dialog:")) continue;
    DialogNode node{n.find("name")->as_string(), box_of(*n.find("rect"))};
    for (const JsonValue& state : n.find("states")->items()) node.expanded = node.expanded || state.as_string() == "expanded";
    out.push_back(std::move(node));
  }
  return out;
}

std::optional<Box> node_named(const std::vector<DialogNode>& nodes, std::string_view name, int nth = 0) {
  for (const DialogNode& n : nodes)
    if (n.name == name && nth-- == 0) return n.rect;
  return std::nullopt;
}

// Going down from `from` at `x`, the first pixel of a frame's grey (a
// list's border), before `to`.
std::optional<double> frame_line_below(const Image& image, double x, double from, double to) {
  for (double y = from; y < to; y += 1) {
    const auto p = image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    if (p[0] < 230 && std::abs(p[0] - p[1]) < 6 && std::abs(p[1] - p[2]) < 6) return y;
  }
  return std::nullopt;
}

Box dialog_window(const JsonValue& report) {
  const JsonValue* w = report.find("dialog")->find("window");
  return Box{w->find("x")->as_number().as_f64(), w->find("y")->as_number().as_f64(), w->find("width")->as_number().as_f64(),
             w->find("height")->as_number().as_f64()};
}

// The Format Cells Number and Border tabs at 100, 150 and 200 % in a window
// of 1600 by 1000: what they hold is sized in points, so it keeps its
// places against its text. The category list shows every category whole
// inside its frame; the border preview is 248 by 104 points and the pen's
// swatches as tall against their text as at 100 %; each side's name stands
// beside its row, centred on it; nothing lies over anything else or
// outside the window, and no text runs past its box.
TEST_F(ProgramPointSizes, TheFormatCellsNumberAndBorderTabsGrowWithTheInterface) {
  if (!started()) return;
  (void)call("ui.resize", R"({"width":1600,"height":1000})");
  const std::vector<std::string> categories = {"General",    "Number",   "Currency", "Accounting", "Short Date", "Long Date",
                                               "Time",       "Percentage", "Fraction", "Scientific", "Text"};
  const std::vector<std::string> sides = {"Top", "Bottom", "Left", "Right", "Diagonal \u2198", "Diagonal \u2197"};
  const auto no_overlap = [](const std::vector<DialogNode>& nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_FALSE(nodes[i].rect.overlaps(nodes[j].rect))
            << "\u201c" << nodes[i].name << "\u201d " << nodes[i].rect << " over \u201c" << nodes[j].name << "\u201d "
            << nodes[j].rect;
  };
  std::optional<double> swatches_at_100;
  for (const int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    const double pt = percent / 100.0;
    at_size(percent);

    (void)call("ui.dialog", R"({"name":"formatCells","tab":"Number"})");
    JsonValue report = dialog_settled();
    std::vector<DialogNode> nodes = dialog_nodes(report);
    const Image number = test::kept_screenshot(client(), "point-sizes-format-cells-number-" + std::to_string(percent) + ".png");
    std::vector<Box> rows;
    for (const std::string& name : categories) {
      // "Number" is the first tab's name too; the category is the second.
      const std::optional<Box> row = node_named(nodes, name, name == "Number" ? 1 : 0);
      ASSERT_TRUE(row.has_value()) << name << " is not drawn";
      if (!rows.empty()) {
        EXPECT_NEAR(row->y, rows.back().y + 26 * pt, 1.0) << name;
      }
      EXPECT_NEAR(row->h, 26 * pt, 1.0) << name;
      rows.push_back(*row);
    }
    // Down the list's right part, below its first row: the frame's bottom
    // edge (its border grey) is the first line met, and it lies below the last row.
    const std::optional<double> frame_bottom =
        frame_line_below(number, rows[0].x + rows[0].w - 6 * pt, rows[1].y, rows.back().y + rows.back().h + 40 * pt);
    ASSERT_TRUE(frame_bottom.has_value()) << "no frame under the category list";
    EXPECT_GE(*frame_bottom, rows.back().y + rows.back().h - 2 * pt - 1) << "the list cuts its last rows";
    const std::optional<Box> sample = node_named(nodes, "Sample");
    ASSERT_TRUE(sample.has_value());
    EXPECT_GT(sample->x, rows[0].x + rows[0].w) << "the sample column lies over the list";
    EXPECT_NEAR(rows[0].w, 164 * pt, 2.0 * pt);
    no_overlap(nodes);
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    EXPECT_EQ(cut_texts("Dialog: formatCells"), std::vector<std::string>{});
    (void)call("ui.dialog.cancel");

    (void)call("ui.dialog", R"({"name":"formatCells","tab":"Border"})");
    report = dialog_settled();
    nodes = dialog_nodes(report);
    (void)test::kept_screenshot(client(), "point-sizes-format-cells-border-" + std::to_string(percent) + ".png");
    const std::optional<Box> preview = node_named(nodes, "Border preview");
    ASSERT_TRUE(preview.has_value());
    EXPECT_NEAR(preview->w, 248 * pt, 1.0);
    EXPECT_NEAR(preview->h, 104 * pt, 1.0);
    // The seven rows of pen swatches stand between "Style:" and "Color:".
    const std::optional<Box> style = node_named(nodes, "Style:"), colour = node_named(nodes, "Color:");
    ASSERT_TRUE(style && colour);
    const double swatches = (colour->y - style->y - style->h) / style->h;
    if (percent == 100) swatches_at_100 = swatches;
    ASSERT_TRUE(swatches_at_100.has_value());
    EXPECT_NEAR(swatches, *swatches_at_100, 0.1 * *swatches_at_100) << "the swatches do not grow with their text";
    const std::optional<Box> note = node_named(nodes, "Click the preview or a preset to add or remove lines with the selected style.");
    ASSERT_TRUE(note.has_value());
    EXPECT_LE(note->x + note->w, preview->x + preview->w + 0.5) << *note;
    no_overlap(nodes);
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    EXPECT_EQ(cut_texts("Dialog: formatCells"), std::vector<std::string>{});
    // The side rows, scrolled into view where the tab's box is too short for them.
    const Box window = dialog_window(report);
    (void)call("ui.wheel", R"({"x":)" + std::to_string(window.x + window.w / 2) + R"(,"y":)" +
                               std::to_string(preview->y + preview->h / 2) + R"(,"dy":-40})");
    report = settled();
    nodes = dialog_nodes(report);
    (void)test::kept_screenshot(client(), "point-sizes-format-cells-sides-" + std::to_string(percent) + ".png");
    std::optional<Box> row_above;
    for (const std::string& side : sides) {
      SCOPED_TRACE(side);
      const std::optional<Box> caption = node_named(nodes, side), first = node_named(nodes, side + " none"),
                               last = node_named(nodes, side + " double");
      ASSERT_TRUE(caption && first && last) << "not drawn";
      EXPECT_NEAR(caption->y + caption->h / 2, first->y + first->h / 2, 1.0) << *caption << " beside " << *first;
      EXPECT_LT(caption->x + caption->w, first->x) << *caption << " beside " << *first;
      EXPECT_NEAR(first->h, 26 * pt, 1.0);
      EXPECT_NEAR(last->y, first->y, 0.5);
      if (row_above) {
        EXPECT_NEAR(first->y, row_above->y + 26 * pt, 1.0);
      }
      row_above = first;
    }
    no_overlap(nodes);
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    (void)call("ui.dialog.cancel");
  }
  at_size(100);
}

// A drop-down list shows whole rows at every interface size: the file
// chooser's six types all of them, the Format Cells font list eight and
// the rest by scrolling; every row drawn lies inside the list.
TEST_F(ProgramPointSizes, DropDownListsShowWholeRowsAtEveryInterfaceSize) {
  if (!started()) return;
  (void)call("ui.resize", R"({"width":1600,"height":1000})");
  struct Case {
    std::string dialog, box;
    std::size_t rows;
  };
  const Case cases[] = {{R"({"name":"fileChooser","purpose":"open"})", "Spreadsheets", 6},
                        {R"({"name":"formatCells","tab":"Font"})", "Calibri", 8}};
  for (const int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    at_size(percent);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.box);
      (void)call("ui.dialog", c.dialog);
      JsonValue report = dialog_settled();
      const std::optional<Box> box = node_named(dialog_nodes(report), c.box);
      ASSERT_TRUE(box.has_value());
      const std::size_t before = report.find("shadowedPopups")->items().size();
      click(*box);
      report = test::inspect_first_placed(client(), [before](const JsonValue& r) {
        const JsonValue* popups = r.find("shadowedPopups");
        return popups->items().size() > before ? core::json::to_string(popups->items().back()) : std::string();
      });
      const Box list = box_of(report.find("shadowedPopups")->items().back());
      (void)test::kept_screenshot(client(), "point-sizes-list-" + c.box + "-" + std::to_string(percent) + ".png");
      // The rows drawn: the controls after the open box that lie across the
      // list, a row cut at its edge among them.
      const std::vector<DialogNode> nodes = dialog_nodes(report);
      std::vector<Box> rows;
      bool after = false;
      for (const DialogNode& n : nodes) {
        if (n.expanded) {
          after = true;
          continue;
        }
        if (!after) continue;
        const bool across = n.rect.x > list.x + 1 && n.rect.x + n.rect.w <= list.x + list.w + 0.5 &&
                            (rows.empty() || (n.rect.x == rows[0].x && n.rect.w == rows[0].w));
        if (!across || n.rect.y >= list.y + list.h || n.rect.y + n.rect.h <= list.y) break;
        rows.push_back(n.rect);
      }
      EXPECT_EQ(rows.size(), c.rows);
      for (const Box& r : rows) EXPECT_TRUE(r.inside(list, 0.5)) << r << " in " << list;
      (void)call("ui.key", R"({"key":"Escape"})");
      (void)call("ui.key", R"({"key":"Escape"})");
      (void)settled();
      (void)call("ui.dialog.cancel");
    }
  }
  at_size(100);
}

// The Go To list shows its names in whole rows inside its frame at every
// interface size.
TEST_F(ProgramPointSizes, TheGoToListShowsWholeRowsAtEveryInterfaceSize) {
  if (!started()) return;
  (void)call("ui.resize", R"({"width":1600,"height":1000})");
  for (const char* name : {"Sales", "Rate", "Region"})
    (void)call("command", std::string(R"({"command":"formulas.defineName","params":{"name":")") + name +
                              R"(","refersTo":"=Sheet1!$B$2"}})");
  for (const int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    const double pt = percent / 100.0;
    at_size(percent);
    (void)call("ui.dialog", R"({"name":"goTo"})");
    const JsonValue report = dialog_settled();
    const std::vector<DialogNode> nodes = dialog_nodes(report);
    const Image go_to = test::kept_screenshot(client(), "point-sizes-go-to-" + std::to_string(percent) + ".png");
    std::vector<Box> rows;
    for (const char* name : {"Sales", "Rate", "Region"}) {
      const std::optional<Box> row = node_named(nodes, name);
      ASSERT_TRUE(row.has_value()) << name;
      rows.push_back(*row);
    }
    std::sort(rows.begin(), rows.end(), [](const Box& a, const Box& b) { return a.y < b.y; });
    const std::optional<double> bottom =
        frame_line_below(go_to, rows[0].x + rows[0].w - 6 * pt, rows[0].y + rows[0].h, rows[2].y + rows[2].h + 40 * pt);
    ASSERT_TRUE(bottom.has_value()) << "no frame under the names";
    EXPECT_GE(*bottom, rows[2].y + rows[2].h - 2 * pt - 1) << "the list cuts its last row";
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    (void)call("ui.dialog.cancel");
  }
  at_size(100);
  // The names stay in the workbook: a case after this one starts a program of its own.
  end_program();
}

}  // namespace
}  // namespace tabloom::gui
