// The theme part read and written, and the plain text of rich-text strings.
#include "package/styles/theme_part.h"

#include <gtest/gtest.h>

#include <string>

namespace tabloom::package {
namespace theme_part_test {
namespace {

// Records a failure but lets the test continue with an empty element, so a bad literal shows up
// here as well as in the comparison that follows.
XmlElement parse(const std::string& xml) {
  auto root = XmlElement::parse(xml);
  EXPECT_TRUE(root.ok()) << xml;
  return root.ok() ? std::move(root).value() : XmlElement();
}

// Wraps colour slots, and after them an optional font scheme, in a complete theme named "Office".
// The root declares the prefix "a", so the pieces passed in may use it.
std::string themed(const std::string& scheme, const std::string& fonts = "") {
  return R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office"><a:themeElements><a:clrScheme name="x">)" +
         scheme + "</a:clrScheme>" + fonts + "</a:themeElements></a:theme>";
}

// A slot holds either a direct colour or a system colour. The direct one is decisive as soon as it
// has a value, even an invalid one; only without a value does the system colour get its turn.
TEST(ThemeColor, Slots) {
  struct Case {
    const char* xml;
    std::optional<std::uint32_t> expected;
  };
  // For system colours a valid lastClr wins; if it is missing or not hexadecimal, "windowText"
  // means black and "window" white, and other names give nothing. Direct colours are trimmed and
  // keep their low six digits, so " FF112233 " becomes 0x112233. A sign or nine digits make the
  // value invalid.
  const Case cases[] = {
      {R"(<dk1><a:sysClr val="windowText" lastClr="1F1F1F"/></dk1>)", 0x1F1F1F},
      {R"(<dk1><a:sysClr val="windowText"/></dk1>)", 0x000000},
      {R"(<lt1><a:sysClr val="window" lastClr="zz"/></lt1>)", 0xFFFFFF},
      {R"(<lt1><a:sysClr val="menu"/></lt1>)", std::nullopt},
      {R"(<dk1><a:srgbClr val="nothex"/><a:sysClr val="windowText"/></dk1>)", std::nullopt},
      {R"(<dk1><a:srgbClr val=" FF112233 "/></dk1>)", 0x112233},
      {R"(<dk1><a:srgbClr val="1f497d"/></dk1>)", 0x1F497D},
      {R"(<dk1><a:srgbClr val="-1"/></dk1>)", std::nullopt},
      {R"(<dk1><a:srgbClr val="123456789"/></dk1>)", std::nullopt},
      {R"(<dk1><a:srgbClr/><a:sysClr val="window"/></dk1>)", 0xFFFFFF},
      {R"(<dk1><a:schemeClr val="tx1"/></dk1>)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_theme_color(parse(c.xml)), c.expected) << c.xml;
}

// The file lists dk1 before lt1, but the model holds the light colour at index 0 and the dark one
// at index 1. Slots that the file leaves out keep their default colours.
TEST(ThemePart, ReadsColoursInModelOrderAndFonts) {
  const std::string fonts =
      R"(<a:fontScheme name="f"><a:majorFont><a:latin typeface="Aptos Display"/></a:majorFont><a:minorFont><a:latin typeface=""/></a:minorFont></a:fontScheme>)";
  const model::Theme theme = read_theme_part(parse(themed(
      R"(<a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1><a:accent3><a:srgbClr val="ABCDEF"/></a:accent3><a:folHlink><a:srgbClr val="bad"/></a:folHlink>)",
      fonts)));
  model::Theme expected = model::Theme::default_theme();
  expected.name = "Office";
  expected.colors[0] = 0xFFFFFF;
  expected.colors[1] = 0x000000;
  expected.colors[6] = 0xABCDEF;
  // Fewer than six digits are accepted and read as a plain number, so "bad" becomes 0x000BAD.
  expected.colors[11] = 0x000BAD;
  // The minor font is not set here, because its empty typeface leaves the default in place.
  expected.major_font = "Aptos Display";
  EXPECT_EQ(theme, expected);
}

// A missing name and an empty name differ: without the attribute the default name stays, while an
// empty attribute replaces it.
TEST(ThemePart, PartsWithoutElements) {
  model::Theme expected = model::Theme::default_theme();
  EXPECT_EQ(read_theme_part(parse("<theme/>")), expected);
  expected.name = "";
  EXPECT_EQ(read_theme_part(parse(R"(<theme name=""/>)")), expected);
}

// Compares the complete text, so any change to the order of elements, their attributes or the
// fixed format scheme shows up. Colours are written in file order, dk1 before lt1, the reverse of
// their places in the model.
TEST(ThemePart, WritesTheDefaultThemeExactly) {
  const std::string text = write_theme_part(model::Theme::default_theme());
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Loom\"><a:themeElements>"
      "<a:clrScheme name=\"Loom\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
      "<a:dk2><a:srgbClr val=\"0E2841\"/></a:dk2><a:lt2><a:srgbClr val=\"E8E8E8\"/></a:lt2>"
      "<a:accent1><a:srgbClr val=\"156082\"/></a:accent1><a:accent2><a:srgbClr val=\"E97132\"/></a:accent2>"
      "<a:accent3><a:srgbClr val=\"196B24\"/></a:accent3><a:accent4><a:srgbClr val=\"0F9ED5\"/></a:accent4>"
      "<a:accent5><a:srgbClr val=\"A02B93\"/></a:accent5><a:accent6><a:srgbClr val=\"4EA72E\"/></a:accent6>"
      "<a:hlink><a:srgbClr val=\"467886\"/></a:hlink><a:folHlink><a:srgbClr val=\"96607D\"/></a:folHlink></a:clrScheme>"
      "<a:fontScheme name=\"Loom\"><a:majorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
      "</a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
      "</a:fontScheme><a:fmtScheme name=\"Loom\"><a:fillStyleLst>"
      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst>"
      "<a:ln w=\"6350\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:prstDash val=\"solid\"/></a:ln>"
      "<a:ln w=\"12700\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:prstDash val=\"solid\"/></a:ln>"
      "<a:ln w=\"19050\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:prstDash val=\"solid\"/></a:ln></a:lnStyleLst><a:effectStyleLst>"
      "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
      "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>"
      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements>"
      "<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
  EXPECT_EQ(text, expected);
  // Reading the text back must undo that swap and give the default theme again.
  EXPECT_EQ(read_theme_part(parse(text)), model::Theme::default_theme());
}

TEST(ThemePart, WritesNamesEscapedAndRoundTrips) {
  model::Theme theme = model::Theme::default_theme();
  // An empty name is not written as it is; the theme, its colour scheme and its font scheme all
  // get "Loom" instead. An unnamed theme therefore does not read back as unnamed.
  theme.name = "";
  const std::string unnamed = write_theme_part(theme);
  EXPECT_NE(unnamed.find("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Loom\">"),
            std::string::npos);
  EXPECT_NE(unnamed.find("<a:clrScheme name=\"Loom\">"), std::string::npos);
  EXPECT_NE(unnamed.find("<a:fontScheme name=\"Loom\">"), std::string::npos);

  // Quotes, ampersands and angle brackets have to be escaped, since both names and typefaces are
  // written as attribute values.
  theme.name = "Say \"A&B\"";
  theme.major_font = "Font <1>";
  theme.minor_font = "Gill Sans";
  // Changes one slot in the swapped group at the front and one near the end, so a mistake in the
  // index mapping would break the round trip.
  theme.colors[3] = 0x010203;
  theme.colors[10] = 0xFEDCBA;
  const std::string text = write_theme_part(theme);
  EXPECT_NE(text.find("name=\"Say &quot;A&amp;B&quot;\""), std::string::npos);
  EXPECT_NE(text.find("typeface=\"Font &lt;1&gt;\""), std::string::npos);
  EXPECT_EQ(read_theme_part(parse(text)), theme);
}

// A name or typeface holding characters XML cannot carry is read as the
// written part keeps it, so it reads back the same; a typeface with nothing
// left keeps the default.
TEST(ThemePart, CharactersXmlCannotHoldAreNotKept) {
  // The control characters are joined in separately because a raw string literal does not
  // interpret escapes. One sits inside "Arial"; the other is the whole minor typeface.
  const std::string fonts = std::string(R"(<a:fontScheme name="f"><a:majorFont><a:latin typeface="Ari)") + '\x01' +
                            R"(al"/></a:majorFont><a:minorFont><a:latin typeface=")" + '\x02' +
                            R"("/></a:minorFont></a:fontScheme>)";
  const std::string office = "name=\"Office\"";
  const std::string text = themed("", fonts);
  // Returns a copy of the theme text with its name replaced, so the same fonts can be tried with
  // several names.
  const auto named = [&](const std::string& name) {
    std::string out = text;
    out.replace(out.find(office), office.size(), "name=\"" + name + "\"");
    return out;
  };
  const model::Theme read = read_theme_part(parse(named("Th\x01\xC3\xA8me")));
  // Only the control character goes; the two-byte UTF-8 letter after it stays whole.
  EXPECT_EQ(read.name, "Th\xC3\xA8me");
  EXPECT_EQ(read.major_font, "Arial");
  // Nothing is left of this typeface, so it is treated like an empty one and the default remains.
  EXPECT_EQ(read.minor_font, "Calibri");
  EXPECT_EQ(read_theme_part(parse(write_theme_part(read))), read);

  // The theme name follows another rule than a typeface: with nothing left it becomes empty and
  // does not return to the default.
  EXPECT_EQ(read_theme_part(parse(named("\x03"))).name, "");
}

// Texts directly under the element and those inside runs are joined in document order, including
// two texts in one run. Phonetic text in rPh is left out, and the escape _x000D_ becomes a
// carriage return. The root may be si or is, and without any text the result is empty.
TEST(RichTextPlain, JoinsTextsAndRuns) {
  const XmlElement si = parse(
      R"(<si><t>A</t><r><rPr><b/></rPr><t>B</t></r><rPh><t>ignored</t></rPh><r><t>C_x000D_</t><t>D</t></r></si>)");
  EXPECT_EQ(rich_text_plain(si), "ABC\rD");
  EXPECT_EQ(rich_text_plain(parse("<is/>")), "");
}

// The parser drops prefixes from element and attribute names, so x:t is found as "t" and r:id as
// "id". Code that looks up names therefore cannot tell two namespaces apart.
TEST(ElementRecords, PrefixesAndNamespaceDeclarations) {
  const XmlElement e = parse(R"(<x:t xmlns:x="urn:x" xmlns:r="urn:r" xml:space="preserve" r:id="rId1">a</x:t>)");
  EXPECT_EQ(e.name, "t");
  EXPECT_EQ(e.attr("space"), "preserve");
  EXPECT_EQ(e.attr("id"), "rId1");
  // Namespace declarations are not kept as attributes: of the four written in the tag, only space
  // and id remain, which the count of 2 confirms.
  EXPECT_FALSE(e.attr("r").has_value());
  EXPECT_EQ(e.attributes.size(), 2u);
}

}  // namespace
}  // namespace theme_part_test
}  // namespace tabloom::package
