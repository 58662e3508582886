// The pen editor's model: the brush a new engine lacks is filled in, the
// commands of Save as new, Update and Delete carry the active brush, and a
// pen saved from them records it.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tabloom::gui
