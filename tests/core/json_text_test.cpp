// Tests of the JSON text reader: syntax errors with their positions, numbers,
// strings, nesting limits, skipping, and the key/colon protocol through a
// small typed reader.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "core/json.h"

namespace tabloom::core::json {
namespace json_text_test {
namespace {

// Pins the exact text and position of what the JSON text reader returns, by running short inputs
// through it and comparing strings. Whole documents go through parse, with success folded into the
// marker <ok> so that it compares like an error. Pull cases drive a TextSource by hand in the
// order begin, next_key or next_element, read, end, finish, and read_rec shows that order as one
// reader. Columns count bytes consumed on the current line, so column 0 means nothing on that line
// has been taken yet.
std::string parse_error(std::string_view text) {
  auto r = parse(text);
  return r.ok() ? std::string("<ok>") : r.error();
}

// One table row. The message is the expected text whether the input fails or not: a successful row
// holds <ok> in the skip table and a rendered record such as 1/x in the record table.
struct ErrorCase {
  std::string input;
  std::string message;
};

// A syntax error points at the offending byte, and an end of input at the number of bytes read on
// the line. In [1 2] three bytes are good and the 2 is byte 4; in [1, the input ends after 3.
// Invalid UTF-8 is the exception: it is reported at the closing quote, so the three bad bytes ED
// A0 80 between quotes give column 5.
TEST(JsonText, SyntaxErrorsCarryTheirPosition) {
  const ErrorCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"\n", "EOF while parsing a value at line 2 column 0"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"[nul1]", "expected ident at line 1 column 5"},
      {"x", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"+1", "expected value at line 1 column 1"},
      {".5", "expected value at line 1 column 1"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"[-1e400]", "number out of range at line 1 column 7"},
      {"1e99999999999", "number out of range at line 1 column 12"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 7"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"\"\\", "EOF while parsing a string at line 1 column 2"},
      {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\uD800", "EOF while parsing a string at line 1 column 7"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"\"\xc0\xaf\"", "invalid unicode code point at line 1 column 4"},
      {"{\n  \"a\": 1,\n  \"b\" 2\n}", "expected `:` at line 3 column 7"},
      {"[\r\n  1,\r\n  ]", "trailing comma at line 3 column 3"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the printed input tells which row
  // failed, since they all share this line.
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.input), c.message) << "input: " << c.input;
}

// The spelling picks the kind. Plain digits give U64, a leading minus gives I64, and a fraction or
// exponent gives F64 even for a whole value such as 1E2. An integer that fits neither 64-bit type
// also becomes F64 instead of failing.
TEST(JsonText, NumbersKeepTheirKind) {
  struct Case {
    const char* text;
    Number::Kind kind;
    double value;  // for F64 (and as a cross-check for integers)
  };
  const Case cases[] = {
      {"0", Number::Kind::U64, 0},
      {"42", Number::Kind::U64, 42},
      {"-42", Number::Kind::I64, -42},
      {"1.5", Number::Kind::F64, 1.5},
      {"1E2", Number::Kind::F64, 100},
      {"-2.5e-3", Number::Kind::F64, -0.0025},
      {"18446744073709551616", Number::Kind::F64, 18446744073709551616.0},
      {"-9223372036854775809", Number::Kind::F64, -9223372036854775808.0},
      {"1.7976931348623157e308", Number::Kind::F64, DBL_MAX},
      {"5e-324", Number::Kind::F64, 4.9406564584124654e-324},
      {"1e-400", Number::Kind::F64, 0.0},
      {"0e99999999999", Number::Kind::F64, 0.0},
      {"1e-99999999999", Number::Kind::F64, 0.0},
      // Correct rounding: exactly halfway between 1 and the next double rounds
      // to even; a digit beyond the halfway point rounds up.
      {"1.00000000000000011102230246251565404236316680908203125", Number::Kind::F64, 1.0},
      {"1.000000000000000111022302462515654042363166809082031250001", Number::Kind::F64,
       1.0000000000000002},
      {"9007199254740993.0", Number::Kind::F64, 9007199254740992.0},
      {"0.1", Number::Kind::F64, 0.1},
  };
  for (const auto& c : cases) {
    auto r = parse(c.text);
    // ASSERT is needed here because the next lines dereference the result.
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
    ASSERT_TRUE(r->is_number());
    const Number& n = r->as_number();
    EXPECT_EQ(n.kind, c.kind) << c.text;
    // The comparison is exact, so a conversion that is off by one last bit fails. It cannot tell
    // -0.0 from 0.0, which is why negative zero has its own loop below.
    EXPECT_EQ(n.as_f64(), c.value) << c.text;
  }
  // Checked through the raw integer field, because as_f64 would hide a lost digit: the double
  // nearest to 18446744073709551615 is 18446744073709551616.
  auto max = parse("18446744073709551615");
  ASSERT_TRUE(max.ok());
  EXPECT_EQ(max->as_number().u, UINT64_MAX);
  // The lowest I64 value. One less, -9223372036854775809, is the F64 row in the table above.
  auto min = parse("-9223372036854775808");
  ASSERT_TRUE(min.ok());
  EXPECT_EQ(min->as_number().kind, Number::Kind::I64);
  EXPECT_EQ(min->as_number().i, INT64_MIN);
  // An integer cannot hold a negative zero, so even -0 without a fraction must become F64 to keep
  // its sign. The last text underflows to zero and keeps the sign too.
  for (const char* neg_zero : {"-0", "-0.0", "-1e-400"}) {
    auto z = parse(neg_zero);
    ASSERT_TRUE(z.ok());
    EXPECT_EQ(z->as_number().kind, Number::Kind::F64) << neg_zero;
    EXPECT_TRUE(std::signbit(z->as_number().f)) << neg_zero;
  }
  // The same digits as DBL_MAX but for a final 9 in place of 7, which no longer rounds to a finite
  // double. Column 22 is the full length of the text: the range is judged after the whole number
  // has been read.
  EXPECT_EQ(parse_error("1.7976931348623159e308"), "number out of range at line 1 column 22");
}

TEST(JsonText, StringsDecodeEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("")", ""},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("a\u0000b")", std::string("a\0b", 3)},
      {"\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
  };
  for (const auto& [text, expected] : cases) {
    TextSource src(text);
    auto s = src.read_string();
    ASSERT_TRUE(s.ok()) << text << ": " << s.error();
    EXPECT_EQ(*s, expected) << text;
    // read_string stops at the closing quote, so finish is what proves that no input is left over.
    EXPECT_TRUE(src.finish().ok());
  }
  // Far longer than the rows above, so that a limit on the length of a plain run, or a piece lost
  // while joining parts of it, would show.
  std::string long_text(40000, 'x');
  auto r = parse("\"" + long_text + "\"");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->as_string(), long_text);
}

// Builds exactly depth containers with an empty innermost one: nested(2, '[', ']') gives [[]]. The
// depth must not be negative, since the cast would turn it into a huge length.
std::string nested(int depth, char open, char close) {
  return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
}

// Objects need a value at the centre, so nested_objects(2) gives {"a":{"a":1}}. Each level opens
// with five bytes, which the column expected for the depth error relies on.
std::string nested_objects(int depth) {
  std::string s;
  for (int k = 0; k < depth; ++k) s += "{\"a\":";
  s += "1";
  s += std::string(static_cast<std::size_t>(depth), '}');
  return s;
}

TEST(JsonText, DepthLimitIs127Levels) {
  EXPECT_TRUE(parse(nested(127, '[', ']')).ok());
  // The bracket that would open level 128 is itself refused, so its own column is reported.
  EXPECT_EQ(parse_error(nested(128, '[', ']')), "recursion limit exceeded at line 1 column 128");
  EXPECT_TRUE(parse(nested_objects(127)).ok());
  // 127 levels of five bytes take 635 bytes, which puts the 128th brace at column 636.
  EXPECT_EQ(parse_error(nested_objects(128)), "recursion limit exceeded at line 1 column 636");

  // The same limit applies to a pull reader opening levels one by one.
  std::string text = nested(128, '[', ']');
  TextSource src(text);
  for (int k = 0; k < 127; ++k) {
    ASSERT_TRUE(src.begin_array().ok()) << k;
    // Every inner bracket is an element of the array around it, so next_element must come before
    // the next begin_array. The last round leaves the reader in front of the 128th bracket.
    ASSERT_TRUE(src.next_element().value());
  }
  auto last = src.begin_array();
  ASSERT_FALSE(last.ok());
  EXPECT_EQ(last.error(), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonText, SkipHasNoDepthLimitAndNoRecursion) {
  // A million levels, far beyond the 127 that parse accepts. A skip that called itself for each
  // level would need a million stack frames.
  std::string deep = nested(1000000, '[', ']');
  TextSource src(deep);
  ASSERT_TRUE(src.skip_value().ok());
  EXPECT_TRUE(src.finish().ok());

  std::string mixed;
  // Each round opens an object and an array inside it, so 400000 levels of alternating kind are
  // open at the centre. The closing run then has to end them in the order ] before }.
  for (int k = 0; k < 200000; ++k) mixed += "{\"k\":[1,\"s\",";
  mixed += "null";
  for (int k = 0; k < 200000; ++k) mixed += "]}";
  TextSource src2(mixed);
  ASSERT_TRUE(src2.skip_value().ok());
  EXPECT_TRUE(src2.finish().ok());

  // With 1000 lists left open, the message names the kind of the innermost one, at the column
  // where the input ran out.
  std::string unclosed = std::string(1000, '[');
  TextSource src3(unclosed);
  auto r = src3.skip_value();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "EOF while parsing a list at line 1 column 1000");
}

// skip_value checks the grammar without converting numbers, so 1e400 passes. Its messages are not
// always those of parse: [1,] gives "expected value" here but "trailing comma" there, a lone minus
// gives "invalid number" instead of an end of input, and a tab inside a string is reported one
// column earlier. Code that matches on these texts has to know which path was taken.
TEST(JsonText, SkipChecksSyntaxButNotRange) {
  const ErrorCase cases[] = {
      {"[1,2] ", "<ok>"},
      {"1e400", "<ok>"},
      {"{\"a\":[{}, [true, false, null]], \"b\":\"\\u0041\"}", "<ok>"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "expected value at line 1 column 4"},
      {"{\"a\":1,}", "key must be a string at line 1 column 8"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"-", "invalid number at line 1 column 1"},
      {"1.", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
      {"\"\\q\"", "invalid escape at line 1 column 3"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
  };
  for (const auto& c : cases) {
    TextSource src(c.input);
    // finish is not called, so a row covers just the value and not what follows it. The space
    // after [1,2] is left unread.
    auto r = src.skip_value();
    EXPECT_EQ(r.ok() ? std::string("<ok>") : r.error(), c.message) << "input: " << c.input;
  }
}

// A small typed reader for {"a": u32, "b": string} or [a, b], written the way
// record readers use the source.
struct Rec {
  // These defaults do not stand in for absent members: read_rec returns a Rec only after both
  // fields have been read.
  std::uint32_t a = 0;
  std::string b;
};

Result<Rec> read_rec(Source& src) {
  // peek picks the array or object form without consuming the value, so the matching begin call
  // still finds its opening bracket.
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  Rec rec;
  if (kind == Peek::Array) {
    YXO_TRY(src.begin_array());
    YXO_ASSIGN_OR_RETURN(bool has_a, src.next_element());
    if (!has_a) {
      // The closing bracket is consumed before the length error is made, so that the position
      // covers the whole array: column 2 for [] and column 3 for [1]. The number passed on is the
      // count of elements found.
      YXO_TRY(src.end_array());
      return src.invalid_length(0, "struct Rec with 2 elements");
    }
    YXO_ASSIGN_OR_RETURN(rec.a, src.read_u32());
    YXO_ASSIGN_OR_RETURN(bool has_b, src.next_element());
    if (!has_b) {
      YXO_TRY(src.end_array());
      return src.invalid_length(1, "struct Rec with 2 elements");
    }
    YXO_ASSIGN_OR_RETURN(rec.b, src.read_string());
    // end_array doubles as the check for extra elements, as next_element is not called a third
    // time. In [1,"x",3] it fails at the 3, column 8, and in [1,"x",] it reports the trailing
    // comma.
    YXO_TRY(src.end_array());
    return rec;
  }
  // Only scalars get here. They are described in the message and the position is that of their
  // last byte, so null gives column 4.
  if (kind != Peek::Object) return src.invalid_type("struct Rec");
  YXO_TRY(src.begin_object());
  bool seen_a = false, seen_b = false;
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
    if (!key) break;
    if (*key == "a") {
      // Tested before the value is read, so the error stands right after the repeated key: column
      // 10 in {"a":1,"a":2}. The second value is never looked at, whatever its type.
      if (seen_a) return src.duplicate_field("a");
      seen_a = true;
      YXO_ASSIGN_OR_RETURN(rec.a, src.read_u32());
    } else if (*key == "b") {
      if (seen_b) return src.duplicate_field("b");
      seen_b = true;
      // peek passes the ':' but stops in front of the value. An object given for b is therefore
      // refused at column 11 of {"a":1,"b":{}}, the place of the colon.
      YXO_ASSIGN_OR_RETURN(Peek p, src.peek());
      if (p != Peek::String) return src.invalid_type("a string");
      YXO_ASSIGN_OR_RETURN(rec.b, src.read_string());
    } else {
      // Unknown members are allowed and checked for syntax only. A 1e400 inside one does not fail
      // the record, though the same number would fail parse.
      YXO_TRY(src.skip_value());
    }
  }
  // The object is closed before the missing fields are looked for, so those errors point at the
  // '}': column 9 in {"b":"x"}. A trailing comma or other syntax error also wins over a missing
  // field.
  YXO_TRY(src.end_object());
  // With both fields absent, as in {}, the message names a because it is tested first.
  if (!seen_a) return src.missing_field("a");
  if (!seen_b) return src.missing_field("b");
  return rec;
}

// read_document also requires the text to end after the record, so {"a":1,"b":"x"} x fails at
// column 17 even though read_rec itself succeeds.
std::string rec_result(std::string_view text) {
  auto r = read_document(text, read_rec);
  if (!r.ok()) return r.error();
  return std::to_string(r->a) + "/" + r->b;
}

// A scalar of the wrong type or range is consumed before it is reported, a container is not. In
// {"a":"x"} the column is 8, the end of the string; in {"a":[1]} it is 5, just before the bracket.
// 4294967296 is an invalid value, as it is an integer too large for u32, while 1.0 is an invalid
// type.
TEST(JsonText, TypedReaderErrorsAndPositions) {
  const ErrorCase cases[] = {
      {R"({"a":1,"b":"x"})", "1/x"},
      {R"( { "b" : "y" , "a" : 4294967295 } )", "4294967295/y"},
      {R"({"a":1,"note":{"x":[1,2,{"y":null}],"z":1e400},"b":"x"})", "1/x"},
      {R"([7,"q"])", "7/q"},
      {"5", "invalid type: integer `5`, expected struct Rec at line 1 column 1"},
      {"null", "invalid type: null, expected struct Rec at line 1 column 4"},
      {"\"s\\\"\"", "invalid type: string \"s\\\"\", expected struct Rec at line 1 column 5"},
      {R"({"a":1,"a":2})", "duplicate field `a` at line 1 column 10"},
      {R"({"b":"x"})", "missing field `a` at line 1 column 9"},
      {"{}", "missing field `a` at line 1 column 2"},
      {"{\n}", "missing field `a` at line 2 column 1"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a":"x"})", "invalid type: string \"x\", expected u32 at line 1 column 8"},
      {R"({"a":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 7"},
      {R"({"a":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 15"},
      {R"({"a":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 8"},
      {R"({"a":[1]})", "invalid type: sequence, expected u32 at line 1 column 5"},
      {R"({"a":1,"b":{}})", "invalid type: map, expected a string at line 1 column 11"},
      {R"({"a":1,"b":"x",})", "trailing comma at line 1 column 16"},
      {R"({"a":1,"b":"x"} x)", "trailing characters at line 1 column 17"},
      {R"([1,"x",3])", "trailing characters at line 1 column 8"},
      {R"([1,"x",])", "trailing comma at line 1 column 8"},
      {"[1]", "invalid length 1, expected struct Rec with 2 elements at line 1 column 3"},
      {"[]", "invalid length 0, expected struct Rec with 2 elements at line 1 column 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(rec_result(c.input), c.message) << "input: " << c.input;
}

TEST(JsonText, ColonIsConsumedByWhateverReadsTheValue) {
  // next_key leaves the ':'; an unread value is skipped by the next next_key.
  TextSource src(R"({"a" : [1, {"x": 2}], "b": true})");
  ASSERT_TRUE(src.begin_object().ok());
  EXPECT_EQ(src.next_key().value(), std::optional<std::string>("a"));
  EXPECT_EQ(src.next_key().value(), std::optional<std::string>("b"));
  EXPECT_EQ(src.peek().value(), Peek::Bool);
  EXPECT_TRUE(src.read_bool().value());
  // An empty key says that no member remains but does not close the object; end_object still has
  // to be called.
  EXPECT_EQ(src.next_key().value(), std::nullopt);
  EXPECT_TRUE(src.end_object().ok());
  EXPECT_TRUE(src.finish().ok());

  // end_object while a key's value is unread meets the ':'.
  TextSource src2(R"({"a":1})");
  ASSERT_TRUE(src2.begin_object().ok());
  ASSERT_TRUE(src2.next_key().ok());
  // The colon is byte 5 of the text, right after the quoted key, and it is still there because
  // nothing has read the value.
  auto r = src2.end_object();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "trailing characters at line 1 column 5");

  // end_array while an element remains points at that element.
  TextSource src3("[1, 2]");
  ASSERT_TRUE(src3.begin_array().ok());
  ASSERT_TRUE(src3.next_element().value());
  ASSERT_TRUE(src3.read_number().ok());
  // This call moves past the comma and the space, so end_array finds the 2 at column 5.
  ASSERT_TRUE(src3.next_element().value());
  auto r3 = src3.end_array();
  ASSERT_FALSE(r3.ok());
  EXPECT_EQ(r3.error(), "trailing characters at line 1 column 5");
}

TEST(JsonText, TypedNumberReaders) {
  // Gives the number as text or the error message, so one string comparison covers success and
  // failure. The i64 and i32 helpers below work the same way.
  auto u64 = [](std::string_view t) {
    TextSource s(t);
    auto r = s.read_u64();
    return r.ok() ? std::to_string(*r) : r.error();
  };
  EXPECT_EQ(u64("18446744073709551615"), "18446744073709551615");
  EXPECT_EQ(u64("-2.5"), "invalid type: floating point `-2.5`, expected u64 at line 1 column 4");
  // The kind follows the spelling, so 1e16 is refused although its value would fit. The message
  // shows the number as formatted again, 1e+16, not as it was written.
  EXPECT_EQ(u64("1e16"), "invalid type: floating point `1e+16`, expected u64 at line 1 column 4");
  EXPECT_EQ(u64("true"), "invalid type: boolean `true`, expected u64 at line 1 column 4");
  // A container is described without being consumed, which leaves the column at 0.
  EXPECT_EQ(u64("[1]"), "invalid type: sequence, expected u64 at line 1 column 0");

  auto i64 = [](std::string_view t) {
    TextSource s(t);
    auto r = s.read_i64();
    return r.ok() ? std::to_string(*r) : r.error();
  };
  EXPECT_EQ(i64("-9223372036854775808"), "-9223372036854775808");
  EXPECT_EQ(i64("9223372036854775807"), "9223372036854775807");
  // This text is read as a valid unsigned integer first and then found to be one above the I64
  // maximum, so it is an invalid value, not an invalid type. Column 19 is the last digit.
  EXPECT_EQ(i64("9223372036854775808"),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19");

  auto i32 = [](std::string_view t) {
    TextSource s(t);
    auto r = s.read_i32();
    return r.ok() ? std::to_string(*r) : r.error();
  };
  EXPECT_EQ(i32("-2147483648"), "-2147483648");
  EXPECT_EQ(i32("-2147483649"), "invalid value: integer `-2147483649`, expected i32 at line 1 column 11");
  EXPECT_EQ(i32("2147483648"), "invalid value: integer `2147483648`, expected i32 at line 1 column 10");

  // read_f64 takes all three number kinds, so one array holds an unsigned, a negative and a
  // fractional number. The first rounds to the nearest double, as the literal it is compared with
  // does. A null is refused, not read as a number.
  TextSource f("[18446744073709551615, -3, 0.5, null]");
  ASSERT_TRUE(f.begin_array().ok());
  ASSERT_TRUE(f.next_element().value());
  EXPECT_EQ(f.read_f64().value(), 18446744073709551615.0);
  ASSERT_TRUE(f.next_element().value());
  EXPECT_EQ(f.read_f64().value(), -3.0);
  ASSERT_TRUE(f.next_element().value());
  EXPECT_EQ(f.read_f64().value(), 0.5);
  ASSERT_TRUE(f.next_element().value());
  auto bad = f.read_f64();
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "invalid type: null, expected f64 at line 1 column 36");
}

TEST(JsonText, ScalarReadersRefuseOtherKinds) {
  // Runs one reader chosen by number, with begin_array as the default. Some readers return a
  // Status and others a Result, so the error of a Result is moved into st to give one common type.
  auto first_error = [](std::string_view t, int which) {
    TextSource s(t);
    Status st;
    switch (which) {
      case 0: st = s.read_null(); break;
      case 1: { auto r = s.read_bool(); if (!r.ok()) st = std::move(r).take_error(); break; }
      case 2: { auto r = s.read_number(); if (!r.ok()) st = std::move(r).take_error(); break; }
      case 3: { auto r = s.read_string(); if (!r.ok()) st = std::move(r).take_error(); break; }
      case 4: st = s.begin_object(); break;
      default: st = s.begin_array(); break;
    }
    return st.ok() ? std::string("<ok>") : st.error();
  };
  EXPECT_EQ(first_error("1", 0), "invalid type: integer `1`, expected unit at line 1 column 1");
  EXPECT_EQ(first_error("1", 1), "invalid type: integer `1`, expected a boolean at line 1 column 1");
  EXPECT_EQ(first_error("\"1\"", 2), "invalid type: string \"1\", expected a number at line 1 column 3");
  EXPECT_EQ(first_error("5", 3), "invalid type: integer `5`, expected a string at line 1 column 1");
  EXPECT_EQ(first_error("false", 4), "invalid type: boolean `false`, expected a map at line 1 column 5");
  EXPECT_EQ(first_error("{}", 5), "invalid type: map, expected a sequence at line 1 column 0");
  // Blank input and a stray bracket are syntax errors, reported before any comparison of types:
  // neither message names the expected string.
  EXPECT_EQ(first_error("  ", 3), "EOF while parsing a value at line 1 column 2");
  EXPECT_EQ(first_error(" ]", 3), "expected value at line 1 column 2");
}

TEST(JsonText, PeekErrorPointsAtTheNextCharacter) {
  TextSource src("[1,\n  true]");
  ASSERT_TRUE(src.begin_array().ok());
  ASSERT_TRUE(src.next_element().value());
  ASSERT_TRUE(src.read_number().ok());
  ASSERT_TRUE(src.next_element().value());
  // next_element skipped the whitespace before "true": error() points at the
  // last byte of it, peek_error() at the 't'.
  EXPECT_EQ(src.error("x").message, "x at line 2 column 2");
  EXPECT_EQ(src.peek_error("x").message, "x at line 2 column 3");
  EXPECT_EQ(src.line(), 2u);
  EXPECT_EQ(src.column(), 2u);
  TextSource at_start("  [");
  // Nothing has been read from this source, yet the column is 3: peek_error looks past whitespace
  // by itself to find the next character.
  EXPECT_EQ(at_start.peek_error("x").message, "x at line 1 column 3");
}

TEST(JsonText, SourceErrorHelpers) {
  TextSource src("[]");
  // The wording changes with the number of names: one stands alone, two are joined by "or", three
  // or more follow "one of", and an empty list has its own sentence. Building an error reads no
  // input, so one source serves all these calls and the column stays 0.
  EXPECT_EQ(src.unknown_variant("x", {"A"}).message, "unknown variant `x`, expected `A` at line 1 column 0");
  EXPECT_EQ(src.unknown_variant("x", {"A", "B"}).message,
            "unknown variant `x`, expected `A` or `B` at line 1 column 0");
  EXPECT_EQ(src.unknown_variant("x", {"A", "B", "C"}).message,
            "unknown variant `x`, expected one of `A`, `B`, `C` at line 1 column 0");
  EXPECT_EQ(src.unknown_variant("x", {}).message, "unknown variant `x`, there are no variants at line 1 column 0");
  EXPECT_EQ(src.invalid_length(3, "a tuple of size 2").message,
            "invalid length 3, expected a tuple of size 2 at line 1 column 0");
  EXPECT_EQ(src.invalid_value("integer `7`", "variant index 0 <= i < 6").message,
            "invalid value: integer `7`, expected variant index 0 <= i < 6 at line 1 column 0");
}

TEST(JsonText, Descriptions) {
  EXPECT_EQ(describe_string("a\"b\\c\n\t\r\x01\x7f\xC3\xA9"), "string \"a\\\"b\\\\c\\n\\t\\r\\u{1}\\u{7f}\xC3\xA9\"");
  // The explicit length is needed: built from the bare literal, the string would be empty.
  EXPECT_EQ(describe_string(std::string("\0", 1)), "string \"\\0\"");
  EXPECT_EQ(describe_number(Number::from_u64(5)), "integer `5`");
  EXPECT_EQ(describe_number(Number::from_i64(INT64_MIN)), "integer `-9223372036854775808`");
  EXPECT_EQ(describe_number(Number::from_f64(2.5)), "floating point `2.5`");
  // The .0 is kept so that the text still shows a floating-point number and not an integer.
  EXPECT_EQ(describe_number(Number::from_f64(1.0)), "floating point `1.0`");
}

}  // namespace
}  // namespace json_text_test
}  // namespace tabloom::core::json
