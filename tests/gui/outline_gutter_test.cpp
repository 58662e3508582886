// The outline gutters: which button a press lands on, and the command the
// button runs, checked against the engine's outline commands.
#include "gui/grid/internal/outline_gutter.h"

#include <gtest/gtest.h>

#include "command_fixture.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "model/workbook.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class OutlineGutterTest : public ::testing::Test {
 protected:
  OutlineGutterTest() {
    engine.new_workbook();
    // Rows 2:5 in a group, rows 3:4 inside it; the summaries below them.
    run("data.group", R"({"rows":"2:5"})");
    run("data.group", R"({"rows":"3:4"})");
    viewport.rect = Rect{0, 100, 800, 600};
    viewport.row_gutter_width = outline_gutter_extent(2, 1);
    viewport.header_width = 40;
    viewport.header_height = 20;
  }
  void run(const char* id, std::string_view params) {
    const core::Result<JsonValue> r = engine::execute(engine, id, core::json::parse(params).value());
    ASSERT_TRUE(r.ok()) << id << ": " << r.error();
  }
  const model::Sheet& sheet() const { return *engine.active_document()->workbook->active(); }
  bool row_hidden(std::uint32_t row) const {
    const auto it = sheet().rows.find(row);
    return it != sheet().rows.end() && (it->second.hidden || it->second.outline_hidden);
  }
  const OutlineButton& button_for(const OutlineAction& wanted) {
    buttons = outline_buttons(viewport, sheet());
    for (const OutlineButton& b : buttons) {
      if (b.action.level == wanted.level && b.action.first == wanted.first && b.action.last == wanted.last)
        return b;
    }
    ADD_FAILURE() << "no such button";
    return buttons.front();
  }
  // Runs the command of the button under the point; false when none is there.
  bool press(float x, float y) {
    const std::optional<OutlineAction> hit = outline_hit_test(viewport, sheet(), x, y);
    if (!hit) return false;
    auto [id, params] = outline_command(*hit);
    const core::Result<JsonValue> r = engine::execute(engine, id, std::move(params));
    EXPECT_TRUE(r.ok()) << id << ": " << r.error();
    return true;
  }

  engine::Engine engine;
  OutlineFrame viewport;
  std::vector<OutlineButton> buttons;
};

TEST_F(OutlineGutterTest, LevelAndGroupButtonsRunTheOutlineCommands) {
  const std::vector<OutlineButton> laid = outline_buttons(viewport, sheet());
  // Three level buttons, then the two groups' buttons.
  ASSERT_EQ(laid.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(laid[i].action.level, std::optional<std::uint8_t>(i + 1));
  EXPECT_EQ(laid[3].action.first, 1u);
  EXPECT_EQ(laid[3].action.last, 4u);
  EXPECT_EQ(laid[4].action.first, 2u);
  EXPECT_EQ(laid[4].action.last, 3u);

  // The inner group's button collapses rows 3:4, a second press expands them.
  OutlineAction inner;
  inner.first = 2;
  inner.last = 3;
  Rect r = button_for(inner).rect;
  ASSERT_TRUE(press(r.x + r.w / 2, r.y + r.h / 2));
  EXPECT_TRUE(row_hidden(2));
  EXPECT_TRUE(row_hidden(3));
  EXPECT_FALSE(row_hidden(1));
  ASSERT_TRUE(press(r.x + r.w / 2, r.y + r.h / 2));
  EXPECT_FALSE(row_hidden(2));

  // Level 1 shows only the outer summary: rows 2:5 hidden.
  OutlineAction level_one;
  level_one.level = 1;
  r = button_for(level_one).rect;
  ASSERT_TRUE(press(r.x + r.w / 2, r.y + r.h / 2));
  for (std::uint32_t row = 1; row <= 4; ++row) EXPECT_TRUE(row_hidden(row)) << row;
  EXPECT_FALSE(row_hidden(5));
}

TEST_F(OutlineGutterTest, PressesNearButtonsAndOffTheGutter) {
  OutlineAction level_two;
  level_two.level = 2;
  const Rect r = button_for(level_two).rect;
  const float cy = r.y + r.h / 2;
  // One point outside the button (inside the gutter) still hits it.
  const std::optional<OutlineAction> near = outline_hit_test(viewport, sheet(), r.x + r.w + 1, cy);
  ASSERT_TRUE(near.has_value());
  EXPECT_EQ(near->level, std::optional<std::uint8_t>(2));
  // Two points below every button of the header row hits nothing.
  EXPECT_FALSE(outline_hit_test(viewport, sheet(), r.x + r.w / 2, r.y + r.h + 2).has_value());
  // Right of the gutter (on the row headers) nothing is hit, even in line with a button.
  EXPECT_FALSE(outline_hit_test(viewport, sheet(), viewport.row_gutter_width + 5, cy).has_value());

  model::Sheet hidden_symbols = sheet();
  hidden_symbols.show_outline_symbols = false;
  EXPECT_FALSE(outline_hit_test(viewport, hidden_symbols, r.x + r.w / 2, cy).has_value());
  EXPECT_TRUE(outline_buttons(viewport, hidden_symbols).empty());
}

TEST_F(OutlineGutterTest, ColumnGroupsHaveTheirButtonsInTheTopGutter) {
  run("data.group", R"({"cols":"B:D"})");
  viewport.col_gutter_height = outline_gutter_extent(1, 1);
  const std::vector<OutlineButton> laid = outline_buttons(viewport, sheet());
  // The rows' buttons come first.
  ASSERT_EQ(laid.size(), 5u + 3u);
  EXPECT_EQ(laid.front().action.axis, OutlineAxis::Rows);
  const OutlineButton& group = laid.back();
  EXPECT_EQ(group.action.axis, OutlineAxis::Columns);
  ASSERT_TRUE(press(group.rect.x + group.rect.w / 2, group.rect.y + group.rect.h / 2));
  const auto it = sheet().cols.find(2);
  ASSERT_NE(it, sheet().cols.end());
  EXPECT_TRUE(it->second.hidden || it->second.outline_hidden);
}

TEST(OutlineSizes, StepButtonLabelAndGutterFollowTheScale) {
  struct Case {
    float scale, step, side, label, gutter_two_levels;
  };
  for (const Case& c : std::vector<Case>{{1.0f, 15, 11, 10, 48},
                                         {0.5f, 11, 7, 7.5f, 36},     // held at 0.75: 11.25 rounds to 11
                                         {0.75f, 11, 7, 7.5f, 36},
                                         {1.1f, 17, 13, 11, 54},      // 16.5 rounds up
                                         {2.0f, 30, 26, 14, 93},      // the label stops growing at 14
                                         {4.0f, 60, 56, 14, 183}}) {
    SCOPED_TRACE(c.scale);
    EXPECT_FLOAT_EQ(outline_step(c.scale), c.step);
    EXPECT_FLOAT_EQ(outline_button_side(c.scale), c.side);
    EXPECT_FLOAT_EQ(outline_label_size(c.scale), c.label);
    EXPECT_FLOAT_EQ(outline_gutter_extent(2, c.scale), c.gutter_two_levels);
    EXPECT_FLOAT_EQ(outline_gutter_extent(0, c.scale), 0);
  }
}

TEST_F(OutlineGutterTest, ButtonsStandInTheMiddleOfTheirLevelsColumns) {
  // Levels 1 and 2 grouped: three level buttons, a column of 15 each from 2 points in.
  const std::vector<OutlineButton> laid = outline_buttons(viewport, sheet());
  ASSERT_EQ(laid.size(), 5u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(laid[k].rect.w, 11);
    EXPECT_FLOAT_EQ(laid[k].rect.h, 11);
    EXPECT_FLOAT_EQ(laid[k].rect.x + laid[k].rect.w / 2, 2 + (k + 0.5f) * 15);
    EXPECT_FLOAT_EQ(laid[k].rect.y + laid[k].rect.h / 2, 110);  // beside the 20-point column header
  }
  // The groups' buttons in their levels' columns.
  EXPECT_FLOAT_EQ(laid[3].rect.x + laid[3].rect.w / 2, 9.5f);
  EXPECT_FLOAT_EQ(laid[4].rect.x + laid[4].rect.w / 2, 24.5f);
  // Without column headers the level buttons sit in the middle of the column gutter.
  viewport.header_height = 0;
  viewport.col_gutter_height = outline_step(1) + 3;
  const std::vector<OutlineButton> bare = outline_buttons(viewport, sheet());
  ASSERT_GE(bare.size(), 3u);
  EXPECT_FLOAT_EQ(bare[0].rect.y + bare[0].rect.h / 2, 100 + 9);
}

class GridOutlineTest : public test::CommandFixture {};

TEST_F(GridOutlineTest, TheGridMakesRoomForTheGuttersAndRunsAPressedButton) {
  h.frame();
  const std::pair<float, float> plain = *h.app.cell_screen_center(0, 0);
  run("data.group", R"({"rows":"2:5"})");
  h.frame();
  // The cells move right by the row gutter; a press still finds its cell.
  const std::optional<grid::GridViewport> v = grid::current_viewport(sheet_view_parts_of(h.app));
  ASSERT_TRUE(v.has_value());
  EXPECT_FLOAT_EQ(v->left_gutter, outline_gutter_extent(1, 1));
  EXPECT_FLOAT_EQ(v->top_gutter, 0);
  const std::pair<float, float> moved = *h.app.cell_screen_center(0, 0);
  EXPECT_FLOAT_EQ(moved.first, plain.first + v->left_gutter);
  EXPECT_EQ(h.app.cell_at(moved.first, moved.second), std::optional<core::CellRef>(core::CellRef{0, 0}));

  const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
  const std::vector<OutlineButton> buttons = outline_buttons(outline_frame_of(*v), sheet);
  ASSERT_EQ(buttons.size(), 3u);  // levels 1 and 2, the group's button
  const Rect r = buttons.back().rect;
  const std::string before = h.app.engine.active_document()->selection.active.to_a1();
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(r.x + r.w / 2, r.y + r.h / 2, PointerButton::Primary, true, Modifiers{}),
       InputEvent::button_event(r.x + r.w / 2, r.y + r.h / 2, PointerButton::Primary, false, Modifiers{})});
  h.frame();
  const model::Sheet& after = *h.app.engine.active_document()->workbook->active();
  for (std::uint32_t row = 1; row <= 4; ++row) {
    const auto it = after.rows.find(row);
    ASSERT_NE(it, after.rows.end()) << row;
    EXPECT_TRUE(it->second.hidden || it->second.outline_hidden) << row;
  }
  // The press went to the button, not to a cell.
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), before);
}

TEST_F(GridOutlineTest, GuttersAndButtonsTakeThePalettesColoursAndRoundedCorners) {
  run("data.group", R"({"rows":"2:5"})");
  run("data.group", R"({"cols":"B:C"})");
  struct Colours {
    bool dark;
    view::Rgba ground, separator, ink, button;
  };
  const Colours palettes[] = {
      {false, {243, 243, 243, 255}, {214, 214, 214, 255}, {66, 66, 66, 255}, {248, 248, 248, 255}},
      {true, {41, 41, 41, 255}, {69, 69, 69, 255}, {204, 204, 204, 255}, {48, 48, 48, 255}},
  };
  for (const Colours& c : palettes) {
    SCOPED_TRACE(c.dark ? "dark" : "light");
    h.frame();
    const std::optional<grid::GridViewport> v = grid::current_viewport(sheet_view_parts_of(h.app));
    ASSERT_TRUE(v.has_value());
    view::RecordingPainter rec;
    const view::FixedAdvanceMeasure measure;
    grid::paint_sheet_view(grid_parts_of(h.app), rec, measure, *v, grid::SheetPaintOptions{c.dark});
    const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
    const std::vector<OutlineButton> buttons = outline_buttons(outline_frame_of(*v), sheet);
    ASSERT_EQ(buttons.size(), 6u);  // two level buttons and a group's on each axis
    const view::RectF& r = v->view_rect;
    auto has_rect = [&](const view::RectF& want, view::Rgba colour) {
      return std::any_of(rec.shapes.begin(), rec.shapes.end(), [&](const view::PaintedShape& s) {
        return s.kind == view::PaintedShape::Kind::Rect && s.rect == want && s.color == colour;
      });
    };
    EXPECT_TRUE(has_rect(view::RectF{r.left, r.top, r.left + v->left_gutter, r.bottom}, c.ground));
    EXPECT_TRUE(has_rect(view::RectF{r.left, r.top, r.right, r.top + v->top_gutter}, c.ground));
    const auto separator = std::count_if(rec.shapes.begin(), rec.shapes.end(), [&](const view::PaintedShape& s) {
      return s.kind == view::PaintedShape::Kind::Line && s.color == c.separator &&
             (std::abs(s.points[0].x - (r.left + v->left_gutter - 0.5f)) < 0.01f ||
              std::abs(s.points[0].y - (r.top + v->top_gutter - 0.5f)) < 0.01f);
    });
    EXPECT_GE(separator, 2);
    for (const OutlineButton& b : buttons) {
      const view::RectF box{b.rect.x, b.rect.y, b.rect.x + b.rect.w, b.rect.y + b.rect.h};
      // The face: the box with each corner rounded by one point; its outline inside the box in the ink colour.
      const auto face = std::find_if(rec.shapes.begin(), rec.shapes.end(), [&](const view::PaintedShape& s) {
        return s.kind == view::PaintedShape::Kind::Polygon && s.color == c.button && s.rect == box;
      });
      ASSERT_NE(face, rec.shapes.end());
      EXPECT_FALSE(std::any_of(face->points.begin(), face->points.end(), [&](view::PointF q) {
        return (q.x == box.left || q.x == box.right) && (q.y == box.top || q.y == box.bottom);
      })) << "a sharp corner";
      EXPECT_TRUE(std::any_of(face->points.begin(), face->points.end(),
                              [&](view::PointF q) { return q.x == box.left + 1 && q.y == box.top; }));
      std::size_t ring = 0;
      for (auto it = face + 1; it != rec.shapes.end() && it->kind == view::PaintedShape::Kind::Line && it->color == c.ink; ++it) {
        EXPECT_FLOAT_EQ(it->width, 1.0f);
        EXPECT_TRUE(it->rect.left >= box.left + 0.5f - 0.01f && it->rect.right <= box.right - 0.5f + 0.01f);
        ++ring;
      }
      EXPECT_EQ(ring, 8u);
      // Its label inside it in the ink colour.
      EXPECT_TRUE(std::any_of(rec.shapes.begin(), rec.shapes.end(), [&](const view::PaintedShape& s) {
        return s.kind == view::PaintedShape::Kind::Text && s.color == c.ink && box.contains(s.points.front());
      }));
    }
  }
}

// The gutters' widths come from the outline levels kept with the frame's
// line tables: each grouping or ungrouping shows at the next frame.
TEST_F(GridOutlineTest, TheGuttersFollowEachChangeOfTheDeepestLevel) {
  const struct {
    const char* command;
    const char* params;
    std::uint8_t rows, cols;
  } steps[] = {
      {"data.group", R"({"rows":"2:9"})", 1, 0},
      {"data.group", R"({"rows":"3:5"})", 2, 0},
      {"data.group", R"({"cols":"B:C"})", 2, 1},
      {"data.ungroup", R"({"rows":"3:5"})", 1, 1},
      {"data.ungroup", R"({"rows":"2:9"})", 0, 1},
  };
  for (const auto& step : steps) {
    run(step.command, step.params);
    h.frame();
    const std::optional<grid::GridViewport> v = grid::current_viewport(sheet_view_parts_of(h.app));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->tables().deepest_row_outline, step.rows) << step.command << " " << step.params;
    EXPECT_EQ(v->tables().deepest_column_outline, step.cols) << step.command << " " << step.params;
    EXPECT_FLOAT_EQ(v->left_gutter, step.rows > 0 ? outline_gutter_extent(step.rows, 1) : 0.0f) << step.params;
    EXPECT_EQ(v->top_gutter > 0, step.cols > 0) << step.params;
  }
}

TEST_F(GridOutlineTest, ExpandedGroupsHaveABracketToTheirButtonAndCollapsedOnesNone) {
  run("data.group", R"({"rows":"2:5"})");
  run("data.group", R"({"rows":"3:4"})");
  h.frame();
  const std::optional<grid::GridViewport> v = grid::current_viewport(sheet_view_parts_of(h.app));
  ASSERT_TRUE(v.has_value());
  const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
  const OutlineFrame frame = outline_frame_of(*v);
  const std::vector<OutlineButton> buttons = outline_buttons(frame, sheet);
  ASSERT_EQ(buttons.size(), 5u);  // three levels, two groups
  const std::vector<OutlineLine> lines = outline_lines(frame, sheet);
  ASSERT_EQ(lines.size(), 2u);
  // Each bracket runs down its group's column, from its first detail row to
  // just above its button (the summary row below), with a tick at the top.
  for (std::size_t i = 0; i < 2; ++i) {
    const OutlineLine& l = lines[i];
    const Rect& b = buttons[3 + i].rect;
    const std::uint32_t first = buttons[3 + i].action.first;
    EXPECT_FLOAT_EQ(l.x0, b.x + b.w / 2);
    EXPECT_FLOAT_EQ(l.x1, l.x0);
    EXPECT_NEAR(l.y0, v->row_top(first) + 0.5f, 0.01f);
    EXPECT_NEAR(l.y1, b.y, 0.01f);
    ASSERT_TRUE(l.tick.has_value());
    EXPECT_FLOAT_EQ((*l.tick)[1], l.y0);
    EXPECT_GT((*l.tick)[2], (*l.tick)[0]);
  }
  EXPECT_LT(lines[0].x0, lines[1].x0);  // the outer level stands nearer the edge
  // Collapsing the inner group leaves only the outer bracket.
  run("data.hideDetail", R"({"rows":"3:4","level":2})");
  h.frame();
  const std::optional<grid::GridViewport> after = grid::current_viewport(sheet_view_parts_of(h.app));
  const std::vector<OutlineLine> left = outline_lines(outline_frame_of(*after), *h.app.engine.active_document()->workbook->active());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FLOAT_EQ(left[0].x0, lines[0].x0);
}

}  // namespace
}  // namespace tabloom::gui
