// Fill, font and border-side elements of the styles part.
#include "package/styles/style_elements.h"

#include <gtest/gtest.h>

#include <string>

namespace tabloom::package {
namespace style_elements_test {
namespace {

using model::Color;
using model::Fill;
using model::PatternType;

// A stand-in for the styles reader's colour context: rgb="RRGGBB",
// theme="n" with tint="t" (thousandths), indexed 64 as Auto; a gradient
// accepted when it has type "linear" and two stops.
class TestColors : public StyleColorReader {
 public:
  // A null element, meaning the colour is absent, gives the automatic colour. Otherwise rgb is
  // tried first, then theme; an indexed colour has neither and so reaches the last return. The rgb
  // text is parsed as hexadecimal, and std::stoul throws if it has no digits at the start, so test
  // data must be well formed.
  Color color(const XmlElement* e) const override {
    if (e == nullptr) return Color::automatic();
    if (auto rgb = e->attr("rgb")) return Color::from_rgb_value(std::stoul(std::string(*rgb), nullptr, 16));
    if (auto theme = e->attr_u32("theme")) {
      // A missing tint counts as 0, the plain theme colour.
      return Color::theme(static_cast<std::uint8_t>(*theme), static_cast<std::int16_t>(e->attr_int("tint").value_or(0)));
    }
    return Color::automatic();
  }
  // Looks only at the type attribute and returns two fixed stops, whatever stops the element
  // contains. An empty result tells the fill reader that the gradient cannot be represented, and
  // the path cases below use this to reach its fallback.
  std::optional<model::LinearGradient> gradient(const XmlElement& g) const override {
    if (g.attr("type") != "linear") return std::nullopt;
    const model::GradientStop stops[] = {{0, Color::from_rgb_value(0x112233)}, {100000, Color::from_rgb_value(0x445566)}};
    return model::LinearGradient::linear(0, stops);
  }
};

// A parse failure is recorded but does not stop the test; the caller goes on with an empty
// element. The XML is added to the message to show which case broke.
XmlElement parse(const std::string& xml) {
  auto root = XmlElement::parse(xml);
  EXPECT_TRUE(root.ok()) << xml;
  return root.ok() ? std::move(root).value() : XmlElement();
}

const Color kRed = Color::from_rgb_value(0xFF0000);
const Color kYellow = Color::from_rgb_value(0xFFFF00);

// The differential flag changes which colour counts. There a pattern fill with no type and only a
// background colour becomes a solid fill of that background; in an ordinary style a missing type
// means no fill, even when a foreground colour is given.
TEST(StyleFill, Cases) {
  struct Case {
    const char* xml;
    bool differential;
    Fill expected;
  };
  // What the reader gives when no usable fill is described: an empty fill element, pattern type
  // "none", or an unknown pattern name.
  const Fill none = Fill::default_fill();
  // For gradient125-like patterns both colours are kept, while type "none" discards a foreground
  // colour that is present. A gradient that is refused falls back to a solid fill in the colour of
  // its stop: yellow in the first such case, automatic when the color element is empty. A stop
  // without a color element leaves nothing to fall back on, so the result is no fill.
  const Case cases[] = {
      {R"(<fill><patternFill patternType="solid"><fgColor rgb="FF0000"/><bgColor indexed="64"/></patternFill></fill>)",
       false, Fill{PatternType::Solid, kRed, Color{}, std::nullopt}},
      {R"(<fill><patternFill patternType="solid"><fgColor rgb="FF0000"/><bgColor indexed="64"/></patternFill></fill>)",
       true, Fill::solid(kRed)},
      {R"(<fill><patternFill><bgColor rgb="FFFF00"/></patternFill></fill>)", true, Fill::solid(kYellow)},
      {R"(<fill><patternFill/></fill>)", true, none},
      {R"(<fill><patternFill patternType="solid"/></fill>)", true, Fill::solid(Color{})},
      {R"(<fill><patternFill patternType="gray125"><fgColor rgb="FF0000"/><bgColor rgb="FFFF00"/></patternFill></fill>)",
       true, Fill{PatternType::Gray125, kRed, kYellow, std::nullopt}},
      {R"(<fill><patternFill patternType="none"><fgColor rgb="FF0000"/></patternFill></fill>)", false, none},
      {R"(<fill><patternFill><fgColor rgb="FF0000"/></patternFill></fill>)", false, none},
      {R"(<fill><patternFill patternType="darkTrellis"/></fill>)", false,
       Fill{PatternType::DarkTrellis, Color{}, Color{}, std::nullopt}},
      {R"(<fill><patternFill patternType="sparkly"/></fill>)", false, none},
      {R"(<fill><gradientFill type="path"><stop position="0"><color rgb="FFFF00"/></stop></gradientFill></fill>)", false,
       Fill::solid(kYellow)},
      {R"(<fill><gradientFill type="path"><stop position="0"><color/></stop></gradientFill></fill>)", false,
       Fill::solid(Color{})},
      {R"(<fill><gradientFill type="path"><stop position="0"/></gradientFill></fill>)", false, none},
      {R"(<fill/>)", false, none},
  };
  const TestColors colors;
  for (const Case& c : cases) EXPECT_EQ(read_style_fill(parse(c.xml), colors, c.differential), c.expected) << c.xml;

  // When both kinds are present, an accepted gradient wins over the pattern fill beside it.
  const Fill gradient = read_style_fill(parse(R"(<fill><gradientFill type="linear"/><patternFill patternType="solid"/></fill>)"),
                                        colors, false);
  // This must be an assertion, as the next line reads the gradient and would be undefined without
  // one.
  ASSERT_TRUE(gradient.gradient.has_value());
  EXPECT_EQ(gradient.gradient->stop_count, 2);
}

// Reading starts from the default font, and each element changes only its own property. Unusable
// values mostly leave the default alone, but flags and underlines behave differently: their mere
// presence switches them on.
TEST(StyleFont, Cases) {
  struct Case {
    const char* xml;
    // Applied to a fresh default font, so a case states only what differs from it. An empty
    // function means the element must have no effect.
    std::function<void(model::Font&)> expected_change;
  };
  // Sizes are clamped to 1 to 409, so 0.5 becomes 1 and 500 becomes 409. Names are cut to 31
  // characters, not bytes: of the 35 umlaut letters 31 remain, which take 62 bytes in UTF-8. For
  // flags, "0" and "off" mean false, while "maybe" and an empty value mean true. An unknown
  // underline such as "wavy" becomes Single. A charset of 300 is ignored without harm to the
  // family next to it.
  const Case cases[] = {
      {"<font/>", [](model::Font&) {}},
      {R"(<font><sz val="0.5"/></font>)", [](model::Font& f) { f.size = 1; }},
      {R"(<font><sz val="500"/></font>)", [](model::Font& f) { f.size = 409; }},
      {R"(<font><sz val="10.5"/></font>)", [](model::Font& f) { f.size = 10.5f; }},
      {R"(<font><sz val="big"/></font>)", [](model::Font&) {}},
      {R"(<font><name val="0123456789012345678901234567890123456789"/></font>)",
       [](model::Font& f) { f.name = "0123456789012345678901234567890"; }},
      {R"(<font><name val="ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüß"/></font>)",
       [](model::Font& f) { f.name = "ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜ"; }},
      {R"(<font><rFont val="Arial"/></font>)", [](model::Font& f) { f.name = "Arial"; }},
      {R"(<font><rFont val="Arial"/><name val="Aptos"/></font>)", [](model::Font& f) { f.name = "Aptos"; }},
      {R"(<font><name/></font>)", [](model::Font&) {}},
      {R"(<font><family val="2"/><charset val="300"/></font>)", [](model::Font& f) { f.family = 2; }},
      {R"(<font><u/></font>)", [](model::Font& f) { f.underline = model::Underline::Single; }},
      {R"(<font><u val="none"/></font>)", [](model::Font&) {}},
      {R"(<font><u val="doubleAccounting"/></font>)",
       [](model::Font& f) { f.underline = model::Underline::DoubleAccounting; }},
      {R"(<font><u val="wavy"/></font>)", [](model::Font& f) { f.underline = model::Underline::Single; }},
      {R"(<font><b val="0"/><i/><strike/></font>)", [](model::Font& f) { f.italic = f.strike = true; }},
      {R"(<font><b val="true"/></font>)", [](model::Font& f) { f.bold = true; }},
      {R"(<font><b val="maybe"/><i val="off"/><strike val=""/></font>)",
       [](model::Font& f) { f.bold = f.strike = true; }},
      {R"(<font><vertAlign val="superscript"/></font>)", [](model::Font& f) { f.vert = model::VertAlign::Superscript; }},
      {R"(<font><vertAlign val="subscript"/></font>)", [](model::Font& f) { f.vert = model::VertAlign::Subscript; }},
      {R"(<font><vertAlign val="baseline"/></font>)", [](model::Font&) {}},
      {R"(<font><color theme="1"/></font>)", [](model::Font&) {}},
      {R"(<font><color theme="1" tint="-250"/></font>)", [](model::Font& f) { f.color = Color::theme(1, -250); }},
      {R"(<font><color theme="4"/></font>)", [](model::Font& f) { f.color = Color::theme(4, 0); }},
      {R"(<font><color rgb="FF0000"/></font>)", [](model::Font& f) { f.color = kRed; }},
  };
  const TestColors colors;
  for (const Case& c : cases) {
    model::Font expected = model::Font::default_font();
    c.expected_change(expected);
    EXPECT_EQ(read_style_font(parse(c.xml), colors), expected) << c.xml;
  }
}

// A side counts as a line only if it has a known style. A colour without a style, or with style
// "none", is dropped, so such a side equals an empty one.
TEST(StyleBorderSide, Cases) {
  const TestColors colors;
  // A null pointer stands for a side element that is absent, and it gives the empty line.
  EXPECT_EQ(read_border_side(nullptr, colors), model::BorderLine{});
  struct Case {
    const char* xml;
    model::BorderLine expected;
  };
  // Style names are matched with exact case: "thin" is a line, "Thin" is not.
  const Case cases[] = {
      {R"(<left style="thin"/>)", {model::BorderStyle::Thin, Color{}}},
      {R"(<left style="none"><color rgb="FF0000"/></left>)", {}},
      {R"(<left><color rgb="FF0000"/></left>)", {}},
      {R"(<left style="slantDashDot"><color rgb="FF0000"/></left>)", {model::BorderStyle::SlantDashDot, kRed}},
      {R"(<left style="Thin"/>)", {}},
  };
  for (const Case& c : cases) {
    // Held in a variable because the function takes a pointer, and the address of a temporary
    // cannot be taken.
    const XmlElement side = parse(c.xml);
    EXPECT_EQ(read_border_side(&side, colors), c.expected) << c.xml;
  }
}

// Ties the names to the numeric values of the enums. Reordering an enum, or adding a value in the
// middle, shifts the numbers and fails here, even where the conversion in both directions would
// still agree with itself.
TEST(StyleTables, EveryNameMapsToItsOwnValue) {
  // Must stay in the order of the enum, as the position decides the expected value. "none" is left
  // out and checked separately.
  const char* patterns[] = {"solid",        "mediumGray",     "darkGray",      "lightGray",    "gray125",
                            "gray0625",     "darkHorizontal", "darkVertical",  "darkDown",     "darkUp",
                            "darkGrid",     "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown",
                            "lightUp",      "lightGrid",      "lightTrellis"};
  for (std::size_t i = 0; i < std::size(patterns); ++i) {
    // The first name has index 0 and value 1: "solid" is 1 and "lightTrellis", the eighteenth, is
    // 18.
    EXPECT_EQ(static_cast<std::size_t>(pattern_type_from_name(patterns[i])), i + 1) << patterns[i];
  }
  // The same rule for borders, from "thin" at 1 to "slantDashDot" at 13.
  const char* borders[] = {"thin",    "medium",        "thick",      "dashed",           "dotted",
                           "double",  "hair",          "mediumDashed", "dashDot",        "mediumDashDot",
                           "dashDotDot", "mediumDashDotDot", "slantDashDot"};
  for (std::size_t i = 0; i < std::size(borders); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(border_style_from_name(borders[i])), i + 1) << borders[i];
  }
  EXPECT_EQ(pattern_type_from_name("none"), PatternType::None);
  EXPECT_EQ(border_style_from_name(""), model::BorderStyle::None);
  // Going from name to value and back must return the same spelling, since the written file uses
  // it.
  for (const char* name : patterns) EXPECT_EQ(pattern_type_name(pattern_type_from_name(name)), name);
  for (const char* name : borders) EXPECT_EQ(border_style_name(border_style_from_name(name)), name);
  EXPECT_EQ(pattern_type_name(PatternType::None), "none");
  // Alignments have no separate "none", so here the values begin at 0 and the index is compared
  // without adding one.
  const char* h_aligns[] = {"general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"};
  for (std::size_t i = 0; i < std::size(h_aligns); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(h_align_from_name(h_aligns[i])), i) << h_aligns[i];
    EXPECT_EQ(h_align_name(h_align_from_name(h_aligns[i])), h_aligns[i]);
  }
  const char* v_aligns[] = {"top", "center", "bottom", "justify", "distributed"};
  for (std::size_t i = 0; i < std::size(v_aligns); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(v_align_from_name(v_aligns[i])), i) << v_aligns[i];
    EXPECT_EQ(v_align_name(v_align_from_name(v_aligns[i])), v_aligns[i]);
  }
  // Unknown names get a fallback: General for horizontal and Bottom for vertical alignment.
  // "Center" falls into this group because of its capital letter.
  EXPECT_EQ(h_align_from_name("Center"), model::HAlign::General);
  EXPECT_EQ(v_align_from_name("middle"), model::VAlign::Bottom);
  EXPECT_EQ(border_style_name(model::BorderStyle::None), "none");
}

}  // namespace
}  // namespace style_elements_test
}  // namespace tabloom::package
