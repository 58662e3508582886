// The tips over cells laid out by words within their width: what the
// painter is given (each line's text and place, the box, the separators),
// measured with exact advances so every width can be reckoned by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/executor.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/grid/popups/internal/tip_box.h"
#include "view/recording_painter.h"

namespace tabloom::gui {
namespace {

using grid::popups::TipParagraph;

// Ten points a character at a 20-point font (0.5 em), lines 24 points apart.
view::FontSpec tips_font() {
  view::FontSpec f;
  f.size = 20.0f;
  return f;
}

std::vector<std::string> tips_texts(const view::RecordingPainter& p) {
  std::vector<std::string> out;
  for (const view::PaintedShape& s : p.shapes) {
    if (s.kind == view::PaintedShape::Kind::Text) out.push_back(s.text);
  }
  return out;
}

TEST(GridTips, TextsWrapByWordsWithinTheWidthAndTheBoxGrowsDownwards) {
  const view::FixedAdvanceMeasure measure;
  struct Case {
    std::string name;
    std::vector<TipParagraph> paragraphs;
    float width;
    std::vector<std::string> drawn;  // the runs painted, a strong line twice
    float box_width;                 // the widest line and 6 points each side
  };
  const std::vector<Case> cases = {
      {"a short text stays on one line", {{"Pick one", false, false}}, 220, {"Pick one"}, 80 + 12},
      {"words move down whole",
       {{"aaaa bbbb cccc dddd", false, false}},
       100,
       {"aaaa bbbb", "cccc dddd"},
       90 + 12},
      {"a word longer than the width is broken between characters",
       {{"abcdefghijklmnop qr", false, false}},
       60,
       {"abcdef", "ghijkl", "mnop", "qr"},
       60 + 12},
      {"line feeds start lines, an empty message keeps its line",
       {{"Title", true, false}, {"", false, false}, {"one\ntwo", false, false}},
       220,
       {"Title", "Title", "one", "two"},
       51 + 12},
      {"a strong line wraps a point sooner, as it is drawn a point wider",
       {{"aaaa bbbbb", true, false}},
       100,
       {"aaaa", "aaaa", "bbbbb", "bbbbb"},
       51 + 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const grid::popups::TipBox tip =
        grid::popups::lay_out_tip(c.paragraphs, view::PointF{100, 50}, false, c.width, tips_font(), measure);
    view::RecordingPainter painter;
    grid::popups::paint_tip(painter, tip, tips_font(),
                            grid::popups::TipColours{{255, 244, 206, 255}, {240, 195, 110, 255}, {240, 195, 110, 255},
                                                     {36, 36, 36, 255}});
    EXPECT_EQ(tips_texts(painter), c.drawn);
    // The box: from the corner, the widest line wide and every line high.
    EXPECT_FLOAT_EQ(tip.box.left, 100);
    EXPECT_FLOAT_EQ(tip.box.top, 50);
    EXPECT_FLOAT_EQ(tip.box.width(), c.box_width);
    EXPECT_FLOAT_EQ(tip.box.height(), 24.0f * static_cast<float>(tip.lines.size()) + 10);
    ASSERT_FALSE(painter.shapes.empty());
    EXPECT_EQ(painter.shapes[0].kind, view::PaintedShape::Kind::Rect);
    EXPECT_EQ(painter.shapes[0].rect, tip.box);
    // Each run inside the box, within the width, one line below the other.
    float last_y = 0;
    for (const view::PaintedShape& s : painter.shapes) {
      if (s.kind != view::PaintedShape::Kind::Text) continue;
      EXPECT_LE(s.width, c.width) << s.text;
      EXPECT_GE(s.points[0].x, tip.box.left + 6);
      EXPECT_LE(s.points[0].x + s.width, tip.box.right - 5) << s.text;
      EXPECT_GE(s.points[0].y, last_y);
      EXPECT_LT(s.points[0].y, tip.box.bottom);
      EXPECT_EQ(s.clip, tip.box);
      last_y = s.points[0].y;
    }
  }
}

TEST(GridTips, ATipOnARightToLeftSheetHangsLeftwardsAndRepliesStandBelowSeparators) {
  const view::FixedAdvanceMeasure measure;
  const std::vector<TipParagraph> paragraphs = {
      {"Ana:", true, false}, {"Why?", false, false}, {"Bo: Because", false, true}, {"Cy: And so", false, true}};
  const grid::popups::TipBox tip =
      grid::popups::lay_out_tip(paragraphs, view::PointF{400, 50}, true, 240, tips_font(), measure);
  EXPECT_FLOAT_EQ(tip.box.right, 400);
  EXPECT_FLOAT_EQ(tip.box.width(), 110 + 12);  // "Bo: Because"
  ASSERT_EQ(tip.rules.size(), 2u);
  ASSERT_EQ(tip.lines.size(), 4u);
  // Each separator lies between the line above it and the reply below.
  EXPECT_GT(tip.rules[0], tip.lines[1].origin.y);
  EXPECT_LT(tip.rules[0], tip.lines[2].origin.y - 16);  // above the reply's ascent
  EXPECT_GT(tip.rules[1], tip.lines[2].origin.y);
  EXPECT_LT(tip.rules[1], tip.lines[3].origin.y - 16);
  EXPECT_GT(tip.box.bottom, tip.lines[3].origin.y + 4);  // the last descent inside
  view::RecordingPainter painter;
  // Every part in the colour it is given: the fill, the separators, the text.
  const grid::popups::TipColours colours{{48, 48, 48, 255}, {80, 80, 80, 255}, {72, 72, 72, 255}, {238, 238, 238, 255}};
  grid::popups::paint_tip(painter, tip, tips_font(), colours);
  EXPECT_EQ(painter.count(view::PaintedShape::Kind::Line), 2u);
  ASSERT_FALSE(painter.shapes.empty());
  EXPECT_EQ(painter.shapes[0].color, colours.fill);
  for (const view::PaintedShape& s : painter.shapes) {
    if (s.kind == view::PaintedShape::Kind::Line) {
      EXPECT_EQ(s.color, colours.rule);
    } else if (s.kind == view::PaintedShape::Kind::Text) {
      EXPECT_EQ(s.color, colours.text) << s.text;
    }
  }
  EXPECT_EQ(tips_texts(painter), (std::vector<std::string>{"Ana:", "Ana:", "Why?", "Bo: Because", "Cy: And so"}));
}

TEST(GridTips, ALinkTipBesideThePointerStaysInsideTheWindow) {
  const view::FixedAdvanceMeasure measure;
  const view::RectF window{0, 0, 800, 600};
  struct Case {
    std::string name;
    view::PointF pointer;
    float left, top;  // where the box ends up
  };
  // The box: "aaaa bbbb" is 90 points, 102 with its margins, 34 high.
  const std::vector<Case> cases = {
      {"room below right: as laid out", {100, 100}, 114, 118},
      {"at the right side: moved left", {750, 100}, 800 - 2 - 102, 118},
      {"at the bottom: above the pointer", {100, 580}, 114, 580 - 4 - 34},
      {"in the corner: both", {790, 590}, 800 - 2 - 102, 590 - 4 - 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const grid::popups::TipBox laid = grid::popups::lay_out_tip(
        {{"aaaa bbbb", false, false}}, view::PointF{c.pointer.x + 14, c.pointer.y + 18}, false, 240, tips_font(), measure);
    const grid::popups::TipBox kept = grid::popups::kept_beside_pointer(laid, c.pointer, window);
    EXPECT_FLOAT_EQ(kept.box.left, c.left);
    EXPECT_FLOAT_EQ(kept.box.top, c.top);
    EXPECT_FLOAT_EQ(kept.box.width(), laid.box.width());
    EXPECT_FLOAT_EQ(kept.box.height(), laid.box.height());
    // The text moves with its box.
    ASSERT_EQ(kept.lines.size(), 1u);
    EXPECT_FLOAT_EQ(kept.lines[0].origin.x - kept.box.left, laid.lines[0].origin.x - laid.box.left);
    EXPECT_FLOAT_EQ(kept.lines[0].origin.y - kept.box.top, laid.lines[0].origin.y - laid.box.top);
  }
}

// A cell with a note and a link shows both tips: the link's keeps clear of
// the note's, below it, or above it where the window has no room below.
TEST(GridTips, ALinkTipKeepsClearOfTheNoteTipsShown) {
  const view::FixedAdvanceMeasure measure;
  const view::RectF window{0, 0, 800, 600};
  struct Case {
    std::string name;
    std::vector<view::RectF> notes;
    float top;  // where the link's box ends up (34 high, at 118 as laid out)
  };
  const std::vector<Case> cases = {
      {"no note: as laid out", {}, 118},
      {"a note beside it: as laid out", {{300, 100, 500, 200}}, 118},
      {"a note under it: below the note", {{100, 100, 300, 200}}, 204},
      {"two notes one under the other: below both", {{100, 100, 300, 200}, {100, 190, 300, 300}}, 304},
      {"no room below: above the note", {{100, 100, 300, 580}}, 100 - 4 - 34},
      {"no room either way: as laid out", {{100, 10, 300, 590}}, 118},
  };
  const grid::popups::TipBox laid = grid::popups::lay_out_tip({{"aaaa bbbb", false, false}}, view::PointF{114, 118},
                                                              false, 240, tips_font(), measure);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const grid::popups::TipBox kept = grid::popups::kept_clear_of(laid, c.notes, window);
    EXPECT_FLOAT_EQ(kept.box.top, c.top);
    EXPECT_FLOAT_EQ(kept.box.left, laid.box.left);
    EXPECT_FLOAT_EQ(kept.box.height(), laid.box.height());
    ASSERT_EQ(kept.lines.size(), 1u);
    EXPECT_FLOAT_EQ(kept.lines[0].origin.y - kept.box.top, laid.lines[0].origin.y - laid.box.top);
  }
}

TEST(GridTips, ACommentsRepliesFollowSeparatorsUnderTheAuthorAndText) {
  test::Harness h;
  for (const auto& [id, params] : std::vector<std::pair<std::string, std::string>>{
           {"review.newComment", R"({"cell":"C3","text":"Why?","author":"Ana"})"},
           {"review.replyComment", R"({"cell":"C3","text":"Because","author":"Bo"})"},
           {"review.replyComment", R"({"cell":"C3","text":"And so","author":"Cy"})"}}) {
    const core::Result<core::json::JsonValue> r = engine::execute(h.app.engine, id, test::object_of(params));
    ASSERT_TRUE(r.ok()) << id << ": " << r.error();
  }
  h.frame();
  const std::vector<grid::popups::NoteTip> tips =
      grid::popups::note_tips(sheet_view_parts_of(h.app), core::CellRef{2, 2});
  ASSERT_EQ(tips.size(), 1u);
  std::vector<std::string> shown;
  for (const TipParagraph& p : tips[0].paragraphs) {
    shown.push_back(std::string(p.rule_before ? "--- " : "") + (p.strong ? "*" : "") + p.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"*Ana:", "Why?", "--- Bo: Because", "--- Cy: And so"}));
}

}  // namespace
}  // namespace tabloom::gui
