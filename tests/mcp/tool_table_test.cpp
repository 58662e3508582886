// The tool table: the 21 tools in order, their hints, and the written form
// of their schemas.
#include "mcp/internal/tool_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mcp/internal/json_text.h"

namespace tabloom::mcp {
namespace {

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
  ASSERT_EQ(tools.size(), names.size());
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const JsonValue& tool = tools[i];
    EXPECT_EQ(tool.find("name")->as_string(), names[i]);
    const JsonValue& hints = *tool.find("annotations");
    EXPECT_EQ(hints.find("readOnlyHint")->as_bool(), read_only.count(names[i]) == 1) << names[i];
    EXPECT_FALSE(hints.find("destructiveHint")->as_bool());
    EXPECT_FALSE(hints.find("openWorldHint")->as_bool());
    EXPECT_EQ(hints.find("title")->as_string(), tool.find("title")->as_string());
    const JsonValue& schema = *tool.find("inputSchema");
    EXPECT_EQ(schema.find("additionalProperties")->as_bool(), false);
    if (const JsonValue* required = schema.find("required")) {
      EXPECT_FALSE(required->items().empty()) << names[i];
    }
  }
}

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
  EXPECT_EQ(
      compact_json(*find_tool(tools, "undo")->find("inputSchema")),
      R"~({"additionalProperties":false,"properties":{"steps":{"description":"Number of steps (default 1)","minimum":0,"type":"integer"}},"type":"object"})~");
  const JsonValue& format = *find_tool(tools, "format_range")->find("inputSchema")->find("properties");
  EXPECT_EQ(compact_json(*format.find("fontSize")),
            R"({"description":"Font size in points","maximum":409,"minimum":1,"type":"number"})");
  EXPECT_EQ(format.find("borders")->find("type"), nullptr);
  const std::string props = compact_json(format);
  EXPECT_LT(props.find("\"bold\""), props.find("\"borders\""));
  EXPECT_LT(props.find("\"fillColor\""), props.find("\"fontColor\""));
  EXPECT_EQ(
      compact_json(*find_tool(tools, "sort_range")->find("inputSchema")->find("properties")->find("keys")),
      R"~({"description":"Sort levels, most significant first","items":{"oneOf":[{"description":"Column letter, e.g. \"B\" (ascending)","type":"string"},)~"
      R"({"additionalProperties":false,"properties":{"column":{"description":"Column letter, e.g. \"B\"","type":"string"},"order":{"description":"Sort order","enum":["asc","desc"],"type":"string"}},"required":["column"],"type":"object"}]},"minItems":1,"type":"array"})");
  const std::string evaluate = find_tool(tools, "evaluate_formula")->find("description")->as_string();
  EXPECT_NE(evaluate.find(R"(=VLOOKUP(\"x\",A:B,2,FALSE))"), std::string::npos);
}

}  // namespace
}  // namespace tabloom::mcp
