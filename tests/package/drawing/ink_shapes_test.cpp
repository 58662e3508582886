// Tests of ink recognised in freeform shapes and of group transforms.
#include "package/drawing/ink_shapes.h"

#include <gtest/gtest.h>

#include <string>

#include "model/color.h"

namespace tabloom::package::drawing {
namespace ink_shapes_test {
namespace {

// Shape XML is fed to the ink reader, and group XML to a transform reader whose result then places
// the group's members. The ink cases start from a form that is accepted and alter a part or two of
// it, so a refusal points to that alteration. The extents in the XML and the size given to
// anchor_of have to agree, because a mismatch of one pixel is enough for the ink reader to refuse
// the shape.
XmlElement parse(const std::string& xml) {
  auto r = XmlElement::parse(xml);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text);
  return r.ok() ? std::move(r).value() : XmlElement{};
}

// Cell and offsets are fixed and nonzero, so a mapping that lost the anchor's own 4 and 6 pixels
// would show in the results.
model::Anchor anchor_of(float width, float height) {
  model::Anchor a;
  a.cell = core::CellRef{2, 1};
  a.dx = 4.0f;
  a.dy = 6.0f;
  a.width = width;
  a.height = height;
  return a;
}

// The defaults form an accepted stroke that fits anchor_of(100, 50). The attribute strings are
// spliced in raw, so ln_extra, or text appended to path_attrs, must begin with a space to keep the
// XML well formed.
struct InkForm {
  int pen = 3;
  std::string alpha;  // "" for none, else the alpha val
  std::string color = "FF0000";
  long long cx = 952'500;  // 100 px
  std::string path_attrs = R"(w="1000" h="1000" fill="none")";
  std::string points = R"(<a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="500" y="250"/></a:lnTo>)";
  std::string sp_attrs = R"(macro="" textlink="")";
  std::string ln_extra;

  // pen is in pixels and is written in EMU, so 3 becomes a w of 28575. The height is fixed at
  // 476250 EMU, which is 50 px.
  std::string xml() const {
    std::string alpha_el = alpha.empty() ? "" : "<a:alpha val=\"" + alpha + "\"/>";
    std::string clr = alpha.empty() ? "<a:srgbClr val=\"" + color + "\"/>"
                                    : "<a:srgbClr val=\"" + color + "\">" + alpha_el + "</a:srgbClr>";
    return "<xdr:sp xmlns:xdr=\"x\" xmlns:a=\"a\" " + sp_attrs +
           "><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Ink 1\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
           "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"476250\"/></a:xfrm>"
           "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/>"
           "<a:pathLst><a:path " + path_attrs + ">" + points + "</a:path></a:pathLst></a:custGeom><a:noFill/>"
           "<a:ln w=\"" + std::to_string(pen * 9525) + "\" cap=\"flat\"" + ln_extra + "><a:solidFill>" + clr +
           "</a:solidFill><a:miter/></a:ln></xdr:spPr></xdr:sp>";
  }
};

TEST(InkShape, TheSavedFormIsRecognised) {
  const InkForm form;
  const auto shape = read_ink_shape(parse(form.xml()), anchor_of(100, 50));
  ASSERT_TRUE(shape.has_value());
  EXPECT_EQ(shape->kind, model::ShapeKind::Ink);
  // The fill of an ink shape is not a visible colour: its red channel carries the pen width in
  // pixels, here 3.
  EXPECT_EQ(shape->fill, model::Color::rgb(3, 0, 0));
  EXPECT_EQ(shape->line, model::Color::rgb(255, 0, 0));
  // Points are scaled from the 1000 by 1000 path space to the anchor's pixels: 500 / 1000 * 100 is
  // 50, and 250 / 1000 * 50 is 12.5.
  EXPECT_EQ(shape->text, "0,0;50,12.5");
  EXPECT_EQ(shape->anchor, anchor_of(100, 50));
  // The id 2 and the name in the XML are not taken over by the reader.
  EXPECT_EQ(shape->id, 0u);
  EXPECT_FALSE(shape->name.has_value());
}

TEST(InkShape, VariationsThatAreOrAreNotInk) {
  const auto points = [](int n, bool first_move = true) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      // With first_move true, step 0 is a moveTo and the rest are lnTo; with false the two swap.
      // The x values wrap at 1000 to stay inside the path's width.
      const char* step = (i == 0) == first_move ? "moveTo" : "lnTo";
      s += std::string("<a:") + step + "><a:pt x=\"" + std::to_string(i % 1000) + "\" y=\"1\"/></a:" + step + ">";
    }
    return s;
  };
  struct Case {
    const char* what;
    InkForm form;
    bool ink;
  };
  std::vector<Case> cases;
  const auto with = [&](const char* what, bool ink, auto change) {
    InkForm f;
    change(f);
    cases.push_back({what, f, ink});
  };
  // Width and opacity are checked together: 12 px needs the alpha of 45000, while 4 px is refused
  // with it and accepted at 100000.
  with("12 px pen with alpha 45000", true, [](InkForm& f) { f.pen = 12, f.alpha = "45000"; });
  with("12 px pen without alpha", false, [](InkForm& f) { f.pen = 12; });
  with("12 px pen with alpha 100000", false, [](InkForm& f) { f.pen = 12, f.alpha = "100000"; });
  with("4 px pen with alpha 45000", false, [](InkForm& f) { f.pen = 4, f.alpha = "45000"; });
  with("4 px pen with alpha 100000", true, [](InkForm& f) { f.pen = 4, f.alpha = "100000"; });
  with("pen 0", false, [](InkForm& f) { f.pen = 0; });
  with("pen 40", true, [](InkForm& f) { f.pen = 40, f.alpha = "45000"; });
  with("pen 41", false, [](InkForm& f) { f.pen = 41, f.alpha = "45000"; });
  with("pen not a multiple of 9525", false, [](InkForm&) {});  // w edited below
  with("one point", false, [&](InkForm& f) { f.points = points(1); });
  with("20000 points", true, [&](InkForm& f) { f.points = points(20'000); });
  with("20001 points", false, [&](InkForm& f) { f.points = points(20'001); });
  with("first step lnTo", false, [&](InkForm& f) { f.points = points(3, false); });
  with("later moveTo", false, [&](InkForm& f) { f.points = points(2) + "<a:moveTo><a:pt x=\"1\" y=\"1\"/></a:moveTo>"; });
  with("extra attribute on ln", false, [](InkForm& f) { f.ln_extra = " extra=\"1\""; });
  with("cmpd sng", true, [](InkForm& f) { f.ln_extra = " cmpd=\"sng\" algn=\"ctr\""; });
  with("cmpd dbl", false, [](InkForm& f) { f.ln_extra = " cmpd=\"dbl\""; });
  with("macro not empty", false, [](InkForm& f) { f.sp_attrs = "macro=\"m\""; });
  with("path stroke true", true, [](InkForm& f) { f.path_attrs += " stroke=\"1\" extrusionOk=\"0\""; });
  with("path stroke false", false, [](InkForm& f) { f.path_attrs += " stroke=\"false\""; });
  with("path fill norm", false, [](InkForm& f) { f.path_attrs = R"(w="1000" h="1000" fill="norm")"; });
  // 952500 + 9525 is 101 px against an anchor of 100 and is refused, while a difference of 9 EMU
  // is tolerated.
  with("ext one pixel wider", false, [](InkForm& f) { f.cx = 952'500 + 9525; });
  with("ext within tolerance", true, [](InkForm& f) { f.cx = 952'500 + 9; });
  with("eight-digit colour", true, [](InkForm& f) { f.color = "800000FF"; });
  with("bad colour", false, [](InkForm& f) { f.color = "red"; });
  for (const Case& c : cases) {
    std::string xml = c.form.xml();
    // A whole number of pixels cannot produce this width, so the finished XML is patched. The case
    // is found by its label: if the two strings differed, the width would stay at 28575 and the
    // shape would be read as ink.
    if (std::string(c.what) == "pen not a multiple of 9525") {
      xml.replace(xml.find("w=\"28575\""), 9, "w=\"28576\"");
    }
    EXPECT_EQ(read_ink_shape(parse(xml), anchor_of(100, 50)).has_value(), c.ink) << c.what;
  }
}

TEST(InkShape, TextBoxesAndOtherShapesAreNotInk) {
  std::string xml = InkForm{}.xml();
  xml.replace(xml.find("<xdr:cNvSpPr/>"), 14, "<xdr:cNvSpPr txBox=\"1\"/>");
  EXPECT_FALSE(read_ink_shape(parse(xml), anchor_of(100, 50)).has_value());
  EXPECT_FALSE(read_ink_shape(parse("<sp><spPr><prstGeom prst=\"rect\"/></spPr></sp>"), anchor_of(100, 50)));
  EXPECT_FALSE(read_ink_shape(parse(InkForm{}.xml()), anchor_of(0, 50)).has_value());
}

// By default the child space starts at (100, 200) and spans 1000 by 2000. The group's own off and
// ext play no part in the expected positions, which follow the anchor.
XmlElement group(const std::string& xfrm_attrs, const std::string& ch_ext = R"(cx="1000" cy="2000")") {
  return parse("<grpSp><grpSpPr><xfrm" + xfrm_attrs + "><off x=\"5\" y=\"5\"/><ext cx=\"10\" cy=\"10\"/>"
               "<chOff x=\"100\" y=\"200\"/><chExt " + ch_ext + "/></xfrm></grpSpPr></grpSp>");
}

TEST(GroupTransform, ReadAndMap) {
  const auto t = read_group_transform(group(""), anchor_of(100, 50));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->ch_off_x, 100);
  EXPECT_EQ(t->ch_ext_cy, 2000);

  const auto member = [](const std::string& off, const std::string& ext, const std::string& attrs = "") {
    return parse("<sp><spPr><xfrm" + attrs + "><off " + off + "/><ext " + ext + "/></xfrm></spPr></sp>");
  };
  const auto a = map_child_transform(*t, member(R"(x="600" y="1200")", R"(cx="100" cy="400")"));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->cell, (core::CellRef{2, 1}));
  // (600 - 100) / 1000 * 100 adds 50 to dx, and (1200 - 200) / 2000 * 50 adds 25 to dy. Sizes use
  // the same scales, so 100 by 400 becomes 10 by 10.
  EXPECT_FLOAT_EQ(a->dx, 4.0f + 50.0f);
  EXPECT_FLOAT_EQ(a->dy, 6.0f + 25.0f);
  EXPECT_FLOAT_EQ(a->width, 10.0f);
  EXPECT_FLOAT_EQ(a->height, 10.0f);

  const auto left = map_child_transform(*t, member(R"(x="0" y="200")", R"(cx="0" cy="0")"));
  ASSERT_TRUE(left.has_value());
  // A member left of the child origin keeps its negative offset, (0 - 100) / 1000 * 100 = -10, and
  // a zero size is accepted.
  EXPECT_FLOAT_EQ(left->dx, 4.0f - 10.0f);
  const auto far = map_child_transform(*t, member(R"(x="-9000000000000000000" y="0")", R"(cx="1" cy="1")"));
  ASSERT_TRUE(far.has_value());
  // The limit holds for the final offset: adding the anchor's 4 pixels after clamping would give
  // -9999996.
  EXPECT_EQ(far->dx, -10'000'000.0f);

  EXPECT_FALSE(map_child_transform(*t, member(R"(x="0" y="0")", R"(cx="-1" cy="1")")));
  EXPECT_FALSE(map_child_transform(*t, member(R"(x="0" y="0")", R"(cx="1" cy="1")", " rot=\"60000\"")));
  EXPECT_FALSE(map_child_transform(*t, member(R"(x="0" y="0")", R"(cx="1" cy="1")", " flipV=\"1\"")));
  EXPECT_FALSE(map_child_transform(*t, member(R"(x="0")", R"(cx="1" cy="1")")));
  // A transform directly under graphicFrame, or inside a group's grpSpPr, is not mapped; the
  // accepted members keep theirs in spPr.
  EXPECT_FALSE(map_child_transform(
      *t, parse("<graphicFrame><xfrm><off x=\"0\" y=\"0\"/><ext cx=\"1\" cy=\"1\"/></xfrm></graphicFrame>")));
  EXPECT_FALSE(map_child_transform(*t, group("")));
}

TEST(GroupTransform, RotatedFlippedOrEmptyGroupsAreNotMapped) {
  EXPECT_FALSE(read_group_transform(group(" rot=\"5400000\""), anchor_of(100, 50)));
  EXPECT_TRUE(read_group_transform(group(" rot=\"0\""), anchor_of(100, 50)));
  EXPECT_FALSE(read_group_transform(group(" flipH=\"true\""), anchor_of(100, 50)));
  // The child extent is a divisor in the mapping, so a group with a zero or missing one is refused
  // before any member is placed.
  EXPECT_FALSE(read_group_transform(group("", R"(cx="0" cy="5")"), anchor_of(100, 50)));
  EXPECT_FALSE(read_group_transform(group("", R"(cx="5")"), anchor_of(100, 50)));
  EXPECT_FALSE(read_group_transform(group(""), anchor_of(0, 50)));
  EXPECT_FALSE(read_group_transform(parse("<grpSp/>"), anchor_of(100, 50)));
}

}  // namespace
}  // namespace ink_shapes_test
}  // namespace tabloom::package::drawing
