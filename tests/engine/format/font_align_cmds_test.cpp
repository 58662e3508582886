// The colour, indent and Format Cells commands on styles no command makes
// (a gradient fill, a centred indent). Toggles, underline kinds, sizes,
// alignment, Format Cells patches and the host request of Format Cells
// without a style are in font_align.cases.
#include <gtest/gtest.h>

#include "engine/document.h"
#include "format_fixture.h"

namespace tabloom::engine::format_test {
namespace {

using core::json::JsonValue;
using model::HAlign;

class FontAlignTest : public FormatFixture {};

TEST_F(FontAlignTest, ColoursAndFills) {
  prepare([](model::Workbook& w) {
    model::Style st = w.styles.get(0);
    st.fill.gradient = model::LinearGradient::default_gradient();
    w.sheet_mut(0)->set_style_at(0, 0, w.styles.intern(st));
  });
  ASSERT_TRUE(run("home.fillColor", R"({"color":"none"})").ok());
  EXPECT_EQ(style("A1").fill, model::Fill{});
  ASSERT_TRUE(run("home.fillColor", R"({"color":"#FFFF00"})").ok());
  EXPECT_EQ(style("A1").fill, model::Fill::solid(model::Color::from_rgb_value(0xFFFF00)));
  ASSERT_TRUE(run("home.fontColor", R"({"color":{"theme":300}})").ok());
  EXPECT_EQ(style("A1").font.color, model::Color::theme(11, 0));
  auto bad = run("home.fontColor", R"({"color":"#FFF"})");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().text().find("missing or invalid `color`"), std::string::npos);
  ASSERT_TRUE(run("home.fontName", R"({"name":""})").ok());
  EXPECT_EQ(style("A1").font.name, "");
  EXPECT_FALSE(run("home.fontName", R"({"name":5})").ok());
}

TEST_F(FontAlignTest, IndentStepsPerStyleAndPerRange) {
  prepare([](model::Workbook& w) {
    model::Style right = w.styles.get(0);
    right.align.h = HAlign::Right;
    model::Style three = w.styles.get(0);
    three.align.indent = 3;
    three.align.h = HAlign::Center;
    model::Sheet& s = *w.sheet_mut(0);
    s.set_style_at(0, 0, w.styles.intern(right));
    s.set_style_at(0, 1, w.styles.intern(three));
  });
  ASSERT_TRUE(run("home.increaseIndent", R"({"range":"A1:B1"})").ok());
  EXPECT_EQ(style("A1").align.indent, 1);
  EXPECT_EQ(style("A1").align.h, HAlign::Right);
  EXPECT_EQ(style("B1").align.indent, 4);
  EXPECT_EQ(style("B1").align.h, HAlign::Left);
  // Overlapping ranges move the shared cell twice.
  ASSERT_TRUE(run("home.increaseIndent", R"({"range":"D1:E2,E2:F3"})").ok());
  EXPECT_EQ(style("E2").align.indent, 2);
  EXPECT_EQ(style("D1").align.indent, 1);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run("home.decreaseIndent", R"({"range":"A1"})").ok());
  EXPECT_EQ(style("A1").align.indent, 0);
  EXPECT_EQ(style("A1").align.h, HAlign::Right);
}

}  // namespace
}  // namespace tabloom::engine::format_test
