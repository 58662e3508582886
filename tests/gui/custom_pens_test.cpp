// The pen editor's model: the brush a new engine lacks is filled in, the
// commands of Save as new, Update and Delete carry the active brush, and a
// pen saved from them records it.
#include <gtest/gtest.h>

#include <cmath>

#include "app_harness.h"
#include "engine/executor.h"
#include "gui/ribbon/internal/custom_pens.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::object_of;

TEST(CustomPens, TheActiveBrushWithTheDefaultsANewEngineLacks) {
  struct Case {
    std::optional<std::string> kind, color;
    float width;
    const char* want_kind;
    const char* want_color;
    float want_width;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, 0.0f, "pen", "#1F5FC9", 2.0f},
      {"pencil", "#D13B2F", 12.0f, "pencil", "#D13B2F", 12.0f},
      {"", "not a colour", -3.0f, "pen", "#1F5FC9", 2.0f},
      {"crayon", "#000000", 0.2f, "pen", "#000000", 0.5f},
      {"brushPen", "#000000", 90.0f, "brushPen", "#000000", 40.0f},
  };
  for (const Case& c : cases) {
    test::Harness h;
    h.app.engine.ink_tool = c.kind;
    h.app.engine.ink_color = c.color;
    h.app.engine.pen_width = c.width;
    const PenStyle s = current_pen_style(h.app.engine);
    EXPECT_EQ(s.kind, c.want_kind) << c.want_kind;
    EXPECT_EQ(s.color, c.want_color);
    EXPECT_EQ(s.width, c.want_width);
  }
  EXPECT_EQ(brush_kind_label("fountainPen"), "Fountain pen");
  EXPECT_EQ(brush_kind_label(""), "Pen");
}

TEST(CustomPens, SaveUpdateAndDeleteRecordTheActiveBrush) {
  test::Harness h;
  engine::Engine& e = h.app.engine;
  EXPECT_FALSE(pen_add_params(e, "   "));
  EXPECT_FALSE(pen_update_params(e, "Any"));  // no saved pen is active
  EXPECT_FALSE(pen_delete_params(e));
  EXPECT_EQ(active_pen_caption(e), "Built-in brush");
  ASSERT_TRUE(engine::execute(e, "draw.pen", object_of(R"({"tool":"fountainPen","color":"#107c41","width":7})")).ok());
  ASSERT_TRUE(engine::execute(e, "draw.effectSelect", object_of(R"({"effect":"roseGold"})")).ok());
  const std::optional<JsonValue> add = pen_add_params(e, "  Ink  ");
  ASSERT_TRUE(add);
  EXPECT_EQ(core::json::to_string(*add),
            R"({"name":"Ink","tool":"fountainPen","color":"#107C41","width":7.0,"effect":"roseGold","texture":null,)"
            R"("textureScale":1.0})");
  core::Result<JsonValue> added = engine::execute(e, "draw.penAdd", *add);
  ASSERT_TRUE(added.ok()) << added.error();
  ASSERT_EQ(saved_pens(e).size(), 1u);
  const SavedPen pen = saved_pens(e)[0];
  EXPECT_EQ(pen.name, "Ink");
  EXPECT_EQ(pen.kind, "fountainPen");
  EXPECT_EQ(pen.color, "#107C41");
  JsonValue select = JsonValue::object();
  select.set("id", pen.id);
  ASSERT_TRUE(engine::execute(e, "draw.penSelect", select).ok());
  EXPECT_EQ(active_pen_caption(e), "Ink");
  // Another kind, then Update: the saved pen takes it under its new name.
  ASSERT_TRUE(engine::execute(e, "draw.pen", object_of(R"({"tool":"highlighter"})")).ok());
  const std::optional<JsonValue> update = pen_update_params(e, "Marker");
  ASSERT_TRUE(update);
  EXPECT_EQ(update->find("id")->as_number().as_f64(), static_cast<double>(pen.id));
  ASSERT_TRUE(engine::execute(e, "draw.penUpdate", *update).ok());
  EXPECT_EQ(saved_pens(e)[0].name, "Marker");
  EXPECT_EQ(saved_pens(e)[0].kind, "highlighter");
  // A blank name is the engine's to refuse; nothing changes.
  EXPECT_FALSE(engine::execute(e, "draw.penUpdate", *pen_update_params(e, " ")).ok());
  EXPECT_EQ(saved_pens(e)[0].name, "Marker");
  ASSERT_TRUE(engine::execute(e, "draw.penDelete", *pen_delete_params(e)).ok());
  EXPECT_TRUE(saved_pens(e).empty());
  EXPECT_EQ(active_pen_caption(e), "Built-in brush");
}

const BuiltInPen& pen_tile_named(std::string_view name) {
  for (const BuiltInPen& p : kBuiltInPens) {
    if (p.name == name) return p;
  }
  return kBuiltInPens[0];
}

// Clicks a tile as the menu does: its commands run in order.
std::string click_pen_tile(engine::Engine& e, std::string_view name) {
  std::string sent;
  for (auto& [id, params] : built_in_pen_commands(e, pen_tile_named(name))) {
    sent += (sent.empty() ? "" : " ") + id + core::json::to_string(params);
    core::Result<JsonValue> r = engine::execute(e, id, params);
    EXPECT_TRUE(r.ok()) << id << ": " << (r.ok() ? "" : r.error());
  }
  return sent;
}

std::string lit_tiles(const engine::Engine& e) {
  std::string out;
  for (const BuiltInPen& p : kBuiltInPens) {
    if (built_in_pen_selected(e, p)) out += (out.empty() ? "" : ",") + std::string(p.name);
  }
  return out;
}

TEST(CustomPens, PenTilesTurnTheirPenOnAndTheLitOneOff) {
  test::Harness h;
  engine::Engine& e = h.app.engine;
  ASSERT_TRUE(engine::execute(e, "draw.pen", object_of(R"({"tool":"pencil","width":3})")).ok());
  struct Step {
    const char* tile;
    const char* sent;
    const char* lit;
  };
  const Step steps[] = {
      {"Blue", R"(draw.effectSelect{"effect":null} draw.pen{"on":true,"color":"#1F5FC9","width":3.0,"tool":"pencil"})",
       "Blue"},
      {"Blue", R"(draw.effectSelect{"effect":null} draw.pen{"on":false,"color":"#1F5FC9","width":3.0,"tool":"pencil"})",
       ""},
      // The first Highlighter click gives it its own width, a second one
      // (now lit) keeps the width and turns the pen off.
      {"Highlighter",
       R"(draw.effectSelect{"effect":null} draw.pen{"on":true,"color":"#F2E33A","width":12.0,"tool":"highlighter"})",
       "Highlighter"},
      {"Highlighter",
       R"(draw.effectSelect{"effect":null} draw.pen{"on":false,"color":"#F2E33A","width":12.0,"tool":"highlighter"})",
       ""},
      {"Galaxy",
       R"(draw.effectSelect{"effect":"galaxy"} draw.pen{"on":true,"color":"#7D4BC7","width":4.0,"tool":"brushPen"})",
       "Galaxy"},
      // Black after Galaxy: the effect is dropped and the brush pen kept.
      {"Black", R"(draw.effectSelect{"effect":null} draw.pen{"on":true,"color":"#000000","width":4.0,"tool":"brushPen"})",
       "Black"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(click_pen_tile(e, s.tile), s.sent) << s.tile;
    EXPECT_EQ(lit_tiles(e), s.lit) << s.tile;
  }
  // The galaxy effect chosen from the list while the blue pen draws lights
  // both tiles.
  click_pen_tile(e, "Blue");
  ASSERT_TRUE(engine::execute(e, "draw.effectSelect", effect_select_params("galaxy")).ok());
  EXPECT_EQ(lit_tiles(e), "Blue,Galaxy");
  EXPECT_EQ(active_effect_name(e), "galaxy");
  // A tile lets an active custom pen go first.
  ASSERT_TRUE(engine::execute(e, "draw.penAdd", object_of(R"({"name":"Mine"})")).ok());
  JsonValue select = JsonValue::object();
  select.set("id", saved_pens(e)[0].id);
  ASSERT_TRUE(engine::execute(e, "draw.penSelect", select).ok());
  EXPECT_TRUE(click_pen_tile(e, "Red").starts_with("draw.penDeselect{} draw.effectSelect"));
  EXPECT_EQ(active_pen_caption(e), "Built-in brush");
  EXPECT_EQ(lit_tiles(e), "Red");
}

TEST(CustomPens, EffectsTexturesAndPickedColours) {
  EXPECT_EQ(ink_effect_label("roseGold"), "Rose gold");
  EXPECT_EQ(ink_effect_label("plasma"), "None");
  EXPECT_EQ(core::json::to_string(effect_select_params("none")), R"({"effect":null})");
  test::Harness h;
  engine::Engine& e = h.app.engine;
  EXPECT_EQ(active_effect_name(e), "none");
  // Every effect the list offers is one the engine takes.
  for (const auto& [name, label] : kInkEffects) {
    ASSERT_TRUE(engine::execute(e, "draw.effectSelect", effect_select_params(name)).ok()) << name;
    EXPECT_EQ(active_effect_name(e), name);
  }
  // Textures: none in a new workbook, then one imported and chosen.
  EXPECT_TRUE(texture_choices(e).empty());
  EXPECT_EQ(active_texture_caption(e), "None");
  EXPECT_EQ(texture_scale_shown(e), 1.0f);  // a new engine holds 0
  // A 1 x 1 PNG.
  const std::string png =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  core::Result<JsonValue> imported =
      engine::execute(e, "draw.textureImport", object_of(R"({"name":"Paper","base64":")" + png + R"("})"));
  ASSERT_TRUE(imported.ok()) << imported.error();
  const std::vector<TextureChoice> textures = texture_choices(e);
  ASSERT_EQ(textures.size(), 1u);
  EXPECT_EQ(textures[0].name, "Paper");
  ASSERT_TRUE(engine::execute(e, "draw.textureSelect", texture_select_params(textures[0].id, 2.5f)).ok());
  EXPECT_EQ(active_texture_caption(e), "Paper");
  EXPECT_EQ(texture_scale_shown(e), 2.5f);
  ASSERT_TRUE(engine::execute(e, "draw.textureSelect", texture_select_params(std::nullopt, 2.5f)).ok());
  EXPECT_EQ(active_texture_caption(e), "None");
  // Picked colours as the pen keeps them.
  EXPECT_EQ(hex_of_channels(0.49f, 0.294f, 0.78f), "#7D4BC7");
  EXPECT_EQ(hex_of_channels(-1.0f, 2.0f, std::nanf("")), "#00FF00");
}

}  // namespace
}  // namespace tabloom::gui
