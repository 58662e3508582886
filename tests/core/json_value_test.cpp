// Tests of the JSON DOM value, the number notation and the writer layouts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "core/json.h"

namespace tabloom::core::json {
namespace json_value_test {
namespace {

TEST(JsonFormat, ShortestRoundTripNotation) {
  const std::pair<double, const char*> cases[] = {
      {42.0, "42.0"},
      {0.5, "0.5"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {999999999999999.9, "999999999999999.9"},
      {1e16, "1e+16"},
      {1.5e-6, "1.5e-6"},
      {1e-6, "1e-6"},
      {0.000009999, "9.999e-6"},
      {123.456, "123.456"},
      {100.0, "100.0"},
      {1e21, "1e+21"},
      {1e100, "1e+100"},
      {1.2345678901234568e17, "1.2345678901234568e+17"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {DBL_MIN, "2.2250738585072014e-308"},
      {5e-324, "5e-324"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-1.5, "-1.5"},
      {-1e16, "-1e+16"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(format_f64(x), text) << text;
  std::string out = "x=";
  // The number goes after the text already in the buffer, which must survive.
  append_f64(out, 2.5);
  EXPECT_EQ(out, "x=2.5");
}

TEST(JsonFormat, EveryFiniteDoubleReadsBackBitForBit) {
  std::mt19937_64 rng(12345);
  // Random bit patterns, unlike random values, reach every range of exponents, subnormals
  // included. The fixed seed makes a failing value come up again on the next run.
  for (int k = 0; k < 20000; ++k) {
    std::uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    // Infinities and NaN are written as null and so cannot be read back as numbers.
    if (!std::isfinite(x)) continue;
    std::string text = format_f64(x);
    auto r = parse(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error();
    double back = r->as_number().as_f64();
    // Bits are compared because == on doubles takes -0.0 and 0.0 as equal.
    std::uint64_t back_bits;
    std::memcpy(&back_bits, &back, sizeof back);
    ASSERT_EQ(back_bits, bits) << text;
  }
}

JsonValue sample() {
  JsonValue v = JsonValue::object();
  v.set("a", 1);
  JsonValue list = JsonValue::array();
  list.push_back(true);
  list.push_back(nullptr);
  list.push_back("x");
  v.set("b", std::move(list));
  v.set("c", JsonValue::object());
  v.set("d", JsonValue::array());
  v.set("e", -2);
  v.set("f", 1.5);
  JsonValue inner = JsonValue::object();
  inner.set("g", JsonValue::array());
  // The array is filled after it was stored, so find must point at the member itself and not at a
  // copy.
  inner.find("g")->push_back(42.0);
  v.set("h", std::move(inner));
  return v;
}

TEST(JsonWriter, CompactLayout) {
  EXPECT_EQ(to_string(sample()),
            R"({"a":1,"b":[true,null,"x"],"c":{},"d":[],"e":-2,"f":1.5,"h":{"g":[42.0]}})");
  EXPECT_EQ(to_string(JsonValue("s")), R"("s")");
  // The largest 64-bit unsigned value would lose its last digits if it passed through a double.
  EXPECT_EQ(to_string(JsonValue(std::uint64_t{18446744073709551615u})), "18446744073709551615");
  EXPECT_EQ(to_string(JsonValue(Number::from_i64(INT64_MIN))), "-9223372036854775808");
}

TEST(JsonWriter, PrettyLayout) {
  // Empty containers stay closed on one line at any depth; only filled ones break and indent.
  EXPECT_EQ(to_string(sample(), Layout::Pretty, 2),
            "{\n"
            "  \"a\": 1,\n"
            "  \"b\": [\n"
            "    true,\n"
            "    null,\n"
            "    \"x\"\n"
            "  ],\n"
            "  \"c\": {},\n"
            "  \"d\": [],\n"
            "  \"e\": -2,\n"
            "  \"f\": 1.5,\n"
            "  \"h\": {\n"
            "    \"g\": [\n"
            "      42.0\n"
            "    ]\n"
            "  }\n"
            "}");
  JsonValue arr = JsonValue::array();
  arr.push_back(JsonValue::array());
  // The inner array is changed in place through items(). With a width of 4, its element then sits
  // at depth two, 8 spaces in.
  arr.items()[0].push_back(1);
  EXPECT_EQ(to_string(arr, Layout::Pretty, 4), "[\n    [\n        1\n    ]\n]");
  EXPECT_EQ(to_string(JsonValue::object(), Layout::Pretty), "{}");
  EXPECT_EQ(to_string(JsonValue(7), Layout::Pretty), "7");
}

TEST(JsonWriter, StreamingCallsMatchTheTreeWriter) {
  Writer w(Layout::Pretty, 2);
  w.begin_object();
  w.key("n");
  w.number(std::numeric_limits<double>::infinity());
  w.key("u");
  w.number(std::uint32_t{7});
  w.key("list");
  w.begin_array();
  w.number(Number::from_f64(-0.0));
  w.boolean(false);
  w.end_array();
  w.end_object();
  EXPECT_EQ(w.str(), "{\n  \"n\": null,\n  \"u\": 7,\n  \"list\": [\n    -0.0,\n    false\n  ]\n}");
}

TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControls) {
  std::string s = "\"\\/\b\t\n\f\r\x01\x1f\x7f \xC3\xA9";
  // The NUL is appended separately because building a string from a literal stops at the first
  // NUL.
  s += '\0';
  std::string out;
  append_escaped_string(out, s);
  EXPECT_EQ(out, "\"\\\"\\\\/\\b\\t\\n\\f\\r\\u0001\\u001f\x7f \xC3\xA9\\u0000\"");
  auto back = parse(out);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->as_string(), s);
}

TEST(JsonValue, RoundTripParseWriteParse) {
  // In a raw literal the escapes reach the parser undecoded, including the surrogate pair that has
  // to join into one character.
  const char* text = R"({"num":[0,1,-1,18446744073709551615,-9223372036854775808,1.5,-0.0,1e+300,5e-324],
    "str":["", "a\"b\\c", "\u00e9\ud83d\ude00", "\u0001\t"],
    "nest":{"a":{"b":{"c":[[],[{}]]}}}, "lit":[true,false,null], "dup":1, "dup":2})";
  auto first = parse(text);
  ASSERT_TRUE(first.ok()) << first.error();
  for (Layout layout : {Layout::Compact, Layout::Pretty}) {
    std::string written = to_string(*first, layout, 3);
    auto second = parse(written);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(to_string(*second, layout, 3), written);
  }
  // The sign needs its own check, since a lost minus would still compare equal as a double. Index
  // 6 is the -0.0 entry.
  EXPECT_TRUE(std::signbit(first->find("num")->items()[6].as_number().f));
}

TEST(JsonValue, DuplicateKeysAreKeptInOrder) {
  auto v = parse(R"({"a":1,"b":0,"a":2})");
  ASSERT_TRUE(v.ok());
  ASSERT_EQ(v->members().size(), 3u);
  EXPECT_EQ(v->members()[2].first, "a");
  EXPECT_EQ(v->find("a")->as_number().u, 1u);  // find gives the first
  EXPECT_EQ(to_string(*v), R"({"a":1,"b":0,"a":2})");
  JsonValue w = *v;
  w.set("a", 9);  // replaces the first only
  EXPECT_EQ(to_string(w), R"({"a":9,"b":0,"a":2})");
}

TEST(JsonValue, EqualityCopyAndMove) {
  JsonValue a = sample();
  JsonValue b = a;
  EXPECT_EQ(a, b);
  b.find("b")->items()[2] = JsonValue("y");
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.find("b")->items()[2].as_string(), "x");  // the copy was deep

  // A non-negative integer is the same value whether it came in signed or unsigned.
  EXPECT_EQ(JsonValue(5), JsonValue(Number::from_i64(5)));
  // Integer and floating-point numbers stay distinct even when numerically equal, as "5" and "5.0"
  // do in the text.
  EXPECT_FALSE(JsonValue(5) == JsonValue(5.0));
  // Both hold the same 64 bits, so equality has to look at the kind of number too.
  EXPECT_FALSE(JsonValue(-1) == JsonValue(std::uint64_t{18446744073709551615u}));
  // The order of members counts in equality.
  EXPECT_FALSE(parse(R"({"a":1,"b":2})").value() == parse(R"({"b":2,"a":1})").value());

  // Assigning a part of a value to the value itself.
  JsonValue c = sample();
  // The source lives inside the tree being replaced, so it must be taken out before the old
  // contents are released.
  c = std::move(*c.find("h"));
  EXPECT_EQ(to_string(c), R"({"g":[42.0]})");
  JsonValue d = sample();
  d = d.find("b")->items()[2];
  EXPECT_EQ(d, JsonValue("x"));
}

TEST(JsonValue, DeepValuesNeverRecurse) {
  constexpr int kDepth = 100000;
  JsonValue deep;
  for (int k = 0; k < kDepth; ++k) {
    JsonValue outer = JsonValue::array();
    // Moving keeps each step cheap; copying would walk the whole nest again at every level.
    outer.push_back(std::move(deep));
    deep = std::move(outer);
  }
  JsonValue obj;
  for (int k = 0; k < kDepth; ++k) {
    JsonValue outer = JsonValue::object();
    outer.set("k", std::move(obj));
    obj = std::move(outer);
  }
  JsonValue copy = deep;
  EXPECT_EQ(copy, deep);
  std::string text = to_string(deep);
  // Each of the 100000 levels adds two brackets and the innermost null four characters: 200004 in
  // all.
  EXPECT_EQ(text.size(), 2u * kDepth + 4);  // "null" in the middle
  JsonValue obj_copy = obj;
  EXPECT_EQ(obj_copy, obj);
  obj_copy.find("k")->set("x", 1);
  EXPECT_FALSE(obj_copy == obj);
  // A deep text is refused by the reader instead of being built.
  auto refused = parse(text);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "recursion limit exceeded at line 1 column 128");
  // All of these are destroyed here, iteratively.
}

TEST(JsonValue, OrderedObjectsKeepOneMemberPerKeyInByteOrder) {
  JsonValue v = JsonValue::object();
  v.set_ordered("range", "A1");
  v.set_ordered("Zeta", 1);
  v.set_ordered("cell", "B2");
  v.set_ordered("range", "C3");  // replaced in place
  // Byte order puts upper case first: "Z" (0x5A) precedes "c" (0x63).
  EXPECT_EQ(to_string(v), R"({"Zeta":1,"cell":"B2","range":"C3"})");

  Result<JsonValue> parsed = parse(R"({"b":1,"a":[{"y":1,"x":2}],"b":3,"A":{"d":{"c":0,"b":0}}})");
  ASSERT_TRUE(parsed.ok());
  JsonValue ordered = parsed.value();
  // Sorting reaches objects inside arrays and other objects. For a repeated key the last value
  // wins, so "b" ends as 3, whereas find and set on an unsorted object work on the first.
  ordered.order_keys_deep();
  EXPECT_EQ(to_string(ordered), R"({"A":{"d":{"b":0,"c":0}},"a":[{"x":2,"y":1}],"b":3})");
}

}  // namespace
}  // namespace json_value_test
}  // namespace tabloom::core::json
