// The Draw tab's pen editor in the real program under Xvfb, pressed as a
// person would: the brush's kind chosen from its list, a colour swatch, the
// size slider dragged (one command when it is let go), a name typed and
// "Save as new"; the saved pen chosen again, updated and deleted, and the
// pens kept in prefs.json when the program ends. Screenshots go to pens/
// beside the test binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/json.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

struct PenBox {
  double x = 0, y = 0, w = 0, h = 0;
  bool found = false;
  bool enabled = false;
  bool checked = false;
};

class ProgramPens : public test::ProgramFixture {
 protected:
  ProgramPens() : ProgramFixture("pens-") {}

  JsonValue pn_call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  JsonValue pn_settle() {
    JsonValue r;
    test::wait_input_handled(client());
    for (int i = 0; i < 4; ++i) {
      core::Result<JsonValue> got = client().call("ui.inspect", JsonValue::object());
      if (got.ok()) r = std::move(got).value();
    }
    return r;
  }
  // A control the last frame recorded, waiting a few frames for it.
  PenBox pn_control(std::string_view action) {
    for (int turn = 0; turn < 50; ++turn) {
      const JsonValue r = pn_settle();
      const JsonValue* ribbon = r.find("ribbon");
      const JsonValue* controls = ribbon != nullptr ? ribbon->find("controls") : nullptr;
      if (controls != nullptr && controls->is_array()) {
        for (const JsonValue& c : controls->items()) {
          const JsonValue* a = c.find("action");
          if (a == nullptr || !a->is_string() || a->as_string() != action) continue;
          const auto& rect = c.find("rect")->items();
          return PenBox{rect[0].as_number().as_f64(), rect[1].as_number().as_f64(), rect[2].as_number().as_f64(),
                        rect[3].as_number().as_f64(), true, c.find("enabled")->as_bool(),
                        c.find("checked") != nullptr && c.find("checked")->as_bool()};
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "no control " << action;
    return {};
  }
  // Whether the last frame recorded the control, without waiting for it.
  bool pn_control_now(std::string_view action) {
    const JsonValue r = pn_settle();
    const JsonValue* ribbon = r.find("ribbon");
    const JsonValue* controls = ribbon != nullptr ? ribbon->find("controls") : nullptr;
    if (controls == nullptr || !controls->is_array()) return false;
    for (const JsonValue& c : controls->items()) {
      const JsonValue* a = c.find("action");
      if (a != nullptr && a->is_string() && a->as_string() == action) return true;
    }
    return false;
  }
  bool pn_click(std::string_view action) {
    const PenBox b = pn_control(action);
    if (!b.found) return false;
    JsonValue p = JsonValue::object();
    p.set("x", b.x + b.w / 2);
    p.set("y", b.y + b.h / 2);
    p.set("toX", b.x + b.w / 2);
    p.set("toY", b.y + b.h / 2);
    p.set("steps", 1);
    (void)client().call("ui.drag", p);
    pn_settle();
    return true;
  }
  // A press that opens a list: pressed again while the list is missing, as
  // a press landing in a busy frame may be lost.
  bool pn_open_list(std::string_view action, std::string_view entry) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!pn_click(action)) return false;
      if (pn_control_now(entry)) return true;
    }
    return false;
  }
  void pn_open() {
    (void)pn_call("ui.ribbon", R"({"tab":"Draw"})");
    pn_settle();
    (void)pn_call("ui.ribbon", R"({"click":"picker:draw.pens"})");
    pn_settle();
  }
  double pn_commands() {
    const JsonValue r = pn_settle();
    return r.find("perf")->find("engineCommands")->as_number().as_f64();
  }
  JsonValue pn_pens() {
    const JsonValue r = pn_call("draw.penList");
    const JsonValue* pens = r.find("pens");
    return pens != nullptr ? *pens : JsonValue::array();
  }
  void pn_shot(const std::string& name) {
    pn_settle();
    const std::filesystem::path dir = std::filesystem::path(YXO_BINARY_DIR) / "pens";
    std::filesystem::create_directories(dir);
    const JsonValue s = pn_call("ui.screenshot");
    const JsonValue* b64 = s.find("base64");
    ASSERT_NE(b64, nullptr);
    std::optional<std::string> png = io::decode_base64(b64->as_string());
    ASSERT_TRUE(png);
    std::ofstream(dir / name, std::ios::binary) << *png;
  }
};

std::string pn_text(const JsonValue& o, std::string_view key) {
  const JsonValue* v = o.is_object() ? o.find(key) : nullptr;
  return v == nullptr ? std::string("(none)") : v->is_string() ? v->as_string() : core::json::to_string(*v);
}

TEST_F(ProgramPens, TheEditorSavesTheBrushAsACustomPenAndKeepsItInThePreferences) {
  if (!started()) return;
  pn_open();
  // Save as new waits for a name.
  EXPECT_FALSE(pn_control("pens.saveAsNew").enabled);
  ASSERT_TRUE(pn_click("pens.tool"));
  ASSERT_TRUE(pn_click("pens.tool.pencil"));
  ASSERT_TRUE(pn_click("pens.color.#D13B2F"));
  // The size follows the drag and goes to the engine once, at the release.
  const PenBox size = pn_control("pens.size");
  ASSERT_TRUE(size.found);
  const double before = pn_commands();
  JsonValue drag = JsonValue::object();
  drag.set("x", size.x + 4);
  drag.set("y", size.y + size.h / 2);
  drag.set("toX", size.x + size.w * 0.6);
  drag.set("toY", size.y + size.h / 2);
  drag.set("steps", 8);
  (void)client().call("ui.drag", drag);
  pn_settle();
  EXPECT_EQ(pn_commands(), before + 1);
  ASSERT_TRUE(pn_click("pens.name"));
  ASSERT_TRUE(client().call("ui.text", core::json::parse(R"({"text":"Red pencil"})").value()).ok());
  pn_settle();
  EXPECT_TRUE(pn_control("pens.saveAsNew").enabled);
  pn_shot("editor.png");
  ASSERT_TRUE(pn_click("pens.saveAsNew"));
  JsonValue pens = pn_pens();
  ASSERT_EQ(pens.items().size(), 1u) << core::json::to_string(pens);
  const JsonValue pen = pens.items()[0];
  EXPECT_EQ(pn_text(pen, "name"), "Red pencil");
  EXPECT_EQ(pn_text(pen, "tool"), "pencil");
  EXPECT_EQ(pn_text(pen, "color"), "#D13B2F");
  const double width = pen.find("width")->as_number().as_f64();
  EXPECT_GT(width, 15.0);
  EXPECT_LT(width, 35.0);
  // Chosen from the custom-pen list, then given another kind and updated.
  pn_open();
  ASSERT_TRUE(pn_click("pens.customPen"));
  ASSERT_TRUE(pn_click("pens.customPen.Red pencil"));
  pn_open();
  EXPECT_TRUE(pn_control("pens.update").found);
  ASSERT_TRUE(pn_click("pens.tool"));
  ASSERT_TRUE(pn_click("pens.tool.highlighter"));
  ASSERT_TRUE(pn_click("pens.update"));
  pens = pn_pens();
  ASSERT_EQ(pens.items().size(), 1u);
  EXPECT_EQ(pn_text(pens.items()[0], "tool"), "highlighter");
  EXPECT_EQ(pn_text(pens.items()[0], "name"), "Red pencil");
  // A second pen, then the first deleted.
  pn_open();
  ASSERT_TRUE(pn_click("pens.name"));
  ASSERT_TRUE(client().call("ui.key", core::json::parse(R"({"key":"a","ctrl":true})").value()).ok());
  ASSERT_TRUE(client().call("ui.text", core::json::parse(R"({"text":"Marker"})").value()).ok());
  pn_settle();
  ASSERT_TRUE(pn_click("pens.saveAsNew"));
  ASSERT_EQ(pn_pens().items().size(), 2u);
  pn_open();
  ASSERT_TRUE(pn_click("pens.customPen"));
  ASSERT_TRUE(pn_click("pens.customPen.Red pencil"));
  pn_open();
  ASSERT_TRUE(pn_click("pens.delete"));
  pens = pn_pens();
  ASSERT_EQ(pens.items().size(), 1u);
  EXPECT_EQ(pn_text(pens.items()[0], "name"), "Marker");
  // The pens are the preferences' own: prefs.json holds them after the program ends.
  (void)client().call("app.quit", JsonValue::object());
  (void)started_.program->wait_exit(10000);
  started_.client.reset();
  std::string prefs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    if (entry.path().filename() != "prefs.json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    prefs = text.str();
  }
  ASSERT_FALSE(prefs.empty());
  const JsonValue saved = core::json::parse(prefs).value();
  const JsonValue* list = saved.find("customInkPens");
  ASSERT_TRUE(list != nullptr && list->is_array()) << prefs;
  ASSERT_EQ(list->items().size(), 1u) << prefs;
  EXPECT_EQ(pn_text(list->items()[0], "name"), "Marker");
  EXPECT_EQ(pn_text(list->items()[0], "tool"), "highlighter");
}

// The journal's entries from `from` on, as "command params".
std::vector<std::string> pn_journal_since(mcp::ControlClient& client, std::size_t from) {
  std::vector<std::string> out;
  const JsonValue j = test::control_call(client, "engine.journal");
  for (std::size_t i = from; i < j.items().size(); ++i)
    out.push_back(j.items()[i].find("command")->as_string() + " " + core::json::to_string(*j.items()[i].find("params")));
  return out;
}

// Pixels of the box within `tolerance` of the colour on every channel.
std::size_t pn_pixels_like(const io::testing::DecodedImage& shot, const PenBox& b, std::uint32_t rgb, int tolerance) {
  std::size_t n = 0;
  for (auto y = static_cast<std::uint32_t>(b.y); y < static_cast<std::uint32_t>(b.y + b.h) && y < shot.height; ++y) {
    for (auto x = static_cast<std::uint32_t>(b.x); x < static_cast<std::uint32_t>(b.x + b.w) && x < shot.width; ++x) {
      const auto px = shot.pixel(x, y);
      const int want[3] = {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                           static_cast<int>(rgb & 0xFF)};
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(static_cast<int>(px[c]) - want[c]) <= tolerance;
      n += near ? 1 : 0;
    }
  }
  return n;
}

TEST_F(ProgramPens, TheGalaxyTileTheEffectListAColourPickedAndABrushTexture) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  pn_open();
  // Each tile draws its pen in its own colour; none is lit while no pen draws.
  io::testing::DecodedImage shot = test::kept_screenshot(c, "pens/tiles.png");
  for (const auto& [tile, rgb] : {std::pair<const char*, std::uint32_t>{"pens.tile.Blue", 0x1F5FC9},
                                  {"pens.tile.Red", 0xD13B2F}, {"pens.tile.Galaxy", 0x7D4BC7}}) {
    const PenBox b = pn_control(tile);
    ASSERT_TRUE(b.found) << tile;
    EXPECT_FALSE(b.checked) << tile;
    EXPECT_GT(pn_pixels_like(shot, b, rgb, 40), 12u) << tile;
  }
  // The colour row ends inside the menu: a margin of the menu's own
  // background after its last swatch.
  const PenBox more = pn_control("pens.colorPicker");
  ASSERT_TRUE(more.found);
  const auto bg = shot.pixel(static_cast<std::uint32_t>(more.x + more.w + 3), static_cast<std::uint32_t>(more.y + more.h / 2));
  const auto bg_far = shot.pixel(static_cast<std::uint32_t>(more.x + more.w + 6), static_cast<std::uint32_t>(more.y + more.h / 2));
  EXPECT_TRUE(std::equal(bg.begin(), bg.begin() + 3, bg_far.begin())) << "the menu's edge touches the last swatch";

  // Galaxy: the effect, then the brush pen turned on, and the tile lit.
  std::size_t journal = test::control_call(c, "engine.journal").items().size();
  ASSERT_TRUE(pn_click("pens.tile.Galaxy"));
  EXPECT_EQ(pn_journal_since(c, journal),
            (std::vector<std::string>{R"(draw.effectSelect {"effect":"galaxy"})",
                                      R"(draw.pen {"color":"#7D4BC7","on":true,"tool":"brushPen","width":4.0})"}));
  pn_open();
  const PenBox galaxy = pn_control("pens.tile.Galaxy");
  EXPECT_TRUE(galaxy.checked);
  EXPECT_FALSE(pn_control("pens.tile.Blue").checked);
  // Another effect from the list: the Galaxy tile goes dark again.
  journal = test::control_call(c, "engine.journal").items().size();
  ASSERT_TRUE(pn_click("pens.effect"));
  ASSERT_TRUE(pn_click("pens.effect.lava"));
  EXPECT_EQ(pn_journal_since(c, journal), std::vector<std::string>{R"(draw.effectSelect {"effect":"lava"})"});
  pn_open();
  EXPECT_FALSE(pn_control("pens.tile.Galaxy").checked);

  // A colour picked by dragging in the picker: one command, at the release.
  ASSERT_TRUE(pn_click("pens.colorPicker"));
  const PenBox area = pn_control("pens.colorPicker.area");
  ASSERT_TRUE(area.found);
  pn_shot("picker.png");
  journal = test::control_call(c, "engine.journal").items().size();
  const double commands = pn_commands();
  JsonValue drag = JsonValue::object();
  drag.set("x", area.x + area.w * 0.2);
  drag.set("y", area.y + area.h * 0.2);
  drag.set("toX", area.x + area.w * 0.45);
  drag.set("toY", area.y + area.h * 0.6);
  drag.set("steps", 8);
  (void)c.call("ui.drag", drag);
  pn_settle();
  EXPECT_EQ(pn_commands(), commands + 1);
  const std::vector<std::string> picked = pn_journal_since(c, journal);
  ASSERT_EQ(picked.size(), 1u) << ::testing::PrintToString(picked);
  EXPECT_TRUE(picked[0].starts_with(R"(draw.pen {"color":"#)")) << picked[0];
  EXPECT_TRUE(picked[0].ends_with(R"(","tool":"brushPen","width":4.0})")) << picked[0];
  EXPECT_EQ(picked[0].find("#7D4BC7"), std::string::npos) << picked[0];

  // A brush texture: chosen from its list, scaled (sent at the release) and removed.
  // Escape closes the picker, then the menu.
  for (int i = 0; i < 2; ++i) {
    (void)c.call("ui.key", core::json::parse(R"({"key":"Escape"})").value());
    pn_settle();
  }
  const std::string png =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  (void)pn_call("draw.textureImport", R"({"name":"Paper","base64":")" + png + R"("})");
  // An imported texture is the active one; None lets it go, the list takes it again.
  pn_open();
  EXPECT_TRUE(pn_control("pens.textureRemove").found);
  journal = test::control_call(c, "engine.journal").items().size();
  ASSERT_TRUE(pn_open_list("pens.texture", "pens.texture.none"));
  ASSERT_TRUE(pn_click("pens.texture.none"));
  pn_open();
  EXPECT_FALSE(pn_control_now("pens.textureRemove"));
  EXPECT_FALSE(pn_control_now("pens.textureScale"));
  ASSERT_TRUE(pn_open_list("pens.texture", "pens.texture.Paper"));
  ASSERT_TRUE(pn_click("pens.texture.Paper"));
  std::vector<std::string> sent = pn_journal_since(c, journal);
  ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent[0], R"(draw.textureSelect {"id":null,"scale":1.0})");
  EXPECT_TRUE(sent[1].starts_with(R"(draw.textureSelect {"id":")")) << sent[1];
  EXPECT_TRUE(sent[1].ends_with(R"(","scale":1.0})")) << sent[1];
  pn_open();
  const PenBox scale = pn_control("pens.textureScale");
  ASSERT_TRUE(scale.found);
  pn_shot("texture.png");
  journal = test::control_call(c, "engine.journal").items().size();
  drag = JsonValue::object();
  drag.set("x", scale.x + 4);
  drag.set("y", scale.y + scale.h / 2);
  drag.set("toX", scale.x + scale.w * 0.5);
  drag.set("toY", scale.y + scale.h / 2);
  drag.set("steps", 8);
  (void)c.call("ui.drag", drag);
  pn_settle();
  sent = pn_journal_since(c, journal);
  ASSERT_EQ(sent.size(), 1u);
  const double scaled = core::json::parse(sent[0].substr(sent[0].find('{'))).value().find("scale")->as_number().as_f64();
  EXPECT_GT(scaled, 2.0);
  EXPECT_LT(scaled, 8.0);
  pn_open();
  journal = test::control_call(c, "engine.journal").items().size();
  ASSERT_TRUE(pn_click("pens.textureRemove"));
  sent = pn_journal_since(c, journal);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].starts_with(R"(draw.textureRemove {"id":")")) << sent[0];
  pn_open();
  pn_settle();
  EXPECT_FALSE(pn_control_now("pens.textureScale"));
  // Import texture… opens its dialog.
  ASSERT_TRUE(pn_click("pens.textureImport"));
  const JsonValue report = pn_settle();
  const JsonValue* dialog = report.find("dialog");
  ASSERT_TRUE(dialog != nullptr && dialog->is_object());
  EXPECT_EQ(pn_text(*dialog, "name"), "drawTextureImport");
}

}  // namespace
}  // namespace tabloom::gui
