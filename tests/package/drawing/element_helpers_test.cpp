// Tests of the DrawingML element questions and unit conversions.
#include "package/drawing/element_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tabloom::package::drawing {
namespace element_helpers_test {
namespace {

// XML fragments go through parse into the drawing helpers, and the answers are compared with
// literal values. A fragment that does not parse records a failure and yields an empty element, so
// the test carries on without touching a missing value. Elements and attributes are found by local
// name, which is why fragments with and without prefixes both serve. The tests share no state, and
// cases kept in tables print their input on a mismatch.
XmlElement parse(const std::string& xml) {
  auto r = XmlElement::parse(xml);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text);
  return r.ok() ? std::move(r).value() : XmlElement{};
}

TEST(DrawingHelpers, ThemeTypefacesAndColours) {
  const XmlElement fonts = parse(
      R"(<a:fontScheme xmlns:a="a"><a:majorFont><a:latin typeface=""/></a:majorFont>)"
      R"(<a:minorFont><a:latin typeface="Calibri"/></a:minorFont></a:fontScheme>)");
  EXPECT_EQ(scheme_typeface(fonts, "majorFont"), std::nullopt);
  EXPECT_EQ(scheme_typeface(fonts, "minorFont"), "Calibri");

  // A srgbClr val is trimmed, and the leading pair of eight digits is dropped: FF1F497D gives
  // 0x1F497D. For a sysClr a readable lastClr wins; when it is missing or, like zz, not hex,
  // windowText falls back to black and window to white. The name menu has no such fallback.
  const struct {
    const char* xml;
    std::optional<std::uint32_t> rgb;
  } colours[] = {
      {R"(<dk2><srgbClr val=" 1F497D "/></dk2>)", 0x1F497Du},
      {R"(<dk2><srgbClr val="FF1F497D"/></dk2>)", 0x1F497Du},
      {R"(<dk1><sysClr val="windowText" lastClr="000001"/></dk1>)", 0x000001u},
      {R"(<dk1><sysClr val="windowText"/></dk1>)", 0x000000u},
      {R"(<lt1><sysClr val="window" lastClr="zz"/></lt1>)", 0xFFFFFFu},
      {R"(<lt1><sysClr val="menu"/></lt1>)", std::nullopt},
      {R"(<lt1><srgbClr val="red"/></lt1>)", std::nullopt},
      {R"(<lt1/>)", std::nullopt},
  };
  for (const auto& c : colours) EXPECT_EQ(scheme_color_value(parse(c.xml)), c.rgb) << c.xml;
}

TEST(DrawingHelpers, Shapes) {
  const XmlElement sp = parse(
      R"(<sp><nvSpPr><cNvPr id="1" name="Arrow 3"/><cNvSpPr txBox="1"/></nvSpPr>)"
      R"(<spPr><prstGeom prst="rightArrow"/><ln><noFill/><headEnd type="triangle"/></ln></spPr>)"
      R"(<txBody><bodyPr anchor="ctr"/><p><pPr algn="r" rtl="1"/><r><rPr sz="1100"/><t>Hello </t></r>)"
      R"(<fld><t>world</t></fld><br/></p><p/><p><r><t>x</t><t>y</t></r></p></txBody></sp>)");
  EXPECT_EQ(shape_name(sp), "Arrow 3");
  EXPECT_TRUE(shape_is_text_box(sp));
  EXPECT_EQ(shape_preset_geometry(sp), "rightArrow");
  EXPECT_TRUE(shape_has_no_line(sp));
  EXPECT_TRUE(line_has_arrowhead(*shape_line(sp)));
  const XmlElement& body = *sp.child("txBody");
  // Runs and fields are joined without a separator and paragraphs with one newline, so the empty
  // second paragraph leaves two newlines in a row. The br closing the first paragraph adds
  // nothing; a newline for it would make three.
  EXPECT_EQ(text_body_text(body), "Hello world\n\nxy");
  EXPECT_EQ(body_vertical_anchor(body), model::ShapeTextAnchor::Middle);
  EXPECT_EQ(first_paragraph_align(body), model::ShapeTextAlign::Right);
  EXPECT_TRUE(first_paragraph_rtl(body));
  ASSERT_NE(first_run(body), nullptr);
  EXPECT_EQ(first_run(body)->child("t")->text, "Hello ");

  // A tailEnd settles the answer even when its type is none, and the triangle on the headEnd is
  // then not counted. Without a tailEnd the headEnd decides.
  EXPECT_FALSE(line_has_arrowhead(parse(R"(<ln><tailEnd type="none"/><headEnd type="triangle"/></ln>)")));
  EXPECT_TRUE(line_has_arrowhead(parse(R"(<ln><headEnd type="triangle"/></ln>)")));
  EXPECT_FALSE(line_has_arrowhead(parse(R"(<ln><tailEnd type="none"/></ln>)")));
  const XmlElement plain = parse("<sp><txBody><p><pPr algn=\"just\"/></p></txBody></sp>");
  EXPECT_FALSE(shape_name(plain).has_value());
  EXPECT_FALSE(shape_is_text_box(plain));
  EXPECT_EQ(body_vertical_anchor(*plain.child("txBody")), model::ShapeTextAnchor::Top);
  EXPECT_EQ(first_paragraph_align(*plain.child("txBody")), model::ShapeTextAlign::Left);
  EXPECT_EQ(first_run(*plain.child("txBody")), nullptr);
}

TEST(DrawingHelpers, RunProperties) {
  // sz is in hundredths of a point, and the result is clamped to 1 through 4000: 50 would be 0.5
  // and becomes 1, 900000 would be 9000 and becomes 4000.
  const struct {
    const char* sz;
    float points;
  } sizes[] = {{"50", 1.0f}, {"1100", 11.0f}, {"900000", 4000.0f}, {"1050", 10.5f}};
  for (const auto& c : sizes) {
    EXPECT_EQ(run_font_size(parse(std::string("<rPr sz=\"") + c.sz + "\"/>")), c.points) << c.sz;
  }
  EXPECT_EQ(run_font_size(parse("<rPr sz=\"NaN\"/>")), std::nullopt);
  EXPECT_EQ(run_typeface(parse(R"(<rPr><latin typeface="+mn-lt"/></rPr>)")), std::nullopt);
  EXPECT_EQ(run_typeface(parse(R"(<rPr><latin typeface="Calibri"/></rPr>)")), "Calibri");
  EXPECT_EQ(run_typeface(parse(R"(<rPr><latin typeface=""/></rPr>)")), std::nullopt);
  // Widths are in EMU, 12700 to the point, and are held between 0 and 100: 2540000 would be 200
  // points and becomes 100. A missing w means 0.75 points.
  EXPECT_EQ(outline_width_points(parse(R"(<ln w="12700"/>)")), 1.0f);
  EXPECT_EQ(outline_width_points(parse(R"(<ln w="2540000"/>)")), 100.0f);
  EXPECT_EQ(outline_width_points(parse(R"(<ln w="-5"/>)")), 0.0f);
  EXPECT_EQ(outline_width_points(parse(R"(<ln/>)")), 0.75f);
}

TEST(DrawingHelpers, DrawingPartQuestions) {
  EXPECT_EQ(absolute_anchor_position(parse(R"(<absoluteAnchor><pos x="19050" y="-9525"/></absoluteAnchor>)")),
            (PixelPoint{2.0f, 0.0f}));
  EXPECT_EQ(absolute_anchor_position(parse("<absoluteAnchor/>")), (PixelPoint{0.0f, 0.0f}));

  const XmlElement g = parse("<grpSp><grpSpPr/><sp/><pic/><cxnSp/><grpSp/><graphicFrame/><nvGrpSpPr/></grpSp>");
  const GroupMembers members = group_members(g);
  // Of the seven children two are carried and three uncarried; the two property elements are in
  // neither count.
  EXPECT_EQ(members.uncarried, 3u);
  ASSERT_EQ(members.carried.size(), 2u);
  EXPECT_EQ(members.carried[1]->name, "cxnSp");

  const XmlElement ac = parse(
      R"(<mc:AlternateContent xmlns:mc="m"><mc:Choice Requires="a14"><xdr:contentPart r:id="rId3"/></mc:Choice>)"
      R"(<mc:Fallback><xdr:pic/></mc:Fallback></mc:AlternateContent>)");
  EXPECT_EQ(alternate_content_part(ac)->attr("id"), "rId3");
  // The choice of branch depends on content: a Choice holding a graphicFrame is taken, while one
  // holding a contentPart gives way to the Fallback.
  EXPECT_EQ(alternate_content_branch(ac)->name, "Fallback");
  const XmlElement chart_ac = parse("<AlternateContent><Choice><graphicFrame/></Choice><Fallback/></AlternateContent>");
  EXPECT_EQ(alternate_content_branch(chart_ac)->name, "Choice");
  EXPECT_EQ(alternate_content_part(chart_ac), nullptr);

  const XmlElement pic = parse(
      R"(<pic><nvPicPr><cNvPr id="2" descr="A cat"/></nvPicPr><blipFill><a:blip r:embed="rId7"/></blipFill></pic>)");
  EXPECT_EQ(picture_embed(pic), "rId7");
  EXPECT_EQ(picture_description(pic), "A cat");
  EXPECT_EQ(chart_relationship_id(parse(R"(<graphicData><c:chart r:id="rId2"/></graphicData>)")), "rId2");

  struct Rel {
    std::string id, kind;
    bool external;
  };
  // With rId1 present twice, the internal lookup must pass over the external entry to reach index
  // 1, while the hyperlink lookup stops at index 0. The results are pointers into rels, so they
  // are valid no longer than the vector's elements.
  const std::vector<Rel> rels{{"rId1", "hyperlink", true}, {"rId1", "image", false}, {"rId2", "hyperlink", false}};
  EXPECT_EQ(internal_relationship(rels, "rId1"), &rels[1]);
  EXPECT_EQ(internal_relationship(rels, "rId9"), nullptr);
  EXPECT_EQ(hyperlink_relationship(rels, parse(R"(<hlinkClick r:id="rId1"/>)")), &rels[0]);
  EXPECT_EQ(hyperlink_relationship(rels, parse(R"(<hlinkClick/>)")), nullptr);
}

TEST(DrawingHelpers, HyperlinkLocations) {
  // The sheet name lies between an optional # and the !, with its quotes removed and doubled
  // quotes halved. In x#'a!b'!C1 the first ! is inside the quotes and belongs to the name, so
  // splitting at the first ! would be wrong. Without a !, or with an empty name, there is no
  // sheet.
  const struct {
    const char* location;
    std::optional<std::string> sheet;
  } cases[] = {
      {"'Bob''s Sheet'!A1", "Bob's Sheet"},
      {"#Sheet2!B3", "Sheet2"},
      {"Sheet2", std::nullopt},
      {"!A1", std::nullopt},
      {"''!A1", std::nullopt},
      {"x#'a!b'!C1", "a!b"},
  };
  for (const auto& c : cases) EXPECT_EQ(location_sheet(c.location), c.sheet) << c.location;

  const XmlElement link = parse(R"(<hlinkClick r:id="" location="" tooltip="Go" action="ppaction://x"/>)");
  EXPECT_EQ(hyperlink_location(link), std::nullopt);
  EXPECT_EQ(hyperlink_tooltip(link), "Go");
  EXPECT_EQ(hyperlink_action(link), "ppaction://x");
  // This combination is reported as unsupported; a target that is a # fragment, a given location,
  // or true as the first argument clears it.
  EXPECT_TRUE(is_unsupported_internal_link(false, std::nullopt, "../media/x.bin"));
  EXPECT_FALSE(is_unsupported_internal_link(false, std::nullopt, "#Sheet1!A1"));
  EXPECT_FALSE(is_unsupported_internal_link(false, "Sheet1", "x"));
  EXPECT_FALSE(is_unsupported_internal_link(true, std::nullopt, "http://e.com"));
  EXPECT_EQ(unsupported_link_warning("xl/drawings/drawing1.xml", 3),
            "an object hyperlink to an unsupported internal package part was dropped "
            "(xl/drawings/drawing1.xml, object 3)");
  EXPECT_EQ(target_location("file.xlsx#Sheet1!A1"), "Sheet1!A1");
  EXPECT_EQ(target_location("http://e.com"), std::nullopt);
}

TEST(DrawingHelpers, ChartPositionsMarkersAndColours) {
  const ChartPosition p = chart_anchor_position(parse("<from><x> 0.25 </x><y>1e400</y></from>"));
  // Spaces around a number are accepted. 1e400 is beyond the range of double and gives nullopt,
  // not infinity, and x is still read.
  EXPECT_EQ(p.x, 0.25);
  EXPECT_EQ(p.y, std::nullopt);
  EXPECT_TRUE(is_parent_segment(".."));
  EXPECT_FALSE(is_parent_segment("."));

  EXPECT_EQ(read_marker(parse("<from><col>3</col><colOff>19050</colOff><row>7</row><rowOff>-1</rowOff></from>")),
            (MarkerPosition{3, 7, 2.0f, 0.0f}));
  // Indexes are clamped to the last zero-based column and row of the grid, 16383 and 1048575. A
  // negative index or an unreadable offset becomes 0.
  EXPECT_EQ(read_marker(parse("<from><col>99999</col><row>-4</row><colOff>x</colOff></from>")),
            (MarkerPosition{16'383, 0, 0.0f, 0.0f}));
  EXPECT_EQ(read_marker(parse("<from><row>2000000</row></from>")).row, 1'048'575u);

  EXPECT_EQ(color_element_value(parse(R"(<srgbClr val="00FF00"/>)")), "00FF00");
  EXPECT_EQ(color_element_value(parse(R"(<schemeClr val="accent1"/>)")), "accent1");
  EXPECT_EQ(color_element_value(parse(R"(<sysClr val="window" lastClr="FFFFFF"/>)")), "FFFFFF");
  EXPECT_EQ(color_element_value(parse(R"(<prstClr val="red"/>)")), std::nullopt);
  EXPECT_EQ(child_text_int(parse("<a><n> 12 </n></a>"), "n"), 12);
  EXPECT_EQ(child_text_int(parse("<a><n>1.5</n></a>"), "n"), std::nullopt);
}

TEST(DrawingHelpers, UnitConversions) {
  EXPECT_EQ(pixels_to_emu(-5.0), 0);
  // 1.5 * 9525 is 14287.5, and the half rounds up.
  EXPECT_EQ(pixels_to_emu(1.5), 14'288);
  EXPECT_EQ(pixels_to_emu(1.5f), 14'288);
  EXPECT_EQ(pixels_to_emu(std::numeric_limits<double>::quiet_NaN()), 0);
  // Huge values saturate, because converting an out-of-range double straight to a 64-bit integer
  // is undefined in C++.
  EXPECT_EQ(pixels_to_emu(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(pixels_to_emu(std::numeric_limits<float>::infinity()), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(emu_to_pixels(std::int64_t{9525}), 1.0f);
  EXPECT_EQ(emu_to_pixels(std::int64_t{-9525}), -1.0f);
  // This direction keeps the sign but stops at ten million pixels either way, whereas
  // pixels_to_emu turns a negative size into 0.
  EXPECT_EQ(emu_to_pixels(std::numeric_limits<std::int64_t>::max()), 10'000'000.0f);
  EXPECT_EQ(emu_to_pixels(std::numeric_limits<std::int64_t>::min()), -10'000'000.0f);
  EXPECT_TRUE(is_finite_size(2.0f));
  EXPECT_FALSE(is_finite_size(std::numeric_limits<float>::infinity()));
  EXPECT_EQ(raw_tag_name("<xdr:sp macro=\"\">"), "xdr:sp");
  EXPECT_EQ(raw_tag_name("<br/>"), "br");
  EXPECT_EQ(raw_tag_name("<a>"), "a");
  EXPECT_EQ(non_empty(std::string_view("")), std::nullopt);
  EXPECT_EQ(non_empty(std::string_view("x")), "x");
}

}  // namespace
}  // namespace element_helpers_test
}  // namespace tabloom::package::drawing
