// The PDF object parser, its accessors and its budgets.
#include "pdf/object.h"

#include <gtest/gtest.h>

#include <string>

namespace tabloom::pdf {
namespace {

// Parses one object from the start of the text and ignores whatever follows it, so a returned
// value only shows that a prefix was readable.
std::optional<PdfObject> parse(std::string_view text, ObjectParser* out = nullptr) {
  ObjectParser p(as_bytes(text), 0);
  std::optional<PdfObject> o = p.parse_object(0);
  if (out != nullptr) *out = p;
  return o;
}

TEST(PdfObjectParser, ReferencesAndNumbers) {
  std::optional<PdfObject> r = parse("1 0 R");
  ASSERT_TRUE(r && r->kind == PdfKind::Reference);
  EXPECT_EQ(r->ref, (ObjectId{1, 0}));

  // Not a reference: the cursor goes back after the first number.
  const std::string text = "1 0 2";
  // One parser serves all three calls. The look-ahead for a reference reads past the first number,
  // and the next call must still find the 0.
  ObjectParser p(as_bytes(text), 0);
  for (const char* expected : {"1", "0", "2"}) {
    std::optional<PdfObject> n = p.parse_object(0);
    ASSERT_TRUE(n && n->kind == PdfKind::Number);
    EXPECT_EQ(n->text, expected);
  }
  // Each text looks like a reference but breaks one condition: 70000 does not fit a 16-bit
  // generation, 4294967296 is one past the 32-bit range, and in Rx a regular byte follows the R.
  // The result is the first number, not a failure.
  for (const char* text : {"1 70000 R", "4294967296 0 R", "1 0 Rx"}) {
    std::optional<PdfObject> n = parse(text);
    ASSERT_TRUE(n.has_value()) << text;
    EXPECT_EQ(n->kind, PdfKind::Number) << text;
  }
  // A malformed token is refused whole. 12abc does not come back as 12 with the rest left over.
  for (const char* bad : {"12abc", "1e5", "+", "-", "."}) EXPECT_FALSE(parse(bad).has_value()) << bad;
  // Tokens made only of digits, signs and points pass here even when they have no value. The
  // Accessors test shows as_number returning nothing for 1.2.3.
  EXPECT_TRUE(parse("1.2.3").has_value());
  EXPECT_TRUE(parse("--5").has_value());
}

TEST(PdfObjectParser, DictionariesNamesAndStrings) {
  std::optional<PdfObject> d = parse("<</A 1/B 2/A 3>>");
  ASSERT_TRUE(d && d->as_dict());
  // The second A replaces the first and moves to the end: A 1, B 2, A 3 leaves B 2, A 3.
  ASSERT_EQ(d->dict.size(), 2u);
  EXPECT_EQ(d->dict.entries()[0].key, "B");
  EXPECT_EQ(d->dict.entries()[1].key, "A");
  EXPECT_EQ(d->dict.get("A")->text, "3");

  struct Case {
    const char* text;
    // An escape needs two hex digits: #42 becomes the byte B, while #4 and #G1 keep the number
    // sign as text. A lone slash is a valid, empty name.
    const char* name;
  } names[] = {{"/A#42", "AB"}, {"/A#4", "A#4"}, {"/A#G1", "A#G1"}, {"/", ""}};
  for (const Case& c : names) {
    std::optional<PdfObject> n = parse(c.text);
    ASSERT_TRUE(n && n->as_name()) << c.text;
    EXPECT_EQ(*n->as_name(), c.name) << c.text;
  }
  std::optional<PdfObject> s = parse("(a (b) \\) c) tail");
  ASSERT_TRUE(s && s->kind == PdfKind::String);
  // The token stays raw, with its delimiters and the backslash. The inner pair is balanced and the
  // escaped parenthesis does not close the string.
  EXPECT_EQ(s->text, "(a (b) \\) c)");
  EXPECT_FALSE(parse("(open").has_value());
  std::optional<PdfObject> h = parse("<4 1 Z>");
  ASSERT_TRUE(h && h->kind == PdfKind::String);
  EXPECT_EQ(h->text, "<4 1 Z>");
  // The comment runs to the line feed and swallows the first bracket, so the array holds 1 and 3.
  std::optional<PdfObject> a = parse("[1 % 2 ]\n 3 ]");
  ASSERT_TRUE(a && a->as_array());
  ASSERT_EQ(a->array.size(), 2u);
  EXPECT_EQ(a->array[1].text, "3");
}

TEST(PdfObjectParser, DepthAndItemLimits) {
  // The outermost array has depth 0, so the 65th has depth 64, the deepest allowed. Being empty,
  // it asks for nothing deeper; the 1 added below would stand at depth 65.
  const std::string nested = std::string(65, '[') + std::string(65, ']');
  EXPECT_TRUE(parse(nested).has_value());
  const std::string too_deep = std::string(65, '[') + "1" + std::string(65, ']');
  EXPECT_FALSE(parse(too_deep).has_value());

  std::string many = "[";
  for (int i = 0; i < 32'001; ++i) many += "1 ";
  many += "]";
  ObjectParser p(as_bytes(many), 0);
  EXPECT_FALSE(p.parse_object(0).has_value());
  // This flag separates a spent limit from malformed text, since both return no object.
  EXPECT_TRUE(p.exceeded());

  ParseBudget budget;
  // The third argument counts items. This charge leaves room for ten, which the bounded parser
  // takes over as its own allowance.
  ASSERT_TRUE(budget.charge(0, 0, 249'990, 0));
  const std::string eleven = "[1 2 3 4 5 6 7 8 9 10]";
  ObjectParser bounded = bounded_parser(as_bytes(eleven), 0, budget);
  EXPECT_FALSE(bounded.parse_object(0).has_value());  // the array and ten numbers: the 11th object fails
  EXPECT_TRUE(bounded.exceeded());
  // What a bounded parser used reaches the budget only through this call, so it has to follow the
  // parse.
  EXPECT_FALSE(budget.account_parser(bounded));
  EXPECT_TRUE(budget.exceeded());
  EXPECT_FALSE(budget.charge(0, 0, 0, 0));  // stays exceeded
}

TEST(PdfObjectParser, ByteLimitsPerParserAndPerDocument) {
  const std::string long_string = "(" + std::string(kParserByteLimit, 'a') + ")";
  ObjectParser p(as_bytes(long_string), 0);
  EXPECT_FALSE(p.parse_object(0).has_value());
  EXPECT_TRUE(p.exceeded());
  // White space counts toward the limit as well.
  const std::string spaces = std::string(kParserByteLimit + 1, ' ') + "1";
  ObjectParser q(as_bytes(spaces), 0);
  EXPECT_FALSE(q.parse_object(0).has_value());
  EXPECT_TRUE(q.exceeded());

  struct Case {
    std::uint64_t objects, decoded, items, tokens;
  } limits[] = {{ParseBudget::kObjects, 0, 0, 0},
                {0, ParseBudget::kDecodedBytes, 0, 0},
                {0, 0, ParseBudget::kItems, 0},
                {0, 0, 0, ParseBudget::kTokenBytes}};
  for (const Case& c : limits) {
    ParseBudget budget;
    EXPECT_TRUE(budget.charge(c.objects, c.decoded, c.items, c.tokens));  // the limits are inclusive
    // Adds one unit to the counter that was just filled and zero to the others, so the failure
    // belongs to that counter alone.
    EXPECT_FALSE(budget.charge(c.objects ? 1 : 0, c.decoded ? 1 : 0, c.items ? 1 : 0, c.tokens ? 1 : 0));
    EXPECT_TRUE(budget.exceeded());
  }
  ParseBudget nearly;
  ASSERT_TRUE(nearly.charge(0, 0, 0, ParseBudget::kTokenBytes - 10));
  const std::string name = "/" + std::string(20, 'n');
  // Ten token bytes are left and the name takes 21, slash included.
  ObjectParser bounded = bounded_parser(as_bytes(name), 0, nearly);
  EXPECT_FALSE(bounded.parse_object(0).has_value());
}

TEST(PdfObjectParser, Accessors) {
  struct Case {
    const char* token;
    std::optional<std::int64_t> integer;
    // Negative zero compares equal to zero, so this table does not check the sign of -0.
    std::optional<double> number;
  } cases[] = {{"+7", 7, 7.0},          {"-0", 0, -0.0},    {"7.0", std::nullopt, 7.0},
               {"1.2.3", std::nullopt, std::nullopt}, {".5", std::nullopt, 0.5}, {"-1.", std::nullopt, -1.0}};
  for (const Case& c : cases) {
    const PdfObject o = PdfObject::number(c.token);
    EXPECT_EQ(o.as_integer(), c.integer) << c.token;
    EXPECT_EQ(o.as_number(), c.number) << c.token;
  }
  EXPECT_FALSE(PdfObject::number("9223372036854775808").as_integer().has_value());
  // The magnitude of this value is one above the largest positive int64, so it only converts if
  // the sign is taken into account with the digits.
  EXPECT_EQ(PdfObject::number("-9223372036854775808").as_integer(), std::numeric_limits<std::int64_t>::min());
  // Equality compares the token text, not the numeric value.
  EXPECT_NE(PdfObject::number("1"), PdfObject::number("1.0"));
}

TEST(PdfObjectParser, KeywordsNeedANonRegularByteAfter) {
  const std::string text = " obj<<>> objx";
  ObjectParser p(as_bytes(text), 0);
  // The leading space is skipped, and the delimiter < ends the keyword. In objx the x is a regular
  // byte, so the last call fails.
  EXPECT_TRUE(p.expect_keyword("obj"));
  EXPECT_TRUE(p.parse_object(0).has_value());
  EXPECT_FALSE(p.expect_keyword("obj"));
}

}  // namespace
}  // namespace tabloom::pdf
