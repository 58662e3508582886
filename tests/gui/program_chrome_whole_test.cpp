// The real program under Xvfb in English and every translated language at
// the interface sizes of 100% and of 200%: what the window's chrome draws
// outside the dialogs shows whole. The status bar's zoom controls (the
// zoom-out and zoom-in buttons, the slider and the percent) lie inside the
// bar, apart from each other and from the bar's other items, the percent's
// text inside its place and nothing else drawn over them; the tiles of the
// Home tab's style galleries (Cell Styles, Format as Table, the
// Conditional Formatting menu and its galleries) hold their captions, and
// the galleries' menu rows their texts, and the rows that open sub-menus
// tell where their captions lie, inside the rows; the File view Print page's printer
// box, given a printer with a long name, shows the chosen name whole or
// shortened with an ellipsis, and its open list shows the row whole.
// (The program lists a printer by its name alone.)
// Pictures of what fails are kept in chrome-whole/ beside the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "language_sweeps.h"
#include "program_launcher.h"
#include "program_screenshot.h"
#include "shared_program.h"

namespace tabloom::gui {
namespace {
namespace chrome_whole {

using core::json::JsonValue;

struct Box {
  std::string name;
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

std::optional<Box> box_of(std::string name, const JsonValue* rect) {
  if (rect == nullptr || !rect->is_array() || rect->items().size() != 4) return std::nullopt;
  const auto& r = rect->items();
  return Box{std::move(name), r[0].as_number().as_f64(), r[1].as_number().as_f64(), r[2].as_number().as_f64(),
             r[3].as_number().as_f64()};
}

// A drawn text's box ({"x","y","w","h"}), when it has one; with `or_line`,
// else the line it took (what a menu row tells of its text).
std::optional<Box> text_box(const JsonValue& t, bool or_line = false) {
  const JsonValue* b = t.find("box");
  if ((b == nullptr || !b->is_object()) && or_line) b = t.find("line");
  if (b == nullptr || !b->is_object()) return std::nullopt;
  return Box{t.find("text")->as_string(), b->find("x")->as_number().as_f64(), b->find("y")->as_number().as_f64(),
             b->find("w")->as_number().as_f64(), b->find("h")->as_number().as_f64()};
}

// Neighbours touch where spacing rounds; a pixel is not yet over.
constexpr double kSlack = 1.0;

bool inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.right() <= outer.right() + kSlack &&
         inner.bottom() <= outer.bottom() + kSlack;
}

bool over(const Box& a, const Box& b) {
  return std::min(a.right(), b.right()) - std::max(a.x, b.x) > kSlack &&
         std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y) > kSlack;
}

bool centred_in(const Box& inner, const Box& outer) {
  const double cx = inner.x + inner.w / 2, cy = inner.y + inner.h / 2;
  return cx >= outer.x && cx <= outer.right() && cy >= outer.y && cy <= outer.bottom();
}

std::string told(const Box& b) {
  return "\u201c" + b.name + "\u201d [" + std::to_string(static_cast<int>(b.x)) + "," +
         std::to_string(static_cast<int>(b.y)) + " " + std::to_string(static_cast<int>(b.w)) + "\u00d7" +
         std::to_string(static_cast<int>(b.h)) + "]";
}

// What is wrong with the status bar's zoom controls: `bar` the bar, `zoom`
// its zoom-out button, slider, zoom-in button and percent, `others` the
// bar's other items (view buttons, figures, notices), `percent_text` the
// percent as drawn and `texts` every other text the bar drew.
std::vector<std::string> zoom_faults(const Box& bar, const std::vector<Box>& zoom, const std::vector<Box>& others,
                                     const std::optional<Box>& percent_text, const std::vector<Box>& texts) {
  std::vector<std::string> out;
  for (const Box& z : zoom) {
    if (!inside(z, bar)) out.push_back(told(z) + " is not inside the status bar " + told(bar));
  }
  for (std::size_t i = 0; i < zoom.size(); ++i) {
    for (std::size_t j = i + 1; j < zoom.size(); ++j) {
      if (over(zoom[i], zoom[j])) out.push_back(told(zoom[i]) + " lies over " + told(zoom[j]));
    }
    for (const Box& o : others) {
      if (over(zoom[i], o)) out.push_back(told(o) + " lies over the zoom's " + told(zoom[i]));
    }
    for (const Box& t : texts) {
      if (over(zoom[i], t)) out.push_back("the text " + told(t) + " is drawn over the zoom's " + told(zoom[i]));
    }
  }
  if (!percent_text) {
    out.push_back("the zoom's percent is not drawn");
  } else if (!zoom.empty() && !inside(*percent_text, zoom.back())) {
    out.push_back("the percent " + told(*percent_text) + " runs out of its place " + told(zoom.back()));
  } else if (!inside(*percent_text, bar)) {
    out.push_back("the percent " + told(*percent_text) + " runs out of the status bar");
  }
  return out;
}

TEST(ChromeWholeRules, ZoomControlsApartInsideTheBarAndNothingOverThem) {
  const Box bar{"bar", 0, 870, 1440, 30};
  const std::vector<Box> zoom{{"zoomOut", 1200, 876, 18, 18}, {"slider", 1222, 876, 120, 18},
                              {"zoomIn", 1346, 876, 18, 18}, {"percent", 1368, 876, 40, 18}};
  const std::vector<Box> others{{"Sum: 6", 1000, 876, 60, 18}};
  const Box percent{"100%", 1370, 878, 34, 14};
  EXPECT_TRUE(zoom_faults(bar, zoom, others, percent, {}).empty());
  struct Case {
    const char* what;
    std::vector<Box> zoom, others;
    std::optional<Box> percent;
    std::vector<Box> texts;
  };
  std::vector<Box> out_of_bar = zoom;
  out_of_bar[3].w = 60;  // the percent's place past the window's right edge
  out_of_bar[3].x = 1400;
  std::vector<Box> narrow = zoom;
  narrow[3].w = 20;  // a place narrower than the percent's text
  std::vector<Box> crowded = zoom;
  crowded[1].w = 130;  // the slider reaching under the zoom-in button
  const Case cases[] = {
      {"the percent's place out of the bar", out_of_bar, others, Box{"100%", 1402, 878, 34, 14}, {}},
      {"the percent's text wider than its place", narrow, others, percent, {}},
      {"the slider under the zoom-in button", crowded, others, percent, {}},
      {"a figure over the zoom-out button", zoom, {{"Average: 123456", 1150, 876, 60, 18}}, percent, {}},
      {"a notice's text over the slider", zoom, others, percent, {{"Calculate", 1230, 878, 50, 14}}},
      {"no percent drawn", zoom, others, std::nullopt, {}},
  };
  for (const Case& c : cases) EXPECT_FALSE(zoom_faults(bar, c.zoom, c.others, c.percent, c.texts).empty()) << c.what;
}

class ProgramChromeWhole : public test::ProgramFixture, public ::testing::WithParamInterface<test::LanguagePart> {
 protected:
  ProgramChromeWhole() : ProgramFixture("chrome-whole-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  // The record of two frames drawn once the last input has taken effect.
  JsonValue look() {
    test::wait_input_handled(client());
    test::wait_frames(client(), 2);
    (void)call("ui.drawnTexts");
    test::wait_frames(client(), 2);
    return call("ui.drawnTexts");
  }
  void keep_picture(const std::string& name) { (void)test::save_screenshot(client(), "chrome-whole", name + ".png"); }
  // Sets the language and size of the parameter; false when the language
  // has no font here.
  bool set_up_language() {
    const test::LanguagePart at = GetParam();
    code_ = std::string(i18n::code(at.language));
    percent_ = std::to_string(at.percent);
    if (test::east_asian_language(at.language) && !east_asian_font(code_)) return false;
    call("ui.resize", R"({"width":1440,"height":900})");
    call("command", R"({"command":"app.language.set","params":{"language":")" + code_ + R"("}})");
    call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + percent_ + "}}");
    call("ui.drawnTexts", R"({"record":true})");
    EXPECT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code_ << ": the glyphs never arrived";
    return true;
  }
  void fail(const std::string& what, const std::string& picture) {
    if (!faults_.insert(what).second) return;
    ADD_FAILURE() << code_ << " " << percent_ << "%, " << what;
    std::string file = code_ + "-" + percent_ + "-" + picture;
    std::replace(file.begin(), file.end(), ':', '-');
    std::replace(file.begin(), file.end(), ' ', '-');
    keep_picture(file);
  }
  std::string code_, percent_;
  std::set<std::string> faults_;
};

TEST_P(ProgramChromeWhole, TheZoomControlsLieWholeInTheStatusBar) {
  if (!started()) return;
  if (!set_up_language()) GTEST_SKIP() << "no font for " << code_;
  // Figures with long labels and long values beside the zoom, and the
  // widest percents at either end of the slider.
  call("engine.execute",
       R"({"command":"range.setValues","params":{"range":"A1:A3","values":[[123456789.125],[-98765432.5],[7]]}})");
  call("selection.set", R"({"range":"A1:A3"})");
  int checked = 0;
  // In the window the sweeps use and in a narrow one, where the bar's
  // items crowd each other.
  for (const auto& [window, zoom] : std::vector<std::pair<std::string, const char*>>{
           {"1440x900", "100"}, {"1440x900", "400"}, {"1440x900", "10"}, {"800x500", "400"}}) {
    const std::size_t by = window.find('x');
    call("ui.resize", R"({"width":)" + window.substr(0, by) + R"(,"height":)" + window.substr(by + 1) + "}");
    call("engine.execute", R"({"command":"view.zoom","params":{"percent":)" + std::string(zoom) + "}}");
    const JsonValue drawn = look();
    const JsonValue report = call("ui.inspect");
    const JsonValue* status = test::report_member(report, {"bottom", "statusBar"});
    ASSERT_NE(status, nullptr);
    const std::optional<Box> bar = box_of("status bar", status->find("bar"));
    ASSERT_TRUE(bar.has_value()) << "the status bar tells no place of its own";
    std::vector<Box> zoom_boxes;
    for (const char* part : {"zoomOut", "slider", "zoomIn", "percent"}) {
      if (std::optional<Box> b = box_of(part, status->find(part))) zoom_boxes.push_back(*b);
    }
    ASSERT_EQ(zoom_boxes.size(), 4u);
    std::vector<Box> others;
    for (const JsonValue& v : status->find("views")->items())
      if (std::optional<Box> b = box_of("view " + v.find("view")->as_string(), v.find("rect"))) others.push_back(*b);
    for (const char* list : {"stats", "notices"}) {
      for (const JsonValue& v : status->find(list)->items())
        if (std::optional<Box> b = box_of(v.find("text")->as_string(), v.find("rect"))) others.push_back(*b);
    }
    const std::string percent_shown = std::string(zoom) + "%";
    std::optional<Box> percent_text;
    std::vector<Box> texts;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (t.find("screen")->as_string() != "Status bar") continue;
      const std::optional<Box> b = text_box(t);
      if (!b) continue;
      if (b->name == percent_shown) {
        percent_text = b;
      } else {
        texts.push_back(*b);
      }
    }
    for (const std::string& f : zoom_faults(*bar, zoom_boxes, others, percent_text, texts))
      fail("in a window of " + window + " at a zoom of " + percent_shown + ": " + f, window + "-zoom-" + zoom);
    // The buttons' icons lie in their buttons.
    for (const JsonValue& icon : drawn.find("icons")->items()) {
      if (icon.find("screen")->as_string() != "Status bar") continue;
      const Box b{"icon", icon.find("x")->as_number().as_f64(), icon.find("y")->as_number().as_f64(),
                  icon.find("w")->as_number().as_f64(), icon.find("h")->as_number().as_f64()};
      for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        if (centred_in(b, zoom_boxes[i]) && !inside(b, zoom_boxes[i]))
          fail("in a window of " + window + " at a zoom of " + percent_shown + ": an icon " + told(b) +
                   " runs out of its button " + told(zoom_boxes[i]),
               window + "-zoom-icon-" + zoom);
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

// The controls a ribbon drop-down records for what it shows: its tiles,
// items and rows.
std::vector<Box> drop_down_parts(const JsonValue& report) {
  std::vector<Box> out;
  const JsonValue* controls = test::report_member(report, {"ribbon", "controls"});
  if (controls == nullptr || !controls->is_array()) return out;
  for (const JsonValue& c : controls->items()) {
    const std::string kind = c.find("kind")->as_string();
    if (kind != "galleryTile" && kind != "galleryItem" && kind != "menuEntry") continue;
    if (std::optional<Box> b = box_of(kind + " " + c.find("action")->as_string(), c.find("rect"))) {
      if (b->w > 0 && b->h > 0) out.push_back(*b);
    }
  }
  return out;
}

TEST_P(ProgramChromeWhole, TheStyleGalleriesHoldTheirCaptions) {
  if (!started()) return;
  if (!set_up_language()) GTEST_SKIP() << "no font for " << code_;
  call("engine.execute", R"({"command":"range.setValues","params":{"range":"A1:B3","values":[["Item","Qty"],["Pear",5],["Fig",7]]}})");
  call("selection.set", R"({"range":"A1:B3"})");
  call("ui.ribbon", R"({"tab":"Home"})");
  // The ribbon's own texts, drawn under a drop-down, are not the drop-down's.
  const auto boxes_of = [](const JsonValue& drawn) {
    std::vector<Box> out;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      if (t.find("screen")->as_string() != "Ribbon") continue;
      if (std::optional<Box> b = text_box(t); b && b->w > 0) out.push_back(*b);
    }
    return out;
  };
  const std::vector<Box> ribbon_texts = boxes_of(look());
  const auto under_drop_down = [&](const Box& b) {
    return std::any_of(ribbon_texts.begin(), ribbon_texts.end(), [&](const Box& r) {
      return r.name == b.name && std::abs(r.x - b.x) < 0.5 && std::abs(r.y - b.y) < 0.5;
    });
  };
  std::size_t captions = 0, tiles = 0;
  // Checks what the open drop-down of `gallery` shows now.
  const auto check = [&](const std::string& gallery) {
    const JsonValue drawn = look();
    const JsonValue report = call("ui.inspect");
    const std::vector<Box> parts = drop_down_parts(report);
    for (const Box& p : parts) tiles += p.name.starts_with("galleryTile") ? 1 : 0;
    for (const Box& b : boxes_of(drawn)) {
      if (under_drop_down(b)) continue;
      for (const Box& p : parts) {
        if (!centred_in(b, p)) continue;
        if (p.name.starts_with("galleryTile")) ++captions;
        if (!inside(b, p)) fail(gallery + ": the text " + told(b) + " runs out of its " + told(p), gallery);
      }
    }
    return parts;
  };
  for (const char* gallery : {"picker:home.cellStyles", "picker:home.formatAsTable"}) {
    call("ui.ribbon", R"({"click":")" + std::string(gallery) + R"("})");
    EXPECT_FALSE(check(gallery).empty()) << gallery << " showed nothing";
    call("ui.key", R"({"key":"Escape"})");
    (void)look();
  }
  // Conditional Formatting: its menu, and each of its sub-menus and
  // galleries opened by pointing at the row that opens it.
  const std::string cf = "picker:home.conditionalFormatting";
  call("ui.ribbon", R"({"click":")" + cf + R"("})");
  const std::vector<Box> rows = check(cf);
  EXPECT_FALSE(rows.empty()) << cf << " showed nothing";
  // Each row that opens a sub-menu tells where its caption lies, and the
  // caption lies inside the row.
  {
    const JsonValue drawn = look();
    const JsonValue report = call("ui.inspect");
    int opening_rows = 0;
    for (const Box& row : drop_down_parts(report)) {
      if (!row.name.starts_with("menuEntry menu:")) continue;
      ++opening_rows;
      std::optional<Box> caption;
      for (const JsonValue& t : drawn.find("texts")->items()) {
        if (t.find("screen")->as_string() != "Ribbon") continue;
        if (std::optional<Box> b = text_box(t, true); b && b->w > 0 && centred_in(*b, row) && !under_drop_down(*b))
          caption = b;
      }
      if (!caption) {
        fail(cf + ": the row " + told(row) + " tells no caption drawn in it", cf + "-submenu-rows");
      } else if (!inside(*caption, row)) {
        fail(cf + ": the caption " + told(*caption) + " runs out of its row " + told(row), cf + "-submenu-rows");
      }
    }
    EXPECT_GE(opening_rows, 5);
  }
  int submenus = 0;
  for (const Box& row : rows) {
    if (!row.name.starts_with("menuEntry menu:")) continue;
    call("ui.move", R"({"x":)" + std::to_string(row.x + row.w / 2) + R"(,"y":)" + std::to_string(row.y + row.h / 2) +
                        "}");
    const std::vector<Box> shown = check(cf + " " + row.name.substr(10));
    submenus += shown.size() > rows.size() ? 1 : 0;
  }
  call("ui.key", R"({"key":"Escape"})");
  call("ui.key", R"({"key":"Escape"})");
  // The cell styles' tiles showed their names, and the pointed rows opened
  // their sub-menus.
  EXPECT_GT(tiles, 60u);
  EXPECT_GT(captions, 30u);
  EXPECT_GE(submenus, 5);
}

// A printer reached by its address, named at length as a queue on a
// network often is; nothing need answer there for the box to list it.
constexpr std::string_view kLongPrinter = "Second Floor North Wing Colour Laser Printer (Duplex, Finisher)";

// The printer box of the Print page: chosen, the long name shows whole in
// its room or ends in an ellipsis there (the box keeps the settings
// column's width), and the open list shows the row whole.
// The cases share one program: each looks at the Print page in its
// language and size, and the File view is closed after it.
class ProgramPrinterRows : public test::SharedProgramFixture<ProgramPrinterRows>,
                           public ::testing::WithParamInterface<test::LanguagePart> {
 protected:
  ProgramPrinterRows() : SharedProgramFixture("printer-rows-") {}
  // Port 9 (discard) on this machine: listed by its address, never asked.
  std::vector<std::string> program_prefix() override {
    return {"env", "TABLOOM_PRINTER_URI=" + std::string(kLongPrinter) + "=ipp://127.0.0.1:9/ipp/print"};
  }
  void undo_case() override { (void)test::control_call(client(), "ui.drawnTexts", R"({"record":false})"); }
};

TEST_P(ProgramPrinterRows, ThePrinterBoxShowsALongNameWholeOrShortened) {
  if (!started()) return;
  const test::LanguagePart at = GetParam();
  const std::string code(i18n::code(at.language)), percent = std::to_string(at.percent);
  if (test::east_asian_language(at.language) && !east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  mcp::ControlClient& client = this->client();
  const auto call = [&](std::string_view method, std::string_view params = "{}") {
    return test::control_call(client, method, params);
  };
  const auto look = [&] {
    test::wait_input_handled(client);
    test::wait_frames(client, 2);
    (void)call("ui.drawnTexts");
    test::wait_frames(client, 2);
    return call("ui.drawnTexts");
  };
  call("ui.resize", R"({"width":1440,"height":900})");
  call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + percent + "}}");
  call("ui.drawnTexts", R"({"record":true})");
  ASSERT_FALSE(test::wait_glyphs_arrived(client).is_null()) << code << ": the glyphs never arrived";
  call("engine.execute", R"({"command":"ui.backstage","params":{"page":"print"}})");
  bool listed = false;
  for (int waited = 0; !listed && waited < test::kProgramWaitMs; waited += 50) {
    const JsonValue settings = call("engine.execute", R"({"command":"ui.printSettings","params":{}})");
    const JsonValue* r = settings.find("result") != nullptr ? settings.find("result") : &settings;
    const JsonValue* list = r->find("printers");
    listed = list != nullptr && list->is_array() && !list->items().empty();
    if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(listed) << "the printer given by its address was never listed";
  JsonValue choose = JsonValue::object();
  choose.set("command", std::string("ui.printSettings"));
  JsonValue printer = JsonValue::object();
  printer.set("printer", std::string(kLongPrinter));
  choose.set("params", std::move(printer));
  ASSERT_TRUE(client.call("engine.execute", choose).ok());
  const auto find_box = [](const JsonValue& drawn, bool open) -> const JsonValue* {
    for (const JsonValue& c : drawn.find("combos")->items()) {
      if (c.find("id")->as_string() == "printer" && (!open || c.find("open")->as_bool())) return &c;
    }
    return nullptr;
  };
  const JsonValue closed = look();
  const JsonValue* box = find_box(closed, false);
  ASSERT_NE(box, nullptr) << "the Print page drew no printer box";
  const double room = box->find("w")->as_number().as_f64(), shown = box->find("shown")->as_number().as_f64();
  // What the closed box shows: the name, or its start and an ellipsis.
  std::string shown_text;
  for (const JsonValue& t : closed.find("texts")->items()) {
    const std::string text = t.find("text")->as_string();
    if (text == kLongPrinter || (text.ends_with("\u2026") && kLongPrinter.starts_with(text.substr(0, text.size() - 3))))
      shown_text = text;
  }
  const std::string where = code + " " + percent + "%, the printer box";
  EXPECT_LE(shown, room + 1) << where << " shows its choice " << shown << " px wide in a room of " << room
                             << " px: cut without an ellipsis";
  EXPECT_FALSE(shown_text.empty()) << where << " shows neither the long name nor its start with an ellipsis";
  call("ui.click", R"({"x":)" + std::to_string(box->find("x")->as_number().as_f64() + room / 2) + R"(,"y":)" +
                       std::to_string(box->find("y")->as_number().as_f64() + box->find("h")->as_number().as_f64() / 2) +
                       "}");
  const JsonValue opened = look();
  {
    // The open list over the box, for people to look at.
    const std::filesystem::path pictures = std::filesystem::path(YXO_BINARY_DIR) / "chrome-whole";
    std::filesystem::create_directories(pictures);
    const JsonValue r = call("ui.screenshot");
    const JsonValue* b64 = r.find("base64");
    if (const std::optional<std::string> png = b64 != nullptr ? io::decode_base64(b64->as_string()) : std::nullopt)
      std::ofstream(pictures / ("printer-" + code + "-" + percent + ".png"), std::ios::binary | std::ios::trunc) << *png;
  }
  const JsonValue* list = find_box(opened, true);
  ASSERT_NE(list, nullptr) << where << ": its list did not open";
  ASSERT_NE(list->find("widestText"), nullptr) << where << ": its list has no rows";
  EXPECT_EQ(list->find("widestText")->as_string(), kLongPrinter) << where << "'s row is not the printer's whole name";
  EXPECT_GE(list->find("leastSpare")->as_number().as_f64(), -1.0)
      << where << "'s open list cuts the row \u201c" << list->find("tightestText")->as_string() << "\u201d by "
      << -list->find("leastSpare")->as_number().as_f64() << " px";
  call("ui.key", R"({"key":"Escape"})");
}

INSTANTIATE_TEST_SUITE_P(EveryLanguageAndSize, ProgramPrinterRows,
                         ::testing::ValuesIn(test::language_parts(test::swept_languages(), 1)),
                         [](const ::testing::TestParamInfo<test::LanguagePart>& info) {
                           return std::string(i18n::code(info.param.language)) +
                                  std::to_string(info.param.percent);
                         });

INSTANTIATE_TEST_SUITE_P(EveryLanguageAndSize, ProgramChromeWhole,
                         ::testing::ValuesIn(test::language_parts(test::swept_languages(), 1)),
                         [](const ::testing::TestParamInfo<test::LanguagePart>& info) {
                           return std::string(i18n::code(info.param.language)) +
                                  std::to_string(info.param.percent);
                         });

}  // namespace chrome_whole
}  // namespace
}  // namespace tabloom::gui
