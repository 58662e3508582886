// The font, colour, alignment and Format Cells commands: toggles read at
// the active cell, underline kinds, sizes and size steps, colours, indent
// steps, orientation, and Format Cells patches and its host request.
#include <gtest/gtest.h>

#include "format_fixture.h"

namespace tabloom::engine::format_test {
namespace {

using core::json::JsonValue;
using model::HAlign;

class FontAlignTest : public FormatFixture {};

TEST_F(FontAlignTest, ToggleFollowsTheActiveCellAndSetsEveryCellAlike) {
  ASSERT_TRUE(run("home.bold", R"({"range":"A1","on":true})").ok());
  select("A1:B2");
  auto r = run("home.bold");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(core::json::to_string(r.value()), R"({"on":false})");
  EXPECT_FALSE(style("A1").font.bold);
  EXPECT_FALSE(style("B2").font.bold);
  // A text `on` counts as absent: toggles again from the (now plain) active cell.
  r = run("home.bold", R"({"on":"yes"})");
  EXPECT_EQ(core::json::to_string(r.value()), R"({"on":true})");
  EXPECT_TRUE(style("B2").font.bold);
}

TEST_F(FontAlignTest, SuperscriptAndSubscriptShareOneField) {
  ASSERT_TRUE(run("home.subscript", R"({"on":true})").ok());
  EXPECT_EQ(style("A1").font.vert, model::VertAlign::Subscript);
  ASSERT_TRUE(run("home.superscript", R"({"on":false})").ok());
  EXPECT_EQ(style("A1").font.vert, model::VertAlign::Baseline);
}

TEST_F(FontAlignTest, UnderlineKinds) {
  struct Step {
    std::string_view id, params;
    model::Underline expected;
    bool on;
  } steps[] = {
      {"home.underline", "{}", model::Underline::Single, true},
      {"home.underline", "{}", model::Underline::None, false},
      {"home.underline", R"({"style":"Double"})", model::Underline::Single, true},
      {"home.doubleUnderline", R"({"style":"single"})", model::Underline::Double, true},
      {"home.doubleUnderline", "{}", model::Underline::None, false},
      {"home.underline", R"({"style":"doubleAccounting","on":true})", model::Underline::DoubleAccounting, true},
  };
  for (const Step& s : steps) {
    auto r = run(s.id, s.params);
    ASSERT_TRUE(r.ok()) << s.params;
    EXPECT_EQ(r.value().find("on")->as_bool(), s.on) << s.params;
    EXPECT_EQ(style("A1").font.underline, s.expected) << s.params;
  }
}

TEST_F(FontAlignTest, FontSizeBoundsRoundingAndSteps) {
  struct Case {
    std::string_view params;
    bool ok;
    float size;
  } cases[] = {{R"({"size":10.25})", true, 10.5f}, {R"({"size":10.24})", true, 10.0f},
               {R"({"size":1})", true, 1.0f},       {R"({"size":409.2})", false, 1.0f},
               {R"({"size":0.75})", false, 1.0f},   {R"({"size":"12"})", false, 1.0f}};
  for (const Case& c : cases) {
    auto r = run("home.fontSize", c.params);
    EXPECT_EQ(r.ok(), c.ok) << c.params;
    if (c.ok) {
      EXPECT_EQ(style("A1").font.size, c.size) << c.params;
    }
  }
  EXPECT_EQ(run("home.fontSize", R"({"size":409.2})").error().text().find("The number must be between 1 and 409."),
            0u);
  EXPECT_NE(run("home.fontSize", R"({"size":"12"})").error().text().find("missing `size`"), std::string::npos);

  struct Step {
    float from;
    std::string_view id;
    double to;
  } steps[] = {{10.5f, "home.increaseFontSize", 11},  {10.5f, "home.decreaseFontSize", 10},
               {8, "home.decreaseFontSize", 1},       {1, "home.increaseFontSize", 8},
               {96, "home.increaseFontSize", 409},    {409, "home.increaseFontSize", 409}};
  for (const Step& s : steps) {
    prepare([&](model::Workbook& w) {
      model::Style st = w.styles.get(0);
      st.font.size = s.from;
      w.sheet_mut(0)->set_style_at(0, 0, w.styles.intern(st));
    });
    auto r = run(s.id);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().find("size")->as_number().as_f64(), s.to) << s.from << " " << s.id;
    EXPECT_EQ(style("A1").font.size, static_cast<float>(s.to));
  }
}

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

TEST_F(FontAlignTest, HorizontalAlignmentTogglesOffOnlyWithoutOn) {
  ASSERT_TRUE(run("home.alignCenter").ok());
  EXPECT_EQ(style("A1").align.h, HAlign::Center);
  ASSERT_TRUE(run("home.alignCenter", R"({"on":false})").ok());
  EXPECT_EQ(style("A1").align.h, HAlign::Center);
  ASSERT_TRUE(run("home.alignCenter").ok());
  EXPECT_EQ(style("A1").align.h, HAlign::General);
  ASSERT_TRUE(run("home.alignMiddle").ok());
  EXPECT_EQ(style("A1").align.v, model::VAlign::Center);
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

TEST_F(FontAlignTest, WrapShrinkAndLock) {
  auto r = run("home.lockCell");
  EXPECT_EQ(core::json::to_string(r.value()), R"({"on":false})");
  EXPECT_FALSE(style("A1").protection.locked);
  ASSERT_TRUE(run("home.wrapText").ok());
  EXPECT_TRUE(style("A1").align.wrap);
  ASSERT_TRUE(run("home.shrinkToFit", R"({"on":true})").ok());
  EXPECT_TRUE(style("A1").align.shrink);
}

TEST_F(FontAlignTest, FormatCellsPatchesOnlyTheNamedKeys) {
  prepare([](model::Workbook& w) {
    model::Style st = w.styles.get(0);
    st.font.name = "Arial";
    st.font.size = 14;
    w.sheet_mut(0)->set_style_at(0, 0, w.styles.intern(st));
  });
  select("A1:B1");
  ASSERT_TRUE(run("home.formatCells", R"({"style":{"font":{"bold":true},"num_fmt":"0.00"}})").ok());
  EXPECT_TRUE(style("A1").font.bold);
  EXPECT_EQ(style("A1").font.name, "Arial");
  EXPECT_EQ(style("A1").font.size, 14);
  EXPECT_EQ(style("B1").font.name, "Calibri");
  EXPECT_EQ(style("B1").num_fmt.code(), "0.00");
  // A key the style does not have changes nothing; a patch that does not read back fails first.
  ASSERT_TRUE(run("home.formatCells", R"({"style":{"numFmt":"0%"}})").ok());
  EXPECT_EQ(style("B1").num_fmt.code(), "0.00");
  const std::size_t undo = doc().undo.size();
  auto bad = run("home.formatCells", R"({"style":5})");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind(), CommandError::Kind::InvalidParams);
  EXPECT_EQ(doc().undo.size(), undo);
}

TEST_F(FontAlignTest, FormatCellsWithoutStyleAsksTheHost) {
  const WorkbookRef before = doc().workbook;
  auto r = run("home.formatCells");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.value().is_null());
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(doc().undo.empty());
  const std::vector<HostRequest> requests = engine.take_host_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].name, "formatCells");
}

}  // namespace
}  // namespace tabloom::engine::format_test
