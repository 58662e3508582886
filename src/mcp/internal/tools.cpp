// The tool calls: each tool built from back-end calls, with the few checks
// that a schema cannot express.
#include "mcp/internal/tools.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/automation.h"
#include "engine/registry.h"

#include "mcp/internal/json_text.h"

namespace tabloom::mcp {

using core::json::JsonValue;

namespace {

using Outcome = core::Result<JsonValue>;

// Turns one named tool call into back-end calls and wraps the outcome as text for the client.
// mcp_call_tool hands name and arguments to call_tool, which runs the shared checks and then picks
// either a function of its own or a row of picked_tools. Commands go through execute_via_backend
// as one engine.execute call, while reading, inspecting, listing and screenshots call other
// back-end methods directly. Errors travel back as core::Result and become a ToolResult in
// mcp_call_tool. Required arguments are looked up without a null test, so the arguments must have
// been checked against the tool's schema first.
const std::string& required_string_argument(const JsonValue& arguments, std::string_view name) {
  return arguments.find(name)->as_string();
}

// Tells presence only: an argument given as null still counts as given.
bool given(const JsonValue& arguments, std::string_view name) { return arguments.find(name) != nullptr; }

JsonValue object_with(std::string_view key, JsonValue value) {
  JsonValue out = JsonValue::object();
  out.set(std::string(key), std::move(value));
  return out;
}

struct FormatStep {
  std::string command;
  JsonValue params;
};

// One step per formatting argument given, in the fixed order.
std::vector<FormatStep> format_steps(const JsonValue& arguments, const std::string& range) {
  std::vector<FormatStep> steps;
  // A null value means the command takes nothing beyond the range, and member is then ignored. The
  // value is copied, so a pointer to a local is enough.
  auto add = [&](std::string command, std::string_view member, const JsonValue* value) {
    JsonValue params = object_with("range", JsonValue(range));
    if (value != nullptr) params.set(std::string(member), *value);
    steps.push_back({std::move(command), std::move(params)});
  };
  struct Simple {
    std::string_view argument;
    std::string_view command;
    std::string_view member;
  };
  // The table order, not the order in the client's object, decides the order of the steps.
  // Presence is what counts: {"bold": false} still yields a step, home.bold with on = false.
  static constexpr Simple kBefore[] = {{"bold", "home.bold", "on"},
                                       {"italic", "home.italic", "on"},
                                       {"underline", "home.underline", "on"},
                                       {"fontName", "home.fontName", "name"},
                                       {"fontSize", "home.fontSize", "size"},
                                       {"fontColor", "home.fontColor", "color"},
                                       {"fillColor", "home.fillColor", "color"},
                                       {"numberFormat", "home.numberFormat", "format"}};
  for (const Simple& s : kBefore) {
    const JsonValue* value = arguments.find(s.argument);
    if (value == nullptr) continue;
    // The size is passed on as a floating-point number whichever number kind was parsed, so 12 and
    // 12.0 give the same parameter.
    if (s.argument == "fontSize") {
      const JsonValue size(value->as_number().as_f64());
      add(std::string(s.command), s.member, &size);
    } else {
      add(std::string(s.command), s.member, value);
    }
  }
  if (const JsonValue* align = arguments.find("horizontalAlign"); align != nullptr) {
    const std::string& a = align->as_string();
    // Whatever is not left, center or right ends up as home.justify, so a new alignment value
    // needs its own branch here.
    const std::string command = a == "left"     ? "home.alignLeft"
                                : a == "center" ? "home.alignCenter"
                                : a == "right"  ? "home.alignRight"
                                                : "home.justify";
    add(command, "", nullptr);
  }
  if (const JsonValue* wrap = arguments.find("wrapText"); wrap != nullptr) add("home.wrapText", "on", wrap);
  if (const JsonValue* borders = arguments.find("borders"); borders != nullptr) {
    // A string names a preset; otherwise the argument's own members become the parameters, with
    // the range added to a copy so that the arguments stay untouched.
    if (borders->is_string()) {
      add("home.borders", "preset", borders);
    } else {
      JsonValue params = *borders;
      params.set("range", JsonValue(range));
      steps.push_back({"home.borders", std::move(params)});
    }
  }
  return steps;
}

// Runs the steps one by one and stops at the first failure without undoing the earlier ones. If
// bold works and fontColor fails, the error starts with home.fontColor and ends with (applied
// before the failure: ["home.bold"]), which tells the client what has already changed.
Outcome format_range_tool(Backend& backend, const JsonValue& arguments) {
  const std::string range = required_string_argument(arguments, "range");
  std::vector<FormatStep> steps = format_steps(arguments, range);
  if (steps.empty()) {
    return core::make_error(
        "nothing to apply: give at least one of bold, italic, underline, fontName, fontSize, fontColor, fillColor, "
        "numberFormat, horizontalAlign, wrapText, borders");
  }
  JsonValue applied = JsonValue::array();
  for (FormatStep& step : steps) {
    Outcome done = execute_via_backend(backend, step.command, std::move(step.params));
    if (!done.ok()) {
      std::string list = "[";
      for (std::size_t i = 0; i < applied.items().size(); ++i) {
        if (i > 0) list += ", ";
        list += compact_json(applied.items()[i]);
      }
      list += "]";
      return core::make_error(step.command + ": " + done.error() + " (applied before the failure: " + list + ")");
    }
    applied.push_back(JsonValue(step.command));
  }
  JsonValue out = JsonValue::object();
  out.set("applied", std::move(applied));
  out.set("range", JsonValue(range));
  return out;
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The words of a text split at runs of white space.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_ascii_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_ascii_space(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// A column named by its letters must be one of the sheet's (A to XFD): an
// error naming the given text otherwise, rather than a sort or filter that
// quietly does nothing.
core::Status check_column_letters(const JsonValue* column) {
  if (column == nullptr || !column->is_string()) return core::ok_status();
  if (core::parse_column_letters(column->as_string())) return core::ok_status();
  return core::make_error("`column` \"" + column->as_string() + "\" is not a column of the sheet (A to XFD)");
}

// Brings both forms of a sort key to one object with column and order. "B DESC" splits into B and
// DESC, the second word is lower-cased, and the level becomes {column: "B", order: "desc"}; "B"
// alone or "B up" gives asc, and words after the second are ignored.
JsonValue sort_level(const JsonValue& key) {
  if (key.is_string()) {
    const std::vector<std::string> words = words_of(key.as_string());
    std::string order = "asc";
    if (words.size() > 1) {
      std::string second = words[1];
      for (char& c : second) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      if (second == "desc" || second == "descending") order = "desc";
    }
    JsonValue level = JsonValue::object();
    level.set("column", JsonValue(words.empty() ? std::string() : words[0]));
    level.set("order", JsonValue(order));
    return level;
  }
  // An object key keeps its own members; only a missing order is filled in.
  JsonValue level = key;
  if (level.find("order") == nullptr) level.set("order", JsonValue("asc"));
  return level;
}

// Checks the column of each level before the single data.sort call, so one bad column means
// nothing is sorted. keys is not among the picked arguments because the rewritten levels take its
// place.
Outcome sort_range_tool(Backend& backend, const JsonValue& arguments) {
  const JsonValue& keys = *arguments.find("keys");
  if (keys.items().empty()) return core::make_error("`keys` needs at least one sort level");
  JsonValue levels = JsonValue::array();
  for (const JsonValue& key : keys.items()) {
    JsonValue level = sort_level(key);
    YXO_TRY(check_column_letters(level.is_object() ? level.find("column") : nullptr));
    levels.push_back(std::move(level));
  }
  JsonValue params = pick_arguments(arguments, {"range", "header"});
  params.set("keys", std::move(levels));
  return execute_via_backend(backend, "data.sort", std::move(params));
}

// data.filterBy gets no range: a given range is made the selection first, and the filter follows.
// The column is checked before that, so a bad one leaves the selection as it was; if the filter
// itself fails, the selection has already been set.
Outcome filter_tool(Backend& backend, const JsonValue& arguments) {
  YXO_TRY(check_column_letters(arguments.find("column")));
  if (const JsonValue* range = arguments.find("range"); range != nullptr) {
    Outcome selected = execute_via_backend(backend, "selection.set", object_with("range", *range));
    if (!selected.ok()) return selected;
  }
  return execute_via_backend(backend, "data.filterBy",
                             pick_arguments(arguments, {"column", "values", "custom", "top", "blanks", "clear"}));
}

// Without path, document.inspect is asked first whether the workbook has one. A missing or null
// path there ends the call with advice to the client; otherwise file.save is sent with empty
// parameters.
Outcome save_workbook_tool(Backend& backend, const JsonValue& arguments) {
  if (!given(arguments, "path")) {
    YXO_ASSIGN_OR_RETURN(JsonValue inspected, backend.call("document.inspect", JsonValue::object()));
    const JsonValue* path = inspected.is_object() ? inspected.find("path") : nullptr;
    if (path == nullptr || path->is_null()) {
      return core::make_error(R"(this workbook has never been saved: pass `path` (e.g. "/tmp/book.xlsx"))");
    }
  }
  return execute_via_backend(backend, "file.save", pick_arguments(arguments, {"path"}));
}

Outcome screenshot_tool(Backend& backend, const JsonValue& arguments) {
  if (!backend.has_ui()) {
    return core::make_error(std::string(kNoUiHint));
  }
  return backend.call("ui.screenshot", object_with("path", JsonValue(required_string_argument(arguments, "path"))));
}

// The values of write_range must fit on the sheet from the range's first
// cell: a block reaching past the last row or column is refused, not cut.
core::Status check_values_fit(const JsonValue& arguments) {
  const JsonValue* range = arguments.find("range");
  const JsonValue* values = arguments.find("values");
  // Shapes this check cannot measure are let through for the back-end to judge, as is a range that
  // does not parse below.
  if (range == nullptr || !range->is_string() || values == nullptr || !values->is_array()) return core::ok_status();
  std::string_view text = range->as_string();
  // The last ! is taken because a quoted sheet name may hold one itself: 'a!b'!C3 leaves C3.
  if (const std::size_t bang = text.rfind('!'); bang != std::string_view::npos) text.remove_prefix(bang + 1);
  const std::optional<core::RangeRef> at = core::RangeRef::parse_a1(text);
  if (!at) return core::ok_status();
  std::uint64_t rows = values->items().size();
  std::uint64_t cols = 0;
  // Rows may differ in length, so the widest counts: [[1,2],[3,4,5],6] measures 3 rows by 3
  // columns, the bare 6 counting as one cell.
  for (const JsonValue& row : values->items()) cols = std::max<std::uint64_t>(cols, row.is_array() ? row.items().size() : 1);
  if (rows == 0 || cols == 0) return core::ok_status();
  // The first cell is part of the block, hence the minus one: 3 rows from row r end at r + 2, and
  // a single row on the last row still fits. The zero test above keeps an empty block from
  // wrapping around in this unsigned arithmetic.
  if (at->start.row + rows - 1 > core::kLastRow || at->start.col + cols - 1 > core::kLastCol) {
    return core::make_error("`values` (" + std::to_string(rows) + " x " + std::to_string(cols) +
                            ") reach past the sheet's last row or column from " + std::string(text));
  }
  return core::ok_status();
}

// Accepts a formula with or without its equals sign: SUM(A1:A3) is sent as =SUM(A1:A3), and the
// reply repeats the formula in the form that was sent, next to the result.
Outcome evaluate_formula_tool(Backend& backend, const JsonValue& arguments) {
  std::string formula = required_string_argument(arguments, "formula");
  if (formula.empty() || formula.front() != '=') formula.insert(0, "=");
  JsonValue params = pick_arguments(arguments, {"cell"});
  params.set("formula", JsonValue(formula));
  YXO_ASSIGN_OR_RETURN(JsonValue result, execute_via_backend(backend, "formulas.evaluate", std::move(params)));
  JsonValue out = JsonValue::object();
  out.set("formula", JsonValue(formula));
  out.set("result", std::move(result));
  return out;
}

// Tools that run one command with picked arguments.
struct PickedTool {
  std::string_view name;
  std::string_view command;
  std::vector<std::string_view> keys;
};

const std::vector<PickedTool>& picked_tools() {
  // Built on the first call and shared afterwards. The rows hold views of string literals, which
  // live as long as the program; text built at run time would dangle here.
  static const std::vector<PickedTool> table = {
      {"write_range", "range.setValues", {"range", "values"}},
      {"set_cell", "cell.set", {"cell", "input"}},
      {"get_cell", "cell.get", {"cell"}},
      {"select", "selection.set", {"range", "active"}},
      {"insert_chart", "insert.chart", {"range", "type", "subtype", "title", "at"}},
      {"create_table", "insert.table", {"range", "style", "header", "name"}},
      {"open_workbook", "file.open", {"path"}},
      {"new_workbook", "file.new", {"sample"}},
      {"undo", "edit.undo", {"steps"}},
      {"redo", "edit.redo", {"steps"}},
      {"list_functions", "formulas.functions", {"search", "category"}},
  };
  return table;
}

}  // namespace

ToolResult text_result(std::string text) { return {std::move(text), false}; }

ToolResult error_result(std::string text) { return {std::move(text), true}; }

ToolResult json_result(const JsonValue& value) { return {pretty_json(value), false}; }

JsonValue tool_result(const ToolResult& result) {
  JsonValue item = JsonValue::object();
  item.set("text", JsonValue(result.text));
  item.set("type", JsonValue("text"));
  JsonValue content = JsonValue::array();
  content.push_back(std::move(item));
  JsonValue out = JsonValue::object();
  out.set("content", std::move(content));
  out.set("isError", JsonValue(result.is_error));
  return out;
}

Outcome execute_via_backend(Backend& backend, std::string_view command, JsonValue params) {
  JsonValue call = JsonValue::object();
  call.set("command", JsonValue(command));
  call.set("params", std::move(params));
  return backend.call("engine.execute", std::move(call));
}

JsonValue pick_arguments(const JsonValue& arguments, const std::vector<std::string_view>& keys) {
  JsonValue out = JsonValue::object();
  for (std::string_view key : keys) {
    // An absent argument stays absent instead of becoming null, so the back-end can tell the two
    // apart.
    if (const JsonValue* value = arguments.find(key); value != nullptr) out.set(std::string(key), *value);
  }
  return out;
}

JsonValue commands_as_shown(JsonValue listing) {
  if (!listing.is_array()) return listing;
  for (JsonValue& entry : listing.items()) {
    if (!entry.is_object()) continue;
    std::vector<JsonValue::Member>& members = entry.members();
    // Must come before the look-up of shortcut: erasing shifts the later members, and a pointer
    // taken earlier could then refer to the wrong one.
    std::erase_if(members, [](const JsonValue::Member& m) { return m.first == "shortcut_mac"; });
    if (JsonValue* shortcut = entry.find("shortcut"); shortcut != nullptr && shortcut->is_string()) {
      *shortcut = JsonValue(engine::display_keys(shortcut->as_string(), false));
    }
  }
  return listing;
}

Outcome call_tool(Backend& backend, std::string_view name, const JsonValue& arguments) {
  // This check and the next run before the dispatch, so a call they refuse has not reached the
  // back-end.
  YXO_TRY(engine::check_no_nul_in_paths(arguments));
  if (name == "write_range") YXO_TRY(check_values_fit(arguments));
  if (name == "execute_command") {
    const JsonValue* params = arguments.find("params");
    return execute_via_backend(backend, required_string_argument(arguments, "command"),
                               params != nullptr ? *params : JsonValue::object());
  }
  if (name == "list_commands") {
    YXO_ASSIGN_OR_RETURN(JsonValue listing, backend.call("engine.commands", pick_arguments(arguments, {"search"})));
    return commands_as_shown(std::move(listing));
  }
  if (name == "inspect_workbook") return backend.call("document.inspect", JsonValue::object());
  if (name == "read_range") {
    return backend.call("sheet.read", pick_arguments(arguments, {"range", "sheet", "formulas", "formatted"}));
  }
  if (name == "evaluate_formula") return evaluate_formula_tool(backend, arguments);
  if (name == "format_range") return format_range_tool(backend, arguments);
  if (name == "sort_range") return sort_range_tool(backend, arguments);
  if (name == "filter") return filter_tool(backend, arguments);
  if (name == "save_workbook") return save_workbook_tool(backend, arguments);
  if (name == "screenshot") return screenshot_tool(backend, arguments);
  for (const PickedTool& tool : picked_tools()) {
    if (tool.name == name) return execute_via_backend(backend, tool.command, pick_arguments(arguments, tool.keys));
  }
  return core::make_error("unknown tool `" + std::string(name) + "`");
}

// The last stop for errors: the tool name is put in front, as in "sort_range: `keys` needs at
// least one sort level", and the failure becomes a ToolResult with is_error set.
ToolResult mcp_call_tool(Backend& backend, std::string_view name, const JsonValue& arguments) {
  core::Result<JsonValue> value = call_tool(backend, name, arguments);
  if (!value.ok()) return error_result(std::string(name) + ": " + value.error());
  return json_result(value.value());
}

}  // namespace tabloom::mcp
