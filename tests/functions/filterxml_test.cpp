// FILTERXML: node selection and the typing of node texts, the shape of the
// result, namespaces and prefixes, and every refusal of an untrusted text:
// lengths, nesting, the node budget, document type declarations, entities
// and expressions that are not node-sets.
#include <cstdlib>
#include <string>

#include "query_test_util.h"

namespace tabloom::functions {
namespace filterxml_test {
namespace {

using namespace query_testing;

struct Case {
  std::string xml;
  std::string xpath;
  Value expected;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const Value got = run_filterxml(c.xml, c.xpath);
    EXPECT_EQ(got, c.expected) << c.xml.substr(0, 80) << " | " << c.xpath << " gave " << show(got);
  }
}

const std::string kThree = "<r><a>1</a><a>x</a><a>TRUE</a></r>";

TEST(FilterXmlTest, SelectsAndTypes) {
  expect_cases({
      {kThree, "//a", column_of({num(1), txt("x"), boolean(true)})},
      {kThree, "//a[1]", num(1)},
      {kThree, "/r/a[last()]", boolean(true)},
      {kThree, "//a[. = 'x']", txt("x")},
      {kThree, "//a[position() > 1]", column_of({txt("x"), boolean(true)})},
      {kThree, "(//a)[2] | //a[1]", column_of({num(1), txt("x")})},  // document order
      {"<r><a id='7'/><a id=\"b\"/></r>", "//a/@id", column_of({num(7), txt("b")})},
      {"<r><a>  12.5 </a></r>", "//a", num(12.5)},
      {"<r><a>'12</a></r>", "//a", txt("'12")},
      {"<r><a>#n/a</a><a>#DIV/0!</a></r>", "//a", column_of({txt("#n/a"), txt("#DIV/0!")})},
      {"<r><a>50%</a><a>1/2/2024</a><a>false</a></r>", "//a", column_of({num(0.5), num(45293), boolean(false)})},
      // Only the element's own text children count, CDATA included.
      {"<r><a>x<b>y</b>z</a></r>", "//a", txt("xz")},
      {"<r><a><![CDATA[<1>]]>2</a></r>", "//a", txt("<1>2")},
      {"<r><a>&lt;&#65;&#x42;&amp;&quot;&apos;&gt;</a></r>", "//a", txt("<AB&\"'>")},
      {"<r><a v='&#10;x&#9;'/></r>", "//a/@v", txt("x")},
      // Empty texts: an error in the result, or the result when alone.
      {"<r><a> </a><a/><a>3</a></r>", "//a", column_of({kValue, kValue, num(3)})},
      {"<r><a>\n \t</a></r>", "//a", kValue},
      {"<r><a>1</a></r>", "//a/text()", kValue},
      {"<r><a>1</a><a>2</a></r>", "//a/text()", column_of({kValue, kValue})},
      {"<r>1</r>", "/", kValue},
      {"<r><!--c--></r>", "//comment()", kValue},
      // Results that are not node-sets, or empty ones.
      {kThree, "count(//a)", kValue},
      {kThree, "string(//a)", kValue},
      {kThree, "//a = 1", kValue},
      {kThree, "//b", kValue},
      {kThree, "$x", kValue},
      {kThree, "//a[", kValue},
      {kThree, "//a[b[c]]", kValue},
      {kThree, "//a[1][2]", kValue},  // passes the scan; selects nothing
      {kThree, "//a[1][1]", num(1)},
      {kThree, "//", kValue},
      {kThree, "   ", kValue},
  });
}

TEST(FilterXmlTest, DateSystem) {
  EXPECT_EQ(run_filterxml("<r>1/2/2024</r>", "/r", true), num(45293 - 1462));
}

TEST(FilterXmlTest, Namespaces) {
  const std::string with_default = "<feed xmlns='urn:f'><item>1</item><item>2</item></feed>";
  const std::string prefixed = "<r xmlns:p='urn:p'><p:item>1</p:item><item>2</item></r>";
  expect_cases({
      {with_default, "//item", column_of({num(1), num(2)})},
      {with_default, "//*[namespace-uri() = '']", kValue},
      {with_default, "//item['namespace-uri']", kValue},
      {"<feed xmlns=''><item>1</item></feed>", "//item[namespace-uri() = '']", num(1)},
      {prefixed, "//p:item", num(1)},
      {prefixed, "//item", num(2)},
      {prefixed, "//q:item", kValue},
      {prefixed, "//child::item", num(2)},
      {prefixed, "//*[local-name() = 'item']", column_of({num(1), num(2)})},
      {prefixed, "//item['q:x']", num(2)},  // prefixes inside literals are not checked
      {"<r xml:lang='en'>1</r>", "//@xml:lang", txt("en")},
      // A prefix bound twice to different names, even if never used.
      {"<r><a xmlns:p='urn:1'/><b xmlns:p='urn:2'/></r>", "//a", kValue},
      {"<r><a xmlns:p='urn:1'/><b xmlns:p='urn:1'>2</b></r>", "//b", num(2)},
      {"<r xmlns:p='urn:&amp;'><p:a>3</p:a></r>", "//p:a", num(3)},
  });
}

TEST(FilterXmlTest, RefusedDocuments) {
  expect_cases({
      {"<!DOCTYPE r><r>1</r>", "/r", kValue},
      {"<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r>&e;</r>", "/r", kValue},
      {"<!DOCTYPE r [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;'>]><r>&b;</r>", "/r", kValue},
      {"<r>&e;</r>", "/r", kValue},       // no entity but the predefined ones
      {"<r>a & b</r>", "/r", kValue},
      {"<r a='&e;'/>", "/r", kValue},
      {"<r>&#0;</r>", "/r", kValue},
      {"<r>&#xD800;</r>", "/r", kValue},
      {"<r>&#x110000;</r>", "/r", kValue},
      {"<r><a></r>", "/r", kValue},
      {"<r>", "/r", kValue},
      {"<r></a>", "/r", kValue},
      {"<r/><s/>", "/r", kValue},
      {"text<r/>", "/r", kValue},
      {"<r/>text", "/r", kValue},
      {"<!-- only a comment -->", "/", kValue},
      {"<r a='1' a='2'/>", "/r", kValue},
      {"<r a=1/>", "/r", kValue},
      {" <?xml version='1.0'?><r>1</r>", "/r", kValue},
      {"<?xml version='1.0'?>\n<r>1</r>\n", "/r", num(1)},
      {std::string("<r>1\0</r>", 9), "/r", kValue},
  });
}

TEST(FilterXmlTest, ExpressionShape) {
  expect_cases({
      // Brackets and parentheses inside literals are not counted; a
      // non-empty literal as a predicate holds.
      {kThree, "//a[')']", column_of({num(1), txt("x"), boolean(true)})},
      {kThree, "//a[\"]\"]", column_of({num(1), txt("x"), boolean(true)})},
      {kThree, "//a[(1)]", num(1)},
      {kThree, "//a)", kValue},
      {kThree, "//a]", kValue},
      {kThree, "(//a", kValue},
      {kThree, "//a['x", kValue},
      {kThree, std::string(32, '(') + "//a[1]" + std::string(32, ')'), num(1)},
      {kThree, std::string(33, '(') + "//a[1]" + std::string(33, ')'), kValue},
      // Deep expressions without parentheses stay within the evaluator's own bounds.
      {kThree, "//a[" + std::string(1'000, '-') + "1]", num(1)},
      {kThree, "//a[" + std::string(1'018, '-') + "1]", num(1)},  // 1,024 bytes
  });
}

TEST(FilterXmlTest, Limits) {
  // An xml text of exactly 32,767 bytes passes; one more byte does not.
  const std::string head = "<r>5";
  const std::string tail = "</r>";
  std::string fits = head + std::string(32'767 - head.size() - tail.size(), ' ') + tail;
  ASSERT_EQ(fits.size(), 32'767u);
  EXPECT_EQ(run_filterxml(fits, "/r"), num(5));
  EXPECT_EQ(run_filterxml(" " + fits, "/r"), kValue);
  EXPECT_EQ(run_filterxml("", "/r"), kValue);
  // An xpath text of 1,024 bytes passes; 1,025 do not.
  const std::string path = "/r" + std::string(1'022, ' ');
  EXPECT_EQ(run_filterxml("<r>5</r>", path), num(5));
  EXPECT_EQ(run_filterxml("<r>5</r>", path + " "), kValue);
  EXPECT_EQ(run_filterxml("<r>5</r>", ""), kValue);

  // Nesting: 64 open elements pass, 65 do not.
  const auto nested = [](int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<e>";
    xml += "7";
    for (int i = 0; i < depth; ++i) xml += "</e>";
    return xml;
  };
  EXPECT_EQ(run_filterxml(nested(64), "//e[not(e)]"), num(7));
  EXPECT_EQ(run_filterxml(nested(65), "//e[not(e)]"), kValue);
  EXPECT_EQ(run_filterxml(nested(4'000), "/e"), kValue);

  // Node budget: a root with n children on their own lines counts
  // 1 + 1 + 3n + 1; 84 children (255) pass, 85 (258) do not.
  const auto lines = [](int children) {
    std::string xml = "<r>";
    for (int i = 0; i < children; ++i) xml += "\n<a>" + std::to_string(i) + "</a>";
    return xml + "\n</r>";
  };
  const Value passed = run_filterxml(lines(84), "//a");
  ASSERT_TRUE(passed.is_array());
  EXPECT_EQ(passed.array_value().rows(), 84u);
  EXPECT_EQ(*passed.array_value().get(83, 0), num(83));
  EXPECT_EQ(run_filterxml(lines(85), "//a"), kValue);
  // Attributes, comments and references count too: 1 + root + 127 x
  // (element + attribute) = 256 passes; another attribute does not.
  std::string attributes = "<r>";
  for (int i = 0; i < 127; ++i) attributes += "<a v='" + std::to_string(i) + "'/>";
  attributes += "</r>";
  EXPECT_EQ(run_filterxml(attributes, "//a[last()]/@v"), num(126));
  EXPECT_EQ(run_filterxml(attributes.replace(3, 0, "<!---->"), "//a[last()]/@v"), kValue);
  // A text of 254 references is 254 pieces: 1 + root + 254 = 256.
  std::string references = "<r>";
  for (int i = 0; i < 254; ++i) references += "&#49;";
  // The 254 ones read as the double nearest to them (as strtod reads them).
  EXPECT_EQ(run_filterxml(references + "</r>", "/r"), num(std::strtod(std::string(254, '1').c_str(), nullptr)));
  EXPECT_EQ(run_filterxml(references + "x</r>", "/r"), kValue);
}

TEST(FilterXmlTest, ArgumentErrorsAndLifting) {
  QueryContext context;
  std::vector<FunctionArg> args{FunctionArg::from_value(err(CellError::Div0)), FunctionArg::from_value(err(CellError::NA))};
  EXPECT_EQ(filterxml_function(args, context), err(CellError::Div0));
  args[0] = FunctionArg::from_value(txt("<r>1</r>"));
  EXPECT_EQ(filterxml_function(args, context), err(CellError::NA));
  // A number is read as its General text.
  args[0] = FunctionArg::from_value(num(5));
  args[1] = FunctionArg::from_value(txt("/r"));
  EXPECT_EQ(filterxml_function(args, context), kValue);
}

}  // namespace
}  // namespace filterxml_test
}  // namespace tabloom::functions
