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
#include "gui/i18n/translate.h"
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
  // The Draw tab shown, no pop-up of it open.
  void pn_open() {
    (void)pn_call("ui.ribbon", R"({"tab":"Draw"})");
    pn_settle();
  }
  // "Manage pens…" opened: the name field and the editor's buttons.
  void pn_manage() {
    pn_open();
    for (int attempt = 0; attempt < 3 && !pn_control_now("pens.name"); ++attempt) (void)pn_click("pens.manage");
    EXPECT_TRUE(pn_control_now("pens.name"));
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
  pn_manage();
  // Save as new waits for a name.
  EXPECT_FALSE(pn_control("pens.saveAsNew").enabled);
  pn_open();
  ASSERT_TRUE(pn_open_list("pens.tool", "pens.tool.pencil"));
  ASSERT_TRUE(pn_click("pens.tool.pencil"));
  ASSERT_TRUE(pn_open_list("pens.colorPicker", "pens.color.#D13B2F"));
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
  pn_manage();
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
  ASSERT_TRUE(pn_open_list("pens.customPen", "pens.customPen.Red pencil"));
  ASSERT_TRUE(pn_click("pens.customPen.Red pencil"));
  pn_open();
  ASSERT_TRUE(pn_open_list("pens.tool", "pens.tool.highlighter"));
  ASSERT_TRUE(pn_click("pens.tool.highlighter"));
  pn_manage();
  EXPECT_TRUE(pn_control("pens.update").found);
  ASSERT_TRUE(pn_click("pens.update"));
  pens = pn_pens();
  ASSERT_EQ(pens.items().size(), 1u);
  EXPECT_EQ(pn_text(pens.items()[0], "tool"), "highlighter");
  EXPECT_EQ(pn_text(pens.items()[0], "name"), "Red pencil");
  // A second pen, then the first deleted.
  pn_manage();
  ASSERT_TRUE(pn_click("pens.name"));
  ASSERT_TRUE(client().call("ui.key", core::json::parse(R"({"key":"a","ctrl":true})").value()).ok());
  ASSERT_TRUE(client().call("ui.text", core::json::parse(R"({"text":"Marker"})").value()).ok());
  pn_settle();
  ASSERT_TRUE(pn_click("pens.saveAsNew"));
  ASSERT_EQ(pn_pens().items().size(), 2u);
  pn_open();
  ASSERT_TRUE(pn_open_list("pens.customPen", "pens.customPen.Red pencil"));
  ASSERT_TRUE(pn_click("pens.customPen.Red pencil"));
  pn_manage();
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
  // The colour's swatch shows the pen's blue; its pop-up's swatches end
  // inside it: a margin of the pop-up's own background after the last.
  const PenBox swatch = pn_control("pens.colorPicker");
  ASSERT_TRUE(swatch.found);
  EXPECT_GT(pn_pixels_like(shot, swatch, 0x1F5FC9, 12), static_cast<std::size_t>(swatch.w * swatch.h / 2));
  ASSERT_TRUE(pn_open_list("pens.colorPicker", "pens.color.#00B0F0"));
  const PenBox last = pn_control("pens.color.#00B0F0");
  const io::testing::DecodedImage open = test::kept_screenshot(c, "pens/colours.png");
  const auto bg = open.pixel(static_cast<std::uint32_t>(last.x + last.w + 3), static_cast<std::uint32_t>(last.y + last.h / 2));
  const auto bg_far = open.pixel(static_cast<std::uint32_t>(last.x + last.w + 6), static_cast<std::uint32_t>(last.y + last.h / 2));
  EXPECT_TRUE(std::equal(bg.begin(), bg.begin() + 3, bg_far.begin())) << "the pop-up's edge touches the last swatch";
  ASSERT_TRUE(pn_click("pens.colorPicker"));
  EXPECT_FALSE(pn_control_now("pens.color.#00B0F0"));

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
  ASSERT_TRUE(pn_open_list("pens.colorPicker", "pens.colorPicker.area"));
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

  // A brush texture: chosen from its list, scaled (sent at the release) and
  // removed. A click on the colour's swatch closes its picker.
  ASSERT_TRUE(pn_click("pens.colorPicker"));
  EXPECT_FALSE(pn_control_now("pens.colorPicker.area"));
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

// The node assistive technology is told of for a ribbon control.
std::string pn_node_name(const JsonValue& report, std::string_view action) {
  const JsonValue* a = report.find("accessibility");
  const JsonValue* nodes = a != nullptr ? a->find("nodes") : nullptr;
  if (nodes == nullptr || !nodes->is_array()) return "(no nodes)";
  for (const JsonValue& n : nodes->items()) {
    if (pn_text(n, "id") == "ribbon:" + std::string(action)) return pn_text(n, "name");
  }
  return "(none)";
}

// The Draw tab's body as it is laid out at 100 % and 150 %: four groups of
// fixed widths in order with a separator's gap between them, each control
// at its size in its group's rows, the captions drawn at 14 points, and
// every control named as a person reads it, in English and in German.
TEST_F(ProgramPens, TheDrawTabsGroupsRowsAndNames) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  for (const float z : {1.0f, 1.5f}) {
    SCOPED_TRACE(z);
    (void)pn_call("command", R"({"command":"view.interfaceScale","params":{"percent":)" +
                                 std::to_string(static_cast<int>(z * 100)) + "}}");
    // A window as wide in points at each size, where the groups keep their widths.
    (void)pn_call("ui.resize", R"({"width":)" + std::to_string(static_cast<int>(1440 * z)) + R"(,"height":900})");
    (void)test::inspect_until(c, [z](const JsonValue& r) {
      return r.find("window")->items()[0].as_number().as_f64() == static_cast<double>(static_cast<int>(1440 * z));
    });
    (void)pn_call("ui.drawnTexts", R"({"record":true})");
    pn_open();
    JsonValue report = pn_settle();
    const JsonValue& ribbon = *report.find("ribbon");
    struct Group {
      std::string name;
      PenBox box;
    };
    std::vector<Group> groups;
    for (const JsonValue& g : ribbon.find("groups")->items()) {
      const auto& r = g.find("rect")->items();
      groups.push_back({pn_text(g, "name"), PenBox{r[0].as_number().as_f64(), r[1].as_number().as_f64(),
                                                   r[2].as_number().as_f64(), r[3].as_number().as_f64(), true}});
    }
    ASSERT_EQ(groups.size(), 4u);
    const std::pair<const char*, double> wanted[] = {
        {"Drawing tools", 250}, {"Pens", 360}, {"Pen style", 320}, {"Texture", 275}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(groups[i].name, wanted[i].first);
      EXPECT_NEAR(groups[i].box.w, wanted[i].second * z, 0.5) << groups[i].name;
      if (i > 0) {
        EXPECT_NEAR(groups[i].box.x - (groups[i - 1].box.x + groups[i - 1].box.w), 13 * z, 0.5) << groups[i].name;
      }
    }
    // Where each control stands: its group, its size, its row.
    const auto in_group = [&](std::string_view action, std::size_t group) {
      const PenBox b = pn_control(action);
      const PenBox& g = groups[group].box;
      EXPECT_TRUE(b.x >= g.x - 0.5 && b.x + b.w <= g.x + g.w + 0.5 && b.y >= g.y - 0.5 && b.y + b.h <= g.y + g.h + 0.5)
          << action << " outside " << groups[group].name;
      return b;
    };
    double x = groups[0].box.x;
    for (const char* tool : {"draw.lasso", "draw.eraser", "draw.inkToShape"}) {
      const PenBox b = in_group(tool, 0);
      EXPECT_GE(b.x, x - 0.5) << tool;
      EXPECT_LE(b.x, x + 8 * z) << tool;
      EXPECT_NEAR(b.y, groups[0].box.y, 0.5) << tool;
      EXPECT_NEAR(b.w, 74 * z, 0.5) << tool;
      EXPECT_NEAR(b.h, 62 * z, 0.5) << tool;  // above the group's caption
      x = b.x + b.w;
    }
    x = groups[1].box.x;
    double tiles_bottom = 0;
    for (const auto& [tile, width] : {std::pair{"pens.tile.Blue", 58.0}, {"pens.tile.Black", 58.0}, {"pens.tile.Red", 58.0},
                                      {"pens.tile.Highlighter", 76.0}, {"pens.tile.Galaxy", 58.0}}) {
      const PenBox b = in_group(tile, 1);
      EXPECT_GE(b.x, x - 0.5) << tile;
      EXPECT_LE(b.x, x + 8 * z) << tile;
      EXPECT_NEAR(b.y, groups[1].box.y, 0.5) << tile;
      EXPECT_NEAR(b.w, width * z, 0.5) << tile;
      EXPECT_NEAR(b.h, 35 * z, 0.5) << tile;
      x = b.x + b.w;
      tiles_bottom = b.y + b.h;
    }
    EXPECT_LE(x, groups[1].box.x + groups[1].box.w);
    const PenBox custom = in_group("pens.customPen", 1);
    EXPECT_NEAR(custom.w, 140 * z, 0.5);
    EXPECT_GE(custom.y, tiles_bottom);
    EXPECT_GT(in_group("pens.manage", 1).x, custom.x + custom.w);
    const PenBox tool = in_group("pens.tool", 2), effect = in_group("pens.effect", 2);
    EXPECT_NEAR(tool.w, 110 * z, 0.5);
    // The effect list is as wide as its longest preview ("Effect: Rainbow"),
    // never narrower than 110 points, and stays inside its group.
    EXPECT_GE(effect.w, 110 * z - 0.5);
    EXPECT_LE(effect.x + effect.w, groups[2].box.x + groups[2].box.w + 0.5);
    EXPECT_NEAR(effect.y, tool.y, 0.5);
    EXPECT_GT(effect.x, tool.x + tool.w);
    const PenBox colour = in_group("pens.colorPicker", 2), size = in_group("pens.size", 2);
    EXPECT_GE(colour.y, tool.y + tool.h);
    EXPECT_NEAR(size.w, 135 * z, 0.5);
    EXPECT_NEAR(size.h, 24 * z, 0.5);
    EXPECT_GT(size.x, colour.x + colour.w);
    const PenBox texture = in_group("pens.texture", 3);
    // At least 115 points, and wider where its closed text needs it, within its group.
    EXPECT_GE(texture.w, 115 * z - 0.5);
    EXPECT_LE(texture.x + texture.w, groups[3].box.x + groups[3].box.w);
    EXPECT_GE(in_group("pens.textureImport", 3).y, texture.y + texture.h);
    // The captions below the rows, at 14 points.
    const JsonValue drawn = pn_call("ui.drawnTexts");
    for (const auto& [caption, width] : wanted) {
      bool found = false;
      for (const JsonValue& t : drawn.find("texts")->items()) {
        if (pn_text(t, "text") != caption) continue;
        found = true;
        EXPECT_NEAR(t.find("pixels")->as_number().as_f64(), 14 * z, 0.01) << caption;
      }
      EXPECT_TRUE(found) << caption;
    }
    (void)pn_call("ui.drawnTexts", R"({"record":false})");
    test::kept_screenshot(c, z == 1 ? "pens/draw-tab-100.png" : "pens/draw-tab-150.png");
  }
  (void)pn_call("command", R"({"command":"view.interfaceScale","params":{"percent":100}})");

  // Each control is named as it reads: the tiles as inks, the tools by
  // their captions on one line, the rows' controls by their labels.
  const std::pair<const char*, const char*> names[] = {
      {"pens.tile.Blue", "Blue ink"},      {"pens.tile.Highlighter", "Highlighter ink"},
      {"draw.lasso", "Select Objects"},    {"draw.inkToShape", "Ink to Shape"},
      {"pens.customPen", "Custom pen"},    {"pens.manage", "Manage pens\xE2\x80\xA6"},
      {"pens.tool", "Tool"},               {"pens.effect", "Effect"},
      {"pens.colorPicker", "Color"},       {"pens.size", "Size"},
      {"pens.texture", "Texture"},         {"pens.textureImport", "Import texture\xE2\x80\xA6"}};
  JsonValue report = pn_settle();
  for (const auto& [action, name] : names) EXPECT_EQ(pn_node_name(report, action), name) << action;
  // The eraser turned on lights its button: the accent inside its edge.
  std::size_t journal = test::control_call(c, "engine.journal").items().size();
  ASSERT_TRUE(pn_click("draw.eraser"));
  EXPECT_EQ(pn_journal_since(c, journal), std::vector<std::string>{"draw.eraser {}"});
  const PenBox eraser = pn_control("draw.eraser");
  EXPECT_TRUE(eraser.checked);
  const io::testing::DecodedImage lit = test::kept_screenshot(c, "pens/draw-tab-eraser.png");
  EXPECT_GT(pn_pixels_like(lit, PenBox{eraser.x, eraser.y, eraser.w, 3, true}, 0x107C41, 70), 40u);
  EXPECT_EQ(pn_pixels_like(lit, PenBox{pn_control("draw.lasso").x, eraser.y, eraser.w, 3, true}, 0x107C41, 70), 0u);
  // In German the names come from the catalogue.
  (void)pn_call("command", R"({"command":"app.language.set","params":{"language":"de"}})");
  pn_open();
  report = pn_settle();
  const i18n::Language de = i18n::Language::de;
  const std::string blue =
      i18n::translate_with_args(de, "{pen} ink", {{"pen", std::string(i18n::translate(de, "Blue"))}});
  EXPECT_NE(blue, "Blue ink");
  EXPECT_EQ(pn_node_name(report, "pens.tile.Blue"), blue);
  EXPECT_EQ(pn_node_name(report, "pens.customPen"), i18n::translate(de, "Custom pen"));
  EXPECT_EQ(pn_node_name(report, "draw.lasso"), "Objekte ausw\xC3\xA4hlen");
}

}  // namespace
}  // namespace tabloom::gui
