// JSON form of values: writing, reading in both forms, and the error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/json.h"
#include "core/value.h"

namespace tabloom::core {
namespace value_json_test {
namespace {

std::string to_json(const Value& v) {
  json::Writer w(json::Layout::Compact);
  v.write_json(w);
  return w.take();
}

// Errors that come back through here end in a line and column. Reading from a json::TreeSource, as
// one test below does, gives the bare message.
Result<Value> from_json(std::string_view text) {
  return json::read_document(text, [](json::Source& src) { return Value::read_json(src); });
}

// The error text without its position suffix.
std::string error_of(std::string_view text) {
  Result<Value> r = from_json(text);
  // Input that is accepted by mistake yields "ok: " and the value read, so a failed comparison
  // shows what was parsed.
  if (r.ok()) return "ok: " + to_json(*r);
  std::string e = r.error();
  // The search runs from the end, so the same words quoted from the input earlier in the message
  // do not cut it short.
  auto at = e.rfind(" at line ");
  return at == std::string::npos ? e : e.substr(0, at);
}

// The result of Array::create is dereferenced unchecked, so use this only for shapes it accepts:
// rows times cols must equal the number of elements, and neither may be zero.
Value arr(std::size_t rows, std::size_t cols, std::vector<Value> data) {
  return Value::from_array(*Array::create(rows, cols, std::move(data)));
}

TEST(ValueJson, WritesEachVariant) {
  struct Case {
    Value value;
    const char* json;
  };
  // Numbers stay recognisable as floating point: 42 is written as 42.0. 1e15 is still written out
  // in full, while 1e16 and 0.000001 take an exponent. Empty has no "v" member at all. Negative
  // zero has to be built with number_as_read, because Value::number would drop its sign before the
  // writer saw it.
  const Case cases[] = {
      {Value(), R"({"t":"Empty"})"},
      {Value::number(1.5), R"({"t":"Number","v":1.5})"},
      {Value::number(42), R"({"t":"Number","v":42.0})"},
      {Value::number(1e16), R"({"t":"Number","v":1e+16})"},
      {Value::number(1e15), R"({"t":"Number","v":1000000000000000.0})"},
      {Value::number(0.000001), R"({"t":"Number","v":1e-6})"},
      {Value::number_as_read(-0.0), R"({"t":"Number","v":-0.0})"},
      {Value::text("abc"), R"({"t":"Text","v":"abc"})"},
      {Value::boolean(true), R"({"t":"Bool","v":true})"},
      {Value::error(CellError::Div0), R"({"t":"Error","v":"Div0"})"},
      {arr(2, 2, {Value::number(1), Value::text("abc"), Value::boolean(false), Value()}),
       R"({"t":"Array","v":{"rows":2,"cols":2,"data":[{"t":"Number","v":1.0},{"t":"Text","v":"abc"},)"
       R"({"t":"Bool","v":false},{"t":"Empty"}]}})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_json(c.value), c.json);
    // Reading the output back proves the writer and reader agree, but equality cannot see the sign
    // of zero. The sign is checked separately in KeepsNumbersAndTextsAsRead.
    Result<Value> back = from_json(c.json);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, c.value) << c.json;
  }
}

TEST(ValueJson, EscapesOnlyQuotesBackslashesAndControls) {
  Value v = Value::text("q\"b\\n\nt\t\x01\xC3\xA9/");
  EXPECT_EQ(to_json(v), "{\"t\":\"Text\",\"v\":\"q\\\"b\\\\n\\nt\\t\\u0001\xC3\xA9/\"}");
  EXPECT_EQ(*from_json(to_json(v)), v);
}

TEST(ValueJson, ReadsAlternativeForms) {
  struct Case {
    const char* json;
    Value expected;
  };
  // A value may be an object or a [tag, content] pair, and a variant name may be a string or an
  // object with that name as its key and null as its value. When "v" comes before "t", its content
  // has to be kept until the tag tells how to read it. Unknown members such as "note" are skipped
  // wherever they stand. An array may also be listed by position as rows, cols, data: [1,2,[...]]
  // is one row of two columns.
  const Case cases[] = {
      {R"({"t":"Empty","v":null})", Value()},
      {R"(["Empty",null])", Value()},
      {R"({"v":1.5,"t":"Number"})", Value::number(1.5)},
      {R"({"t":"Number","v":1})", Value::number(1)},
      {R"({"t":"Number","v":1.5,"note":[1,{"x":2}]})", Value::number(1.5)},
      {R"({"note":null,"t":"Bool","v":false})", Value::boolean(false)},
      {R"(["Number",1.5])", Value::number(1.5)},
      {R"({"t":"Error","v":{"Div0":null}})", Value::error(CellError::Div0)},
      {R"({"t":{"Text":null},"v":"x"})", Value::text("x")},
      {R"({"v":{"Ref":null},"t":"Error"})", Value::error(CellError::Ref)},
      {R"({"t":"Array","v":{"data":[{"t":"Bool","v":true}],"cols":1,"rows":1}})",
       arr(1, 1, {Value::boolean(true)})},
      {R"({"t":"Array","v":[1,1,[{"t":"Bool","v":true}]]})", arr(1, 1, {Value::boolean(true)})},
      {R"({"v":[1,2,[{"t":"Empty"},["Text","a"]]],"t":"Array"})", arr(1, 2, {Value(), Value::text("a")})},
  };
  for (const Case& c : cases) {
    Result<Value> r = from_json(c.json);
    ASSERT_TRUE(r.ok()) << c.json << ": " << r.error();
    EXPECT_EQ(*r, c.expected) << c.json;
  }
}

TEST(ValueJson, RefusesBadInputWithTheFixedTexts) {
  // The names stand in index order, counted from zero: Number is 1 and Array is 5.
  // BufferedContentAcceptsVariantIndexes relies on the same numbering.
  const std::string value_names = "one of `Empty`, `Number`, `Text`, `Bool`, `Error`, `Array`";
  const std::string error_names =
      "one of `Null`, `Div0`, `Value`, `Ref`, `Name`, `Num`, `NA`, `GettingData`, `Spill`, `Calc`, `Circ`";
  struct Case {
    std::string json;
    std::string error;
  };
  // When several things are wrong, the text shows which is found first. {} lacks both members but
  // reports `t`. A repeated "rows" is reported before the absent "cols" and "data". A second "v"
  // is refused even while the first still waits for its tag. In [7,null] the 7 passes as rows, so
  // the complaint is about the null in the place of cols.
  const Case cases[] = {
      {R"({"t":"Empty","v":0})", "invalid type: integer `0`, expected unit variant Value::Empty"},
      {R"(["Empty"])", "invalid length 1, expected adjacently tagged enum Value"},
      {R"([])", "invalid length 0, expected adjacently tagged enum Value"},
      {R"(["Number",1,2])", "trailing characters"},
      {R"({"t":"Number"})", "missing field `v`"},
      {R"({"v":1.5})", "missing field `t`"},
      {R"({})", "missing field `t`"},
      {R"({"t":"Number","t":"Text","v":1})", "duplicate field `t`"},
      {R"({"t":"Number","v":1,"v":2})", "duplicate field `v`"},
      {R"({"v":1,"v":2,"t":"Number"})", "duplicate field `v`"},
      {R"({"t":"number","v":1})", "unknown variant `number`, expected " + value_names},
      {R"({"t":"Error","v":"#DIV/0!"})", "unknown variant `#DIV/0!`, expected " + error_names},
      {R"({"t":"Error","v":"div0"})", "unknown variant `div0`, expected " + error_names},
      {"5", "invalid type: integer `5`, expected adjacently tagged enum Value"},
      {"null", "invalid type: null, expected adjacently tagged enum Value"},
      {R"({"t":"Number","v":null})", "invalid type: null, expected f64"},
      {R"({"t":"Text","v":5})", "invalid type: integer `5`, expected a string"},
      {R"({"t":"Bool","v":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"t":"Array","v":"x"})", "invalid type: string \"x\", expected struct Array"},
      {R"({"t":"Array","v":{"rows":1,"cols":1}})", "missing field `data`"},
      {R"({"t":"Array","v":{"cols":1,"data":[]}})", "missing field `rows`"},
      {R"({"t":"Array","v":{"rows":1,"rows":1}})", "duplicate field `rows`"},
      {R"({"t":"Array","v":[1,1]})", "invalid length 2, expected struct Array with 3 elements"},
      {R"({"t":"Array","v":{"rows":-1,"cols":1,"data":[]}})", "invalid value: integer `-1`, expected usize"},
      {R"({"t":"Array","v":{"rows":1.5,"cols":1,"data":[]}})",
       "invalid type: floating point `1.5`, expected usize"},
      {R"({"t":"Array","v":{"rows":1,"cols":1,"data":{}}})", "invalid type: map, expected a sequence"},
      {R"([5,null])", "invalid type: integer `5`, expected variant identifier"},
      {R"({"v":[7,null],"t":"Array"})", "invalid type: null, expected usize"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.json), c.error) << c.json;
}

TEST(ValueJson, BufferedContentAcceptsVariantIndexes) {
  // A value buffered before its tag is read may name its tag by index.
  json::JsonValue tree = *json::parse(R"([1, 2.5])");
  json::TreeSource src(tree);
  // Index 1 selects Number here. Read straight from text, a number in the tag's place is refused
  // instead, as the [5,null] case above shows.
  Result<Value> r = Value::read_json(src);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, Value::number(2.5));

  json::JsonValue bad = *json::parse(R"([6, null])");
  json::TreeSource src2(bad);
  Result<Value> r2 = Value::read_json(src2);
  ASSERT_FALSE(r2.ok());
  // Six variants make 5 the highest index, so 6 is the first one refused.
  EXPECT_EQ(r2.error(), "invalid value: integer `6`, expected variant index 0 <= i < 6");
}

TEST(ValueJson, ErrorsCarryThePosition) {
  // The column counts from 1 and names the last character read when the fault was noticed.
  // {"t":"Number"} is 14 characters long, and only its closing brace proves that `v` is absent.
  EXPECT_EQ(from_json("5").error(),
            "invalid type: integer `5`, expected adjacently tagged enum Value at line 1 column 1");
  EXPECT_EQ(from_json(R"({"t":"Number"})").error(), "missing field `v` at line 1 column 14");
  EXPECT_EQ(from_json("{}").error(), "missing field `t` at line 1 column 2");
  EXPECT_EQ(from_json(R"(["Empty"])").error(),
            "invalid length 1, expected adjacently tagged enum Value at line 1 column 9");
  EXPECT_EQ(from_json(R"({"t":"Error","v":7})").error(), "expected value at line 1 column 18");
  EXPECT_EQ(from_json(R"({"t":"Nope"})").error(),
            "unknown variant `Nope`, expected one of `Empty`, `Number`, `Text`, `Bool`, `Error`, `Array` "
            "at line 1 column 11");
  // Line breaks restart the column: the repeated key ends with its quote at column 3 of the third
  // line.
  EXPECT_EQ(from_json("{\n\"t\":\"Number\",\n\"t\":1}").error(), "duplicate field `t` at line 3 column 3");
}

TEST(ValueJson, RefusesMalformedArrayShapes) {
  // In the last shape 4294967296 times 4294967296 is 2^64, which wraps to 0 in 64-bit arithmetic
  // and would match the empty data. The product therefore has to be checked for overflow before it
  // is compared with the element count.
  for (const char* json : {R"({"t":"Array","v":{"rows":0,"cols":1,"data":[]}})",
                           R"({"t":"Array","v":{"rows":1,"cols":0,"data":[]}})",
                           R"({"t":"Array","v":{"rows":2,"cols":3,"data":[{"t":"Empty"}]}})",
                           R"({"t":"Array","v":[1,2,[{"t":"Empty"}]]})",
                           R"({"t":"Array","v":{"rows":4294967296,"cols":4294967296,"data":[]}})"}) {
    Result<Value> r = from_json(json);
    ASSERT_FALSE(r.ok()) << json;
    // Only the start of the message is fixed; what follows the prefix may vary with the shape.
    EXPECT_EQ(r.error().rfind("invalid array: ", 0), 0u) << r.error();
  }
}

TEST(ValueJson, KeepsNumbersAndTextsAsRead) {
  Result<Value> neg = from_json(R"({"t":"Number","v":-0.0})");
  ASSERT_TRUE(neg.ok());
  // The reader keeps the sign, unlike Value::number, so a document containing -0.0 is written back
  // unchanged.
  EXPECT_TRUE(std::signbit(*neg->as_number()));
  EXPECT_EQ(to_json(*neg), R"({"t":"Number","v":-0.0})");

  std::string long_text(40000, 'x');
  Result<Value> t = from_json(R"({"t":"Text","v":")" + long_text + "\"}");
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t->as_text()->size(), 40000u);

  // 1e400 is beyond the range of a double. It is refused rather than read as infinity or turned
  // into the Num error.
  EXPECT_FALSE(from_json(R"({"t":"Number","v":1e400})").ok());
}

TEST(ValueJson, PrettyLayoutUsesTheWritersIndent) {
  json::Writer w(json::Layout::Pretty, 2);
  Value::error(CellError::NA).write_json(w);
  // write_json adds no spacing of its own, so the line breaks and the two-space indent come from
  // the writer.
  EXPECT_EQ(w.str(), "{\n  \"t\": \"Error\",\n  \"v\": \"NA\"\n}");
}

TEST(ValueJson, DeepInMemoryNestingIsWrittenWithoutRecursion) {
  Value v = Value::number(1);
  // The chain is built in memory, where no depth limit applies. A writer that called itself once
  // per level could run out of stack.
  for (int i = 0; i < 100000; ++i) v = Value::from_array(Array::from_value(std::move(v)));
  std::string out = to_json(v);
  EXPECT_EQ(out.rfind(R"({"t":"Array","v":{"rows":1,"cols":1,"data":[)", 0), 0u);
  // Such a document nests far past the reader's limit and is refused, not crashed on.
  EXPECT_FALSE(from_json(out).ok());
}

}  // namespace
}  // namespace value_json_test
}  // namespace tabloom::core
