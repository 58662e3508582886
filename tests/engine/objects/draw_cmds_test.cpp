// The ink tools and brush state, ink strokes and their recognition as
// shapes, through the dispatcher.
#include <gtest/gtest.h>

#include <string>

#include "../engine_test_util.h"
#include "engine/objects/internal/ink_brush.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

// Tools, brush and effects are kept as state in the engine, while strokes land on the sheet as
// shapes that carry ink data. The tests set the state or send points through run() and then look
// at the engine or at the newest shape.
class DrawCommands : public test_util::CommandTest {
 protected:
  // The sheet must have at least one shape, as back() on an empty list is undefined. Call it again
  // after each command that may add shapes.
  const model::Shape& last_shape() { return sheet().shapes.back(); }
};

TEST_F(DrawCommands, EraserLassoAndEffects) {
  run("draw.pen", R"({"on": true})");
  // The eraser works as a toggle: the same call twice gives two different answers.
  EXPECT_EQ(run("draw.eraser", "{}"), R"({"tool":"eraser"})");
  EXPECT_EQ(run("draw.eraser", "{}"), R"({"tool":""})");
  run("draw.pen", R"({"on": true})");
  EXPECT_EQ(run("draw.lasso", "{}"), "null");
  EXPECT_EQ(engine.ink_mode.value_or(""), "");
  // Capitals and the hyphen do not matter in an effect name, and the answer gives the normal form.
  // "solid" is taken as having no effect and answers null.
  EXPECT_EQ(run("draw.effectSelect", R"({"effect": "Rose-Gold"})"), R"({"effect":"roseGold"})");
  EXPECT_EQ(run("draw.effectSelect", R"({"effect": "solid"})"), R"({"effect":null})");
  EXPECT_EQ(
      run("draw.effectSelect", R"({"effect": 3})"),
      "error: invalid parameters for `draw.effectSelect`: effect must be a supported effect name or null");
  EXPECT_EQ(run("draw.effectSelect", R"({"effect": "sparkle"})"),
            "error: invalid parameters for `draw.effectSelect`: unsupported ink effect");
}

// Changes to the brush are also written into the selected custom pen. The pen is selected by its
// id 4, not by its position, which is 0.
TEST_F(DrawCommands, PenSettingsFollowIntoTheSelectedPen) {
  CustomInkPen pen;
  pen.id = 4;
  pen.name = "Mine";
  engine.prefs.custom_ink_pens.push_back(pen);
  engine.selected_custom_pen = 4;
  // The short colour "f00" is widened to "#FF0000" before it is saved.
  run("draw.pen", R"({"color": "f00", "width": 7})");
  run("draw.effectSelect", R"({"effect": "lava"})");
  const CustomInkPen& saved = engine.prefs.custom_ink_pens[0];
  EXPECT_EQ(saved.color, "#FF0000");
  EXPECT_EQ(saved.width, 7.0f);
  EXPECT_EQ(saved.effect, model::InkEffect::Lava);
}

TEST_F(DrawCommands, StrokeBoxPathAndStyle) {
  // Two equal points span a box without size, so the width is raised to 1. The missing colour
  // gives the default blue checked below.
  EXPECT_EQ(run("draw.stroke", R"({"points": [[0,0],[0,0]]})"), R"({"shape":1})");
  EXPECT_EQ(last_shape().text, "0.0,0.0;0.0,0.0");
  EXPECT_EQ(last_shape().anchor.width, 1.0f);
  EXPECT_EQ(last_shape().anchor.mode, model::AnchorMode::Absolute);
  EXPECT_EQ(last_shape().line, model::Color::rgb(0x1F, 0x5F, 0xC9));
  EXPECT_EQ(last_shape().ink->order, 0u);
  // The box cannot start left of 0: x stays at -10 and the width is 20 - 0 = 20. Downwards it
  // starts at 5, so the path's y values become 0 and 10. In the eight-digit colour the first two
  // digits are dropped, and the unknown tool "marker" gives a pen.
  run("draw.stroke", R"({"points": [[-10,5],[20,15]], "width": 40, "color": "FF112233", "tool": "marker"})");
  const model::Shape& s = last_shape();
  EXPECT_EQ(s.text, "-10.0,0.0;20.0,10.0");
  EXPECT_EQ(s.anchor.width, 20.0f);
  EXPECT_EQ(s.anchor.height, 10.0f);
  // The stroke width is kept in the red part of the fill, here 40.
  EXPECT_EQ(s.fill, model::Color::rgb(40, 0, 0));
  EXPECT_EQ(s.line, model::Color::rgb(0x11, 0x22, 0x33));
  EXPECT_EQ(s.ink->tool, model::InkTool::Pen);
  // The width is converted from pixels at 96 to the inch: 40 * 2.54 / 96 = 1.0583 cm.
  EXPECT_NEAR(s.ink->width_cm, 1.0583, 1e-3);
  EXPECT_EQ(s.ink->order, 1u);
  EXPECT_NE(s.ink->key, sheet().shapes[0].ink->key);
  // A width of 0.1 is stored as 1 in the fill. The three-digit "#F00" is not read for a stroke and
  // gives the default colour, although draw.pen accepts the short form.
  run("draw.stroke", R"({"points": [[0,0],[5,5]], "width": 0.1, "color": "#F00"})");
  EXPECT_EQ(last_shape().fill, model::Color::rgb(1, 0, 0));
  EXPECT_EQ(last_shape().line, model::Color::rgb(0x1F, 0x5F, 0xC9));
  // Strokes stay where they are drawn when rows are inserted above them.
  const model::Anchor before = last_shape().anchor;
  // The new row goes in above the stroke, which would shift a shape anchored to cells.
  run("home.insertRows", R"({"rows": "1"})");
  EXPECT_EQ(last_shape().anchor, before);
}

TEST_F(DrawCommands, StrokeRefusals) {
  const std::string prefix = "error: invalid parameters for `draw.stroke`: ";
  struct Case {
    const char* params;
    const char* message;
  };
  // Points that cannot be read are dropped before counting, so [1] and ["a",1] each leave a single
  // point. A null pressure is refused, while an empty list, tried after the loop, is accepted.
  const Case cases[] = {
      {R"({"points": [[0,0],[1]]})", "a stroke needs at least two points"},
      {R"({"points": [[0,0],["a",1]]})", "a stroke needs at least two points"},
      {R"({"points": [[0,0],[1,1]], "pressure": null})", "pressure must be an array of integers"},
      {R"({"points": [[0,0],[1,1]], "pressure": [1.5, 2]})",
       "pressure values must be integers from 0 to 32767"},
      {R"({"points": [[0,0],[1,1]], "pressure": [40000, 2]})",
       "pressure values must be integers from 0 to 32767"},
      {R"({"points": [[0,0],[1,1]], "pressure": [1,2,3]})",
       "pressure must be empty or contain one value per point"},
      {R"({"points": [[0,0],[1,1]], "texture": 5})", "texture must be a content id or null"},
      {R"({"points": [[0,0],[1,1]], "texture": "abc"})",
       "texture id is not available in the active workbook"},
      {R"({"points": [[0,0],[1,1]], "textureScale": 20})",
       "textureScale must be a finite number from 0.1 to 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(run("draw.stroke", c.params), prefix + c.message) << c.params;
  // No refused stroke may leave a shape behind, which is also why the next stroke gets id 1.
  EXPECT_TRUE(sheet().shapes.empty());
  EXPECT_EQ(run("draw.stroke", R"({"points": [[0,0],[1,1]], "pressure": []})"), R"({"shape":1})");
  // An inherited texture the workbook lacks is dropped from the brush.
  engine.brush_texture = "gone";
  EXPECT_EQ(run("draw.stroke", R"({"points": [[0,0],[1,1]]})"), R"({"shape":2})");
  // The missing texture is removed from the brush itself, so later strokes no longer inherit it. A
  // texture named in the call is refused instead.
  EXPECT_FALSE(engine.brush_texture.has_value());
  EXPECT_FALSE(last_shape().ink->texture.has_value());
}

// Points around a 100 × 60 box.
std::string path_json(std::initializer_list<std::pair<int, int>> points) {
  // The points {0,0} and {1,1} come out as {"points": [[0,0],[1,1]]}.
  std::string out = R"({"points": [)";
  bool first = true;
  for (const auto& p : points) {
    out += (first ? "" : ",") + std::string("[") + std::to_string(p.first) + "," + std::to_string(p.second) +
           "]";
    first = false;
  }
  return out + "]}";
}

TEST_F(DrawCommands, InkToShapeRecognition) {
  EXPECT_EQ(run("draw.inkToShape", "{}"),
            "error: invalid parameters for `draw.inkToShape`: no ink stroke to convert");
  struct Case {
    std::string points;
    const char* kind;
  };
  // The pairs show how little decides the kind: moving the triangle's lower left corner from
  // (0,60) to (30,55) makes it an ellipse. Ends need not meet exactly, as (0,0) and (2,5) still
  // close a rectangle.
  const Case cases[] = {
      {path_json({{0, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 2}}), "Rectangle"},
      {path_json({{0, 0}, {100, 0}, {100, 60}, {50, 62}, {2, 5}}), "Rectangle"},
      {path_json({{50, 0}, {100, 60}, {0, 60}, {48, 3}}), "Triangle"},
      {path_json({{50, 0}, {100, 60}, {30, 55}, {48, 3}}), "Ellipse"},
      {path_json({{50, 0}, {100, 30}, {50, 60}, {0, 30}, {45, 2}}), "Ellipse"},
      {path_json({{0, 0}, {100, 60}}), "Line"},
  };
  // The strokes pile up on the sheet, and a call without an id converts the newest one.
  for (const Case& c : cases) {
    run("draw.stroke", c.points);
    EXPECT_EQ(run("draw.inkToShape", "{}"), std::string(R"({"kind":")") + c.kind + "\"}") << c.points;
    // Conversion clears the path text but keeps the ink data, which the stroke order further down
    // depends on.
    EXPECT_TRUE(last_shape().text.empty());
    EXPECT_TRUE(last_shape().ink.has_value());
  }
  EXPECT_EQ(last_shape().fill, last_shape().line);
  // An id naming a shape that is not a stroke finds nothing; a text id counts as absent.
  EXPECT_EQ(run("draw.inkToShape", R"({"id": 1})"),
            "error: invalid parameters for `draw.inkToShape`: no ink stroke to convert");
  run("draw.stroke", path_json({{0, 0}, {100, 60}}));
  // The text "1" is not read as an id, so the newest stroke is converted and not shape 1.
  EXPECT_EQ(run("draw.inkToShape", R"({"id": "1"})"), R"({"kind":"Line"})");
  // The next stroke's order still counts converted strokes.
  run("draw.stroke", path_json({{0, 0}, {1, 1}}));
  // The six cases took orders 0 to 5 and the stroke after them 6, so this one is 7 although all
  // earlier ones are converted.
  EXPECT_EQ(last_shape().ink->order, 7u);
}

// The parser is called directly, without an engine. "bad" has no comma and "3,x" has no readable
// y; both are skipped, and reading goes on to the last point.
TEST(InkPath, SkipsUnreadablePieces) {
  const std::vector<model::InkPoint> points = parse_ink_path("1.5,2;bad;3,x;4,-1");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].x, 4.0);
  EXPECT_EQ(points[1].y, -1.0);
}

}  // namespace
}  // namespace tabloom::engine
