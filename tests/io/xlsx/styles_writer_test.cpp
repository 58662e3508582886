// Writing the styles part: its exact form for a new workbook, number-format
// ids, de-duplicated fonts, fills and borders, checkbox formats, named cell
// styles, differential formats, and a round trip through the reader.
#include "io/xlsx/internal/styles_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/xlsx/styles_part.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {
namespace styles_writer_test {
namespace {

using model::Color;
using model::Fill;
using model::Style;

// Colors are given without alpha; the writer puts FF in front, so this one appears as FFFF0000 in
// the expected XML.
const Color kRed = Color::from_rgb_value(0xFF0000);
const Color kBlue = Color::from_rgb_value(0x0000FF);

// A workbook whose style table holds the default style followed by `styles`.
model::Workbook workbook_with(const std::vector<Style>& styles) {
  // The default style already holds index 0, so distinct styles passed in get 1, 2 and so on. The
  // expected cellXfs lists below rely on that order.
  model::Workbook workbook;
  for (const Style& style : styles) workbook.styles.intern(style);
  return workbook;
}

Style with_num_fmt(std::string_view code) {
  Style style;
  style.num_fmt = model::NumFmt(code);
  return style;
}

// The text between the start tag of `section` and its end tag.
std::string section(const std::string& xml, const std::string& name) {
  // The space after the name keeps a search for "fonts" from stopping at another tag that merely
  // begins with the same letters. It also means that the section must have an attribute, such as
  // count.
  const std::size_t open = xml.find("<" + name + " ");
  // A failed search gives npos, and searching on from npos fails again, so checking `open` and
  // `close` once at the end is enough.
  const std::size_t body = xml.find('>', open);
  const std::size_t close = xml.find("</" + name + ">", body);
  if (open == std::string::npos || close == std::string::npos) return "(no " + name + ")";
  // Skips the '>' at `body` and stops before the end tag. With '>' at 16 and the end tag at 19,
  // the two characters at 17 and 18 are returned.
  return xml.substr(body + 1, close - body - 1);
}

// The default of one true flag fits the writer, whose checkbox extension refers to bag 0. Without
// it checkbox formats would not read back as such.
StylesPart read_back(const std::string& xml, const std::vector<bool>& bags = {true}) {
  auto root = package::XmlElement::parse(xml);
  EXPECT_TRUE(root.ok()) << xml;
  return root.ok() ? read_styles_part(*root, bags) : StylesPart{};
}

// Compares the whole text, so the order of the sections, which the format prescribes, is fixed as
// well. Two fills are written though no style uses the second: fill indexes 0 and 1 are reserved
// for none and gray125, and custom fills start at 2.
TEST(StylesWriter, NewWorkbookWritesTheMinimalPart) {
  const StylesPartXml part = write_styles_part(model::Workbook(), {}, {});
  EXPECT_EQ(
      part.xml,
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<fonts count="1"><font><sz val="11"/><color theme="1"/><name val="Calibri"/><scheme val="minor"/></font></fonts>)"
      R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
      R"(<fill><patternFill patternType="gray125"><bgColor indexed="64"/></patternFill></fill></fills>)"
      R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
      R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
      R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
      R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
      R"(<dxfs count="0"></dxfs>)"
      R"(<tableStyles count="0" defaultTableStyle="TableStyleMedium2" defaultPivotStyle="PivotStyleLight16"/>)"
      "</styleSheet>");
  // "General" is built in, so a new workbook needs no custom number-format id and no numFmts
  // section.
  EXPECT_TRUE(part.num_fmt_ids.empty());
}

// Cells without a style refer to format 0, so one has to exist even when the table holds nothing.
// Reading the part back gives exactly one default style.
TEST(StylesWriter, EmptyStyleTableStillWritesFormatZero) {
  model::Workbook workbook;
  workbook.styles = model::StyleTable::empty();
  const StylesPartXml part = write_styles_part(workbook, {}, {});
  EXPECT_NE(
      part.xml.find(
          R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"),
      std::string::npos);
  const StylesPart read = read_back(part.xml);
  EXPECT_EQ(read.cell_formats, std::vector<Style>{Style{}});
}

// Style 0 decides what font 0 is: with "Aptos" there, the usual "Calibri" font is not written at
// all. The scheme mark follows the theme and not the position, so it is given to the name equal to
// the theme's minor font and left off "Arial".
TEST(StylesWriter, FontOfStyleZeroLeadsAndOnlyATheMinorFontNameGetsTheScheme) {
  model::Workbook workbook;
  workbook.theme.minor_font = "Aptos";
  Style base;
  base.font.name = "Aptos";
  workbook.styles = model::StyleTable::with_default_style(base);
  Style other;
  other.font.name = "Arial";
  workbook.styles.intern(other);
  const std::string fonts = section(write_styles_part(workbook, {}, {}).xml, "fonts");
  EXPECT_EQ(fonts, R"(<font><sz val="11"/><color theme="1"/><name val="Aptos"/><scheme val="minor"/></font>)"
                   R"(<font><sz val="11"/><color theme="1"/><name val="Arial"/></font>)");
}

// Built-in codes return their fixed ids and are not recorded. Other codes are numbered from 164 in
// the order they are first asked for, and asking again returns the same id: the dollar format is
// 164 both times, and "0.0" takes 165 in between.
TEST(StylesWriter, NumFmtIdForCode) {
  NumFmtIds ids;
  const std::string dollar = R"("$"#,##0_);\("$"#,##0\))";
  EXPECT_EQ(num_fmt_id_for_code(ids, "General"), 0u);
  EXPECT_EQ(num_fmt_id_for_code(ids, "m/d/yyyy"), 14u);
  EXPECT_EQ(num_fmt_id_for_code(ids, dollar), 164u);
  EXPECT_EQ(num_fmt_id_for_code(ids, "0.0"), 165u);
  EXPECT_EQ(num_fmt_id_for_code(ids, dollar), 164u);
  EXPECT_EQ(num_fmt_id_for_code(ids, "@"), 49u);
  EXPECT_EQ(ids.formats, (std::vector<std::pair<std::uint32_t, std::string>>{{164, dollar}, {165, "0.0"}}));
}

// Ids are handed out in one pass: "0.0" gets 164, "0.00" is the built-in 2 and uses up no number,
// the quoted code gets 165, the differential format 166. Of the extras, "0.0" is known already, so
// "#,##0.0000" gets 167.
TEST(StylesWriter, CustomFormatsAreNumberedInStyleOrderThenDxfsThenExtras) {
  Style dxf;
  dxf.num_fmt = model::NumFmt("0.000");
  const StylesPartXml part =
      write_styles_part(workbook_with({with_num_fmt("0.0"), with_num_fmt("0.00"), with_num_fmt("a&\"b\"")}),
                        {dxf}, {"0.0", "#,##0.0000"});
  EXPECT_EQ(
      section(part.xml, "numFmts"),
      R"(<numFmt numFmtId="164" formatCode="0.0"/><numFmt numFmtId="165" formatCode="a&amp;&quot;b&quot;"/>)"
      R"(<numFmt numFmtId="166" formatCode="0.000"/><numFmt numFmtId="167" formatCode="#,##0.0000"/>)");
  // The returned map is keyed by the plain code, while the XML above holds it with & and quotes
  // escaped. A caller looks up the text it passed in.
  EXPECT_EQ(part.num_fmt_ids, (std::unordered_map<std::string, std::uint32_t>{
                                  {"0.0", 164}, {"a&\"b\"", 165}, {"0.000", 166}, {"#,##0.0000", 167}}));
  // applyNumberFormat is written for an id other than 0, for built-in and custom ids alike.
  EXPECT_EQ(section(part.xml, "cellXfs"),
            R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
            R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
            R"(<xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
            R"(<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)");
}

// Equal parts are written once and referred to by index. The solid red fill takes index 2, after
// the two reserved ones, and both red styles point to it. The gray125 fill equals reserved entry 1
// and adds nothing, which leaves three fills. The bold font and the top border each become entry 1
// of their lists.
TEST(StylesWriter, FontsFillsAndBordersAreSharedByValue) {
  Style red = Style{};
  red.fill = Fill::solid(kRed);
  Style gray = Style{};
  gray.fill = Fill{model::PatternType::Gray125, {}, {}, std::nullopt};
  Style red_bold = red;
  red_bold.font.bold = true;
  red_bold.borders.top = {model::BorderStyle::Thin, Color{}};
  const std::string xml = write_styles_part(workbook_with({red, gray, red_bold}), {}, {}).xml;
  EXPECT_EQ(
      section(xml, "cellXfs"),
      R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
      R"(<xf numFmtId="0" fontId="0" fillId="2" borderId="0" xfId="0" applyFill="1"/>)"
      R"(<xf numFmtId="0" fontId="0" fillId="1" borderId="0" xfId="0" applyFill="1"/>)"
      R"(<xf numFmtId="0" fontId="1" fillId="2" borderId="1" xfId="0" applyFont="1" applyFill="1" applyBorder="1"/>)");
  EXPECT_NE(xml.find(R"(<fills count="3">)"), std::string::npos);
  // A color that was not set is written as indexed 64, the automatic color, here for the fill's
  // background and below for the border line.
  EXPECT_NE(
      xml.find(
          R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFF0000"/><bgColor indexed="64"/></patternFill></fill>)"),
      std::string::npos);
  EXPECT_NE(
      xml.find(
          R"(<border><left/><right/><top style="thin"><color indexed="64"/></top><bottom/><diagonal/></border>)"),
      std::string::npos);
}

// The index 0 names the first property bag, which is the one that read_back marks as a checkbox by
// default.
const std::string kCheckboxExt =
    R"(<extLst><ext uri="{C7286773-470A-42A8-94C5-96B5CB345126}" )"
    R"(xmlns:xfpb="http://schemas.microsoft.com/office/spreadsheetml/2022/featurepropertybag">)"
    R"(<xfpb:xfComplement i="0"/></ext></extLst>)";

// A checkbox is not a number format in the file: the xf keeps numFmtId 0 without applyNumberFormat
// and carries the extension instead, so no numFmts section appears. Where there is an alignment,
// it comes before the extension list, as the element order of the format requires.
TEST(StylesWriter, CheckboxFormat) {
  Style checkbox = with_num_fmt("checkbox");
  checkbox.align.h = model::HAlign::Center;
  const std::string xml = write_styles_part(workbook_with({with_num_fmt("checkbox"), checkbox}), {}, {}).xml;
  EXPECT_EQ(section(xml, "cellXfs"),
            R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
            R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0">)" +
                kCheckboxExt + "</xf>" +
                R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1">)" +
                R"(<alignment horizontal="center"/>)" + kCheckboxExt + "</xf>");
  EXPECT_EQ(xml.find("<numFmts"), std::string::npos);
  // Reading back shows that the extension alone is enough to restore the "checkbox" code, with and
  // without an alignment beside it.
  const StylesPart read = read_back(xml);
  ASSERT_EQ(read.cell_formats.size(), 3u);
  EXPECT_EQ(read.cell_formats[1], with_num_fmt("checkbox"));
  EXPECT_EQ(read.cell_formats[2], checkbox);
}

// The writer puts in its own "Normal" at index 0, so a workbook style of that name is skipped, as
// is one without a name. The numbering does not count skipped styles: the first one kept gets xfId
// 1.
TEST(StylesWriter, NamedCellStyles) {
  model::Workbook workbook;
  Style bold;
  bold.font.bold = true;
  Style hidden;
  hidden.protection.hidden = true;
  hidden.num_fmt = model::NumFmt("checkbox");
  workbook.cell_styles = {{"Normal", bold}, {"", bold}, {"Heading & \"Co\"", bold}, {"Quiet", hidden}};
  const std::string xml = write_styles_part(workbook, {}, {}).xml;
  EXPECT_EQ(section(xml, "cellStyles"),
            R"(<cellStyle name="Normal" xfId="0" builtinId="0"/>)"
            R"(<cellStyle name="Heading &amp; &quot;Co&quot;" xfId="1" customBuiltin="1"/>)"
            R"(<cellStyle name="Quiet" xfId="2" customBuiltin="1"/>)");
  // In named styles a checkbox is written as the custom code "checkbox" with id 164 and not as an
  // extension, because the reader checks only cell formats for the extension. These xf elements
  // also have no xfId and no apply flags.
  EXPECT_EQ(
      section(xml, "cellStyleXfs"),
      R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>)"
      R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0"/>)"
      R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0"><protection locked="1" hidden="1"/></xf>)");
  EXPECT_NE(xml.find(R"(<cellStyleXfs count="3">)"), std::string::npos);
  EXPECT_NE(xml.find(R"(<cellStyles count="3">)"), std::string::npos);
  const StylesPart read = read_back(xml);
  // The reader leaves "Normal" out, so the result is the input without its first two styles, with
  // names unescaped and "checkbox" restored from its code.
  EXPECT_EQ(read.cell_styles,
            (std::vector<std::pair<std::string, Style>>{{"Heading & \"Co\"", bold}, {"Quiet", hidden}}));
}

// Returns the index of an equal style or appends the style and returns its new index. Red gives 0
// twice, the unlocked copy differs only in protection and still gets 1, the default style gets 2,
// and asking for the unlocked one again gives 1, so the list ends with three.
TEST(StylesWriter, DxfIndexComparesEveryMember) {
  std::vector<Style> dxfs;
  Style red;
  red.fill = Fill::solid(kRed);
  EXPECT_EQ(dxf_index(dxfs, red), 0u);
  EXPECT_EQ(dxf_index(dxfs, red), 0u);
  Style unlocked = red;
  unlocked.protection.locked = false;
  EXPECT_EQ(dxf_index(dxfs, unlocked), 1u);
  EXPECT_EQ(dxf_index(dxfs, Style{}), 2u);
  EXPECT_EQ(dxf_index(dxfs, unlocked), 1u);
  EXPECT_EQ(dxfs.size(), 3u);
}

// Shows what a differential format keeps. Protection is not written, so `unlocked` gives the same
// XML as `red`. It still gets an entry of its own, because other parts refer to these formats by
// position and merging would shift the later ones.
TEST(StylesWriter, DifferentialFormats) {
  Style red;
  red.fill = Fill::solid(kRed);
  Style unlocked = red;
  unlocked.protection.locked = false;
  // A font name and size are not written in a differential format, so this style ends as an empty
  // entry that just holds its place.
  Style plain_font;
  plain_font.font.name = "Arial";
  plain_font.font.size = 20;
  Style everything;
  everything.font.italic = true;
  everything.font.underline = model::Underline::SingleAccounting;
  everything.font.color = Color::theme(4, -250);
  everything.num_fmt = model::NumFmt("0.0%");
  everything.fill = Fill{model::PatternType::LightGrid, kBlue, Color{}, std::nullopt};
  everything.align.v = model::VAlign::Center;
  everything.borders.diag_up = {model::BorderStyle::Double, kRed};
  const std::string xml =
      write_styles_part(model::Workbook(), {red, unlocked, plain_font, everything}, {}).xml;
  // A solid fill writes its color as both foreground and background. The background is the one the
  // reader takes for a differential format.
  const std::string solid_red =
      R"(<dxf><fill><patternFill patternType="solid"><fgColor rgb="FFFF0000"/><bgColor rgb="FFFF0000"/></patternFill></fill></dxf>)";
  EXPECT_EQ(
      section(xml, "dxfs"),
      solid_red + solid_red + "<dxf></dxf>" +
          R"(<dxf><font><i/><u val="singleAccounting"/><color theme="4" tint="-0.25"/></font>)"
          R"(<numFmt numFmtId="164" formatCode="0.0%"/>)"
          R"(<fill><patternFill patternType="lightGrid"><fgColor rgb="FF0000FF"/><bgColor indexed="64"/></patternFill></fill>)"
          R"(<alignment vertical="center"/>)"
          R"(<border diagonalUp="1"><left/><right/><top/><bottom/><diagonal style="double"><color rgb="FFFF0000"/></diagonal></border>)"
          "</dxf>");
  EXPECT_NE(xml.find(R"(<dxfs count="4">)"), std::string::npos);
}

TEST(StylesWriter, ColorAttributes) {
  const std::pair<Color, const char*> cases[] = {
      {Color::automatic(), R"(auto="1")"},
      {Color::from_rgb_value(0x0563C1), R"(rgb="FF0563C1")"},
      {Color::from_rgb_value(0xAB00FF10), R"(rgb="FF00FF10")"},
      {Color::theme(4, 0), R"(theme="4")"},
      {Color::theme(1, -250), R"(theme="1" tint="-0.25")"},
      {Color::theme(11, 1000), R"(theme="11" tint="1")"},
  };
  for (const auto& [color, text] : cases) EXPECT_EQ(write_color_attrs(color), text);
}

TEST(StylesWriter, AlignmentAndProtectionAttributes) {
  struct Case {
    std::function<void(Style&)> change;
    const char* inside;
  };
  // A negative rotation is written as 90 minus its value, so -45 becomes 135, and 255 is written
  // unchanged. The value 100 is neither within -90 to 90 nor 255, so its attribute is left out;
  // the alignment element stays, as the style still differs from the default. Context reading
  // order is written as 0, apart from the unset default, which writes nothing. Protection writes
  // both attributes even when one has changed.
  const Case cases[] = {
      {[](Style& s) { s.align.rotation = -45; }, R"(<alignment textRotation="135"/>)"},
      {[](Style& s) { s.align.rotation = 255; }, R"(<alignment textRotation="255"/>)"},
      {[](Style& s) { s.align.rotation = 100; }, R"(<alignment/>)"},
      {[](Style& s) {
         s.align = {model::HAlign::CenterAcross,
                    model::VAlign::Top,
                    true,
                    true,
                    3,
                    model::ReadingOrder::RightToLeft,
                    30};
       },
       R"(<alignment horizontal="centerContinuous" vertical="top" textRotation="30" wrapText="1" indent="3" shrinkToFit="1" readingOrder="2"/>)"},
      {[](Style& s) { s.align.reading_order = model::ReadingOrder::Context; },
       R"(<alignment readingOrder="0"/>)"},
      {[](Style& s) { s.protection.locked = false; }, R"(<protection locked="0" hidden="0"/>)"},
  };
  for (const Case& c : cases) {
    Style style;
    c.change(style);
    const std::string xfs = section(write_styles_part(workbook_with({style}), {}, {}).xml, "cellXfs");
    // The element also decides which apply flag the xf must carry, so the flag is derived from the
    // start of the expected text.
    const std::string attr = std::string(c.inside).starts_with("<alignment") ? " applyAlignment=\"1\">"
                                                                             : " applyProtection=\"1\">";
    EXPECT_EQ(xfs, std::string(R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)") +
                       R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0")" + attr + c.inside +
                       "</xf>");
  }
}

// The styles for the round trip, each built from a default style so that few members change at
// once. They must differ from one another and from the default, and their order matters: the test
// picks some by index, so a new style belongs at the end.
std::vector<Style> varied_styles() {
  std::vector<Style> styles;
  auto add = [&styles](const std::function<void(Style&)>& change) {
    Style style;
    change(style);
    styles.push_back(style);
  };
  add([](Style& s) {
    s.font = {"Times & <New>",
              10.5f,
              1,
              204,
              true,
              true,
              model::Underline::Double,
              true,
              kRed,
              model::VertAlign::Superscript};
  });
  // A size of 11.1 has no exact float value. The test expects the short text "11.1" in the file
  // and the same float after reading.
  add([](Style& s) {
    s.font.size = 11.1f;
    s.font.color = Color::theme(5, 400);
    s.font.underline = model::Underline::DoubleAccounting;
    s.font.vert = model::VertAlign::Subscript;
  });
  add([](Style& s) { s.font.underline = model::Underline::Single; });
  add([](Style& s) {
    s.fill = Fill{model::PatternType::DarkTrellis, kRed, Color::theme(2, -100), std::nullopt};
  });
  // The pattern is that of reserved fill 1, but the blue background makes it a different fill,
  // which must not be merged with the reserved one.
  add([](Style& s) { s.fill = Fill{model::PatternType::Gray125, Color{}, kBlue, std::nullopt}; });
  add([](Style& s) { s.fill = Fill::solid(Color::theme(9, 0)); });
  // One unit past 45 degrees tests the precision of the written angle: 2,700,001 / 60,000 is
  // written as 45.000017, which comes back as 2,700,001. With fewer decimals the last unit would
  // be lost.
  add([](Style& s) {
    const model::GradientStop stops[] = {{0, kRed}, {33'333, Color::theme(4, 600)}, {100'000, kBlue}};
    s.fill = Fill::with_gradient(*model::LinearGradient::linear(2'700'001, stops));
  });
  // The four edges are passed as left, right, top and bottom; 12,345 needs all five decimals of
  // 0.12345.
  add([](Style& s) {
    const model::GradientStop stops[] = {{0, kBlue}, {100'000, kRed}};
    s.fill = Fill::with_gradient(*model::LinearGradient::path(stops, 50'000, 50'000, 12'345, 100'000));
  });
  add([](Style& s) {
    s.borders = {{model::BorderStyle::Thin, kRed},
                 {model::BorderStyle::MediumDashDotDot, Color{}},
                 {model::BorderStyle::Hair, Color::theme(3, 0)},
                 {model::BorderStyle::SlantDashDot, kBlue},
                 {model::BorderStyle::Dotted, kRed},
                 {}};
  });
  add([](Style& s) { s.borders.diag_up = {model::BorderStyle::Thick, kBlue}; });
  // Both diagonals get the same line, because the file has a single diagonal element for the two;
  // different lines could not survive the round trip.
  add([](Style& s) { s.borders.diag_down = s.borders.diag_up = {model::BorderStyle::Dashed, Color{}}; });
  // Values at their limits: 250 is the largest indent, and a rotation of -90 is written as 180.
  add([](Style& s) {
    s.align = {model::HAlign::Distributed,
               model::VAlign::Justify,
               true,
               false,
               250,
               model::ReadingOrder::LeftToRight,
               -90};
  });
  add([](Style& s) { s.align.rotation = 255; });
  add([](Style& s) { s.protection = {false, true}; });
  // The angle brackets and quotes need escaping in an attribute, and the euro sign takes several
  // bytes in UTF-8.
  add([](Style& s) { s.num_fmt = model::NumFmt(R"(#,##0.00 "<€>" ;[Red]-#,##0.00)"); });
  add([](Style& s) { s.num_fmt = model::NumFmt(R"("$"#,##0.00_);[Red]\("$"#,##0.00\))"); });
  add([](Style& s) { s.num_fmt = model::NumFmt("[h]:mm:ss"); });
  // Protection and the checkbox extension end up in the same xf, so neither may push out the
  // other.
  add([](Style& s) {
    s.num_fmt = model::NumFmt("checkbox");
    s.protection.locked = false;
  });
  return styles;
}

TEST(StylesWriter, RoundTripThroughTheReader) {
  model::Workbook workbook;
  const std::vector<Style> styles = varied_styles();
  for (const Style& style : styles) workbook.styles.intern(style);
  // Fails if two of the styles are equal or one equals the default, as such a style would not add
  // an entry and the indexes below would no longer match.
  ASSERT_EQ(workbook.styles.size(), styles.size() + 1);
  // The chosen styles cover a rich font, a linear gradient, a custom number format and a checkbox,
  // whose named form is stored as a code instead of an extension.
  workbook.cell_styles = {
      {"Good", styles[0]}, {"Bad", styles[6]}, {"Neutral", styles[14]}, {"Box", styles[17]}};

  // A differential format holds less than a style, so each style is first reduced to what the file
  // can keep. Otherwise the comparison after reading would fail on members that were not written.
  std::vector<Style> dxfs;
  for (const Style& style : styles) {
    Style dxf = style;
    dxf.font.name = model::Font{}.name;  // a dxf keeps no font name, size, family or charset
    dxf.font.size = model::Font{}.size;
    dxf.font.family = dxf.font.charset = std::nullopt;
    // A solid fill comes back with one color as its foreground, so a separate background is
    // cleared.
    if (dxf.fill.pattern == model::PatternType::Solid) dxf.fill.bg = Color{};
    dxf.protection = model::Protection{};
    // The one diagonal line in the file serves both directions. When the down line is set, the up
    // line is made equal to it or to nothing else, which is the form that is compared.
    if (dxf.borders.diag_down.style != model::BorderStyle::None) dxf.borders.diag_up = dxf.borders.diag_down;
    dxf_index(dxfs, dxf);
  }

  // "0.0000" is used by none of the styles. It stands for a code needed elsewhere in the workbook,
  // which must still get an id and an entry.
  const StylesPartXml part = write_styles_part(workbook, dxfs, {"0.0000"});
  const StylesPart read = read_back(part.xml);
  ASSERT_EQ(read.cell_formats.size(), workbook.styles.size());
  for (std::size_t i = 0; i < read.cell_formats.size(); ++i) {
    EXPECT_EQ(read.cell_formats[i], workbook.styles.styles()[i]) << "style " << i;
  }
  EXPECT_EQ(read.cell_styles, workbook.cell_styles);
  ASSERT_EQ(read.dxfs.size(), dxfs.size());
  for (std::size_t i = 0; i < dxfs.size(); ++i) EXPECT_EQ(read.dxfs[i], dxfs[i]) << "dxf " << i;
  // A warning here would mean that the reader refused a gradient the writer had produced.
  EXPECT_TRUE(read.warnings.empty());
  // Equal sizes together with the lookup of each written id show that the two maps hold the same
  // formats, with none added or lost on either side.
  EXPECT_EQ(read.custom_num_fmts.size(), part.num_fmt_ids.size());
  for (const auto& [code, id] : part.num_fmt_ids) {
    ASSERT_TRUE(read.custom_num_fmts.contains(id)) << code;
    EXPECT_EQ(read.custom_num_fmts.at(id), code);
  }
  EXPECT_TRUE(part.num_fmt_ids.contains("0.0000"));
  // Equality after reading does not fix how numbers are spelled, so these texts check it directly:
  // sizes in short form, angles with six decimals, edges with five, and font names with their
  // special characters escaped.
  for (const char* written :
       {R"(<sz val="11.1"/>)", R"(<sz val="10.5"/>)", R"(degree="45.000017")",
        R"(left="0.50000" right="0.50000" top="0.12345" bottom="1.00000")",
        R"(<stop position="0.33333"><color theme="4" tint="0.6"/></stop>)",
        R"(<name val="Times &amp; &lt;New&gt;"/><family val="1"/><charset val="204"/>)"}) {
    EXPECT_NE(part.xml.find(written), std::string::npos) << written;
  }
}

}  // namespace
}  // namespace styles_writer_test
}  // namespace tabloom::io::xlsx
