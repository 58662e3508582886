// The selection outline's glide as a pure step per frame: where the
// outline is drawn while it slides, the cases that jump, and no frames
// asked for once it has arrived or when animations are off; the copied
// cells' marching dashes and their phase.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/grid/input/internal/drag_preview.h"
#include "gui/grid/internal/selection_glide.h"
#include "view/recording_painter.h"

namespace tabloom::gui::grid {
namespace {

const view::RectF kGlideCells{0, 0, 800, 600};

GlideInput glide_at(core::RangeRef range, view::RectF target, double now, std::uint64_t frame, std::size_t sheet = 0,
                    bool animations = true) {
  return GlideInput{GlideKey{7, sheet, range}, target, kGlideCells, now, frame, animations};
}

const core::RangeRef kA1 = core::RangeRef::make(0, 0, 0, 0);
const core::RangeRef kA2 = core::RangeRef::make(1, 0, 1, 0);
const core::RangeRef kA3 = core::RangeRef::make(2, 0, 2, 0);
const view::RectF kA1Rect{0, 0, 64, 20}, kA2Rect{0, 20, 64, 40}, kA3Rect{0, 40, 64, 60};

TEST(SelectionGlide, OneCellDownSlidesFastThenSlowAndArrivesIn120Ms) {
  SelectionGlide g;
  EXPECT_EQ(glide_selection(g, glide_at(kA1, kA1Rect, 10.0, 1)), kA1Rect);
  EXPECT_FALSE(g.animating);
  EXPECT_EQ(glide_selection(g, glide_at(kA2, kA2Rect, 10.0, 2)), kA1Rect);  // starts where it was
  EXPECT_TRUE(g.animating);
  // Half the time: (1 − 0.5)³ = 1/8 of the way still to go.
  const view::RectF half = glide_selection(g, glide_at(kA2, kA2Rect, 10.06, 3));
  EXPECT_NEAR(half.top, 20 - 20 * 0.125f, 1e-3);
  EXPECT_TRUE(g.animating);
  EXPECT_EQ(glide_selection(g, glide_at(kA2, kA2Rect, 10.125, 4)), kA2Rect);
  EXPECT_FALSE(g.animating);
}

TEST(SelectionGlide, AMoveWithinAGlideStartsFromWhereTheOutlineIs) {
  SelectionGlide g;
  glide_selection(g, glide_at(kA1, kA1Rect, 5.0, 1));
  glide_selection(g, glide_at(kA2, kA2Rect, 5.0, 2));
  const view::RectF between = glide_selection(g, glide_at(kA2, kA2Rect, 5.03, 3));
  ASSERT_GT(between.top, 0.0f);
  ASSERT_LT(between.top, 20.0f);
  EXPECT_EQ(glide_selection(g, glide_at(kA3, kA3Rect, 5.03, 4)).top, between.top);
}

TEST(SelectionGlide, SheetsSkippedFramesFarTargetsAndAnimationsOffJump) {
  struct JumpCase {
    const char* name;
    GlideInput second;
  };
  const view::RectF far{0, 5000, 64, 5020};
  const JumpCase cases[] = {
      {"another sheet", glide_at(kA2, kA2Rect, 1.0, 2, 1)},
      {"a skipped frame", glide_at(kA2, kA2Rect, 1.0, 4)},
      {"far outside the cells", glide_at(core::RangeRef::make(250, 0, 250, 0), far, 1.0, 2)},
      {"animations off", glide_at(kA2, kA2Rect, 1.0, 2, 0, false)},
  };
  for (const JumpCase& c : cases) {
    SelectionGlide g;
    glide_selection(g, glide_at(kA1, kA1Rect, 1.0, 1));
    EXPECT_EQ(glide_selection(g, c.second), c.second.target) << c.name;
    EXPECT_FALSE(g.animating) << c.name;
  }
}

TEST(SelectionGlide, TheOffsetKeepsWithinTheCellAreaAndTheEasingIsClamped) {
  const std::array<float, 4> o = glide_offset(view::RectF{0, 0, 64, 20}, view::RectF{0, 630, 64, 640}, kGlideCells);
  EXPECT_EQ(o[1], -600.0f);  // kept to the area's height
  EXPECT_EQ(o[0], 0.0f);
  EXPECT_EQ(ease_out_cubic(-1), 0.0f);
  EXPECT_EQ(ease_out_cubic(2), 1.0f);
  EXPECT_FLOAT_EQ(ease_out_cubic(0.5f), 0.875f);
}

TEST(CopyMarquee, ThePhaseRunsOneStepEach120MsAndWrapsAfterEight) {
  const std::vector<std::pair<double, float>> cases = {
      {0.0, 0.0f},  {0.12, 1.0f},   {0.06, 0.5f},        {0.9, 7.5f},
      {0.96, 0.0f}, {1.02, 0.5f},   {100.0, 833.3333333f - 832.0f},
      {-0.12, 7.0f}, {std::nan(""), 0.0f}, {std::numeric_limits<double>::infinity(), 0.0f},
  };
  for (const auto& [seconds, phase] : cases) {
    const float got = marquee_phase(seconds);
    EXPECT_GE(got, 0.0f);
    EXPECT_LT(got, 8.0f);
    // Round the cycle: 7.9999 is as near 0 as 0.0001 is.
    const float apart = std::abs(got - phase);
    EXPECT_LT(std::min(apart, 8.0f - apart), 1e-3f) << seconds << " gave " << got;
  }
}

// The dashes of a marching outline as (from, to) distances along it, clockwise from the top-left corner.
std::vector<std::pair<float, float>> marching_dashes(const view::RectF& r, float phase) {
  view::RecordingPainter rec;
  input::paint_marching_outline(rec, r, view::Stroke{2.0f, view::kBlack}, phase);
  std::vector<std::pair<float, float>> out;
  for (const view::PaintedShape& s : rec.shapes) {
    EXPECT_EQ(s.kind, view::PaintedShape::Kind::Line);
    auto along = [&](view::PointF p) {
      if (p.y == r.top && p.x < r.right) return p.x - r.left;
      if (p.x == r.right && p.y < r.bottom) return r.width() + p.y - r.top;
      if (p.y == r.bottom && p.x > r.left) return r.width() + r.height() + r.right - p.x;
      return 2 * r.width() + r.height() + r.bottom - p.y;
    };
    float a = along(s.points[0]), b = along(s.points[1]);
    if (b == 0) b = 2 * (r.width() + r.height());  // a dash that ends back at the corner
    out.emplace_back(a, b);
  }
  return out;
}

TEST(CopyMarquee, DashesMoveClockwiseWithThePhaseAndTurnTheCorners) {
  // A 10 × 6 outline, 32 points round: dashes of 4 every 8.
  const view::RectF r{100, 50, 110, 56};
  using D = std::vector<std::pair<float, float>>;
  EXPECT_EQ(marching_dashes(r, 0), (D{{0, 4}, {8, 10}, {10, 12}, {16, 20}, {24, 26}, {26, 28}}));
  // Two steps on, every dash has moved two points clockwise.
  EXPECT_EQ(marching_dashes(r, 2), (D{{2, 6}, {10, 14}, {18, 22}, {26, 30}}));
  // Seven steps on, the dash across the top-left corner shows on both sides of it.
  EXPECT_EQ(marching_dashes(r, 7), (D{{0, 3}, {7, 10}, {10, 11}, {15, 16}, {16, 19}, {23, 26}, {26, 27}, {31, 32}}));
}

// A whole column copied: its outline runs for millions of points, but only
// the dashes reaching into the pane's clip are drawn, each where the
// clockwise pattern puts it (the left side runs upwards, its distance
// counted from the bottom-left corner), so a frame stays cheap.
TEST(CopyMarquee, AWholeColumnsOutlineDrawsOnlyTheDashesInsideTheClip) {
  const float bottom = 16'777'000.0f;  // a million rows of 16 points
  const view::RectF r{100, 40, 151, bottom};
  view::RecordingPainter rec;
  rec.push_clip(view::RectF{0, 0, 800, 600});
  input::paint_marching_outline(rec, r, view::Stroke{2.0f, view::kBlack}, 3.0f);
  rec.pop_clip();
  ASSERT_LT(rec.shapes.size(), 200u);
  int top = 0, right = 0, left = 0;
  const double around_left_start = 2.0 * r.width() + (static_cast<double>(bottom) - 40.0);
  for (const view::PaintedShape& s : rec.shapes) {
    ASSERT_EQ(s.kind, view::PaintedShape::Kind::Line);
    EXPECT_LE(std::min(s.points[0].y, s.points[1].y), 600.0f + 4.0f);
    if (s.points[0].y == 40 && s.points[1].y == 40) {
      ++top;
    } else if (s.points[0].x == 151) {
      ++right;
      // Dashes of 4 every 8 from the phase on: [3, 7) past the top-right corner's distance 51, and so on.
      const double from = r.width() + (s.points[0].y - 40.0);
      EXPECT_NEAR(std::fmod(from - 3.0 + 8.0 * 1e6, 8.0), 0.0, 1e-3) << from;
    } else if (s.points[0].x == 100) {
      ++left;
      const double from = around_left_start + (static_cast<double>(bottom) - s.points[0].y);
      const double offset = std::fmod(from - 3.0, 8.0);
      EXPECT_TRUE(offset < 1e-3 || offset > 8.0 - 1e-3 || s.points[0].y == bottom) << from;
    }
  }
  EXPECT_GT(top, 4);
  EXPECT_GT(right, 60);  // 560 points of it show
  EXPECT_GT(left, 60);
  // A fill drag's target as long, dashed 4 on and 3 off, is as cheap.
  view::RecordingPainter fill;
  fill.push_clip(view::RectF{0, 0, 800, 600});
  input::paint_dashed_ring(fill, r, view::Stroke{1.5f, view::kBlack}, 4.0f, 7.0f, 0.0f, true);
  EXPECT_GT(fill.shapes.size(), 150u);
  EXPECT_LT(fill.shapes.size(), 250u);
}

}  // namespace
}  // namespace tabloom::gui::grid
