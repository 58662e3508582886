// Tests of the XML element tree: local names, text and references, tolerant
// closing, encodings, limits, streaming, errors with byte offsets.
#include "package/xml/element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabloom::package {
namespace element_test {
namespace {

// Runs XML strings through XmlElement::parse and parse_with_limits and compares the tree, or the
// error text, with literal expectations. parse_ok and parse_error wrap the two outcomes so that a
// table of cases needs one line of checking, and nested builds deep documents for the limit tests.
// The streaming tests pass a handler that receives elements by value, then look both at what the
// handler saw and at what stayed in the tree. The last tests cover typed attribute access, child
// lookup, and trees too deep for recursion.
XmlElement parse_ok(std::string_view xml, const XmlLimits& limits = {}) {
  auto result = XmlElement::parse(xml, limits);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text);
  // A failed parse has already marked the test as failed; the empty element lets the caller's
  // remaining checks run without reading a value that is not there.
  return result.ok() ? std::move(result).value() : XmlElement{};
}

std::string parse_error(std::string_view xml, const XmlLimits& limits = {}) {
  auto result = XmlElement::parse(xml, limits);
  // No parse error has this text, so an unexpected success shows up as a mismatch in the caller's
  // comparison.
  if (result.ok()) return "(parsed)";
  EXPECT_EQ(result.error().kind, XlsxErrorKind::Xml);
  return result.error().text;
}

// The start tags are left open on purpose: the parser accepts input that ends inside open
// elements, so the result still parses when the depth is allowed.
std::string nested(int depth, std::string_view inner = "") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<e>";
  s += inner;
  return s;
}

TEST(XmlElement, PrefixesAreDroppedAndNamespaceDeclarationsAreNotAttributes) {
  const XmlElement root = parse_ok(
      R"(<x:worksheet xmlns="u1" xmlns:x="u2" x:id="7" r:embed="rId1"><a:p/></x:worksheet>)");
  EXPECT_EQ(root.name, "worksheet");
  // Four attributes are written. The two xmlns declarations drop out, and x:id and r:embed stay
  // under their local names.
  ASSERT_EQ(root.attributes.size(), 2u);
  EXPECT_EQ(root.attributes[0], (XmlAttribute{"id", "7"}));
  EXPECT_EQ(root.attr("embed"), "rId1");
  ASSERT_NE(root.child("p"), nullptr);
}

struct TextCase {
  const char* xml;
  const char* text;
};

TEST(XmlElement, TextOfTheRootElement) {
  // Text on both sides of a child, comment or instruction is joined. A reference is decoded only
  // when it names an allowed character, so &#9; becomes a tab while &#27; stays as its five
  // characters, and the hex marker must be a lower-case x. Line ends become \n in plain text but
  // stay \r\n inside CDATA. In a\r\x02\nb the dropped control character still keeps \r and \n
  // apart, so two line feeds result rather than one.
  const TextCase cases[] = {
      {"<a>one<b/>two</a>", "onetwo"},
      {"<a>\n  <b/>\n  <c/>\n</a>", "\n  \n  \n"},
      {"<a>&amp;&lt;&gt;&#65;&nbsp;&#xD800;</a>", "&<>A&nbsp;&#xD800;"},
      {"<a>&quot;&apos;&#x41;&#X41;</a>", "\"'A&#X41;"},
      // A reference to a character XML does not allow stays as written.
      {"<a>&#27;[2J&#x1B;&#9;&#x7;&#xFFFE;</a>", "&#27;[2J&#x1B;\t&#x7;&#xFFFE;"},
      {"<a>tab\tline\ncr\r\n</a>", "tab\tline\ncr\n"},
      // Control characters XML does not allow, written as they are, are left
      // out; the rest of the text is kept.
      {"<a>title\x1b]0;x\x07 end</a>", "title]0;x end"},
      {"<a>\x01" "a\r\x02\nb\x1f<![CDATA[c\x1b" "d]]></a>", "a\n\nbcd"},
      {"<a>AT&T rocks & rolls</a>", "AT&T rocks & rolls"},
      {"<a>x\r\ny\rz</a>", "x\ny\nz"},
      {"<a><![CDATA[<b>&amp;\r\n]]></a>", "<b>&amp;\r\n"},
      {"<a>one<!-- note -->two<?pi x?></a>", "onetwo"},
      {"<?xml version=\"1.0\"?>\n<a>v</a>\n", "v"},
      {"<a>caf\xC3\xA9 \xF0\x9F\x98\x80</a>", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(parse_ok(c.xml).text, c.text) << c.xml;
}

struct AttrCase {
  const char* xml;
  const char* value;
};

TEST(XmlElement, AttributeValuesAreNormalised) {
  // A line break or tab written as it is becomes a space, with \r\n giving a single one, while
  // &#10; gives a real line feed. One unknown reference leaves the whole value as written: in
  // x&nbsp;y\n even the line feed is not turned into a space. A byte that is not UTF-8 becomes
  // U+FFFD here, whereas in character data it is an error.
  const AttrCase cases[] = {
      {"<a v=\"x&#10;y\"/>", "x\ny"},
      {"<a v=\"\x1b[2J ok\x07\"/>", "[2J ok"},
      {"<a v=\"t\x01&amp;\x02x\"/>", "t&x"},
      {"<a v=\"x\ny\"/>", "x y"},
      {"<a v=\"x\r\ny\tz\"/>", "x y z"},
      {"<a v=\"&lt;&amp;&gt;&quot;&apos;\"/>", "<&>\"'"},
      {"<a v=\"x&nbsp;y\n\"/>", "x&nbsp;y\n"},
      {"<a v='single \"quoted\"'/>", "single \"quoted\""},
      {"<a v=\"bad\xFF\"/>", "bad\xEF\xBF\xBD"},
      {"<a v=\"\"/>", ""},
  };
  for (const AttrCase& c : cases) EXPECT_EQ(parse_ok(c.xml).attr("v"), c.value) << c.xml;
}

TEST(XmlElement, MalformedAttributesAreSkippedAndDuplicatesKept) {
  // b has no value and c has no quotes, so both are passed over without an error. Both d
  // attributes stay in the list, and attr() returns the first.
  const XmlElement a = parse_ok("<a b c=1 d=\"2\" d=\"3\"/>");
  ASSERT_EQ(a.attributes.size(), 2u);
  EXPECT_EQ(a.attr("d"), "2");
  EXPECT_EQ(a.attributes[1].value, "3");
}

TEST(XmlElement, EndTagsAreNotMatched) {
  // </c> closes b in spite of the other name, so d becomes a sibling of b and not its child.
  const XmlElement root = parse_ok("<a><b></c><d/></a>");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].name, "b");
  EXPECT_EQ(root.children[1].name, "d");

  // The end of the input closes whatever is still open.
  const XmlElement truncated = parse_ok("<a><b>");
  ASSERT_EQ(truncated.children.size(), 1u);
  EXPECT_EQ(truncated.children[0].name, "b");

  // An end tag with nothing open is ignored, before the root as well as after it.
  const XmlElement extra_end = parse_ok("</x><a/></y>");
  EXPECT_EQ(extra_end.name, "a");
}

TEST(XmlElement, OnlyTheFirstTopLevelElementIsKept) {
  const XmlElement root = parse_ok("<a>1</a><b>2</b>");
  EXPECT_EQ(root.name, "a");
  EXPECT_EQ(root.text, "1");
}

TEST(XmlElement, ErrorsNameTheByteOffset) {
  // Offsets count bytes from the start of the input and mark where the faulty construct begins,
  // not where the input ran out. The unclosed value is reported at its opening quote: <a> takes
  // bytes 0 to 2, <b starts at 3, c is at 6 and the quote at 8. The XML declaration is 21 bytes
  // and the line feed one, which puts the DOCTYPE at 22. The declaration is refused in lower case
  // too, and before any entity in it could be used.
  const struct {
    const char* xml;
    const char* error;
  } cases[] = {
      {"", "no root element"},
      {"<?xml version=\"1.0\"?><!-- only a comment -->", "no root element"},
      {"<a>x < y</a>", "invalid tag name at byte 5"},
      {"<a><b c=\"1></a>", "unclosed attribute value at byte 8"},
      {"<a><!-- open", "unclosed comment at byte 3"},
      {"<a><![CDATA[x", "unclosed CDATA section at byte 3"},
      {"<a><?pi", "unclosed processing instruction at byte 3"},
      {"<a><b", "unclosed tag at byte 3"},
      {"<a></b", "unclosed end tag at byte 3"},
      {"<a><!ELEMENT x></a>", "invalid markup declaration at byte 3"},
      {"<a>ok\xC3(</a>", "invalid UTF-8 in character data at byte 5"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
       "a document type declaration (DOCTYPE) is not allowed at byte 22"},
      {"<!doctype a SYSTEM \"file:///etc/passwd\"><a/>",
       "a document type declaration (DOCTYPE) is not allowed at byte 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.xml), c.error) << c.xml;
}

TEST(XmlElement, DepthLimit) {
  EXPECT_EQ(parse_ok(nested(256)).name, "e");
  // The default limit is 256 open elements. An empty tag one level further down is still accepted,
  // while a start tag there is refused.
  EXPECT_EQ(parse_ok(nested(256, "<leaf/>")).name, "e");
  EXPECT_EQ(parse_error(nested(257)), "XML nested too deeply");
  XmlLimits shallow;
  shallow.max_depth = 3;
  EXPECT_EQ(parse_ok(nested(3), shallow).name, "e");
  EXPECT_EQ(parse_error(nested(4), shallow), "XML nested too deeply");
}

TEST(XmlElement, ElementLimitCountsHeldElements) {
  XmlLimits limits;
  limits.max_elements = 4;
  // The root is not counted: two a, one b and the a inside it make exactly 4. In the same way
  // nested(4, "<x/>") holds three inner e and one x, which is 4 and over its limit of 3.
  EXPECT_TRUE(XmlElement::parse("<r><a/><a/><b><a/></b></r>", limits).ok());
  EXPECT_EQ(parse_error("<r><a/><a/><b><a/><a/></b></r>", limits), "the part holds more than 4 elements");
  EXPECT_EQ(parse_error(nested(4, "<x/>"), [] {
              XmlLimits l;
              l.max_elements = 3;
              return l;
            }()),
            "the part holds more than 3 elements");

  // Twenty rows of three elements are far more than the limit of 4, but a streamed row no longer
  // counts once it is handed over. At the peak data, one row and its two cells are held, which is
  // exactly 4.
  std::string rows = "<sheet><data>";
  for (int i = 0; i < 20; ++i) rows += "<row><c/><c/></row>";
  rows += "</data></sheet>";
  int streamed = 0;
  auto result = XmlElement::parse_with_limits(
      rows, {"row"},
      [&](XmlElement row) -> XlsxResult<void> {
        EXPECT_EQ(row.children.size(), 2u);
        ++streamed;
        return {};
      },
      limits);
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(streamed, 20);
  // The rows went to the handler and were not also kept, so their parent ends up empty.
  EXPECT_TRUE(result->child_path({"data"})->children.empty());
  // The same text without streaming holds every row at once and goes over the limit.
  EXPECT_EQ(XmlElement::parse(rows, limits).ok(), false);
}

TEST(XmlElement, AttributeAndTextLimits) {
  XmlLimits limits;
  limits.max_attributes = 2;
  EXPECT_TRUE(XmlElement::parse("<a x=\"1\" y=\"2\"/>", limits).ok());
  // The offset is that of the tag, byte 3, and not of the third attribute.
  EXPECT_EQ(parse_error("<r><a x=\"1\" y=\"2\" z=\"3\"/></r>", limits), "more than 2 attributes in one tag at byte 3");
  limits = {};
  limits.max_text_bytes = 4;
  EXPECT_EQ(parse_ok("<a>abcd</a>", limits).text, "abcd");
  // The limit applies to the sum of the pieces: ab, the decoded & and cd make 5 bytes, though none
  // of them alone is longer than 4.
  EXPECT_EQ(parse_error("<a>ab&amp;cd</a>", limits), "an element's text is longer than 4 bytes");
  EXPECT_EQ(parse_error("<a><![CDATA[abcde]]></a>", limits), "an element's text is longer than 4 bytes");
}

TEST(XmlElement, StreamedElementsLeaveTheTreeInOrderAndHandlerErrorsPassThrough) {
  std::vector<std::string> seen;
  auto result = XmlElement::parse_with_limits(
      "<sst><si><t>a</t></si><x/><si><t>b</t></si><si><t>c</t></si></sst>", {"si"},
      [&](XmlElement si) -> XlsxResult<void> {
        seen.push_back(si.child("t")->text);
        // An error from the handler has to end the parse at once: "c" must not appear in the list
        // below, and the error comes back with no offset or prefix added.
        if (seen.size() == 2) return XlsxError::invalid("stop");
        return {};
      });
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), XlsxError::invalid("stop"));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));

  // The root itself is never streamed, and nested streamed names go one by one.
  int calls = 0;
  auto root = XmlElement::parse_with_limits("<si><si/><si/></si>", {"si"}, [&](XmlElement) -> XlsxResult<void> {
    ++calls;
    return {};
  });
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(root->name, "si");
  EXPECT_EQ(calls, 2);
}

TEST(XmlElement, Utf16InputIsDecoded) {
  const std::u16string doc = u"<a v=\"\u00e9\">x\u20ac</a>";
  std::string le, be;
  for (char16_t u : doc) {
    // Each unit is split by hand so that the bytes do not depend on the machine's own order:
    // U+20AC is AC 20 in le and 20 AC in be.
    le += static_cast<char>(u & 0xFF), le += static_cast<char>(u >> 8);
    be += static_cast<char>(u >> 8), be += static_cast<char>(u & 0xFF);
  }
  // Each order is tried with and without a byte order mark; without one the parser has to find the
  // order from the text itself.
  for (const std::string& bytes : {"\xFF\xFE" + le, le, "\xFE\xFF" + be, be}) {
    const XmlElement a = parse_ok(bytes);
    EXPECT_EQ(a.attr("v"), "\xC3\xA9");
    EXPECT_EQ(a.text, "x\xE2\x82\xAC");
  }
  EXPECT_EQ(parse_ok("\xEF\xBB\xBF<a>1</a>").text, "1");
}

TEST(XmlElement, Accessors) {
  const XmlElement e = parse_ok(
      R"(<e b1=" true " b2="TRUE" b3="t" b4="yes" b5="off" i1=" 42 " i2="+7" i3="4.0" i4="9223372036854775808"
            i5="-9223372036854775808" i6="+-1" u1="-0" u2="4294967295" u3="4294967296" u4="+12"
            f1="1e3" f2=".5" f3="5." f4="1e400" f5="NaN" f6="." f7=" -2.5E-1 " f8="inf" f9="1e-400" dup="1" dup="2">
         <c val="x"/><c val="y"/><d><e><f/></e></d><g/></e>)");
  // Boolean words are trimmed but compared with case, so " true " and "t" count while "TRUE" and
  // "yes" give no value.
  EXPECT_EQ(e.attr_bool("b1"), true);
  EXPECT_EQ(e.attr_bool("b2"), std::nullopt);
  EXPECT_EQ(e.attr_bool("b3"), true);
  EXPECT_EQ(e.attr_bool("b4"), std::nullopt);
  EXPECT_EQ(e.attr_bool("b5"), false);
  EXPECT_EQ(e.attr_bool("missing"), std::nullopt);
  // The default stands in for an unreadable value as well as a missing one, but a readable "off"
  // wins over it.
  EXPECT_TRUE(e.attr_bool_or("b4", true));
  EXPECT_FALSE(e.attr_bool_or("b5", true));
  EXPECT_EQ(e.attr_int("i1"), 42);
  EXPECT_EQ(e.attr_int("i2"), 7);
  EXPECT_EQ(e.attr_int("i3"), std::nullopt);
  // i4 is one more than the largest int64 and gives no value instead of wrapping or clamping; i5
  // is the smallest and still fits.
  EXPECT_EQ(e.attr_int("i4"), std::nullopt);
  EXPECT_EQ(e.attr_int("i5"), INT64_MIN);
  // One leading plus is allowed, and what follows it may not bring a second sign.
  EXPECT_EQ(e.attr_int("i6"), std::nullopt);
  // For unsigned values a minus sign is refused even before zero.
  EXPECT_EQ(e.attr_u32("u1"), std::nullopt);
  EXPECT_EQ(e.attr_u32("u2"), 4294967295u);
  EXPECT_EQ(e.attr_u32("u3"), std::nullopt);
  EXPECT_EQ(e.attr_u32("u4"), 12u);
  EXPECT_EQ(e.attr_f64("f1"), 1000.0);
  EXPECT_EQ(e.attr_f64("f2"), 0.5);
  EXPECT_EQ(e.attr_f64("f3"), 5.0);
  // A value too large for a double gives nothing, while f9, too small for one, reads as 0.0. The
  // words NaN and inf are not taken as numbers.
  EXPECT_EQ(e.attr_f64("f4"), std::nullopt);
  EXPECT_EQ(e.attr_f64("f5"), std::nullopt);
  EXPECT_EQ(e.attr_f64("f6"), std::nullopt);
  EXPECT_EQ(e.attr_f64("f7"), -0.25);
  EXPECT_EQ(e.attr_f64("f8"), std::nullopt);
  EXPECT_EQ(e.attr_f64("f9"), 0.0);
  EXPECT_EQ(e.attr("dup"), "1");

  EXPECT_EQ(e.child("c")->attr("val"), "x");
  EXPECT_EQ(e.child_val("c"), "x");
  EXPECT_EQ(e.child_val("g"), std::nullopt);
  // Two c children exist, so there is no only one. The address check on g shows that lookups point
  // into the tree and do not return copies.
  EXPECT_EQ(e.only_child("c"), nullptr);
  EXPECT_EQ(e.only_child("g"), &e.children[3]);
  EXPECT_EQ(e.children_named("c").count(), 2u);
  std::vector<std::string> vals;
  for (const XmlElement& c : e.children_named("c")) vals.emplace_back(*c.attr("val"));
  EXPECT_EQ(vals, (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(e.children_named("zz").empty());
  EXPECT_EQ(e.child_path({"d", "e", "f"})->name, "f");
  EXPECT_EQ(e.child_path({"d", "x", "f"}), nullptr);
  // An empty path takes no step and returns the element itself.
  EXPECT_EQ(e.child_path({}), &e);
  EXPECT_TRUE(e.children_within({"c", "d", "g"}));
  EXPECT_FALSE(e.children_within({"c", "d"}));
  EXPECT_TRUE(e.child("g")->attrs_within({}));
  EXPECT_TRUE(e.child("c")->attrs_within({"val"}));
  EXPECT_FALSE(e.child("c")->attrs_within({"x"}));
  // The element itself is not counted: c, c, d, e, f and g make 6.
  EXPECT_EQ(e.descendant_count(), 6u);
}

TEST(XmlElement, DeepTreesCopyCompareAndDestroyWithoutRecursion) {
  // Built by hand far deeper than a parse allows, to show nothing recurses per level.
  XmlElement root("r");
  XmlElement* at = &root;
  for (int i = 0; i < 200'000; ++i) {
    // Each element gets a single child, so no children vector grows again once at points into it
    // and the pointer stays valid.
    at->children.emplace_back("n");
    at = &at->children.back();
  }
  EXPECT_EQ(root.descendant_count(), 200'000u);
  XmlElement copy = root;
  EXPECT_TRUE(copy == root);
  // at still points into root, so this changes only the original, at its very deepest element: the
  // copy must share nothing with it, and the comparison must go all the way down.
  at->text = "changed";
  EXPECT_FALSE(copy == root);
  // The source lives inside the target's own children, so it has to be taken out before those are
  // destroyed. One level is lost, which leaves 199,999.
  copy = std::move(copy.children[0]);  // assigning a part of itself
  EXPECT_EQ(copy.descendant_count(), 199'999u);
  XmlElement inner = std::move(copy.children[0]);
  EXPECT_EQ(inner.descendant_count(), 199'998u);
  // Moving an element out also empties the children of the one left behind.
  EXPECT_TRUE(copy.children[0].children.empty());
}

}  // namespace
}  // namespace element_test
}  // namespace tabloom::package
