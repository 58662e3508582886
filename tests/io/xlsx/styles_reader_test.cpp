// Reading the styles part: palette, fonts, fills and gradients, borders,
// alignment, number formats, checkbox formats, named cell styles,
// differential formats, and the styles parts of real workbooks.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "io/xlsx/internal/colors.h"
#include "io/xlsx/styles_part.h"
#include "package/opc/package.h"
#include "package/opc/xml_part.h"

namespace tabloom::io::xlsx {
namespace styles_reader_test {
namespace {

using model::Color;
using model::Fill;
using model::Style;

package::XmlElement parse(const std::string& xml) {
  // A parse failure is reported with the source text, and an empty element then takes the place of
  // the root, so that value() is not called on a failed result.
  auto root = package::XmlElement::parse(xml);
  EXPECT_TRUE(root.ok()) << xml;
  return root.ok() ? std::move(root).value() : package::XmlElement{};
}

// Wraps `body` in the root element, so a test writes out just the sections it needs.
// `checkbox_bags` holds one flag per property bag, looked up by the index a format gives; with the
// empty default no format reads as a checkbox.
StylesPart read(const std::string& body, const std::vector<bool>& checkbox_bags = {}) {
  return read_styles_part(parse("<styleSheet>" + body + "</styleSheet>"), checkbox_bags);
}

// The one cell format of a part holding `fonts` and a single `xf`.
Style single_format(const std::string& sections, const std::string& xf) {
  // `sections` must not hold a cellXfs of its own, since this adds the one that is read. The count
  // is checked with EXPECT because ASSERT returns void and cannot be used in a function that
  // returns a value; the empty case then yields a default style instead of reading past the list.
  const StylesPart part = read(sections + "<cellXfs>" + xf + "</cellXfs>");
  EXPECT_EQ(part.cell_formats.size(), 1u) << sections << xf;
  return part.cell_formats.empty() ? Style{} : part.cell_formats.front();
}

// The XML in these tests gives the same red both as FF0000 and, with a leading alpha pair, as
// FFFF0000. Both forms have to compare equal to this value.
const Color kRed = Color::from_rgb_value(0xFF0000);
const Color kBlue = Color::from_rgb_value(0x0000FF);
const std::string kRedFill =
    R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFF0000"/></patternFill></fill>)";

// A part without sections is valid input: it gives no warnings, and the palette is still filled in
// so that indexed colors can be resolved.
TEST(StylesReader, EmptyStyleSheetGivesEmptyListsAndTheDefaultPalette) {
  const StylesPart part = read("");
  EXPECT_TRUE(part.cell_formats.empty());
  EXPECT_TRUE(part.dxfs.empty());
  EXPECT_TRUE(part.cell_styles.empty());
  EXPECT_TRUE(part.warnings.empty());
  EXPECT_TRUE(part.custom_num_fmts.empty());
  EXPECT_EQ(part.indexed_colors, default_indexed_colors());
}

// Font indexes 0 and 3 both point at nothing here, as there is no fonts section. The second format
// also shows that a bad font index leaves the rest of the format intact: number format 9 is built
// in and gives "0%" without a numFmts section.
TEST(StylesReader, WithoutFontsEveryFormatKeepsTheDefaultFont) {
  const StylesPart part = read(R"(<cellXfs><xf fontId="0"/><xf fontId="3" numFmtId="9"/></cellXfs>)");
  ASSERT_EQ(part.cell_formats.size(), 2u);
  EXPECT_EQ(part.cell_formats[0], Style{});
  EXPECT_EQ(part.cell_formats[1].font, model::Font::default_font());
  EXPECT_EQ(part.cell_formats[1].num_fmt.code(), "0%");
}

// The ten entries here become the whole palette; the default one does not fill in behind them.
// Index 20 tells the two apart, because it lies past the file's list.
TEST(StylesReader, FilePaletteReplacesTheDefaultWhole) {
  const std::string palette =
      R"(<colors><indexedColors><rgbColor rgb="00112233"/><rgbColor theme="3"/><rgbColor rgb="FF0000FF"/>)"
      R"(<rgbColor rgb="00A0A0A0"/><rgbColor/><rgbColor/><rgbColor/><rgbColor/><rgbColor/><rgbColor/>)"
      R"(</indexedColors></colors>)";
  // Font n is used by format n below, so each expected color can be traced to one index: 2, 20,
  // 65, 64 and 1 in that order.
  const std::string fonts =
      R"(<fonts><font><color indexed="2"/></font><font><color indexed="20"/></font><font><color indexed="65"/></font>)"
      R"(<font><color indexed="64"/></font><font><color indexed="1"/></font></fonts>)";
  const std::string xfs =
      R"(<cellXfs><xf fontId="0"/><xf fontId="1"/><xf fontId="2"/><xf fontId="3"/><xf fontId="4"/></cellXfs>)";
  const StylesPart part = read(palette + fonts + xfs);
  // The alpha pair is dropped, so 00112233 becomes 0x112233. Entries without an rgb value are
  // stored as 0 and not skipped; skipping the second one would move FF0000FF from index 2 to index
  // 1 and change what later indexes mean.
  EXPECT_EQ(part.indexed_colors,
            (std::vector<std::uint32_t>{0x112233, 0, 0x0000FF, 0xA0A0A0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(part.cell_formats.size(), 5u);
  EXPECT_EQ(part.cell_formats[0].font.color, kBlue);
  EXPECT_EQ(part.cell_formats[1].font.color, Color::automatic());  // past the file's ten entries
  // Indexes 64 and 65 are resolved apart from the list: 65 is white and 64 automatic, although the
  // file's palette ends at index 9.
  EXPECT_EQ(part.cell_formats[2].font.color, Color::from_rgb_value(0xFFFFFF));
  EXPECT_EQ(part.cell_formats[3].font.color, Color::automatic());
  EXPECT_EQ(part.cell_formats[4].font.color, Color::from_rgb_value(0));  // a theme entry counts as black
}

// Each case states its result as a change to a default font, and the whole font is compared. An
// attribute that must be ignored therefore has an empty change.
TEST(StylesReader, FontFields) {
  struct Case {
    const char* font;
    std::function<void(model::Font&)> change;
  };
  // Theme color 1 without a tint is the default font's own color, while a tint makes it a distinct
  // color, stored in thousandths: 0.5 becomes 500. Theme 12 is out of range and falls back. An
  // unreadable rgb also falls back, without moving on to the theme attribute beside it. Sizes are
  // held within 1 to 409. A flag element without val, such as <b/>, means true, and val="0" means
  // false.
  const Case cases[] = {
      {R"(<font><color theme="1"/></font>)", [](model::Font&) {}},
      {R"(<font><color theme="1" tint="0.5"/></font>)",
       [](model::Font& f) { f.color = Color::theme(1, 500); }},
      {R"(<font><color theme="12"/></font>)", [](model::Font&) {}},
      {R"(<font><color rgb="zz" theme="4"/></font>)", [](model::Font&) {}},
      {R"(<font><sz val="0"/></font>)", [](model::Font& f) { f.size = 1; }},
      {R"(<font><sz val="1000"/></font>)", [](model::Font& f) { f.size = 409; }},
      {R"(<font><b/><i val="1"/><strike val="0"/><u val="double"/><name val="Arial"/><family val="2"/></font>)",
       [](model::Font& f) {
         f.bold = f.italic = true;
         f.underline = model::Underline::Double;
         f.name = "Arial";
         f.family = 2;
       }},
  };
  for (const Case& c : cases) {
    model::Font expected;
    c.change(expected);
    // The xf has no fontId and so takes font 0, the one font of the part.
    EXPECT_EQ(single_format(std::string("<fonts>") + c.font + "</fonts>", "<xf/>").font, expected) << c.font;
  }
}

// The fallbacks differ by list: a bad font index gives the file's first font, here "A", while a
// bad fill or border index gives the model's default and not entry 0. The red fill and thin border
// at index 0 make that difference visible.
TEST(StylesReader, IndexesPastTheListsFallBack) {
  const std::string sections =
      R"(<fonts><font><name val="A"/></font><font><name val="B"/></font><font><name val="C"/></font></fonts>)"
      "<fills>" +
      kRedFill + "</fills>" + R"(<borders><border><left style="thin"/></border></borders>)";
  const Style fallback = single_format(sections, R"(<xf fontId="99" fillId="99" borderId="99"/>)");
  EXPECT_EQ(fallback.font.name, "A");
  EXPECT_EQ(fallback.fill, Fill::default_fill());
  EXPECT_EQ(fallback.borders, model::Borders{});
  // Indexes count from zero, so 2 is the last of three fonts, and 0 is a real fill and border
  // here, not a sign for "none".
  const Style found = single_format(sections, R"(<xf fontId="2" fillId="0" borderId="0"/>)");
  EXPECT_EQ(found.font.name, "C");
  EXPECT_EQ(found.fill, (Fill{model::PatternType::Solid, kRed, Color{}, std::nullopt}));
  EXPECT_EQ(found.borders.left.style, model::BorderStyle::Thin);
  // A negative index and one that is not a number are treated like an index past the end.
  const Style invalid = single_format(sections, R"(<xf fontId="-1" fillId="x"/>)");
  EXPECT_EQ(invalid.font.name, "A");
  EXPECT_EQ(invalid.fill, Fill::default_fill());
}

// The same fill element is put in both places because its meaning depends on where it stands.
// Without a patternType a cell format's fill has no pattern to draw, while a differential format
// reads a lone background color as a solid fill of that color.
TEST(StylesReader, PatternFillWithOnlyABackgroundIsSolidOnlyInDifferentialFormats) {
  const std::string fill = R"(<fill><patternFill><bgColor rgb="FF0000"/></patternFill></fill>)";
  const StylesPart part = read("<fills>" + fill + "</fills><cellXfs><xf fillId=\"0\"/></cellXfs><dxfs><dxf>" +
                               fill + "</dxf></dxfs>");
  ASSERT_EQ(part.cell_formats.size(), 1u);
  ASSERT_EQ(part.dxfs.size(), 1u);
  EXPECT_EQ(part.cell_formats[0].fill, Fill::default_fill());
  EXPECT_EQ(part.dxfs[0].fill, Fill::solid(kRed));
}

// Builds `count` stops at 0, 0.1, 0.2 and so on, which stay within 0 to 1 for the counts used
// here, at most 9. The first stop is red and the others blue, so a gradient reduced to its first
// stop can be recognized as solid red.
std::string stops(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += "<stop position=\"" + std::to_string(i / 10.0) + "\"><color rgb=\"" +
           (i == 0 ? "FF0000" : "0000FF") + "\"/></stop>";
  }
  return out;
}

// Accepted and refused gradients in pairs around each limit: 360 degrees passes and 400 does not,
// 8 stops pass while 9 or a single one do not. A stop needs a usable color and a position from 0
// to 1, so theme 20, a missing position and 1.5 are refused. A path edge of 2 and an unknown type
// are refused as well.
TEST(StylesReader, GradientFills) {
  struct Case {
    std::string gradient;
    bool accepted;
  };
  const Case cases[] = {
      {R"(<gradientFill degree="360">)" + stops(2) + "</gradientFill>", true},
      {R"(<gradientFill degree="400">)" + stops(2) + "</gradientFill>", false},
      {R"(<gradientFill degree="ninety">)" + stops(2) + "</gradientFill>", false},
      {R"(<gradientFill type="linear">)" + stops(8) + "</gradientFill>", true},
      {R"(<gradientFill>)" + stops(9) + "</gradientFill>", false},
      {R"(<gradientFill>)" + stops(1) + "</gradientFill>", false},
      {R"(<gradientFill><stop position="0"><color rgb="FF0000"/></stop><stop position="1"><color theme="20"/></stop></gradientFill>)",
       false},
      {R"(<gradientFill><stop position="0"><color rgb="FF0000"/></stop><stop><color rgb="0000FF"/></stop></gradientFill>)",
       false},
      {R"(<gradientFill><stop position="0"><color rgb="FF0000"/></stop><stop position="1.5"><color rgb="0000FF"/></stop></gradientFill>)",
       false},
      {R"(<gradientFill type="path" left="0.5" right="0.5" top="0.25">)" + stops(2) + "</gradientFill>",
       true},
      {R"(<gradientFill type="path" left="2">)" + stops(2) + "</gradientFill>", false},
      {R"(<gradientFill type="radial">)" + stops(2) + "</gradientFill>", false},
  };
  for (const Case& c : cases) {
    // Each case is read as a part of its own, so the count in the warning is 1 for a refused
    // gradient.
    const StylesPart part =
        read("<fills><fill>" + c.gradient + "</fill></fills><cellXfs><xf fillId=\"0\"/></cellXfs>");
    ASSERT_EQ(part.cell_formats.size(), 1u);
    const Fill& fill = part.cell_formats[0].fill;
    EXPECT_EQ(fill.gradient.has_value(), c.accepted) << c.gradient;
    if (c.accepted) {
      EXPECT_TRUE(part.warnings.empty()) << c.gradient;
    } else {
      // The refused cases start with a red stop, whatever else is wrong with them, so one expected
      // fill serves them all.
      EXPECT_EQ(fill, Fill::solid(kRed)) << c.gradient;
      EXPECT_EQ(
          part.warnings,
          std::vector<std::string>{"1 unsupported or over-limit gradient fill was reduced to their first "
                                   "color stop; supported gradients allow at most 8 stops"})
          << c.gradient;
    }
  }
}

TEST(StylesReader, GradientGeometry) {
  const StylesPart part = read(
      R"(<fills><fill><gradientFill degree="360">)" + stops(2) +
      R"(</gradientFill></fill><fill><gradientFill type="path" left="0.5" right="0.5" bottom="0.333333">)" +
      stops(3) + "</gradientFill></fill></fills>" + R"(<cellXfs><xf fillId="0"/><xf fillId="1"/></cellXfs>)");
  ASSERT_EQ(part.cell_formats.size(), 2u);
  const model::LinearGradient& linear = *part.cell_formats[0].fill.gradient;
  EXPECT_EQ(linear.kind, model::GradientKind::Linear);
  EXPECT_EQ(linear.angle, 21'600'000u);
  ASSERT_EQ(linear.stop_count, 2);
  EXPECT_EQ(linear.stops[0], (model::GradientStop{0, kRed}));
  EXPECT_EQ(linear.stops[1], (model::GradientStop{10'000, kBlue}));
  const model::LinearGradient& path = *part.cell_formats[1].fill.gradient;
  EXPECT_EQ(path.kind, model::GradientKind::Path);
  EXPECT_EQ(path.left, 50'000u);
  EXPECT_EQ(path.right, 50'000u);
  EXPECT_EQ(path.top, 0u);
  EXPECT_EQ(path.bottom, 33'333u);
  EXPECT_EQ(path.stop_count, 3);
}

// Refusals are summed over the part into one warning: two from the fills and one from the
// differential format make 3, with the plural wording. No cell format uses the two fills, so
// counting takes place per fill read and not per use.
TEST(StylesReader, RefusedGradientsAreCountedInFillsAndDifferentialFormats) {
  const std::string bad = "<fill><gradientFill>" + stops(9) + "</gradientFill></fill>";
  const StylesPart part = read("<fills>" + bad + bad + "</fills><dxfs><dxf>" + bad + "</dxf></dxfs>");
  EXPECT_EQ(part.warnings,
            std::vector<std::string>{
                "3 unsupported or over-limit gradient fills were reduced to their first color "
                "stop; supported gradients allow at most 8 stops"});
  ASSERT_EQ(part.dxfs.size(), 1u);
  EXPECT_EQ(part.dxfs[0].fill, Fill::solid(kRed));
}

// The elements start and end are read as left and right. The file has one diagonal element, and
// the attributes diagonalUp and diagonalDown say which of the model's two diagonals receive it;
// "1" and "true" both count as set.
TEST(StylesReader, Borders) {
  const std::string borders =
      R"(<borders><border diagonalUp="1" diagonalDown="true"><start style="thin"/><end style="thick"/>)"
      R"(<diagonal style="dashed"><color rgb="FF0000"/></diagonal></border>)"
      R"(<border diagonalUp="1"><left style="hair"/><start style="thin"/><bottom style="double"/><diagonal style="dotted"/></border>)"
      R"(<border><diagonal style="dotted"/></border></borders>)";
  const StylesPart part =
      read(borders + R"(<cellXfs><xf borderId="0"/><xf borderId="1"/><xf borderId="2"/></cellXfs>)");
  ASSERT_EQ(part.cell_formats.size(), 3u);
  // With both directions set, the dashed red line is copied to both diagonals.
  const model::Borders& both = part.cell_formats[0].borders;
  EXPECT_EQ(both.left.style, model::BorderStyle::Thin);
  EXPECT_EQ(both.right.style, model::BorderStyle::Thick);
  const model::BorderLine dashed{model::BorderStyle::Dashed, kRed};
  EXPECT_EQ(both.diag_down, dashed);
  EXPECT_EQ(both.diag_up, dashed);
  // This border has both a left and a start element. The left one wins, so the style is hair and
  // not thin.
  const model::Borders& up = part.cell_formats[1].borders;
  EXPECT_EQ(up.left.style, model::BorderStyle::Hair);
  EXPECT_EQ(up.bottom.style, model::BorderStyle::Double);
  EXPECT_EQ(up.diag_up.style, model::BorderStyle::Dotted);
  EXPECT_TRUE(up.diag_down.is_none());
  // A diagonal with no direction set is dropped, which leaves a border equal to the default.
  EXPECT_EQ(part.cell_formats[2].borders, model::Borders{});
}

// Changes are applied to a default alignment and the whole value is compared, so an ignored
// attribute must leave nothing behind.
TEST(StylesReader, Alignment) {
  struct Case {
    const char* attrs;
    std::function<void(model::Alignment&)> change;
  };
  // File rotations above 90 stand for downward angles, 90 minus the value: 135 gives -45. The
  // value 200 is out of range and ignored, while 255 is a special value kept as it is. An indent
  // of 300 is cut to 250, and -2 leaves the default. Names are matched exactly, so "Center" with a
  // capital and the unknown "middle" have no effect.
  const Case cases[] = {
      {R"(textRotation="135")", [](model::Alignment& a) { a.rotation = -45; }},
      {R"(textRotation="200")", [](model::Alignment&) {}},
      {R"(textRotation="255")", [](model::Alignment& a) { a.rotation = 255; }},
      {R"(textRotation="90" indent="300")",
       [](model::Alignment& a) {
         a.rotation = 90;
         a.indent = 250;
       }},
      {R"(readingOrder="2" wrapText="1" shrinkToFit="true")",
       [](model::Alignment& a) {
         a.reading_order = model::ReadingOrder::RightToLeft;
         a.wrap = a.shrink = true;
       }},
      {R"(readingOrder="3" indent="-2")", [](model::Alignment&) {}},
      {R"(horizontal="centerContinuous" vertical="top")",
       [](model::Alignment& a) {
         a.h = model::HAlign::CenterAcross;
         a.v = model::VAlign::Top;
       }},
      {R"(horizontal="Center" vertical="middle")", [](model::Alignment&) {}},
  };
  for (const Case& c : cases) {
    model::Alignment expected;
    c.change(expected);
    EXPECT_EQ(single_format("", std::string("<xf><alignment ") + c.attrs + "/></xf>").align, expected)
        << c.attrs;
  }
}

// Missing attributes mean locked and not hidden, so an empty protection element equals the
// default.
TEST(StylesReader, Protection) {
  EXPECT_EQ(single_format("", "<xf><protection/></xf>").protection, (model::Protection{true, false}));
  EXPECT_EQ(single_format("", R"(<xf><protection locked="0" hidden="1"/></xf>)").protection,
            (model::Protection{false, true}));
}

// For a repeated id the last entry wins, so 164 becomes "0.000". A file entry also overrides a
// built-in id, here 14. Entries without a code, without an id or with a negative id are dropped.
TEST(StylesReader, NumberFormats) {
  const std::string formats =
      R"(<numFmts><numFmt numFmtId="164" formatCode="0.0"/><numFmt numFmtId="164" formatCode="0.000"/>)"
      R"(<numFmt numFmtId="14" formatCode="yyyy-mm-dd"/><numFmt numFmtId="165"/><numFmt formatCode="x"/>)"
      R"(<numFmt numFmtId="-3" formatCode="y"/></numFmts>)";
  const StylesPart part =
      read(formats + R"(<cellXfs><xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="49"/>)"
                     R"(<xf numFmtId="30"/><xf numFmtId="165"/><xf numFmtId="bad"/><xf/></cellXfs>)");
  EXPECT_EQ(part.custom_num_fmts,
            (std::unordered_map<std::uint32_t, std::string>{{164, "0.000"}, {14, "yyyy-mm-dd"}}));
  std::vector<std::string> codes;
  // In the order of the formats: 164 and 14 come from the file and 49 is the built-in "@". An id
  // without a known code (30), one whose entry was dropped (165), an unreadable one and a missing
  // one all end as "General".
  for (const Style& style : part.cell_formats) codes.emplace_back(style.num_fmt.code());
  EXPECT_EQ(codes, (std::vector<std::string>{"0.000", "yyyy-mm-dd", "@", "General", "General", "General",
                                             "General"}));
}

// The number format 10 is what shows when the extension is not honored: it reads as "0.00%". The i
// attribute is the index of the property bag to look up, here the second.
constexpr const char* kCheckboxXf =
    R"(<xf numFmtId="10"><extLst><ext uri="{C7286773-470A-42A8-94C5-96B5CB345126}" )"
    R"(xmlns:xfpb="http://schemas.microsoft.com/office/spreadsheetml/2022/featurepropertybag">)"
    R"(<xfpb:xfComplement i="1"/></ext></extLst></xf>)";

// The format asks for bag 1, so only flags with true at index 1 turn it into a checkbox. A false
// flag there, a list too short to reach it and an empty list all leave "0.00%". The named style
// uses the same xf and keeps its number format even when the bag is flagged.
TEST(StylesReader, CheckboxFormatsNeedAFlaggedBagAndOnlyCellFormatsAreChecked) {
  const std::string body = std::string("<cellXfs>") + kCheckboxXf + "</cellXfs><cellStyleXfs><xf/>" +
                           kCheckboxXf +
                           R"(</cellStyleXfs><cellStyles><cellStyle name="Check" xfId="1"/></cellStyles>)";
  const struct {
    std::vector<bool> bags;
    const char* code;
  } cases[] = {{{false, true}, "checkbox"}, {{true, false}, "0.00%"}, {{true}, "0.00%"}, {{}, "0.00%"}};
  for (const auto& c : cases) {
    const StylesPart part = read(body, c.bags);
    ASSERT_EQ(part.cell_formats.size(), 1u);
    EXPECT_EQ(part.cell_formats[0].num_fmt.code(), c.code);
    ASSERT_EQ(part.cell_styles.size(), 1u);
    EXPECT_EQ(part.cell_styles[0].second.num_fmt.code(), "0.00%");
  }
}

// An entry needs a name and an xfId within the list: 3 is past the three formats, "x" is no
// number, and one entry has no name, so those are dropped. The built-in "Normal" is left out too,
// while the lower-case "normal" without a builtinId is kept. The file's order is preserved.
TEST(StylesReader, NamedCellStyles) {
  const std::string body =
      "<fills><fill/>" + kRedFill + "</fills>" +
      R"(<cellStyleXfs><xf/><xf fillId="1"/><xf numFmtId="2"/></cellStyleXfs><cellStyles>)"
      R"(<cellStyle name="Normal" xfId="0" builtinId="0"/><cellStyle name="normal" xfId="1"/>)"
      R"(<cellStyle name="Missing" xfId="3"/><cellStyle xfId="1"/><cellStyle name="Bad" xfId="x"/>)"
      R"(<cellStyle name="Two" xfId="2" builtinId="3"/></cellStyles>)";
  const StylesPart part = read(body);
  ASSERT_EQ(part.cell_styles.size(), 2u);
  EXPECT_EQ(part.cell_styles[0].first, "normal");
  EXPECT_EQ(part.cell_styles[0].second.fill, (Fill{model::PatternType::Solid, kRed, Color{}, std::nullopt}));
  EXPECT_EQ(part.cell_styles[1].first, "Two");
  EXPECT_EQ(part.cell_styles[1].second.num_fmt.code(), "0.00");
}

// The first entry sets each kind of member; the others try the ways to give a number format. A
// code written in the entry is used over the built-in one for its id, so id 3 gives "#,##0.0".
// Without a code, 170 is looked up in numFmts and 10 among the built-in formats. A numFmt with
// neither changes nothing.
TEST(StylesReader, DifferentialFormats) {
  const std::string body =
      R"(<numFmts><numFmt numFmtId="170" formatCode="0.0%"/></numFmts><dxfs>)"
      R"(<dxf><font><b/><color rgb="FF0000"/></font><numFmt numFmtId="3" formatCode="#,##0.0"/>)"
      R"(<fill><patternFill patternType="solid"><fgColor rgb="0000FF"/><bgColor rgb="FF0000"/></patternFill></fill>)"
      R"(<border><left style="thin"/></border><alignment horizontal="right"/><protection hidden="1"/></dxf>)"
      R"(<dxf><numFmt numFmtId="170"/></dxf><dxf><numFmt numFmtId="10"/></dxf><dxf><numFmt/></dxf><dxf/></dxfs>)";
  const StylesPart part = read(body);
  ASSERT_EQ(part.dxfs.size(), 5u);
  Style first;
  first.font.bold = true;
  first.font.color = kRed;
  first.num_fmt = model::NumFmt("#,##0.0");
  // In a differential format the background color is the fill color, even with a solid pattern:
  // the red bgColor is taken and the blue fgColor dropped.
  first.fill = Fill::solid(kRed);
  first.borders.left.style = model::BorderStyle::Thin;
  first.align.h = model::HAlign::Right;
  first.protection.hidden = true;
  EXPECT_EQ(part.dxfs[0], first);
  EXPECT_EQ(part.dxfs[1].num_fmt.code(), "0.0%");
  EXPECT_EQ(part.dxfs[2].num_fmt.code(), "0.00%");
  EXPECT_EQ(part.dxfs[3], Style{});
  EXPECT_EQ(part.dxfs[4], Style{});
}

#ifdef YXO_SHARED_FIXTURES_DIR
// The styles part of a workbook from the shared fixtures; none when absent.
std::optional<StylesPart> fixture_styles(const std::string& file) {
  // Binary mode keeps the bytes of the zip package unchanged on platforms that translate line
  // ends.
  std::ifstream in(std::string(YXO_SHARED_FIXTURES_DIR) + "/" + file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The span only points into `bytes`, which therefore stays in scope until the styles part has
  // been read.
  auto package = package::open_package(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!package.ok()) return std::nullopt;
  auto root = package::read_xml_package_part(*package, "xl/styles.xml");
  // Two separate outcomes are tested: reading the part can fail, or it can succeed without finding
  // such a part. Both give no value, on which the tests skip.
  if (!root.ok() || !root->has_value()) return std::nullopt;
  return read_styles_part(**root, {});
}

// The workbook has no palette of its own, so the default one is expected, and its first font has
// the default color.
TEST(StylesReaderFixtures, DateFormatsOfAWorkbookWithCustomFormats) {
  const std::optional<StylesPart> part = fixture_styles("date_iso.xlsx");
  if (!part) GTEST_SKIP() << "fixture not available";
  std::vector<std::string> codes;
  for (const Style& style : part->cell_formats) codes.emplace_back(style.num_fmt.code());
  EXPECT_EQ(codes, (std::vector<std::string>{"General", "yyyy-mm-dd", "yyyy-mm-dd h:mm:ss", "h:mm:ss"}));
  EXPECT_EQ(part->custom_num_fmts.size(), 2u);
  EXPECT_EQ(part->indexed_colors, default_indexed_colors());
  EXPECT_EQ(part->cell_formats[0].font.name, "Calibri");
  EXPECT_EQ(part->cell_formats[0].font.family, std::optional<std::uint8_t>(2));
  EXPECT_EQ(part->cell_formats[0].font.color, Color::automatic());
}

TEST(StylesReaderFixtures, HyperlinkFontAndCenteredFormats) {
  const std::optional<StylesPart> links = fixture_styles("hyperlinks.xlsx");
  const std::optional<StylesPart> table = fixture_styles("table_with_absolute_paths.xlsx");
  // Both workbooks are needed, so the test is skipped when either one is unavailable.
  if (!links || !table) GTEST_SKIP() << "fixture not available";
  ASSERT_EQ(links->cell_formats.size(), 2u);
  EXPECT_EQ(links->cell_formats[1].font.color, Color::from_rgb_value(0x0563C1));
  EXPECT_EQ(links->cell_formats[1].font.underline, model::Underline::Single);
  ASSERT_EQ(table->cell_formats.size(), 3u);
  EXPECT_EQ(table->cell_formats[0].font.name, "Aptos Narrow");
  EXPECT_EQ(table->cell_formats[0].font.size, 12.0f);
  EXPECT_EQ(table->cell_formats[1].align.h, model::HAlign::Center);
  ASSERT_EQ(table->dxfs.size(), 4u);
  for (const Style& dxf : table->dxfs) EXPECT_EQ(dxf.align.h, model::HAlign::Center);
}

TEST(StylesReaderFixtures, NamedStylesWithThemeFills) {
  const std::optional<StylesPart> part = fixture_styles("issue_261.xlsx");
  if (!part) GTEST_SKIP() << "fixture not available";
  EXPECT_EQ(part->cell_formats.size(), 50u);
  ASSERT_EQ(part->cell_styles.size(), 41u);  // 42 cell styles, "Normal" left out
  EXPECT_EQ(part->cell_styles[0].first, "20% - Accent1");
  // The tint is in thousandths, so 800 is theme color 4 with a tint of 0.8.
  EXPECT_EQ(part->cell_styles[0].second.fill, Fill::solid(Color::theme(4, 800)));
  for (const auto& [name, style] : part->cell_styles) EXPECT_NE(name, "Normal");
}
#endif

}  // namespace
}  // namespace styles_reader_test
}  // namespace tabloom::io::xlsx
