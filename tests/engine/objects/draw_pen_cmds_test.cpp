// Custom ink pens: saved presets in the preferences, their checks, ids,
// selection into the brush and the write-through of later brush changes.
#include <gtest/gtest.h>

#include <string>

#include "../engine_test_util.h"
#include "engine/prefs.h"

namespace tabloom::engine {
namespace {

// Sends pen commands as JSON text through run and compares both the text that comes back and the
// state they leave behind. The saved pens and the id counter sit in engine.prefs, while the brush
// and the selected pen are fields of the engine, so a test can see which of the two a command
// touched. The steps depend on their order: ids are written out as numbers, and they follow from
// the adds and deletes before them. Refusals come back as error text.
class PenCommands : public test_util::CommandTest {};

TEST_F(PenCommands, AddTakesTheCurrentBrushAndChecksFields) {
  // The brush is set first because penAdd takes from it the fields it is not given. The short
  // colour doubles each digit, #a1f to #AA11FF, and the name loses its outer spaces.
  run("draw.pen", R"({"color": "#a1f", "width": 6, "tool": "pencil"})");
  EXPECT_EQ(run("draw.penAdd", R"({"name": "  Sketch  "})"),
            R"({"pen":{"color":"#AA11FF","effect":null,"id":1,"name":"Sketch","selected":false,"texture":null,)"
            R"("textureScale":1.0,"tool":"pencil","width":6.0}})");
  const std::string prefix = "error: invalid parameters for `draw.penAdd`: ";
  struct Case {
    const char* params;
    std::string message;
  };
  // Each case breaks one field, so the message shows which check refused it. Width 41 and scale 11
  // lie just past the upper bounds, and the \t is a JSON escape that reaches the name check as a
  // real tab.
  const Case cases[] = {
      {R"({"name": "   "})", "name must contain 1\u201348 printable characters"},
      {R"({"name": "a\tb"})", "name must contain 1\u201348 printable characters"},
      {R"({"name": null})", "name must be a string"},
      {R"({"width": 41})", "width must be finite and between 0.5 and 40"},
      {R"({"width": "3"})", "width must be a number"},
      {R"({"tool": "marker"})", "unsupported brush type"},
      {R"({"color": "#12"})", "color must be #RGB or #RRGGBB hexadecimal"},
      {R"({"textureScale": 11})", "textureScale must be finite and between 0.1 and 10"},
      {R"({"texture": 4})", "texture must be a valid texture id or null"},
      {R"({"texture": "abc"})", "texture id is not available in the active workbook"},
      {R"({"effect": "neon"})", "unsupported ink effect"},
  };
  for (const Case& c : cases) EXPECT_EQ(run("draw.penAdd", c.params), prefix + c.message) << c.params;
  EXPECT_EQ(engine.prefs.custom_ink_pens.size(), 1u);
  // A failed add does not advance the id counter.
  EXPECT_EQ(run("draw.penAdd", "{\"name\": \"" + std::string(49, 'n') + "\"}").rfind("error: ", 0), 0u);
  // The counter holds the last id given, 1, not the next one to give.
  EXPECT_EQ(engine.prefs.next_custom_ink_pen_id, 1u);
}

TEST_F(PenCommands, IdsOnlyGrowAndTheLimitHolds) {
  for (int i = 0; i < 3; ++i) run("draw.penAdd", "{}");
  // Pen 3 is the newest, so a rule of largest id plus one would give 3 again; the counter gives 4.
  run("draw.penDelete", R"({"id": 3})");
  run("draw.penAdd", "{}");
  EXPECT_EQ(engine.prefs.custom_ink_pens.back().id, 4u);
  // With the counter lost, the largest saved id decides.
  engine.prefs.next_custom_ink_pen_id = 0;
  engine.prefs.custom_ink_pens.back().id = 7;
  run("draw.penAdd", "{}");
  EXPECT_EQ(engine.prefs.custom_ink_pens.back().id, 8u);
  while (engine.prefs.custom_ink_pens.size() < kMaxCustomInkPens) run("draw.penAdd", "{}");
  EXPECT_EQ(run("draw.penAdd", "{}"),
            "error: invalid parameters for `draw.penAdd`: preferences already contain 32 custom pens");
  // The limit counts the pens now held, not the ids given out, so one delete makes room for one
  // add.
  run("draw.penDelete", R"({"id": 1})");
  EXPECT_EQ(run("draw.penAdd", "{}").rfind(R"({"pen":)", 0), 0u);
}

TEST_F(PenCommands, SelectUpdateDeselectAndDelete) {
  run("draw.penAdd", R"({"color": "#00ff00", "width": 9, "effect": "gold"})");
  run("draw.penAdd", "{}");
  const std::string prefix = "error: invalid parameters for `draw.penSelect`: ";
  for (const char* bad : {R"({"id": -1})", R"({"id": 1.5})", R"({"id": "1"})", "{}"})
    EXPECT_EQ(run("draw.penSelect", bad), prefix + "id must be an unsigned integer") << bad;
  EXPECT_EQ(run("draw.penSelect", R"({"id": 9})"), prefix + "custom pen id was not found");
  // A texture the open workbook lacks is not taken into the brush.
  engine.prefs.custom_ink_pens[0].texture = "elsewhere";
  const std::string selected = run("draw.penSelect", R"({"id": 1})");
  EXPECT_NE(selected.find(R"("texture":null)"), std::string::npos) << selected;
  EXPECT_EQ(engine.ink_mode, "pen");
  EXPECT_EQ(engine.ink_color, "#00FF00");
  EXPECT_EQ(engine.pen_width, 9.0f);
  EXPECT_EQ(engine.prefs.custom_ink_pens[0].texture, "elsewhere");
  // Updating the selected pen carries into the brush; null effect removes it.
  run("draw.penUpdate", R"({"id": 1, "width": 3, "effect": null})");
  EXPECT_EQ(engine.pen_width, 3.0f);
  EXPECT_FALSE(engine.ink_effect.has_value());
  // An update that leaves the texture out keeps the stored one; an explicit null clears it.
  EXPECT_EQ(engine.prefs.custom_ink_pens[0].texture, "elsewhere");
  run("draw.penUpdate", R"({"id": 1, "texture": null})");
  EXPECT_FALSE(engine.prefs.custom_ink_pens[0].texture.has_value());
  EXPECT_EQ(run("draw.penUpdate", R"({"id": 1, "name": null})"),
            "error: invalid parameters for `draw.penUpdate`: name must be a string");
  const std::string list = run("draw.penList", "{}");
  EXPECT_EQ(list.substr(list.size() - 13), R"("selected":1})") << list;
  EXPECT_EQ(run("draw.penDelete", R"({"id": 2})"), R"({"deleted":2,"selected":1})");
  EXPECT_EQ(run("draw.penDelete", R"({"id": 1})"), R"({"deleted":1,"selected":null})");
  // Both pens are gone, yet the next id is 3, since deletes leave the counter alone.
  run("draw.penAdd", "{}");
  run("draw.penSelect", R"({"id": 3})");
  EXPECT_EQ(run("draw.penDeselect", "{}"), "null");
  EXPECT_FALSE(engine.selected_custom_pen.has_value());
}

}  // namespace
}  // namespace tabloom::engine
