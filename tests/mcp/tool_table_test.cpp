// The tool table: the 21 tools in order, their hints, and the written form
// of their schemas.
#include "mcp/internal/tool_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/registry.h"
#include "mcp/internal/json_text.h"

namespace tabloom::mcp {
namespace {

// The comparison goes position by position against two hand-written lists, so adding, dropping or
// moving a tool fails here until `names` follows, and a tool that changes nothing needs an entry
// in `read_only` as well.
TEST(ToolTable, TwentyOneToolsInOrderWithTheirHints) {
  const std::vector<JsonValue> tools = build_tool_list();
  const std::vector<std::string> names = {"execute_command",
                                          "list_commands",
                                          "inspect_workbook",
                                          "read_range",
                                          "write_range",
                                          "set_cell",
                                          "get_cell",
                                          "evaluate_formula",
                                          "select",
                                          "format_range",
                                          "insert_chart",
                                          "create_table",
                                          "sort_range",
                                          "filter",
                                          "open_workbook",
                                          "save_workbook",
                                          "new_workbook",
                                          "undo",
                                          "redo",
                                          "screenshot",
                                          "list_functions"};
  const std::set<std::string> read_only = {"list_commands", "inspect_workbook", "read_range",
                                           "get_cell",      "evaluate_formula", "screenshot",
                                           "list_functions"};
  // This has to stop the test on a mismatch, because the loop runs over the size of `tools` while
  // indexing `names`; a longer table would read past the end of `names`.
  ASSERT_EQ(tools.size(), names.size());
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const JsonValue& tool = tools[i];
    EXPECT_EQ(tool.find("name")->as_string(), names[i]);
    const JsonValue& hints = *tool.find("annotations");
    EXPECT_EQ(hints.find("readOnlyHint")->as_bool(), read_only.count(names[i]) == 1) << names[i];
    EXPECT_FALSE(hints.find("destructiveHint")->as_bool());
    EXPECT_FALSE(hints.find("openWorldHint")->as_bool());
    // The title stands twice in a tool, at the top level and inside its annotations, and both
    // copies have to agree.
    EXPECT_EQ(hints.find("title")->as_string(), tool.find("title")->as_string());
    const JsonValue& schema = *tool.find("inputSchema");
    EXPECT_EQ(schema.find("additionalProperties")->as_bool(), false);
    // `required` may be absent, as it is for inspect_workbook, but where it is present it must
    // name at least one argument. A tool with no mandatory argument leaves the key out instead of
    // writing an empty list.
    if (const JsonValue* required = schema.find("required")) {
      EXPECT_FALSE(required->items().empty()) << names[i];
    }
  }
}

// These are exact text comparisons, so spacing, escapes and member order all count. Members come
// out sorted by bytes whatever order the table sets them in: annotations, description,
// inputSchema, name, title, and the same again inside the nested objects.
TEST(ToolTable, WrittenFormsKeepByteOrderAtEveryDepth) {
  const std::vector<JsonValue> tools = build_tool_list();
  EXPECT_EQ(
      compact_json(*find_tool(tools, "get_cell")),
      R"({"annotations":{"destructiveHint":false,"openWorldHint":false,"readOnlyHint":true,"title":"Get cell"},)"
      R"("description":"Details of one cell: computed value and type, formula, display text, raw input, spill range, style, merge, comment and hyperlink.",)"
      R"("inputSchema":{"additionalProperties":false,"properties":{"cell":{"description":"Cell, e.g. \"B7\" or \"Sheet2!C3\"","type":"string"}},"required":["cell"],"type":"object"},)"
      R"("name":"get_cell","title":"Get cell"})");
  EXPECT_EQ(compact_json(*find_tool(tools, "inspect_workbook")->find("inputSchema")),
            R"({"additionalProperties":false,"properties":{},"type":"object"})");
  // The raw literal needs the `~` delimiter because the text holds `(default 1)"`, whose `)"`
  // would end a plain raw string early.
  EXPECT_EQ(
      compact_json(*find_tool(tools, "undo")->find("inputSchema")),
      R"~({"additionalProperties":false,"properties":{"steps":{"description":"Number of steps (default 1)","minimum":0,"type":"integer"}},"type":"object"})~");
  const JsonValue& format = *find_tool(tools, "format_range")->find("inputSchema")->find("properties");
  EXPECT_EQ(compact_json(*format.find("fontSize")),
            R"({"description":"Font size in points","maximum":409,"minimum":1,"type":"number"})");
  // `borders` has no `type` of its own because it accepts two shapes, which
  // EnumsAreTheCommandRowsChoices looks up under `oneOf`.
  EXPECT_EQ(format.find("borders")->find("type"), nullptr);
  const std::string props = compact_json(format);
  // The smaller position is the key written first. "bold" precedes "borders" because they first
  // differ at the third byte, where l sorts before r; "fillColor" precedes "fontColor" at the
  // second byte, i before o.
  EXPECT_LT(props.find("\"bold\""), props.find("\"borders\""));
  EXPECT_LT(props.find("\"fillColor\""), props.find("\"fontColor\""));
  EXPECT_EQ(
      compact_json(*find_tool(tools, "sort_range")->find("inputSchema")->find("properties")->find("keys")),
      R"~({"description":"Sort levels, most significant first","items":{"oneOf":[{"description":"Column letter, e.g. \"B\" (ascending)","type":"string"},)~"
      R"({"additionalProperties":false,"properties":{"column":{"description":"Column letter, e.g. \"B\"","type":"string"},"order":{"description":"Sort order","enum":["asc","desc"],"type":"string"}},"required":["column"],"type":"object"}]},"minItems":1,"type":"array"})");
  // `as_string()` gives the description before any JSON escaping, and the raw literal keeps its
  // backslashes. So the description itself must hold a backslash before each quote around x, as a
  // caller would type the formula inside a JSON string.
  const std::string evaluate = find_tool(tools, "evaluate_formula")->find("description")->as_string();
  EXPECT_NE(evaluate.find(R"(=VLOOKUP(\"x\",A:B,2,FALSE))"), std::string::npos);
}

// The closed sets the tools offer are the command rows' own: a value a row
// adds or drops reaches the tool schemas with no edit here.
TEST(ToolTable, EnumsAreTheCommandRowsChoices) {
  // Renders the choices of one command parameter as a compact JSON array, so that comparing it
  // with a schema's `enum` checks the values and their order together. The checks are EXPECT
  // because gtest's ASSERT macros need a function returning void; a missing row or parameter
  // therefore records a failure and yields an empty array.
  auto row_choices = [](std::string_view command, std::string_view param) {
    const engine::CommandDescriptor* row = engine::find_command(command);
    EXPECT_NE(row, nullptr) << command;
    const engine::ParamSpec* spec = row != nullptr ? engine::find_param_spec(*row, param) : nullptr;
    EXPECT_NE(spec, nullptr) << command << " " << param;
    JsonValue out = JsonValue::array();
    if (spec != nullptr) {
      for (std::string_view c : spec->choices) out.push_back(JsonValue(c));
    }
    return compact_json(out);
  };
  const std::vector<JsonValue> tools = build_tool_list();
  // Follows tool, inputSchema, properties and name without null checks, so both names must exist
  // in the table. The result refers into `tools`, which has to stay alive while it is used.
  auto property = [&](std::string_view tool, std::string_view name) -> const JsonValue& {
    return *find_tool(tools, tool)->find("inputSchema")->find("properties")->find(name);
  };
  // Item 0 is the short form, a bare preset name, and item 1 is an object with a `preset` member.
  // Both carry the list, so both are compared with the row.
  const JsonValue& borders = *property("format_range", "borders").find("oneOf");
  EXPECT_EQ(compact_json(*borders.items()[0].find("enum")), row_choices("home.borders", "preset"));
  EXPECT_EQ(compact_json(*borders.items()[1].find("properties")->find("preset")->find("enum")),
            row_choices("home.borders", "preset"));
  // The count is written out here, so adding or dropping a preset in the home.borders row changes
  // this number.
  EXPECT_EQ(borders.items()[0].find("enum")->items().size(), 18u);
  EXPECT_EQ(compact_json(*property("insert_chart", "type").find("enum")), row_choices("insert.chart", "type"));
  EXPECT_EQ(compact_json(*property("insert_chart", "subtype").find("enum")), row_choices("insert.chart", "subtype"));
  EXPECT_EQ(compact_json(*property("new_workbook", "sample").find("enum")), row_choices("file.new", "sample"));

  // The sort order is a member nested inside `keys`, not a parameter of data.sort itself, so
  // `row_choices` cannot reach it and the spec is looked up in two steps.
  const engine::ParamSpec* keys = engine::find_param_spec(*engine::find_command("data.sort"), "keys");
  ASSERT_NE(keys, nullptr);
  const engine::ParamSpec* order = engine::find_member_spec(*keys, "order");
  ASSERT_NE(order, nullptr);
  const JsonValue& level = *property("sort_range", "keys").find("items")->find("oneOf");
  EXPECT_EQ(level.items()[1].find("properties")->find("order")->find("enum")->items().size(), order->choices.size());
}

}  // namespace
}  // namespace tabloom::mcp
