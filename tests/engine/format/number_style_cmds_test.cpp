// Number-format commands (presets and their codes, decimal steps) and cell
// styles (built-in, the workbook's own, number-format-only names). Mistyped
// format names, the decimal step at the active cell and cell styles over a
// number format are in number_style.cases.
#include <gtest/gtest.h>

#include "engine/format/internal/format_handlers.h"
#include "format_fixture.h"
#include "model/theme.h"

namespace tabloom::engine::format_test {
namespace {

using core::Value;
using model::Color;

// Four sections, for positive, negative, zero and text values. The raw string keeps the quotes and
// backslashes as they stand in the code.
constexpr std::string_view kAccounting = R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))";
// The accounting code without its three `"$"` literals of three characters each, which is why the
// sizes checked below are 58 and 49.
constexpr std::string_view kComma = R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))";

class NumberStyleTest : public FormatFixture {};

TEST_F(NumberStyleTest, NumberFormatPresetsAndCodes) {
  // The cases run in turn on the same cell, each replacing the last format. A known name gives its
  // preset, "0.0" matches no preset and is taken as a code, and `code` wins when `format` is given
  // too.
  struct Case {
    std::string_view params, code;
  } cases[] = {{R"({"format":"Percentage"})", "0.00%"},
               {R"({"format":"0.0"})", "0.0"},
               {R"({"format":"Comma"})", kComma},
               {R"({"format":"Accounting"})", kAccounting},
               {R"({"format":"Currency"})", R"("$"#,##0.00)"},
               {R"({"code":"0","format":"Text"})", "0"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(run("home.numberFormat", c.params).ok()) << c.params;
    EXPECT_EQ(style("A1").num_fmt.code(), c.code) << c.params;
  }
  // A `code` that is not a string counts as absent, so the message asks for either parameter.
  auto r = run("home.numberFormat", R"({"code":5})");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("missing `format` or `code`"), std::string::npos);
  ASSERT_TRUE(run("home.percent").ok());
  EXPECT_EQ(style("A1").num_fmt.code(), "0%");
  EXPECT_EQ(kAccounting.size(), 58u);
  EXPECT_EQ(kComma.size(), 49u);
}

TEST(AdjustDecimals, SectionsAndGeneral) {
  struct Case {
    std::string_view code;
    double value;
    int step;
    std::string_view expected;
  } cases[] = {
      {"0.00", 0, 1, "0.000"},
      {"#,##0", 0, 1, "#,##0.0"},
      {"0%", 0, 1, "0.0%"},
      {"0.00E+00", 0, 1, "0.000E+00"},
      {"[Red]0.00;(0.00)", 0, 1, "[Red]0.000;(0.000)"},
      {"m/d/yyyy", 0, 1, "m/d/yyyy"},
      {"@", 0, 1, "@"},
      {"0.00", 0, -1, "0.0"},
      {"0.0", 0, -1, "0"},
      {"0", 0, -1, "0"},
      {"#,##0", 0, -1, "#,##0"},
      {"\"0.0\"0.0", 0, -1, "\"0.0\"0"},
      {"General", 3.14159, 1, "0.000000"},
      {"General", 3.14159, -1, "0.0000"},
      {"General", 2, 1, "0.0"},
      {"General", 2, -1, "0"},
      {"general", 2, 1, "general"},
      {kAccounting, 0, 1, R"(_("$"* #,##0.000_);_("$"* \(#,##0.000\);_("$"* "-"??.0_);_(@_))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(adjust_decimals(c.code, Value::number(c.value), c.step), c.expected) << c.code << " " << c.step;
  }
  // Text has no decimals to count, so General starts from none and one step up gives one.
  EXPECT_EQ(adjust_decimals("General", Value::text("x"), 1), "0.0");
}

TEST_F(NumberStyleTest, WorkbookStylesWinAndNumberOnlyNamesAreExact) {
  // Italic marks the workbook's "Good" and strike its "Percent", so the checks below can tell
  // which style was applied and how much of it.
  prepare([](model::Workbook& w) {
    model::Style good;
    good.font.italic = true;
    model::Style percent;
    percent.num_fmt = model::NumFmt("0.0%");
    percent.font.strike = true;
    w.cell_styles.emplace_back("Good", good);
    w.cell_styles.emplace_back("Percent", percent);
  });
  // The name matches in another case. The italic set here must survive the next command and be
  // gone after the last one, so the order of the three runs matters.
  ASSERT_TRUE(run("home.cellStyle", R"({"name":"good"})").ok());
  EXPECT_TRUE(style("A1").font.italic);
  ASSERT_TRUE(run("home.cellStyle", R"({"name":"Percent"})").ok());
  EXPECT_TRUE(style("A1").font.italic);  // only the number format
  EXPECT_EQ(style("A1").num_fmt.code(), "0.0%");
  // In lower case the name is no longer the exact number-only name, so the workbook's style is
  // applied whole: italic goes and strike comes.
  ASSERT_TRUE(run("home.cellStyle", R"({"name":"percent"})").ok());
  EXPECT_FALSE(style("A1").font.italic);  // the whole style
  EXPECT_TRUE(style("A1").font.strike);
}

TEST(BuiltinCellStyles, AccentsAndHeadings) {
  const model::Theme theme = model::Theme::default_theme();
  // Accent N uses theme colour N + 3, and a percentage P gives a tint of (100 - P) in thousandths:
  // 20% gives 800, 60% gives 400. A prefix that is no usable percentage (150%, x%) falls back to
  // the full accent colour, and "01" reads as 1.
  struct Case {
    std::string_view name;
    Color fill, font;
  } cases[] = {
      {"20% - Accent1", Color::theme(4, 800), Color::theme(1, 0)},
      {"60% - Accent6", Color::theme(9, 400), Color::theme(0, 0)},
      {"Accent3", Color::theme(6, 0), Color::theme(0, 0)},
      {"150% - Accent2", Color::theme(5, 0), Color::theme(0, 0)},
      {"x% - Accent2", Color::theme(5, 0), Color::theme(0, 0)},
      {"Accent01", Color::theme(4, 0), Color::theme(0, 0)},
  };
  for (const Case& c : cases) {
    const std::optional<model::Style> s = builtin_cell_style(c.name, theme);
    ASSERT_TRUE(s.has_value()) << c.name;
    EXPECT_EQ(s->fill, model::Fill::solid(c.fill)) << c.name;
    EXPECT_EQ(s->font.color, c.font) << c.name;
  }
  const std::optional<model::Style> h2 = builtin_cell_style("Heading 2", theme);
  ASSERT_TRUE(h2.has_value());
  EXPECT_EQ(h2->font.size, 13);
  EXPECT_EQ(h2->borders.bottom, (model::BorderLine{model::BorderStyle::Thick, Color::theme(4, 500)}));
  EXPECT_EQ(builtin_cell_style("Title", theme)->font.name, theme.major_font);
  EXPECT_EQ(builtin_cell_style("Linked Cell", theme)->borders.bottom.color, Color::from_rgb_value(0xFF8001));
  EXPECT_EQ(builtin_cell_style("Currency [0]", theme)->num_fmt.code().size(), 50u);
  EXPECT_EQ(builtin_cell_style("Comma [0]", theme)->num_fmt.code().size(), 41u);
}

}  // namespace
}  // namespace tabloom::engine::format_test
