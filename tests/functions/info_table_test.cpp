// The information and web-style tables: their rows in the registry's order,
// implemented, with the categories, argument counts and kinds of the
// function lists, and the argument-count check of calls.
#include "functions/registry_names.h"
#include "text_test_util.h"

namespace tabloom::functions {
namespace {

using namespace text_testing;

// Kinds as letters: "S" Scalar, "A" Array; the last letter repeats.
std::string kinds_text(const FunctionSpec& spec) {
  std::string out;
  for (ArgKind k : spec.arg_kinds) out.push_back(k == ArgKind::Scalar ? 'S' : 'A');
  return out;
}

struct Shape {
  std::string_view name;
  std::uint64_t min_args;
  std::uint64_t max_args;
  FunctionCategory category;
  std::string_view kinds;
};

constexpr std::uint64_t kAny = kUnboundedArgs;
using C = FunctionCategory;

void expect_family(std::vector<FunctionSpec> rows, std::string_view builder, std::span<const Shape> shapes) {
  const FunctionFamily* family = function_family(builder);
  ASSERT_NE(family, nullptr);
  ASSERT_EQ(rows.size(), family->names.size());
  ASSERT_EQ(rows.size(), shapes.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FunctionSpec& row = rows[i];
    const Shape& shape = shapes[i];
    EXPECT_EQ(row.name, family->names[i]) << i;
    EXPECT_EQ(row.name, shape.name) << i;
    EXPECT_FALSE(is_pending(row)) << row.name;
    EXPECT_FALSE(row.is_volatile) << row.name;
    EXPECT_TRUE(row.signature.starts_with(std::string(row.name) + "(")) << row.name;
    EXPECT_TRUE(row.description.ends_with(".")) << row.name;
    EXPECT_EQ(row.min_args, shape.min_args) << row.name;
    EXPECT_EQ(row.max_args, shape.max_args) << row.name;
    EXPECT_EQ(row.category, shape.category) << row.name;
    EXPECT_EQ(kinds_text(row), shape.kinds) << row.name;
    // The registry answers with these rows.
    const FunctionSpec* registered = lookup_function(row.name);
    ASSERT_NE(registered, nullptr) << row.name;
    EXPECT_EQ(registered->implementation, row.implementation) << row.name;
  }
}

TEST(InfoTableTest, InformationRows) {
  const Shape shapes[] = {
      {"ISBLANK", 1, 1, C::Information, "S"},   {"ISERR", 1, 1, C::Information, "S"},
      {"ISERROR", 1, 1, C::Information, "S"},   {"ISNA", 1, 1, C::Information, "S"},
      {"ISNUMBER", 1, 1, C::Information, "S"},  {"ISTEXT", 1, 1, C::Information, "S"},
      {"ISNONTEXT", 1, 1, C::Information, "S"}, {"ISLOGICAL", 1, 1, C::Information, "S"},
      {"ISEVEN", 1, 1, C::Information, "S"},    {"ISODD", 1, 1, C::Information, "S"},
      {"TYPE", 1, 1, C::Information, "A"},      {"ERROR.TYPE", 1, 1, C::Information, "S"},
      {"NA", 0, 0, C::Information, "S"},        {"N", 1, 1, C::Information, "A"},
      {"INFO", 1, 1, C::Information, "S"},      {"AND", 1, kAny, C::Logical, "A"},
      {"OR", 1, kAny, C::Logical, "A"},         {"XOR", 1, kAny, C::Logical, "A"},
      {"NOT", 1, 1, C::Logical, "S"},           {"TRUE", 0, 0, C::Logical, "S"},
      {"FALSE", 0, 0, C::Logical, "S"},         {"IF", 2, 3, C::Logical, "A"},
      {"IFS", 2, kAny, C::Logical, "A"},        {"IFERROR", 2, 2, C::Logical, "A"},
      {"IFNA", 2, 2, C::Logical, "A"},          {"SWITCH", 3, kAny, C::Logical, "A"},
      {"CHOOSE", 2, kAny, C::Lookup, "A"},      {"HYPERLINK", 1, 2, C::Information, "S"},
      {"RTD", 3, 255, C::Lookup, "A"},          {"ENCODEURL", 1, 1, C::Web, "S"},
      {"WEBSERVICE", 1, 1, C::Web, "S"},        {"FILTERXML", 2, 2, C::Web, "S"},
      {"CUBEKPIMEMBER", 3, 4, C::Cube, "A"},    {"CUBEMEMBER", 2, 3, C::Cube, "A"},
      {"CUBEMEMBERPROPERTY", 3, 3, C::Cube, "A"}, {"CUBERANKEDMEMBER", 3, 4, C::Cube, "A"},
      {"CUBESET", 2, 5, C::Cube, "A"},          {"CUBESETCOUNT", 1, 1, C::Cube, "A"},
      {"CUBEVALUE", 1, kAny, C::Cube, "A"},
  };
  expect_family(info_functions(), "info_functions", shapes);
}

TEST(InfoTableTest, WebStyleRows) {
  const Shape shapes[] = {
      {"SORTN", 1, kAny, C::Lookup, "A"},          {"FLATTEN", 1, kAny, C::Lookup, "A"},
      {"ARRAY_CONSTRAIN", 3, 3, C::Lookup, "AS"},  {"SPLIT", 2, 4, C::Text, "S"},
      {"JOIN", 2, kAny, C::Text, "SA"},            {"AVERAGE.WEIGHTED", 2, kAny, C::Statistical, "A"},
      {"COUNTUNIQUE", 1, kAny, C::Statistical, "A"}, {"ISBETWEEN", 3, 5, C::Information, "S"},
      {"REGEXMATCH", 2, 2, C::Text, "S"},          {"EPOCHTODATE", 1, 2, C::DateTime, "S"},
      {"TO_DATE", 1, 1, C::DateTime, "S"},         {"TO_DOLLARS", 1, 1, C::MathTrig, "S"},
      {"TO_PERCENT", 1, 1, C::MathTrig, "S"},      {"TO_PURE_NUMBER", 1, 1, C::MathTrig, "S"},
      {"MARGINOFERROR", 2, 2, C::Statistical, "AS"}, {"ISEMAIL", 1, 1, C::Information, "S"},
      {"ISURL", 1, 1, C::Web, "S"},                {"QUERY", 2, 3, C::Lookup, "AS"},
      {"ADD", 2, 2, C::MathTrig, "S"},             {"MINUS", 2, 2, C::MathTrig, "S"},
      {"MULTIPLY", 2, 2, C::MathTrig, "S"},        {"DIVIDE", 2, 2, C::MathTrig, "S"},
      {"POW", 2, 2, C::MathTrig, "S"},             {"UMINUS", 1, 1, C::MathTrig, "S"},
      {"UPLUS", 1, 1, C::MathTrig, "S"},           {"UNARY_PERCENT", 1, 1, C::MathTrig, "S"},
      {"EQ", 2, 2, C::Logical, "S"},               {"NE", 2, 2, C::Logical, "S"},
      {"GT", 2, 2, C::Logical, "S"},               {"GTE", 2, 2, C::Logical, "S"},
      {"LT", 2, 2, C::Logical, "S"},               {"LTE", 2, 2, C::Logical, "S"},
  };
  expect_family(web_style_functions(), "web_style_functions", shapes);
}

TEST(InfoTableTest, HelpTexts) {
  const std::pair<std::string_view, std::string_view> texts[] = {
      {"TYPE", "Returns a code for the kind of value: 1 number, 2 text, 4 logical, 16 error, 64 array."},
      {"WEBSERVICE",
       "Resolves through the host's external-formula provider; returns #GETTING_DATA until a bounded result is "
       "supplied."},
      {"SORTN", "Returns sorted leading rows with configurable ties and duplicate handling."},
      {"EPOCHTODATE",
       "Converts a nonnegative Unix timestamp to UTC date/time; unit 1 seconds, 2 milliseconds, 3 microseconds."},
  };
  for (const auto& [name, description] : texts) EXPECT_EQ(lookup_function(name)->description, description);
  EXPECT_EQ(lookup_function("SWITCH")->signature,
            "SWITCH(expression, value1, result1, [default_or_value2, result2], ...)");
}

TEST(InfoTableTest, ArgumentCountsOfCalls) {
  EXPECT_EQ(call("NA", {num(1)}), err(CellError::Value));
  EXPECT_EQ(call("RTD", {txt("a"), txt("b")}), err(CellError::Value));
  EXPECT_EQ(call("RTD", std::vector<Value>(255, txt("t"))), err(CellError::NA));
  EXPECT_EQ(call("RTD", std::vector<Value>(256, txt("t"))), err(CellError::Value));
  EXPECT_EQ(call("CUBEVALUE", {txt("conn"), txt("m")}), err(CellError::NA));
  EXPECT_EQ(call("WEBSERVICE", {txt("http://example.com")}), err(CellError::Value));
  EXPECT_EQ(call("ADD", {num(1)}), err(CellError::Value));
}

}  // namespace
}  // namespace tabloom::functions
