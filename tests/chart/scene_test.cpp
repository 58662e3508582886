// The builder, fonts, truncation, label numbers and the sanitising pass.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "chart/scene.h"
#include "chart_test_util.h"

namespace tabloom::chart {
namespace {

using testing::FixedMeasure;

// Checks the helpers that build a chart scene and the pass that tidies it. SceneBuilder collects
// primitives in its prims list, which the first test reads back by position. The font, number,
// date and label helpers are called directly, mostly through tables of input and expected result.
// FixedMeasure stands in for real font metrics, so expected cuts can be worked out by hand. The
// last test passes a hand-made scene through finalize_scene and finds survivors by index.
TEST(ChartSceneTest, PushRulesForTextAndLines) {
  FixedMeasure m;
  SceneBuilder b(m, {});
  b.push_text(1, 1, "", ChartFont{}, kLabelColour, HAlign::Left, VAlign::Top);
  b.push_polyline({{1, 1}}, kLabelColour, 1);
  EXPECT_TRUE(b.prims.empty());
  // Capitals are applied when the text is pushed, and ß grows to SS. The rotation of 2.0 is
  // limited to a quarter turn, π/2, while NaN on the next line becomes 0.
  b.push_styled_text(1, 1, "straße", ChartFont{9, false, false, true}, kLabelColour, HAlign::Left, VAlign::Top, 2.0f);
  b.push_styled_text(1, 1, "x", ChartFont{}, kLabelColour, HAlign::Left, VAlign::Top, NAN);
  ASSERT_EQ(b.prims.size(), 2u);
  const auto& t = std::get<Text>(b.prims[0]);
  EXPECT_EQ(t.text, "STRASSE");
  EXPECT_EQ(t.rotation, 1.5707964f);
  EXPECT_EQ(std::get<Text>(b.prims[1]).rotation, 0.0f);
}

TEST(ChartSceneTest, ResolveFontTable) {
  struct Case {
    std::optional<float> size;
    float def, cap, want;
  };
  // In the first four rows the default and the cap are both 9, so they can't show which one
  // supplied the result. The 0.5 row can: its cap is 20, so 9 is the default. The 300 row shows a
  // further ceiling of 200 below its own cap.
  const Case cases[] = {{0.0f, 9, 9, 9},  {401.0f, 9, 9, 9}, {NAN, 9, 9, 9}, {72.0f, 9, 9, 9},
                        {0.5f, 9, 20, 9}, {12.0f, 9, 20, 12}, {300.0f, 9, 300, 200}, {std::nullopt, 14, 36, 14}};
  for (const Case& c : cases) {
    model::ChartTextStyle st;
    st.size = c.size;
    EXPECT_EQ(resolve_font(st, c.def, c.cap).size, c.want);
  }
}

TEST(ChartSceneTest, TruncationFindsLongestFittingPrefix) {
  FixedMeasure m;
  SceneBuilder b(m, {});
  // size 2: one point per character.
  EXPECT_EQ(b.truncate_to_width("abcdef", 2, false, 6), "abcdef");
  // Three letters and the ellipsis take exactly 4 points, and an exact fit counts as fitting.
  EXPECT_EQ(b.truncate_to_width("abcdef", 2, false, 4), "abc\xE2\x80\xA6");
  EXPECT_EQ(b.truncate_to_width("a", 2, false, 0.5f), "");
  // The ellipsis alone would fit in 1.5 points, but with no letter before it the result is empty.
  EXPECT_EQ(b.truncate_to_width("ab", 2, false, 1.5f), "");
  const std::string long_text(1000, 'x');
  const std::string cut = b.truncate_to_width(long_text, 2, false, 900);
  // The width would admit 899 letters and an ellipsis, so it is a length limit of 400 characters
  // that decides here.
  EXPECT_EQ(cut, std::string(399, 'x') + "\xE2\x80\xA6");
  // With a line feed the longest fitting candidate is tried first.
  EXPECT_EQ(b.truncate_to_width("ab\ncdefgh", 2, false, 5), "ab\nc\xE2\x80\xA6");
  // Multi-byte characters are cut whole.
  EXPECT_EQ(b.truncate_to_width("ééééé", 2, false, 3), "éé\xE2\x80\xA6");
}

TEST(ChartSceneTest, GeneralLabelTextWithSteps) {
  struct Case {
    double x;
    std::optional<double> step;
    const char* want;
  };
  // The step sets the decimals: 1 with step 0.5 gives "1.0", and 1.5 with step 2 rounds to "2". A
  // value that rounds to zero prints as a bare "0", without sign or decimals.
  const Case cases[] = {{0.30000000000000004, 0.1, "0.3"}, {-0.0004, 10, "0"}, {2e11, 1e10, "200000000000"},
                        {1, 0.5, "1.0"}, {1.5, 2, "2"}, {-0.001, 0.01, "0"}, {0, 1, "0"},
                        {1234.5, std::nullopt, "1234.5"}, {0.000002, 0.000002, "0.000002"}};
  for (const Case& c : cases) EXPECT_EQ(general_label_text(c.x, c.step), c.want) << c.x;
  EXPECT_EQ(format_label_number(label_format(""), -1.4e-17, 0.2), "0");
  EXPECT_EQ(format_label_number(label_format("0.0%"), 0.125), "12.5%");
  // The quoted literal and the digit would make 51 bytes, and the label is cut to 40.
  const std::string long_code = "\"" + std::string(50, 'a') + "\"0";
  EXPECT_EQ(format_label_number(label_format(long_code), 1).size(), 40u);
}

TEST(ChartSceneTest, LabelDatesFollowTheDateSystem) {
  // Serial 0 is 1 Jan 1904 in the 1904 system, not 1900.
  EXPECT_EQ(format_label_number(label_format("yyyy-mm-dd", core::DateSystem::D1904), 0), "1904-01-01");
  EXPECT_EQ(format_label_number(label_format("yyyy-mm-dd", core::DateSystem::D1900), 1), "1900-01-01");
}

TEST(ChartSceneTest, DataLabelTextsAndContrast) {
  // With all three parts switched on they join as series, category, value. An empty name or absent
  // value is left out together with its separator.
  model::SeriesLabels all{true, true, true, model::LabelPosition::BestFit, 0};
  const LabelFormat g = label_format("General");
  EXPECT_EQ(data_label_text(all, "", "Q1", 5.0, g), "Q1, 5");
  EXPECT_EQ(data_label_text(all, "S", "Q1", std::nullopt, g), "S, Q1");
  EXPECT_EQ(data_label_text(model::SeriesLabels{}, "S", "Q1", 5.0, g), std::nullopt);
  EXPECT_EQ(contrast_text_colour(Rgba::hex(0xFFC000)), Rgba::hex(0x262626));
  EXPECT_EQ(contrast_text_colour(Rgba::hex(0x4472C4)), kWhite);
}

TEST(ChartSceneTest, FinalizeDropsAndClamps) {
  ChartScene s;
  s.push_back(Rect{std::nullopt, 50, 10, -20, 10, 3, kWhite});         // normalised to 30..50
  s.push_back(Rect{std::nullopt, 120, 10, 5, 5, 0, kWhite});            // right of the canvas
  s.push_back(Circle{std::nullopt, 150, 50, 10, kWhite});               // centre moved to the edge
  s.push_back(Circle{Stroke{kWhite, 80}, 50, 50, 10, std::nullopt});    // stroke capped
  s.push_back(Polyline{{{-5, 5}, {200, 500}}, kWhite, 100, false});     // clamped
  s.push_back(Polyline{{{NAN, 5}, {2, 5}}, kWhite, 1, false});          // dropped
  s.push_back(Polygon{{{0, 0}, {1, 1}}, std::nullopt, kWhite});         // too few points
  s.push_back(Wedge{Stroke{kWhite, 0}, 50, 50, 80, 90, 0, 1, kWhite});  // radius fitted, inner clamped
  s.push_back(Text{"", 1, 1, 9, kWhite, 0, false, false, HAlign::Left, VAlign::Top});
  s.push_back(Text{"a", 500, -3, 900, kWhite, 0, false, false, HAlign::Left, VAlign::Top});
  const ChartScene f = finalize_scene(s, 100, 100);
  // The survivors keep their order: the first rectangle, the stroked circle, the first polyline,
  // the wedge and the text "a". The circle centred at 150 is not among them.
  ASSERT_EQ(f.size(), 5u);
  const auto& r = std::get<Rect>(f[0]);
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.w, 20);
  EXPECT_EQ(r.radius, 3);
  EXPECT_EQ(std::get<Circle>(f[1]).stroke->width, 50);
  const auto& pl = std::get<Polyline>(f[2]);
  EXPECT_EQ(pl.points[0], (Point{0, 5}));
  EXPECT_EQ(pl.points[1], (Point{100, 100}));
  EXPECT_EQ(pl.width, 50);
  const auto& w = std::get<Wedge>(f[3]);
  // Both radii, 80 and 90, exceed the 50 points from the centre to the canvas edge, so both come
  // back as 50.
  EXPECT_EQ(w.outer, 50);
  EXPECT_EQ(w.inner, 50);
  // A stroke of zero width is removed, leaving the wedge with its fill only.
  EXPECT_FALSE(w.stroke);
  const auto& t = std::get<Text>(f[4]);
  // Text placed outside the canvas is moved to its edge, unlike the rectangle at 120, which is
  // dropped.
  EXPECT_EQ(t.x, 100);
  EXPECT_EQ(t.y, 0);
  EXPECT_EQ(t.size, 200);
}

}  // namespace
}  // namespace tabloom::chart
