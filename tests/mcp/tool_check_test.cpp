// The argument check of tool calls: a table of arguments and the expected
// refusal (or none), minimum, maximum and nested item schemas included.
#include "mcp/internal/tool_check.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json.h"

namespace tabloom::mcp {
namespace {

struct Case {
  const char* tool;
  const char* arguments;
  const char* error;  // "" when the arguments pass
};

// The check returns one message per call, so a row with several faults also fixes which of them is
// reported.
TEST(ToolCheck, RefusesWithTheFirstFailure) {
  // A missing required argument comes before an unknown one: write_range without `range` but with
  // `zz` reports `range`. The order of the JSON text does not matter: read_range reports `range`
  // although `zzz` is written first, and inspect_workbook names `a` although `b` is. Null counts
  // as missing for write_range's `range`, but is a type error for read_range's. The largest
  // `steps`, 18446744073709551615, passes the minimum of 0, which it would fail if it wrapped to
  // -1. Faults inside `borders`, `keys` or `values` are reported for the whole argument with its
  // description.
  const Case cases[] = {
      {"Read_range", "{}", "unknown tool `Read_range`"},
      {"write_range", R"({"values":[]})", "write_range: missing required argument `range`"},
      {"write_range", R"({"range":null,"values":[]})", "write_range: missing required argument `range`"},
      {"write_range", R"({"values":[],"zz":1})", "write_range: missing required argument `range`"},
      {"read_range", R"({"range":null})", R"(read_range: argument `range` must be of type "string")"},
      {"read_range", R"({"zzz":1,"range":5})", R"(read_range: argument `range` must be of type "string")"},
      {"read_range", R"({"range":"A1","Range":"B2"})", "read_range: unknown argument `Range`"},
      {"set_cell", R"({"cell":"A1","input":[1]})",
       R"(set_cell: argument `input` must be of type ["string","number","boolean"])"},
      {"set_cell", R"({"cell":"A1","input":true})", ""},
      {"undo", R"({"steps":2.0})", ""},
      {"undo", R"({"steps":2e0})", ""},
      {"undo", R"({"steps":2.5})", R"(undo: argument `steps` must be of type "integer")"},
      {"undo", R"({"steps":-1.0})", "undo: argument `steps` must be at least 0"},
      {"undo", R"({"steps":0})", ""},
      {"undo", R"({"steps":-1})", "undo: argument `steps` must be at least 0"},
      {"redo", R"({"steps":-9223372036854775808})", "redo: argument `steps` must be at least 0"},
      {"redo", R"({"steps":18446744073709551615})", ""},
      {"format_range", R"({"range":"A1","fontSize":1000})",
       "format_range: argument `fontSize` must be at most 409"},
      {"format_range", R"({"range":"A1","fontSize":0.5})",
       "format_range: argument `fontSize` must be at least 1"},
      {"format_range", R"({"range":"A1","fontSize":409})", ""},
      {"format_range", R"({"range":"A1","fontSize":10.5})", ""},
      {"format_range", R"({"range":"A1","horizontalAlign":"middle"})",
       R"(format_range: `horizontalAlign` must be one of ["left","center","right","justify"])"},
      {"format_range", R"({"range":"A1","borders":{"preset":"all","weight":2}})",
       R"(format_range: argument `borders` does not match the schema: "A border preset name, or {preset, style?, color?}")"},
      {"format_range", R"({"range":"A1","borders":null})",
       R"(format_range: argument `borders` does not match the schema: "A border preset name, or {preset, style?, color?}")"},
      {"format_range", R"({"range":"A1","borders":"inner"})",
       R"(format_range: argument `borders` does not match the schema: "A border preset name, or {preset, style?, color?}")"},
      {"format_range", R"({"range":"A1","borders":"all"})", ""},
      {"format_range", R"({"range":"A1","borders":{"preset":"all","style":"thick"}})", ""},
      {"sort_range", R"({"keys":["B",{"column":"C","order":"up"}]})",
       R"(sort_range: argument `keys` does not match the schema: "Sort levels, most significant first")"},
      {"sort_range", R"({"keys":[]})", "sort_range: argument `keys` must hold at least 1 item(s)"},
      {"sort_range", R"({"keys":[{"column":"B","order":null}]})", ""},
      {"inspect_workbook", R"({"b":1,"a":2})", "inspect_workbook: unknown argument `a`"},
      {"execute_command", R"({"command":"x","params":[]})",
       R"(execute_command: argument `params` must be of type "object")"},
      {"execute_command", R"({"command":"x","params":null})",
       R"(execute_command: argument `params` must be of type "object")"},
      {"execute_command", R"({"command":"x","params":{"anything":[1]}})", ""},
      {"write_range", R"({"range":"A1","values":[["a",1,true,null]]})", ""},
      {"write_range", R"({"range":"A1","values":[[{"x":1}]]})",
       R"(write_range: argument `values` does not match the schema: "Rows of cell values")"},
      {"write_range", R"({"range":"A1","values":[1]})",
       R"(write_range: argument `values` does not match the schema: "Rows of cell values")"},
      {"filter", R"({"column":"C","values":["a",[1]]})",
       R"(filter: argument `values` does not match the schema: "Values to keep")"},
      {"filter", R"({"column":"C","custom":{"op":">","value":"10"}})", ""},
  };
  for (const Case& c : cases) {
    // value() relies on the text being valid JSON, so each row's `arguments` must parse; malformed
    // text belongs in the envelope tests.
    core::Status status = validate_tool_arguments(c.tool, core::json::parse(c.arguments).value());
    if (*c.error == '\0') {
      // error() is read only when the status is a failure, so the message can be built either way.
      EXPECT_TRUE(status.ok()) << c.tool << " " << c.arguments << ": " << (status.ok() ? "" : status.error());
    } else {
      // ASSERT, not EXPECT: if the arguments pass by mistake there is no error to read on the next
      // line, and the test stops here. The rows after it are then not tried.
      ASSERT_FALSE(status.ok()) << c.tool << " " << c.arguments;
      EXPECT_EQ(status.error(), c.error) << c.arguments;
    }
  }
}

// Calls the type check directly with single parsed values, apart from any tool's schema.
TEST(ToolCheck, TypeNames) {
  using core::json::parse;
  EXPECT_TRUE(json_type_matches("integer", parse("3").value()));
  EXPECT_TRUE(json_type_matches("integer", parse("-3").value()));
  // An integer is any number with an integral value, as JSON Schema has it.
  EXPECT_TRUE(json_type_matches("integer", parse("1e3").value()));
  // The decimal point does not matter, only the value: 2.0 is an integer just as the undo rows
  // above accept it for `steps`.
  EXPECT_TRUE(json_type_matches("integer", parse("2.0").value()));
  // Negative zero has no fractional part either, so its sign must not get in the way.
  EXPECT_TRUE(json_type_matches("integer", parse("-0.0").value()));
  EXPECT_FALSE(json_type_matches("integer", parse("2.5").value()));
  // An exponent decides nothing by itself: 1e3 is 1000 and passes above, while 1e-3 is 0.001 and
  // fails.
  EXPECT_FALSE(json_type_matches("integer", parse("1e-3").value()));
  // The same text passed as "integer" above, so one value can match more than one type name.
  EXPECT_TRUE(json_type_matches("number", parse("1e3").value()));
  EXPECT_TRUE(json_type_matches("null", parse("null").value()));
  // Arrays and objects are kept apart, which is what lets the execute_command row refuse [] for
  // `params`.
  EXPECT_FALSE(json_type_matches("object", parse("[]").value()));
  // "text" is not a JSON Schema type name. An unknown name matches nothing, not even a string, so
  // a misspelt type in a schema refuses values instead of letting them through.
  EXPECT_FALSE(json_type_matches("text", parse("\"a\"").value()));
}

}  // namespace
}  // namespace tabloom::mcp
