// Format Cells in the real program under Xvfb, driven by clicks: the window
// keeps its size and place while its tabs change and nothing in it is cut;
// a format named on the ribbon is the Number tab's category; the font list;
// the Border tab's side rows; the gradient stop rows; and the Draw tab's
// texture box, whose closed text fits beside its arrow.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "dialog_fit.h"
#include "gui/i18n/language.h"
#include "gui/i18n/translate.h"
#include "image_fixtures.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::control_call;

struct FcBox {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const FcBox&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FcBox& b) {
  return os << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

FcBox fc_box_of(const JsonValue& v) {
  return FcBox{v.find("x")->as_number().as_f64(), v.find("y")->as_number().as_f64(),
             v.find("width")->as_number().as_f64(), v.find("height")->as_number().as_f64()};
}

JsonValue fc_settled(mcp::ControlClient& c) {
  test::wait_input_handled(c);
  test::wait_frames(c, 3);
  return control_call(c, "ui.inspect");
}

// The control of the open dialog with this caption (the nth of that
// caption) as its last frame drew it.
std::optional<FcBox> fc_control_box(mcp::ControlClient& c, std::string_view caption, int nth = 0) {
  JsonValue p = JsonValue::object();
  p.set("caption", caption);
  p.set("nth", nth);
  core::Result<JsonValue> r = c.call("ui.button.rect", p);
  if (!r.ok()) return std::nullopt;
  return fc_box_of(r.value());
}

// A press and release at the control's centre, in frames of their own.
void fc_press(mcp::ControlClient& c, std::string_view caption, int nth = 0) {
  (void)fc_settled(c);
  const std::optional<FcBox> b = fc_control_box(c, caption, nth);
  ASSERT_TRUE(b.has_value()) << "no control \u201c" << caption << "\u201d";
  const std::string x = std::to_string(b->x + b->w / 2), y = std::to_string(b->y + b->h / 2);
  control_call(c, "ui.drag", R"({"x":)" + x + R"(,"y":)" + y + R"(,"toX":)" + x + R"(,"toY":)" + y + R"(,"steps":1})");
  (void)fc_settled(c);
}

const JsonValue* fc_values(const JsonValue& report) {
  const JsonValue* d = report.find("dialog");
  return d != nullptr && d->is_object() ? d->find("values") : nullptr;
}

// The states the accessibility layer gives the dialog's control `name`
// ("selected", "disabled", ...), or "missing" when there is none.
std::vector<std::string> fc_states(const JsonValue& report, std::string_view name) {
  for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
    const JsonValue* parent = n.find("parent");
    if (n.find("name")->as_string() != name || parent == nullptr || !parent->is_string() ||
        !parent->as_string().starts_with("dialog:"))
      continue;
    std::vector<std::string> out;
    for (const JsonValue& s : n.find("states")->items()) out.push_back(s.as_string());
    return out;
  }
  return {"missing"};
}

bool fc_row_selected(const JsonValue& report, std::string_view name) {
  const std::vector<std::string> states = fc_states(report, name);
  return std::find(states.begin(), states.end(), "selected") != states.end();
}

std::vector<std::string> fc_drawn_texts(mcp::ControlClient& c) {
  control_call(c, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(c, 3);
  std::vector<std::string> out = test::drawn_text_list(control_call(c, "ui.drawnTexts"));
  control_call(c, "ui.drawnTexts", R"({"record":false})");
  return out;
}

bool fc_has(const std::vector<std::string>& texts, std::string_view t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

class ProgramFormatCells : public ::testing::Test {
 protected:
  void SetUp() override {
    started_ = test::start_program(dir_);
    if (!started_.skip.empty()) GTEST_SKIP() << started_.skip;
    ASSERT_TRUE(started_.client) << started_.program->log();
    (void)test::inspect_when_drawn(*started_.client);
  }
  mcp::ControlClient& client() { return *started_.client; }
  void run(std::string_view command, std::string_view params) {
    control_call(client(), "engine.execute",
                 R"({"command":")" + std::string(command) + R"(","params":)" + std::string(params) + "}");
  }

 private:
  test::ScratchDir dir_{std::string("format-cells-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  test::StartedProgram started_;
};

// Each tab clicked in turn: the window's rectangle and its tab strip stay
// where they were, and no text or control of any tab lies outside it.
TEST_F(ProgramFormatCells, TheWindowKeepsItsSizeAndPlaceWhileTheTabsChange) {
  mcp::ControlClient& c = client();
  run("range.setValues", R"({"range":"A1","values":[[1234.5]]})");
  control_call(c, "ui.dialog", R"({"name":"formatCells","tab":"Number"})");
  JsonValue report = fc_settled(c);
  ASSERT_TRUE(report.find("dialog")->is_object());
  const FcBox window = fc_box_of(*report.find("dialog")->find("window"));
  const std::optional<FcBox> strip = fc_control_box(c, "Protection");
  ASSERT_TRUE(strip.has_value());
  for (const char* tab : {"Alignment", "Font", "Border", "Fill", "Protection", "Number"}) {
    SCOPED_TRACE(tab);
    fc_press(c, tab);
    report = fc_settled(c);
    EXPECT_EQ(report.find("dialog")->find("tab")->as_string(), tab);
    EXPECT_EQ(fc_box_of(*report.find("dialog")->find("window")), window);
    EXPECT_EQ(fc_control_box(c, "Protection"), strip) << "the tab strip moved";
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    (void)test::kept_screenshot(c, std::string("dialog-gallery/formatCells-tab-") + tab + ".png");
  }
  // A gradient fill with its stop list: the Fill tab is as tall as the others.
  fc_press(c, "Fill");
  fc_press(c, "Linear Gradient");
  report = fc_settled(c);
  EXPECT_EQ(fc_box_of(*report.find("dialog")->find("window")), window);
  EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
  control_call(c, "ui.dialog.cancel");
  // In German, whose texts are longer, every tab still fits the same window.
  control_call(c, "command", R"({"command":"app.language.set","params":{"language":"de"}})");
  for (const char* tab : {"Number", "Alignment", "Font", "Border", "Fill", "Protection"}) {
    SCOPED_TRACE(std::string("de ") + tab);
    control_call(c, "ui.dialog", R"({"name":"formatCells","tab":")" + std::string(tab) + R"("})");
    report = fc_settled(c);
    EXPECT_EQ(fc_box_of(*report.find("dialog")->find("window")), window);
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    (void)test::kept_screenshot(c, std::string("dialog-gallery/formatCells-de-") + tab + ".png");
    control_call(c, "ui.dialog.cancel");
  }
  control_call(c, "command", R"({"command":"app.language.english"})");
}

// The dialog node of the open dialog named `name`, if the last frame drew it.
std::optional<FcBox> fc_node_box(const JsonValue& report, std::string_view name) {
  for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
    const JsonValue* parent = n.find("parent");
    if (n.find("name")->as_string() != name || parent == nullptr || !parent->is_string() ||
        !parent->as_string().starts_with("dialog:"))
      continue;
    const std::vector<JsonValue>& r = n.find("rect")->items();
    return FcBox{r[0].as_number().as_f64(), r[1].as_number().as_f64(), r[2].as_number().as_f64(),
                 r[3].as_number().as_f64()};
  }
  return std::nullopt;
}

// Chinese and Japanese have no spaces to break at: the Border tab's note
// under the preview is broken between its characters and stays as wide as
// the preview, and the Protection tab's note stays inside the window.
TEST_F(ProgramFormatCells, EastAsianNotesWrapInsideTheirBoxes) {
  mcp::ControlClient& c = client();
  for (const char* language : {"ja", "zh"}) {
    SCOPED_TRACE(language);
    const i18n::Language lang = i18n::language_or_english(language);
    control_call(c, "command", std::string(R"({"command":"app.language.set","params":{"language":")") + language + "\"}}");
    control_call(c, "ui.dialog", R"({"name":"formatCells","tab":"Border"})");
    (void)test::wait_glyphs_arrived(c);
    JsonValue report = fc_settled(c);
    const std::string note(
        i18n::translate(lang, "Click the preview or a preset to add or remove lines with the selected style."));
    const std::optional<FcBox> preview = fc_node_box(report, i18n::translate(lang, "Border preview"));
    const std::optional<FcBox> text = fc_node_box(report, note);
    ASSERT_TRUE(preview.has_value() && text.has_value());
    EXPECT_GE(text->x, preview->x - 0.5);
    EXPECT_LE(text->x + text->w, preview->x + preview->w + 0.5) << *text << " beside " << *preview;
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    (void)test::kept_screenshot(c, std::string("dialog-gallery/formatCells-Border-") + language + ".png");
    control_call(c, "ui.dialog.cancel");
    control_call(c, "ui.dialog", R"({"name":"formatCells","tab":"Protection"})");
    (void)test::wait_glyphs_arrived(c);
    report = fc_settled(c);
    EXPECT_EQ(test::dialog_cut_parts(report), std::vector<std::string>{});
    (void)test::kept_screenshot(c, std::string("dialog-gallery/formatCells-Protection-") + language + ".png");
    control_call(c, "ui.dialog.cancel");
  }
  control_call(c, "command", R"({"command":"app.language.english"})");
}

// The Border tab names a cell's sides, its line heading and its outline
// preset in words of their own: not the alignment words "Left" and "Right",
// the line chart's name nor the Data tab's Outline group, which most
// languages word differently.
TEST_F(ProgramFormatCells, TheBorderTabNamesSidesAndTheLineInWordsOfTheirOwn) {
  mcp::ControlClient& c = client();
  for (const char* language : {"ja", "zh", "ko", "ru", "fr", "de"}) {
    SCOPED_TRACE(language);
    const i18n::Language lang = i18n::language_or_english(language);
    control_call(c, "command", std::string(R"({"command":"app.language.set","params":{"language":")") + language + "\"}}");
    control_call(c, "ui.dialog", R"({"name":"formatCells","tab":"Border"})");
    (void)test::wait_glyphs_arrived(c);
    (void)fc_settled(c);
    const std::vector<std::string> drawn = fc_drawn_texts(c);
    for (const auto& [own, other] : {std::pair{"Side|Left", "Left"}, std::pair{"Side|Right", "Right"},
                                     std::pair{"Border|Line", "Line"}, std::pair{"Border|Outline", "Outline"}}) {
      const std::string own_text(i18n::translate(lang, own));
      const std::string other_text(i18n::translate(lang, other));
      EXPECT_TRUE(fc_has(drawn, own_text)) << own_text << " is not drawn";
      if (own_text != other_text) {
        EXPECT_FALSE(fc_has(drawn, other_text)) << other_text << " is drawn";
      }
    }
    control_call(c, "ui.dialog.cancel");
  }
  control_call(c, "command", R"({"command":"app.language.english"})");
}

// The Border tab joins each side's name to its colon as the language
// writes a label's colon: full-width in Japanese and Chinese, after a
// no-break space in French; no half-width colon is drawn in ja or zh.
TEST_F(ProgramFormatCells, TheBorderTabJoinsSideNamesWithTheLanguagesColon) {
  mcp::ControlClient& c = client();
  const std::pair<const char*, std::string_view> cases[] = {
      {"ja", "\uff1a"}, {"zh", "\uff1a"}, {"fr", "\u00a0:"}, {"de", ":"}, {"en", ":"}};
  for (const auto& [language, colon] : cases) {
    SCOPED_TRACE(language);
    control_call(c, "command", std::string(R"({"command":"app.language.set","params":{"language":")") + language + "\"}}");
    control_call(c, "ui.dialog", R"({"name":"formatCells","tab":"Border"})");
    (void)test::wait_glyphs_arrived(c);
    (void)fc_settled(c);
    const std::vector<std::string> drawn = fc_drawn_texts(c);
    EXPECT_TRUE(fc_has(drawn, colon)) << "the side rows' colon is not drawn";
    const std::string_view lang = language;
    if (lang == "ja" || lang == "zh") {
      for (const std::string& t : drawn) EXPECT_EQ(t.find(':'), std::string::npos) << t;
      // The side names themselves are drawn, and in words of the language.
      EXPECT_TRUE(fc_has(drawn, std::string(i18n::translate(i18n::language_or_english(language), "Top"))));
    }
    control_call(c, "ui.dialog.cancel");
  }
  control_call(c, "command", R"({"command":"app.language.english"})");
}

// A cell given Long Date by the ribbon's number-format box opens Format
// Cells with Long Date as its category; the Font tab's list sets the font.
TEST_F(ProgramFormatCells, TheRibbonsLongDateIsTheCategoryAndTheFontListSetsTheFont) {
  mcp::ControlClient& c = client();
  run("range.setValues", R"({"range":"B2","values":[[45000]]})");
  run("selection.set", R"({"range":"B2"})");
  control_call(c, "ui.ribbon", R"({"tab":"Home"})");
  JsonValue report = fc_settled(c);
  bool clicked = false;
  for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
    if (ctl.find("action")->as_string() != "picker:home.numberFormat") continue;
    const JsonValue& r = *ctl.find("rect");
    const std::string x = std::to_string(r.items()[0].as_number().as_f64() + r.items()[2].as_number().as_f64() / 2);
    const std::string y = std::to_string(r.items()[1].as_number().as_f64() + r.items()[3].as_number().as_f64() / 2);
    control_call(c, "ui.click", R"({"x":)" + x + R"(,"y":)" + y + "}");
    clicked = true;
    break;
  }
  ASSERT_TRUE(clicked) << "no number-format box on the Home tab";
  (void)fc_settled(c);
  control_call(c, "ui.text", R"({"text":"Long Date"})");
  test::wait_input_handled(c);
  control_call(c, "ui.key", R"({"key":"Enter"})");
  (void)fc_settled(c);
  const JsonValue journal = control_call(c, "engine.journal");
  ASSERT_TRUE(journal.is_array() && !journal.items().empty());
  EXPECT_EQ(core::json::to_string(*journal.items().back().find("params")), R"({"format":"Long Date"})");

  control_call(c, "ui.dialog", R"({"name":"formatCells","tab":"Number"})");
  report = fc_settled(c);
  EXPECT_TRUE(fc_row_selected(report, "Long Date")) << "Long Date is not the category shown";
  EXPECT_FALSE(fc_row_selected(report, "Short Date"));
  (void)test::kept_screenshot(c, "dialog-gallery/formatCells-Number-long-date.png");

  // The Font tab: the list under the font's box, and a pick from it.
  fc_press(c, "Font");
  fc_press(c, "Calibri");
  const std::vector<std::string> listed = fc_drawn_texts(c);
  EXPECT_TRUE(fc_has(listed, "Aptos") && fc_has(listed, "Arial")) << "the font list is not open";
  (void)test::kept_screenshot(c, "dialog-gallery/formatCells-Font-list.png");
  fc_press(c, "Arial");
  report = fc_settled(c);
  EXPECT_EQ(fc_values(report)->find("style")->find("font")->find("name")->as_string(), "Arial");
  fc_press(c, "OK");
  EXPECT_EQ(control_call(c, "cell.get", R"({"cell":"B2"})").find("style")->find("font")->find("name")->as_string(),
            "Arial");
}

// The Border tab's side rows set one side each and keep its colour; the
// gradient editor's stop rows carry their number, colour, "−" and count.
TEST_F(ProgramFormatCells, SideRowsSetTheirSideAndStopRowsAddAndRemoveStops) {
  mcp::ControlClient& c = client();
  run("home.borders", R"({"range":"B2","preset":"bottom","style":"thin","color":"#C00000"})");
  run("selection.set", R"({"range":"B2"})");
  control_call(c, "ui.dialog", R"({"name":"formatCells","tab":"Border"})");
  JsonValue report = fc_settled(c);
  EXPECT_TRUE(fc_row_selected(report, "Bottom thin"));
  EXPECT_TRUE(fc_row_selected(report, "Top none"));
  fc_press(c, "Bottom double");
  fc_press(c, "Diagonal \u2197 thick");
  report = fc_settled(c);
  EXPECT_TRUE(fc_row_selected(report, "Bottom double"));
  EXPECT_FALSE(fc_row_selected(report, "Bottom thin"));
  (void)test::kept_screenshot(c, "dialog-gallery/formatCells-Border-side-rows.png");
  fc_press(c, "OK");
  const JsonValue borders = *control_call(c, "cell.get", R"({"cell":"B2"})").find("style")->find("borders");
  EXPECT_EQ(borders.find("bottom")->find("style")->as_string(), "Double") << core::json::to_string(borders);
  EXPECT_EQ(core::json::to_string(*borders.find("bottom")->find("color")), R"({"Rgb":12582912})");
  EXPECT_EQ(borders.find("diag_up")->find("style")->as_string(), "Thick");
  EXPECT_EQ(borders.find("top")->find("style")->as_string(), "None");

  // Fill: a linear gradient of two stops, then one added and one removed.
  control_call(c, "ui.dialog", R"({"name":"formatCells","tab":"Fill"})");
  fc_press(c, "Linear Gradient");
  std::vector<std::string> texts = fc_drawn_texts(c);
  for (const char* t : {"1.", "2.", "#FFFFFF", "#4472C4", "2/8", "\u2212"}) EXPECT_TRUE(fc_has(texts, t)) << t;
  EXPECT_TRUE(fc_control_box(c, "Gradient stop 2 color #4472C4").has_value());
  // With two stops "−" does nothing.
  fc_press(c, "\u2212", 0);
  texts = fc_drawn_texts(c);
  EXPECT_TRUE(fc_has(texts, "2/8"));
  fc_press(c, "Add stop");
  texts = fc_drawn_texts(c);
  EXPECT_TRUE(fc_has(texts, "3/8") && fc_has(texts, "3.") && fc_has(texts, "#808080"));
  (void)test::kept_screenshot(c, "dialog-gallery/formatCells-Fill-stops.png");
  fc_press(c, "\u2212", 0);
  texts = fc_drawn_texts(c);
  EXPECT_TRUE(fc_has(texts, "2/8"));
  EXPECT_FALSE(fc_has(texts, "#FFFFFF")) << "the first stop was not the one removed";
  report = fc_settled(c);
  EXPECT_EQ(fc_values(report)->find("style")->find("fill")->find("gradient")->find("stop_count")->as_number().as_f64(),
            2.0);
  control_call(c, "ui.dialog.cancel");
}

// The Draw tab's texture box: its closed text ("Texture: None") ends short
// of the arrow, so no letter is cut.
TEST_F(ProgramFormatCells, TheTextureBoxShowsItsWholeText) {
  mcp::ControlClient& c = client();
  control_call(c, "ui.ribbon", R"({"tab":"Draw"})");
  const JsonValue report = fc_settled(c);
  std::optional<FcBox> combo;
  for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
    if (ctl.find("action")->as_string() != "pens.texture") continue;
    const JsonValue& r = *ctl.find("rect");
    combo = FcBox{r.items()[0].as_number().as_f64(), r.items()[1].as_number().as_f64(), r.items()[2].as_number().as_f64(),
                r.items()[3].as_number().as_f64()};
  }
  ASSERT_TRUE(combo.has_value()) << "no texture box on the Draw tab";
  EXPECT_TRUE(fc_has(fc_drawn_texts(c), "Texture: None"));
  const io::testing::DecodedImage shot = test::kept_screenshot(c, "gui-draw-texture-box.png");
  ASSERT_GT(shot.width, 0u);
  // The text runs from the left padding to at most the arrow's square; its
  // ink must end a few pixels before the square, or the text was cut there.
  const auto x0 = static_cast<std::uint32_t>(combo->x + 2), y0 = static_cast<std::uint32_t>(combo->y + 3);
  const auto arrow = static_cast<std::uint32_t>(combo->x + combo->w - combo->h);
  const auto y1 = static_cast<std::uint32_t>(combo->y + combo->h - 3);
  const std::span<const std::uint8_t> fill = shot.pixel(x0, y0 + (y1 - y0) / 2);
  const auto ink = [&](std::uint32_t x, std::uint32_t y) {
    const std::span<const std::uint8_t> p = shot.pixel(x, y);
    return std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]) > 90;
  };
  std::uint32_t last_ink = 0;
  for (std::uint32_t x = x0; x < arrow; ++x)
    for (std::uint32_t y = y0; y < y1; ++y)
      if (ink(x, y)) last_ink = x;
  EXPECT_GT(last_ink, x0 + 40) << "no text in the box";
  EXPECT_LT(last_ink + 3, arrow) << "the text runs into the arrow: it is cut";
}

// The Fill tab's background swatch of a cell without fill is the blank
// (white) swatch at every interface size, not a black square.
TEST_F(ProgramFormatCells, TheNoColourSwatchIsBlankAtEverySize) {
  mcp::ControlClient& c = client();
  run("selection.set", R"({"range":"C3"})");
  for (const int scale : {100, 200}) {
    SCOPED_TRACE(scale);
    run("view.interfaceScale", R"({"percent":)" + std::to_string(scale) + "}");
    control_call(c, "ui.dialog", R"({"name":"formatCells","tab":"Fill"})");
    (void)fc_settled(c);
    const std::optional<FcBox> swatch = fc_control_box(c, "Background color");
    ASSERT_TRUE(swatch.has_value()) << "no background swatch";
    const io::testing::DecodedImage shot =
        test::kept_screenshot(c, "dialog-gallery/formatCells-Fill-no-color-" + std::to_string(scale) + ".png");
    ASSERT_GT(shot.width, 0u);
    // Inside its edge every pixel is light.
    std::size_t dark = 0, seen = 0;
    for (auto y = static_cast<std::uint32_t>(swatch->y + 3); y + 3 < swatch->y + swatch->h && y < shot.height; ++y) {
      for (auto x = static_cast<std::uint32_t>(swatch->x + 3); x + 3 < swatch->x + swatch->w && x < shot.width; ++x) {
        const std::span<const std::uint8_t> p = shot.pixel(x, y);
        ++seen;
        if (p[0] < 200 || p[1] < 200 || p[2] < 200) ++dark;
      }
    }
    EXPECT_GT(seen, 50u);
    EXPECT_EQ(dark, 0u) << "of " << seen << " pixels in " << *swatch;
    control_call(c, "ui.dialog.cancel");
  }
}

}  // namespace
}  // namespace tabloom::gui
