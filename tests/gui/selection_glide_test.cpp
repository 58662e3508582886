// The selection outline's glide as a pure step per frame: where the
// outline is drawn while it slides, the cases that jump, and no frames
// asked for once it has arrived or when animations are off.
#include <gtest/gtest.h>

#include "gui/grid/internal/selection_glide.h"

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

}  // namespace
}  // namespace tabloom::gui::grid
