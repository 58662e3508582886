// Tests of TreeSource: the pull protocol over an in-memory value, its error
// texts, and positions borrowed from the text source that buffered the value.
#include <gtest/gtest.h>

#include "core/json.h"

namespace tabloom::core::json {
namespace json_tree_test {
namespace {

// Reads parsed values through TreeSource with the same calls that a text source takes, and
// compares the error texts, which carry no position unless a text source is lent to the tree. Most
// tests turn a literal into a value with doc, build a source on it and step with next_key or
// next_element before each read inside a container. A literal that does not parse is reported by
// doc, which then returns a default value, since ASSERT cannot be used in a function that returns
// one.
JsonValue doc(std::string_view text) {
  auto r = parse(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? std::move(r).value() : JsonValue();
}

// Reads {"a": u32, "b": string}, the same way as record readers do.
Result<std::string> read_ab(Source& src) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  // There is no array form here, so [] is refused as a sequence.
  if (kind != Peek::Object) return src.invalid_type("struct Rec");
  YXO_TRY(src.begin_object());
  std::uint32_t a = 0;
  std::string b;
  bool seen_a = false, seen_b = false;
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
    if (!key) break;
    std::string_view name = *key;
    if (name == "a") {
      // The tree keeps repeated members, so a duplicate gets past parse and is caught here, as it
      // is when reading text.
      if (seen_a) return src.duplicate_field("a");
      seen_a = true;
      YXO_ASSIGN_OR_RETURN(a, src.read_u32());
    } else if (name == "b") {
      if (seen_b) return src.duplicate_field("b");
      seen_b = true;
      YXO_ASSIGN_OR_RETURN(b, src.read_string());
    } else {
      YXO_TRY(src.skip_value());
    }
  }
  // Closing comes before the checks for missing fields, which keeps the order of errors the same
  // for text and tree.
  YXO_TRY(src.end_object());
  if (!seen_a) return src.missing_field("a");
  if (!seen_b) return src.missing_field("b");
  return std::to_string(a) + "/" + b;
}

TEST(JsonTree, ReadsLikeText) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"a":1,"b":"x"})", "1/x"},
      {R"({"b":"y","skip":[{"deep":[1,2]}],"a":2})", "2/y"},
      {R"({"a":1,"a":2})", "duplicate field `a`"},
      {R"({"b":"x"})", "missing field `a`"},
      {R"({"a":-1,"b":"x"})", "invalid value: integer `-1`, expected u32"},
      {R"({"a":2.5,"b":"x"})", "invalid type: floating point `2.5`, expected u32"},
      {R"({"a":1,"b":null})", "invalid type: null, expected a string"},
      {R"({"a":1,"b":["x"]})", "invalid type: sequence, expected a string"},
      {R"("text")", "invalid type: string \"text\", expected struct Rec"},
      {"[]", "invalid type: sequence, expected struct Rec"},
  };
  for (const auto& [text, expected] : cases) {
    JsonValue v = doc(text);
    TreeSource src(v);
    auto r = read_ab(src);
    EXPECT_EQ(r.ok() ? *r : r.error(), expected) << text;
  }
}

TEST(JsonTree, ErrorsTakeThePositionOfTheBufferingText) {
  // The value of "v" comes before the key that says how to read it.
  TextSource text(R"({"v":5,"t":"string"})");
  ASSERT_TRUE(text.begin_object().ok());
  ASSERT_EQ(text.next_key().value(), std::optional<std::string>("v"));
  JsonValue buffered = text.take_value().value();
  ASSERT_EQ(text.next_key().value(), std::optional<std::string>("t"));
  ASSERT_EQ(text.read_string().value(), "string");

  // The lent text supplies its current position, not the one where the value stood. The 5 is at
  // column 6, but the text has since been read up to the end of "string", so the error says column
  // 19.
  TreeSource tree(buffered, &text);
  auto r = tree.read_string();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "invalid type: integer `5`, expected a string at line 1 column 19");

  TreeSource bare(buffered);
  auto r2 = bare.read_string();
  ASSERT_FALSE(r2.ok());
  EXPECT_EQ(r2.error(), "invalid type: integer `5`, expected a string");
}

TEST(JsonTree, ProtocolMirrorsTheTextReader) {
  JsonValue v = doc(R"({"a":[1,2],"b":{"c":null},"d":true})");
  TreeSource src(v);
  EXPECT_EQ(src.peek().value(), Peek::Object);
  ASSERT_TRUE(src.begin_object().ok());
  EXPECT_EQ(src.next_key().value(), std::optional<std::string>("a"));
  ASSERT_TRUE(src.begin_array().ok());
  ASSERT_TRUE(src.next_element().value());
  EXPECT_EQ(src.read_number().value(), Number::from_u64(1));
  // A refused end_array leaves the reader where it was, and the next calls still reach the 2.
  auto early = src.end_array();  // the element 2 remains
  ASSERT_FALSE(early.ok());
  EXPECT_EQ(early.error(), "trailing characters");
  ASSERT_TRUE(src.next_element().value());
  // The element is the integer 2; read_f64 converts it.
  EXPECT_EQ(src.read_f64().value(), 2.0);
  EXPECT_FALSE(src.next_element().value());
  ASSERT_TRUE(src.end_array().ok());
  EXPECT_EQ(src.next_key().value(), std::optional<std::string>("b"));
  // "b" is left unread: next_key moves past it.
  EXPECT_EQ(src.next_key().value(), std::optional<std::string>("d"));
  // As with the array, the failure loses nothing: read_bool afterwards still gets the value of
  // "d".
  auto unread = src.end_object();  // the value of "d" was not read
  ASSERT_FALSE(unread.ok());
  EXPECT_EQ(unread.error(), "trailing characters");
  EXPECT_TRUE(src.read_bool().value());
  EXPECT_EQ(src.next_key().value(), std::nullopt);
  ASSERT_TRUE(src.end_object().ok());
  EXPECT_FALSE(src.peek().ok());  // nothing follows the root
}

TEST(JsonTree, TakeValueCopiesAndDescribeLeavesContainers) {
  JsonValue v = doc(R"([{"x":[1]}, "s"])");
  TreeSource src(v);
  ASSERT_TRUE(src.begin_array().ok());
  ASSERT_TRUE(src.next_element().value());
  // Describing a container does not consume it, so take_value on the next line still returns the
  // whole object.
  EXPECT_EQ(src.describe_next().value(), "map");
  EXPECT_EQ(src.take_value().value(), doc(R"({"x":[1]})"));
  ASSERT_TRUE(src.next_element().value());
  EXPECT_EQ(src.describe_next().value(), "string \"s\"");
  EXPECT_FALSE(src.next_element().value());
  EXPECT_TRUE(src.end_array().ok());
}

TEST(JsonTree, NestingIsLimitedLikeText) {
  // Built by wrapping values in memory, because parse would refuse a text this deep. The 200
  // levels must stay above kMaxDepth, or the loop below would stop for another reason than the
  // limit.
  JsonValue deep;
  for (int k = 0; k < 200; ++k) {
    JsonValue outer = JsonValue::array();
    outer.push_back(std::move(deep));
    // Moving in both directions avoids copying the whole nest on every round.
    deep = std::move(outer);
  }
  TreeSource src(deep);
  int opened = 0;
  Status st;
  // st is assigned in the condition so that the error that ends the loop is still there to be
  // checked after it.
  while ((st = src.begin_array()).ok()) {
    ++opened;
    ASSERT_TRUE(src.next_element().value());
  }
  EXPECT_EQ(opened, kMaxDepth);
  EXPECT_EQ(st.error(), "recursion limit exceeded");
}

}  // namespace
}  // namespace json_tree_test
}  // namespace tabloom::core::json
