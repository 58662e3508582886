// The saved local query record's JSON form: defaults and what the writer
// leaves out, the array forms, the reader's messages for unknown keys,
// variants, lengths and types, operand number forms, and the conversion of
// operands into cell values.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "core/json.h"
#include "model/local_query.h"

namespace tabloom::model::local_query {
namespace {

using core::json::JsonValue;

// Runs JSON text through the query definition's reader and compares one resulting string, either
// the definition written back or the error message. Parsed text goes into Definition::read_json
// and a success goes on to write_json, so one table of cases can hold either outcome. The fixed
// head serves both as input and as expected output, so its keys must stay in the order the writer
// uses. The last two tests leave that path and check the value document and json_scalar_to_value
// directly.
JsonValue doc(std::string_view text) {
  core::Result<JsonValue> parsed = core::json::parse(text);
  // The ASSERT macros need a function returning void, so this check can't stop the test. The next
  // line therefore has to cope with a failed parse and hands back a default JsonValue instead of
  // taking a value that isn't there.
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : JsonValue();
}

// The written text of the definition read from `text`, or "error: " and the reader's message.
std::string reread(std::string_view text) {
  core::Result<Definition> d = Definition::read_json(doc(text));
  // Written text starts with a brace, so the "error: " prefix keeps a message from passing for a
  // definition.
  return d.ok() ? d.value().write_json() : "error: " + d.error();
}

// The outer braces are left off so that a test can append further keys before closing the object.
constexpr std::string_view kHead = R"("sourceSheet":"S","range":"A1:B3","destinationSheet":"D","at":"B2")";

// The step text goes between the brackets as it stands, unquoted. Passing [] therefore gives
// "steps":[[]], one step that is an empty array, and not an empty list of steps.
std::string with_steps(std::string_view steps) {
  return "{" + std::string(kHead) + ",\"steps\":[" + std::string(steps) + "]}";
}

TEST(LocalQueryJson, WriterDefaultsAndOutputRange) {
  EXPECT_EQ(reread("{" + std::string(kHead) + "}"), "{" + std::string(kHead) + ",\"steps\":[]}");
  // A null output range counts as absent and isn't written back, while absent steps come back as
  // an empty list.
  EXPECT_EQ(reread("{" + std::string(kHead) + ",\"outputRange\":null}"), "{" + std::string(kHead) + ",\"steps\":[]}");
  EXPECT_EQ(reread("{" + std::string(kHead) + ",\"outputRange\":\"B2:C4\"}"),
            "{" + std::string(kHead) + ",\"steps\":[],\"outputRange\":\"B2:C4\"}");
  // Keys come back in declaration order whatever order they were given in.
  EXPECT_EQ(reread(R"({"at":"B2","range":"A1:B3","destinationSheet":"D","sourceSheet":"S"})"),
            "{" + std::string(kHead) + ",\"steps\":[]}");
}

TEST(LocalQueryJson, StepsReadAndWrittenBack) {
  struct Case {
    std::string_view step;
    std::string_view written;
  };
  // Whatever form a step is given in, it is written as an object with op first. In the array form
  // the variant name comes first and the fields follow in order; ["sort","A"] may stop early
  // because descending defaults to false. A comparison may be a map with a single key and comes
  // back as a plain string. Operands keep their number form, so 10.0 isn't shortened to 10. The
  // object form of removeBlankRows drops a stray columns key without an error.
  const Case cases[] = {
      {R"({"op":"sort","column":"A"})", R"({"op":"sort","column":"A","descending":false})"},
      {R"(["rename","A","B"])", R"({"op":"rename","column":"A","to":"B"})"},
      {R"(["sort","A"])", R"({"op":"sort","column":"A","descending":false})"},
      {R"({"op":"removeBlankRows","columns":["x"]})", R"({"op":"removeBlankRows"})"},
      {R"({"value":10,"op":"filter","column":"A","comparison":"gt"})",
       R"({"op":"filter","column":"A","comparison":"gt","value":10})"},
      {R"({"op":"filter","column":"A","comparison":{"lte":null},"value":10.0})",
       R"({"op":"filter","column":"A","comparison":"lte","value":10.0})"},
      {R"({"op":"replace","column":"A","from":"a\"b","to":[1]})",
       R"({"op":"replace","column":"A","from":"a\"b","to":[1]})"},
      {R"({"op":"distinct","columns":[]})", R"({"op":"distinct","columns":[]})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reread(with_steps(c.step)), with_steps(c.written)) << c.step;
  }
}

TEST(LocalQueryJson, ReaderMessages) {
  struct Case {
    std::string text;
    std::string_view message;
  };
  // Lengths in a step's array form leave out the variant name: ["rename","A"] has length 1, while
  // the three-element definition array has length 3. Names match by exact case, so Select is
  // unknown. A wrong type is reported as soon as it is met: {"sourceSheet":1} gives the type error
  // although the other required keys are absent as well.
  const Case cases[] = {
      {with_steps(R"(["rename","A"])"), "invalid length 1, expected struct variant Step::Rename with 2 elements"},
      {with_steps(R"(["distinct",["a"],1])"), "invalid length 2, expected 1 element in sequence"},
      {with_steps(R"(["removeBlankRows",1])"), "invalid length 1, expected 0 elements in sequence"},
      {with_steps(R"({"op":"distinct","columns":[],"keep":true})"),
       "unknown field `keep`, expected `columns`"},
      {with_steps(R"({"op":"rename","column":"a","by":1})"), "unknown field `by`, expected `column` or `to`"},
      {with_steps(R"({"op":"Select","columns":[]})"),
       "unknown variant `Select`, expected one of `select`, `rename`, `trim`, `replace`, `filter`, `sort`, "
       "`distinct`, `removeBlankRows`"},
      {with_steps(R"({"columns":[]})"), "missing field `op`"},
      {with_steps(R"([])"), "missing field `op`"},
      {with_steps(R"({"op":5})"), "invalid type: integer `5`, expected variant identifier"},
      {with_steps(R"(7)"), "invalid type: integer `7`, expected internally tagged enum Step"},
      {with_steps(R"({"op":"sort","column":"A","descending":"yes"})"),
       "invalid type: string \"yes\", expected a boolean"},
      {with_steps(R"({"op":"filter","column":"A","comparison":"greater","value":1})"),
       "unknown variant `greater`, expected one of `eq`, `ne`, `gt`, `gte`, `lt`, `lte`"},
      {with_steps(R"({"op":"filter","column":"A","comparison":{"eq":null,"ne":null},"value":1})"),
       "invalid value: map, expected map with a single key"},
      {with_steps(R"({"op":"filter","column":"A","comparison":3,"value":1})"),
       "invalid type: integer `3`, expected string or map"},
      {with_steps(R"({"op":"filter","column":"A","value":1})"), "missing field `comparison`"},
      {with_steps(R"({"op":"select","columns":"A"})"), "invalid type: string \"A\", expected a sequence"},
      {"{" + std::string(kHead) + ",\"name\":1}",
       "unknown field `name`, expected one of `sourceSheet`, `range`, `destinationSheet`, `at`, `steps`, "
       "`outputRange`"},
      {R"({"sourceSheet":"S","range":"A1","at":"B2"})", "missing field `destinationSheet`"},
      {R"({"sourceSheet":1})", "invalid type: integer `1`, expected a string"},
      {R"(["S","A1","D"])", "invalid length 3, expected struct Definition with 6 elements"},
      {R"(["S","A1","D","B2",[],null,1])", "invalid length 7, expected fewer elements in array"},
      {R"("S")", "invalid type: string \"S\", expected struct Definition"},
  };
  // The whole message is compared, so a change in the reader's wording, quoting or list of
  // expected names fails here. The input is printed because one loop covers the whole table.
  for (const Case& c : cases) EXPECT_EQ(reread(c.text), "error: " + std::string(c.message)) << c.text;
}

TEST(LocalQueryJson, ArrayFormAndRepeatedKeys) {
  // Four elements are enough: the steps and the output range may be left off the end and take
  // their defaults.
  EXPECT_EQ(reread(R"(["S","A1:B3","D","B2"])"), "{" + std::string(kHead) + ",\"steps\":[]}");
  // The array forms nest, so a step inside a definition array may be an array too; both come back
  // as objects.
  EXPECT_EQ(reread(R"(["S","A1:B3","D","B2",[["trim",["x"]]],"B2:B9"])"),
            "{" + std::string(kHead) + R"(,"steps":[{"op":"trim","columns":["x"]}],"outputRange":"B2:B9"})");
  // A key given twice counts with its last value.
  EXPECT_EQ(reread(R"({"sourceSheet":"X","sourceSheet":"S","range":"A1:B3","destinationSheet":"D","at":"B2"})"),
            "{" + std::string(kHead) + ",\"steps\":[]}");
}

// The value document sorts its keys at both levels, so at leads the definition and column comes
// before op in the step. write_json keeps declaration order instead, so texts from the two routes
// can't be compared with each other.
TEST(LocalQueryJson, ValueDocumentListsKeysInByteOrder) {
  core::Result<Definition> d = Definition::read_json(doc(with_steps(R"({"op":"sort","column":"A"})")));
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(core::json::to_string(d.value().to_json_value()),
            R"({"at":"B2","destinationSheet":"D","range":"A1:B3","sourceSheet":"S","steps":[{"column":"A","descending":false,"op":"sort"}]})");
}

TEST(LocalQueryJson, OperandsBecomeCellValues) {
  using core::Value;
  EXPECT_EQ(json_scalar_to_value(JsonValue()).value(), Value());
  EXPECT_EQ(json_scalar_to_value(doc("10")).value(), Value::number(10));
  // 10 and 10.0 give equal cell values here, although the writer keeps the two spellings apart.
  EXPECT_EQ(json_scalar_to_value(doc("10.0")).value(), Value::number(10));
  EXPECT_EQ(json_scalar_to_value(doc("\"10\"")).value(), Value::text("10"));
  // Text that starts with an equals sign stays text and doesn't turn into a formula.
  EXPECT_EQ(json_scalar_to_value(doc("\"=x\"")).value(), Value::text("=x"));
  EXPECT_EQ(json_scalar_to_value(doc("false")).value(), Value::boolean(false));
  // JSON text has no spelling for infinity, so this operand is built directly instead of being
  // parsed.
  EXPECT_EQ(json_scalar_to_value(JsonValue(std::numeric_limits<double>::infinity())).error(), "Use a finite number");
  EXPECT_EQ(json_scalar_to_value(doc("[1]")).error(), "Use a scalar text, number, boolean or null value");
  EXPECT_EQ(json_scalar_to_value(doc("{}")).error(), "Use a scalar text, number, boolean or null value");
  // Text of 32,767 characters is the longest accepted. One more is refused with the same message
  // as an array or an object, so the message alone doesn't tell the length was at fault.
  EXPECT_TRUE(json_scalar_to_value(JsonValue(std::string(32'767, 'a'))).ok());
  EXPECT_EQ(json_scalar_to_value(JsonValue(std::string(32'768, 'a'))).error(),
            "Use a scalar text, number, boolean or null value");
}

}  // namespace
}  // namespace tabloom::model::local_query
