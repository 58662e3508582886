// The real program under Xvfb: in a Japanese, Chinese or Korean interface
// whose atlas was built whole after the language's glyph pictures came
// (the pictures then lie where the atlas build packed them, side by side),
// the Macros dialog's "Import script JSON" heading draws each glyph of its
// own picture alone: right of a glyph's ink, row by row, up to the next
// glyph or the text's end, no pixel holds ink, wherever between pixels the
// glyph's pen stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// A glyph the toolkit drew: its quad, and row by row of its picture the
// span its ink covers across the screen (0, 0 for a row without ink).
struct InkedGlyph {
  float x = 0, y = 0, width = 0, height = 0;
  std::vector<std::array<float, 2>> rows;
};

double num(const JsonValue& v) { return v.as_number().as_f64(); }

// The glyphs of the toolkit's heading with this text in the report's frame.
std::vector<InkedGlyph> heading_glyphs(const JsonValue& report, const std::string& text) {
  std::vector<InkedGlyph> out;
  const JsonValue* labels = report.find("toolkitLabels");
  if (labels == nullptr || !labels->is_array()) return out;
  for (const JsonValue& l : labels->items()) {
    if (l.find("text")->as_string() != text) continue;
    const auto& glyphs = l.find("glyphs")->items();
    const auto& ink = l.find("ink")->items();
    for (std::size_t i = 0; i < glyphs.size() && i < ink.size(); ++i) {
      const auto& g = glyphs[i].items();
      InkedGlyph glyph{static_cast<float>(num(g[0])),
                       static_cast<float>(num(g[1])),
                       static_cast<float>(num(g[2])),
                       static_cast<float>(num(g[3])),
                       {}};
      for (const JsonValue& row : ink[i].items()) {
        glyph.rows.push_back(
            {static_cast<float>(num(row.items()[0])), static_cast<float>(num(row.items()[1]))});
      }
      out.push_back(std::move(glyph));
    }
    return out;
  }
  return out;
}

// Whether the screenshot's pixel differs from the background (the
// heading's frame further right on the row) by more than a faint shade.
bool inked(const io::testing::DecodedImage& shot, int x, int y, int background_x) {
  const auto at = [&](int px, int channel) {
    return static_cast<int>(
        shot.rgba[(static_cast<std::size_t>(y) * shot.width + static_cast<std::size_t>(px)) * 4 +
                  static_cast<std::size_t>(channel)]);
  };
  int most = 0;
  for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(at(x, c) - at(background_x, c)));
  return most > 32;
}

// The pixels right of each glyph's ink, row by row, up to the next glyph's
// ink or the last glyph's end, that hold ink: each as "glyph i, +dx,row".
std::vector<std::string> stray_ink(const io::testing::DecodedImage& shot,
                                   const std::vector<InkedGlyph>& glyphs, int background_x) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const InkedGlyph& g = glyphs[i];
    float widest = g.x;
    for (const auto& [left, right] : g.rows) widest = right > left ? std::max(widest, right) : widest;
    // The next glyph's ink reaches back no further than the pixel its
    // leftmost ink starts in (the texture is sampled between pixels).
    int end = static_cast<int>(std::ceil(g.x + g.width));
    if (i + 1 < glyphs.size()) {
      float next_left = glyphs[i + 1].x + glyphs[i + 1].width;
      for (const auto& [left, right] : glyphs[i + 1].rows)
        next_left = right > left ? std::min(next_left, left) : next_left;
      end = std::min(end, static_cast<int>(std::floor(next_left)));
    }
    for (std::size_t r = 0; r < g.rows.size(); ++r) {
      const auto [left, right] = g.rows[r];
      const int y = static_cast<int>(std::lround(g.y)) + static_cast<int>(r);
      // Ink sampled between pixels reaches at most the pixel its last texel ends in.
      const int from = static_cast<int>(std::floor(right > left ? right : widest)) + 1;
      for (int x = from; x < end; ++x) {
        if (x < 0 || y < 0 || x >= static_cast<int>(shot.width) || y >= static_cast<int>(shot.height))
          continue;
        if (inked(shot, x, y, background_x)) {
          std::ostringstream where;
          where << "glyph " << i << " at +" << x - static_cast<int>(std::floor(g.x)) << "," << r;
          out.push_back(where.str());
        }
      }
    }
  }
  return out;
}

class ProgramGlyphGutters : public test::ProgramFixture {
 protected:
  ProgramGlyphGutters() : ProgramFixture("glyph-gutters-") {}
  void command(const std::string& text) { (void)test::control_call(client(), "command", text); }
  void settle() {
    (void)test::wait_glyphs_arrived(client());
    test::wait_frames(client(), 4);
  }
};

struct HeadingCase {
  const char* language;
  const char* heading;  // "Import script JSON" as the language shows it
  const char* script;   // a cell text in a script new to the program, which builds the atlas whole
};

TEST_F(ProgramGlyphGutters, TheMacrosDialogsHeadingDrawsNoInkRightOfItsGlyphsInEastAsianLanguages) {
  if (!started()) return;
  const HeadingCase cases[] = {
      {"ja", "\u30B9\u30AF\u30EA\u30D7\u30C8 JSON \u306E\u30A4\u30F3\u30DD\u30FC\u30C8",
       "\u05E9\u05DC\u05D5\u05DD"},
      {"ko", "\uC2A4\uD06C\uB9BD\uD2B8 JSON \uAC00\uC838\uC624\uAE30", "\u0645\u0631\u062D\u0628\u0627"},
      {"zh", "\u5BFC\u5165\u811A\u672C JSON", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"},
  };
  (void)test::control_call(client(), "ui.drawnTexts", R"({"record":true})");
  int row = 1;
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE(c.language);
    command(std::string(R"({"command":"app.language.set","params":{"language":")") + c.language + "\"}}");
    settle();
    // The language's pictures came; a text in a new script now builds the atlas whole.
    JsonValue set = JsonValue::object();
    set.set("cell", "A" + std::to_string(row++));
    set.set("input", c.script);
    JsonValue call = JsonValue::object();
    call.set("command", "cell.set");
    call.set("params", set);
    command(core::json::to_string(call));
    settle();
    (void)test::control_call(client(), "ui.dialog", R"({"name":"macros"})");
    settle();
    JsonValue caption = JsonValue::object();
    caption.set("caption", c.heading);
    const core::Result<JsonValue> rect = client().call("ui.button.rect", caption);
    ASSERT_TRUE(rect.ok()) << rect.error();
    const JsonValue report = test::control_call(client(), "ui.inspect");
    const std::vector<InkedGlyph> glyphs = heading_glyphs(report, c.heading);
    const io::testing::DecodedImage shot =
        test::kept_screenshot(client(), std::string("gui-macros-heading-") + c.language + ".png");
    ASSERT_GT(shot.width, 0u);
    // Every character but the spaces draws a glyph.
    std::size_t letters = 0;
    for (const std::string_view text = c.heading; const char ch : text) {
      letters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 && ch != ' ' ? 1 : 0;
    }
    ASSERT_EQ(glyphs.size(), letters);
    const int background_x =
        static_cast<int>(num(*rect.value().find("x")) + num(*rect.value().find("width"))) - 4;
    EXPECT_EQ(stray_ink(shot, glyphs, background_x), std::vector<std::string>{});
    (void)test::control_call(client(), "ui.dialog.cancel");
    test::wait_frames(client(), 2);
  }
}

}  // namespace
}  // namespace tabloom::gui
