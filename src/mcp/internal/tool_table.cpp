// The 21 MCP tools as data, built afresh on each use.
#include "mcp/internal/tool_table.h"

#include <string>

#include "engine/registry.h"

namespace tabloom::mcp {

namespace {

using Props = std::vector<std::pair<std::string_view, JsonValue>>;

// Builds the MCP tools as JSON values: the tool functions supply names, texts and input schemas,
// the schemas are put together from small builders, and make_tool wraps them in one common shape.
// build_tool_list collects the tools in a fixed order, and find_tool looks one up by name in such
// a list. validate_tool_arguments checks calls against these same schemas, so an edit here also
// changes which calls are accepted. Limits written only in a description are not enforced by that
// check. No state is kept between calls.
constexpr std::string_view kRangeDescription = R"~(A1-style range, e.g. "A1:D10", "B:B", "Sheet2!A1:C3")~";
constexpr std::string_view kCellDescription = R"~(Cell, e.g. "B7" or "Sheet2!C3")~";
constexpr std::string_view kStepsDescription = "Number of steps (default 1)";

// Keeps the order given, and turns an empty list into an empty array rather than null.
JsonValue text_array(const std::vector<std::string_view>& texts) {
  JsonValue out = JsonValue::array();
  for (std::string_view t : texts) out.push_back(JsonValue(t));
  return out;
}

// The type is a JsonValue rather than a text so that it can also be an array of names, as set_cell
// uses for `input`.
JsonValue typed(JsonValue type, std::string_view description) {
  JsonValue s = JsonValue::object();
  s.set("type", std::move(type));
  s.set("description", JsonValue(description));
  return s;
}

// The values a command row allows for one of its parameters (or for a
// member of its items, given `member`): the tools take every closed set from
// the rows the executor checks against, and restate none.
std::vector<std::string_view> row_choices(std::string_view command, std::string_view param,
                                          std::string_view member = {}) {
  // A command or parameter that is not found gives an empty list, not an error. enum_schema then
  // writes an empty enum, which no value satisfies, so renaming a registry row or parameter means
  // changing the names passed to this function as well.
  const engine::CommandDescriptor* row = engine::find_command(command);
  const engine::ParamSpec* spec = row != nullptr ? engine::find_param_spec(*row, param) : nullptr;
  // Steps from the parameter to one of its members: for `data.sort`, `keys` and `order`, the spec
  // of `keys` is found first and then replaced by that of `order`.
  if (spec != nullptr && !member.empty()) spec = engine::find_member_spec(*spec, member);
  return spec != nullptr ? spec->choices : std::vector<std::string_view>();
}

// The id is free text in the schema, so an unknown command passes the argument check and fails
// only when it is run. For `params` the check goes no further than its being an object.
JsonValue execute_command_tool() {
  return make_tool(
      "execute_command", "Execute command",
      R"~(Run ANY YXO Sheets command by id with JSON params — every ribbon/menu action is a command. Find ids and parameter docs with list_commands. Examples: {"command":"cell.set","params":{"cell":"B2","input":"=SUM(A1:A9)"}}; {"command":"home.bold","params":{"range":"A1:C1"}}; {"command":"sheet.insert"}; {"command":"data.removeDuplicates","params":{"range":"A1:C20"}}. Most commands act on the current selection when `range` is omitted. Programmatic calls never open dialogs: missing required params give an error.)~",
      object_schema({{"command", string_schema(R"~(Command id, e.g. "cell.set", "home.fillColor", "insert.chart")~")},
                     {"params", command_params_schema()}},
                    {"command"}),
      false);
}

// With nothing required, object_schema leaves `required` out, and a call with empty or null
// arguments passes the check.
JsonValue list_commands_tool() {
  return make_tool(
      "list_commands", "List commands",
      R"~(List YXO Sheets commands: id, label, ribbon path, shortcut, a parameter description (`params`) and whether it can run right now. Use it to discover what execute_command can do (e.g. search "sort", "border", "chart", "sheet").)~",
      object_schema({{"search", string_schema("Case-insensitive substring matched against id, label and ribbon path")}},
                    {}),
      true);
}

// Takes no arguments: with no declared properties, whatever is given is refused as unknown.
JsonValue inspect_workbook_tool() {
  return make_tool(
      "inspect_workbook", "Inspect workbook",
      "Summary of the active workbook: title, path, dirty flag, sheets (name, used range, cell count, tables, "
      "charts, merges, filters, freeze panes), defined names, current selection and active cell, calculation mode "
      "and undo/redo history.",
      empty_object_schema(), true);
}

// The check looks at types only, so a `range` that is no valid reference still passes it. Nothing
// in the schema keeps `formulas` and `formatted` from being given together.
JsonValue read_range_tool() {
  return make_tool(
      "read_range", "Read range",
      R"~(Read cell values from a range as rows (2-D array). Numbers/booleans/strings are returned as JSON values, empty cells as null, errors as {"error":"#DIV/0!"}. Without `range`, reads the sheet's used range. formulas:true returns formula text ("=SUM(B2:B4)") for formula cells; formatted:true returns the displayed text ("$1,234.00", "12%").)~",
      object_schema({{"range", string_schema(kRangeDescription)},
                     {"sheet", string_schema("Sheet name (default: the active sheet)")},
                     {"formulas", boolean_schema("Return formulas instead of computed values for formula cells")},
                     {"formatted", boolean_schema("Return display text with number formats applied")}},
                    {}),
      true);
}

// The schema of `values` is built from the inside out, cell, then row, then the whole, because
// each piece is moved into the next and must be complete by then.
JsonValue write_range_tool() {
  JsonValue cell = JsonValue::object();
  // "null" has to be listed, since array elements are checked without an exemption for null:
  // [["Rent",null]] would be refused without it.
  cell.set("type", text_array({"string", "number", "boolean", "null"}));
  JsonValue row = JsonValue::object();
  row.set("type", JsonValue("array"));
  row.set("items", std::move(cell));
  JsonValue values = typed(JsonValue("array"), "Rows of cell values");
  // Having `items` sends this property through the recursive check, so ["a","b"] is refused
  // because "a" is no row, while [["a","b"]] passes. Rows of unequal length and an empty array
  // pass too, as no keyword here limits them.
  values.set("items", std::move(row));
  return make_tool(
      "write_range", "Write range",
      R"~(Write a 2-D array of values starting at the top-left cell of `range` (rows of cells). Numbers, booleans, null (clears) and strings are accepted; strings starting with = are formulas ("=SUM(B2:B4)"), other strings are parsed like typed input ("12%", "1/2/2024", "$5"). One undo step. Example: {"range":"A1","values":[["Item","Cost"],["Rent",1200]]}.)~",
      object_schema({{"range", string_schema(R"~(Top-left cell or range, e.g. "A1" or "Sheet2!B3")~")},
                     {"values", std::move(values)}},
                    {"range", "values"}),
      false);
}

// `input` may be a number, text or boolean but not null: a required argument given as null is
// reported as missing. Clearing with null is offered by write_range instead.
JsonValue set_cell_tool() {
  return make_tool(
      "set_cell", "Set cell",
      R"~(Enter one cell exactly as if typed: a number, text, or a formula starting with = ("=AVERAGE(B2:B9)"). Dependent cells recalculate. Returns the command result; use get_cell to read the computed value.)~",
      object_schema({{"cell", string_schema(kCellDescription)},
                     {"input", typed(text_array({"string", "number", "boolean"}), "Typed input: number, text or =formula")}},
                    {"cell", "input"}),
      false);
}

// Requires `cell`, whereas evaluate_formula leaves it optional and names the active cell as its
// default.
JsonValue get_cell_tool() {
  return make_tool("get_cell", "Get cell",
                   "Details of one cell: computed value and type, formula, display text, raw input, spill range, "
                   "style, merge, comment and hyperlink.",
                   object_schema({{"cell", string_schema(kCellDescription)}}, {"cell"}), true);
}

// Marked read-only because evaluation leaves the cells alone; `cell` only gives the formula a
// position and is not written to.
JsonValue evaluate_formula_tool() {
  return make_tool(
      "evaluate_formula", "Evaluate formula",
      R"~(Evaluate a formula against the active sheet WITHOUT changing any cell, e.g. "=SUM(B2:B10)/COUNT(B2:B10)" or "=VLOOKUP(\"x\",A:B,2,FALSE)". `cell` sets the formula's position for relative references and ROW()/COLUMN().)~",
      object_schema({{"formula", string_schema("Formula text, with or without the leading =")},
                     {"cell", string_schema("Evaluate as if in this cell (default: active cell)")}},
                    {"formula"}),
      true);
}

// Not marked read-only although no cell content changes: the selection is state that later
// commands without a `range` act on.
JsonValue select_tool() {
  return make_tool(
      "select", "Select",
      R"~(Set the selection (what commands without a `range` param act on). Multiple areas with commas: "A1:B2,D4". A "Sheet2!A1" prefix switches sheets.)~",
      object_schema({{"range", string_schema(kRangeDescription)},
                     {"active", string_schema("Active cell inside the selection (default: top-left of the last area)")}},
                    {"range"}),
      false);
}

JsonValue format_range_tool() {
  // Written out by hand because none of the builders sets both a minimum and a maximum. The limits
  // are inclusive and the type is "number", so 10.5 and 409 pass while 409.5 and 0 are refused.
  JsonValue font_size = JsonValue::object();
  font_size.set("type", JsonValue("number"));
  font_size.set("minimum", JsonValue(1));
  font_size.set("maximum", JsonValue(409));
  font_size.set("description", JsonValue("Font size in points"));
  JsonValue alternatives = JsonValue::array();
  // Read once and used in both alternatives, so that the plain text and the object form accept the
  // same preset names.
  const std::vector<std::string_view> presets = row_choices("home.borders", "preset");
  alternatives.push_back(enum_schema("Border preset", presets));
  // The object form needs `preset`; `style` and `color` may be left out. The style names stand
  // only in the description, so another text passes the check. An object with a member beyond
  // these three fits neither alternative.
  alternatives.push_back(object_schema({{"preset", enum_schema("Border preset", presets)},
                                        {"style", string_schema("thin|medium|thick|dashed|dotted|double|hair…")},
                                        {"color", string_schema(R"~(Border color "#RRGGBB")~")}},
                                       {"preset"}));
  // Carries no `type` of its own, since a text and an object are both allowed and `oneOf` decides.
  // A number therefore gets past the type check and fails in the recursive one, whose error text
  // quotes this description.
  JsonValue borders = JsonValue::object();
  borders.set("description", JsonValue("A border preset name, or {preset, style?, color?}"));
  borders.set("oneOf", std::move(alternatives));
  return make_tool(
      "format_range", "Format range",
      R"~(Apply several formats to a range in one call: bold, italic, underline, font name/size, font color, fill color, number format, horizontal alignment, wrap, borders. Colors are "#RRGGBB" (fontColor also "auto", fillColor also "none"). numberFormat is a name (General, Number, Currency, Accounting, Comma, Percentage, Short Date, Long Date, Time, Fraction, Scientific, Text) or a format code ("#,##0.00", "0%", "yyyy-mm-dd"). Each property runs one command; the result lists them.)~",
      object_schema({{"range", string_schema(kRangeDescription)},
                     {"bold", boolean_schema("Bold on/off")},
                     {"italic", boolean_schema("Italic on/off")},
                     {"underline", boolean_schema("Single underline on/off")},
                     {"fontName", string_schema(R"~(Font family, e.g. "Calibri")~")},
                     {"fontSize", std::move(font_size)},
                     {"fontColor", string_schema(R"~(Text color "#RRGGBB" or "auto")~")},
                     {"fillColor", string_schema(R"~(Background color "#RRGGBB" or "none")~")},
                     {"numberFormat", string_schema("Number format name or code")},
                     {"horizontalAlign", enum_schema("Horizontal alignment", {"left", "center", "right", "justify"})},
                     {"wrapText", boolean_schema("Wrap text on/off")},
                     {"borders", std::move(borders)}},
                    {"range"}),
      false);
}

// `type` and `subtype` take their choices from two separate parameters of the same command, and
// the schema does not tie them together: any listed subtype passes with any listed type, and
// whether the pair makes sense is not decided here.
JsonValue insert_chart_tool() {
  return make_tool(
      "insert_chart", "Insert chart",
      "Insert a chart from a data range (first row/column used as series names and categories, spreadsheet "
      "style). Returns the chart id.",
      object_schema(
          {{"range", string_schema(R"~(Source data range including headers, e.g. "A1:C6")~")},
           {"type", enum_schema("Chart type", row_choices("insert.chart", "type"))},
           {"subtype", enum_schema("Variant (optional)", row_choices("insert.chart", "subtype"))},
           {"title", string_schema("Chart title")},
           {"at", string_schema("Top-left anchor cell (default: right of the data)")}},
          {"range", "type"}),
      false);
}

// `style` is free text, unlike the closed sets taken from the registry, so the check does not
// catch a misspelt style name. The defaults for `style`, `header` and `name` are only described;
// the schema fills in nothing.
JsonValue create_table_tool() {
  return make_tool(
      "create_table", "Create table",
      "Format a range as a table (structured references, banded rows, filter buttons). The first row is the "
      "header by default.",
      object_schema({{"range", string_schema(R"~(Range including the header row, e.g. "A1:D20")~")},
                     {"style", string_schema(R"~(Table style, e.g. "TableStyleMedium2" (default), "TableStyleLight9")~")},
                     {"header", boolean_schema("First row holds headers (default true)")},
                     {"name", string_schema("Table name (default Table1, Table2…)")}},
                    {"range"}),
      false);
}

JsonValue sort_range_tool() {
  // A sort level may be the text "B" or an object such as {"column":"B","order":"desc"}. The two
  // forms cannot be confused, because one demands a string and the other an object.
  JsonValue alternatives = JsonValue::array();
  alternatives.push_back(string_schema(R"~(Column letter, e.g. "B" (ascending))~"));
  // Only `column` is required, so {"column":"B"} is a full level. The words allowed for `order`
  // come from the member spec inside `keys`, hence the third argument of row_choices.
  alternatives.push_back(object_schema({{"column", string_schema(R"~(Column letter, e.g. "B")~")},
                                        {"order", enum_schema("Sort order", row_choices("data.sort", "keys", "order"))}},
                                       {"column"}));
  JsonValue level = JsonValue::object();
  level.set("oneOf", std::move(alternatives));
  JsonValue keys = JsonValue::object();
  keys.set("type", JsonValue("array"));
  // Being required does not rule out an empty array, so this does: [] is refused as holding fewer
  // than 1 item, before the levels themselves are looked at.
  keys.set("minItems", JsonValue(1));
  keys.set("description", JsonValue("Sort levels, most significant first"));
  keys.set("items", std::move(level));
  return make_tool(
      "sort_range", "Sort range",
      R"~(Sort a range by one or more columns. keys: [{"column":"B","order":"desc"}, …] or just ["B"]. Without `range` the current region around the selection is sorted; header row detected automatically unless `header` is given.)~",
      object_schema({{"range", string_schema(kRangeDescription)},
                     {"keys", std::move(keys)},
                     {"header", boolean_schema("The first row is a header (kept in place)")}},
                    {"keys"}),
      false);
}

// Only `column` is required. The schema does not demand one of `values`, `custom`, `top`, `blanks`
// or `clear`, nor forbid several at once, so such combinations pass the argument check.
JsonValue filter_tool() {
  JsonValue item = JsonValue::object();
  // "null" is left out, so an array holding null is refused; blank cells are asked for through
  // `blanks` instead.
  item.set("type", text_array({"string", "number", "boolean"}));
  JsonValue values = JsonValue::object();
  values.set("type", JsonValue("array"));
  values.set("items", std::move(item));
  values.set("description", JsonValue("Values to keep"));
  // `custom` and `top` are plain objects without `properties`. Their members are described in
  // words only, so a wrong member name inside them passes the argument check.
  return make_tool(
      "filter", "Filter",
      R"~(Filter rows by a column (turns on AutoFilter on the current region, or `range`, when needed). Give `values` (keep rows whose cell text is one of them), `custom` ({op:">", value:"10", op2?, value2?, and?}), `top` ({count, bottom?, percent?}), or clear:true to remove this column's filter.)~",
      object_schema(
          {{"column", string_schema(R"~(Column letter, e.g. "C")~")},
           {"range", string_schema("Data range to filter (default: the current region of the selection)")},
           {"values", std::move(values)},
           {"custom",
            typed(JsonValue("object"),
                  R"~(Custom criteria: {op: "="|"<>"|">"|">="|"<"|"<="|"beginsWith"|"contains"…, value, op2?, value2?, and?: bool})~")},
           {"top", typed(JsonValue("object"), "Top/bottom N: {count, bottom?: bool, percent?: bool}")},
           {"blanks", boolean_schema("Also keep blank cells")},
           {"clear", boolean_schema("Clear this column's filter")}},
          {"column"}),
      false);
}

// The extensions are listed for the reader of the description; the check accepts any text as
// `path`. The tool is not marked read-only because it changes which workbook is active.
JsonValue open_workbook_tool() {
  return make_tool(
      "open_workbook", "Open workbook",
      "Open a workbook file (.xlsx, .xlsm, .xls, .xlsb, .ods, .csv, .tsv, .txt, .json) and make it active. 97-2003 "
      ".xls imports values, formulas and number formats; XLSB and ODS import worksheet data and cached formula "
      "values only; check the returned warnings.",
      object_schema({{"path", string_schema("File path")}}, {"path"}), false);
}

// `path` stays optional so that a call without it can mean the workbook's current file. The check
// cannot tell whether there is such a file.
JsonValue save_workbook_tool() {
  return make_tool("save_workbook", "Save workbook",
                   "Save the active workbook. The format follows the extension (.xlsx default; .csv/.tsv save the "
                   "active sheet; .json; .html). Without `path` saves to the workbook's current file.",
                   object_schema({{"path", string_schema("Destination path")}}, {}), false);
}

// The sample names come from the `file.new` row, so a sample added there is accepted here without
// an edit, although the names quoted in the description would need one. Leaving `sample` out asks
// for a blank workbook.
JsonValue new_workbook_tool() {
  return make_tool("new_workbook", "New workbook",
                   R"~(Create a new workbook and make it active: blank, or a built-in sample ("budget", "sales", "grades").)~",
                   object_schema({{"sample", enum_schema("Sample workbook", row_choices("file.new", "sample"))}}, {}),
                   false);
}

// Shared by undo and redo, which differ only in their texts. For `steps`, 0 and 2.0 pass, while -1
// breaks the minimum and 1.5 is no integer. The default of 1 is described, not filled in.
JsonValue steps_tool(std::string_view name, std::string_view title, std::string_view description) {
  return make_tool(name, title, description,
                   object_schema({{"steps", nonnegative_integer_schema(kStepsDescription)}}, {}), false);
}

// Listed whether or not there is a window, because build_tool_list is told nothing about the
// back-end. A back-end without a window has to refuse the request itself, as HeadlessBackend does
// for `app.screenshot`.
JsonValue screenshot_tool() {
  return make_tool("screenshot", "Screenshot",
                   "Save a PNG screenshot of the YXO Sheets window to `path`. Desktop app only (`yxo-sheets-cli mcp "
                   "--connect 7979`).",
                   object_schema({{"path", string_schema("Output PNG path")}}, {"path"}), true);
}

// Both filters are optional and may be combined. `category` is free text rather than an enum, so a
// name that no function carries passes the check.
JsonValue list_functions_tool() {
  return make_tool(
      "list_functions", "List functions",
      "List worksheet functions: name, category, signature and description. Filter with `search` (name or "
      "description) or `category`.",
      object_schema({{"search", string_schema("Substring of the name or description")},
                     {"category", string_schema(R"~(Category, e.g. "Math & Trig", "Lookup & Reference")~")}},
                    {}),
      true);
}

}  // namespace

// Gives the tools their common shape. Only the read-only hint varies between them; the destructive
// and open-world hints are fixed to false, so a tool that needs another value calls for a new
// parameter here.
JsonValue make_tool(std::string_view name, std::string_view title, std::string_view description,
                    JsonValue input_schema, bool read_only) {
  JsonValue annotations = JsonValue::object();
  annotations.set("destructiveHint", JsonValue(false));
  annotations.set("openWorldHint", JsonValue(false));
  annotations.set("readOnlyHint", JsonValue(read_only));
  // The same title is written here and on the tool itself, both from one parameter, so the two
  // cannot drift apart.
  annotations.set("title", JsonValue(title));
  JsonValue tool = JsonValue::object();
  tool.set("annotations", std::move(annotations));
  tool.set("description", JsonValue(description));
  tool.set("inputSchema", std::move(input_schema));
  tool.set("name", JsonValue(name));
  tool.set("title", JsonValue(title));
  // Sorts the members at every depth, the input schema included. The order of the set calls above
  // therefore has no effect, and a tool's properties come out by name rather than in the order its
  // function lists them.
  tool.order_keys_deep();
  return tool;
}

// Sets no length or pattern, so an empty text passes the argument check.
JsonValue string_schema(std::string_view description) { return typed(JsonValue("string"), description); }

JsonValue boolean_schema(std::string_view description) { return typed(JsonValue("boolean"), description); }

// For closed sets of texts. The type is checked before the list, so a number is reported as having
// the wrong type, while an unlisted text gets the error that shows the allowed values. Matching is
// exact, letter case included.
JsonValue enum_schema(std::string_view description, const std::vector<std::string_view>& values) {
  JsonValue s = JsonValue::object();
  s.set("type", JsonValue("string"));
  s.set("enum", text_array(values));
  s.set("description", JsonValue(description));
  return s;
}

// Sets a lower bound only; how large a number makes sense is left to whoever uses it.
JsonValue nonnegative_integer_schema(std::string_view description) {
  JsonValue s = JsonValue::object();
  s.set("type", JsonValue("integer"));
  s.set("minimum", JsonValue(0));
  s.set("description", JsonValue(description));
  return s;
}

// Declares no properties on purpose of the check: parameters differ from command to command, and
// as soon as `properties` were listed, value_matches_schema would refuse members that are not
// among them.
JsonValue command_params_schema() {
  return typed(JsonValue("object"),
               "Command parameters (see the `params` field of list_commands); omit or {} for defaults");
}

// Each name in `required` must also be among `properties`. Otherwise no call could succeed:
// leaving the argument out would be reported as missing, and giving it as unknown.
JsonValue object_schema(std::vector<std::pair<std::string_view, JsonValue>> properties,
                        const std::vector<std::string_view>& required) {
  JsonValue props = JsonValue::object();
  // The list is taken by value, so the schemas can be moved out of it instead of being copied once
  // more.
  for (auto& [name, schema] : properties) props.set(std::string(name), std::move(schema));
  JsonValue s = JsonValue::object();
  s.set("type", JsonValue("object"));
  s.set("properties", std::move(props));
  // States in the schema what the argument check does anyway: it refuses undeclared members by
  // looking at `properties` alone.
  s.set("additionalProperties", JsonValue(false));
  // An absent `required` and an empty one mean the same to the check, so the empty one is not
  // written.
  if (!required.empty()) s.set("required", text_array(required));
  return s;
}

JsonValue empty_object_schema() { return object_schema({}, {}); }

// Builds the whole list on each call and hands it to the caller, who must keep it for as long as
// pointers into it are used. A tool function takes effect only once it is called here.
std::vector<JsonValue> build_tool_list() {
  std::vector<JsonValue> tools;
  // Matches the number of tools pushed below. The vector would still grow past it, so a stale
  // number costs a reallocation, not a tool.
  tools.reserve(21);
  tools.push_back(execute_command_tool());
  tools.push_back(list_commands_tool());
  tools.push_back(inspect_workbook_tool());
  tools.push_back(read_range_tool());
  tools.push_back(write_range_tool());
  tools.push_back(set_cell_tool());
  tools.push_back(get_cell_tool());
  tools.push_back(evaluate_formula_tool());
  tools.push_back(select_tool());
  tools.push_back(format_range_tool());
  tools.push_back(insert_chart_tool());
  tools.push_back(create_table_tool());
  tools.push_back(sort_range_tool());
  tools.push_back(filter_tool());
  tools.push_back(open_workbook_tool());
  tools.push_back(save_workbook_tool());
  tools.push_back(new_workbook_tool());
  tools.push_back(steps_tool("undo", "Undo", "Undo the last change(s) to the active workbook."));
  tools.push_back(steps_tool("redo", "Redo", "Redo the last undone change(s)."));
  tools.push_back(screenshot_tool());
  tools.push_back(list_functions_tool());
  return tools;
}

// Gives a pointer into `tools`, valid only while that vector lives and is not changed, so the list
// must not be a temporary. Names are compared exactly, the first match wins, and null means that
// no tool has the name.
const JsonValue* find_tool(const std::vector<JsonValue>& tools, std::string_view name) {
  for (const JsonValue& tool : tools) {
    const JsonValue* n = tool.find("name");
    if (n != nullptr && n->is_string() && n->as_string() == name) return &tool;
  }
  return nullptr;
}

}  // namespace tabloom::mcp
