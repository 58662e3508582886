// The MCP methods: initialize, ping, tools, resources, prompts, logging
// and completion, and the notifications the server accepts.
#include <array>
#include <string>

#include "core/version.h"
#include "mcp/internal/json_text.h"
#include "mcp/internal/tool_check.h"
#include "mcp/internal/tool_table.h"
#include "mcp/internal/tools.h"
#include "mcp/server.h"

namespace tabloom::mcp {

namespace {

// The first entry doubles as the answer to a client that names no version or an unlisted one, so
// the order matters: the newest stands first.
constexpr std::array<std::string_view, 3> kProtocolVersions = {"2025-06-18", "2025-03-26", "2024-11-05"};

// Sent to clients as part of the instructions in initialize_result. The tool and command names in
// it are plain text that nothing checks, so renaming a tool means editing this too.
constexpr std::string_view kGuide =
    R"~(Cells use A1 notation ("B2", "A1:D10", "Sheet2!A1:B3"). Every action is a command: find ids and parameters with list_commands and run any of them with execute_command. Convenience tools cover the common flow: write_range / set_cell to enter values and formulas (strings starting with = are formulas), read_range / get_cell to read computed values back, format_range, create_table, insert_chart, sort_range, filter, evaluate_formula (try a formula without changing the sheet), undo / redo, open_workbook / save_workbook. inspect_workbook summarizes sheets, used ranges, tables, charts and names. list_functions lists the worksheet functions.)~";

struct Resource {
  std::string_view uri;
  std::string_view name;
  std::string_view title;
  std::string_view description;
};

// read_resource picks its back-end call by position in this array, so reordering or inserting
// entries here means changing the indexes there as well.
constexpr std::array<Resource, 3> kResources = {{
    {"tabloom://workbook", "workbook", "Active workbook",
     "Sheets, used ranges, tables, charts, names, selection and undo history of the active workbook "
     "(document.inspect)"},
    {"tabloom://commands", "commands", "Commands",
     "Every command: id, label, ribbon path, shortcut, params, enabled (engine.commands)"},
    {"tabloom://functions", "functions", "Worksheet functions",
     "Every worksheet function: name, category, signature, description (formulas.functions)"},
}};

// Builds an object with each name set to false, used to announce a capability while declining its
// optional features.
JsonValue flag_object(std::initializer_list<std::string_view> names) {
  JsonValue out = JsonValue::object();
  for (std::string_view n : names) out.set(std::string(n), JsonValue(false));
  return out;
}

// Version choice: a client asking for "2025-03-26" gets it back, while one asking for
// "2099-01-01", sending a non-string or leaving it out gets "2025-06-18". An unlisted version is
// not an error; the client decides whether to go on with the one offered.
JsonValue initialize_result(McpServer& server, const JsonValue& params) {
  std::string version(kProtocolVersions[0]);
  if (const JsonValue* asked = params.is_object() ? params.find("protocolVersion") : nullptr;
      asked != nullptr && asked->is_string()) {
    for (std::string_view v : kProtocolVersions) {
      if (asked->as_string() == v) version = std::string(v);
    }
  }
  JsonValue capabilities = JsonValue::object();
  // The keys tell the client that these method groups exist. The false flags tell it to expect no
  // list-change notifications and not to subscribe to resources.
  capabilities.set("prompts", flag_object({"listChanged"}));
  capabilities.set("resources", flag_object({"listChanged", "subscribe"}));
  capabilities.set("tools", flag_object({"listChanged"}));
  JsonValue info = JsonValue::object();
  info.set("name", JsonValue("tabloom"));
  info.set("title", JsonValue("YXO Sheets"));
  info.set("version", JsonValue(std::string(core::kProductVersion)));
  JsonValue out = JsonValue::object();
  out.set("capabilities", std::move(capabilities));
  out.set("instructions", JsonValue("YXO Sheets is a spreadsheet app (for workbooks and formulas). " +
                                    std::string(kGuide) + " Backend: " + server.backend().describe() + "."));
  out.set("protocolVersion", JsonValue(version));
  out.set("serverInfo", std::move(info));
  return out;
}

// A malformed request ends as a protocol error (invalid params) before the back-end is called.
// Once the arguments pass, the outcome of the tool itself is wrapped by tool_result.
RpcResult call_tool_request(McpServer& server, const JsonValue& params) {
  const JsonValue* name = params.is_object() ? params.find("name") : nullptr;
  // Returning here also settles that params is an object, which the find on it below depends on.
  if (name == nullptr || !name->is_string()) return RpcError::invalid_params("missing tool `name`");
  JsonValue arguments = JsonValue::object();
  // Missing and null arguments both mean an empty object, so a tool without parameters can be
  // called either way; an array or a string is refused.
  if (const JsonValue* given = params.find("arguments"); given != nullptr && !given->is_null()) {
    if (!given->is_object()) return RpcError::invalid_params("tool `arguments` must be an object");
    arguments = *given;
  }
  // The name is handed over along with the arguments, and any complaint comes back as the
  // invalid-params text, so it should read well to a client.
  core::Status checked = validate_tool_arguments(name->as_string(), arguments);
  if (!checked.ok()) return RpcError::invalid_params(checked.error());
  return tool_result(mcp_call_tool(server.backend(), name->as_string(), arguments));
}

// Lists the table's metadata only. No back-end call is made, so listing works even when reading a
// resource would fail.
JsonValue resource_list() {
  JsonValue list = JsonValue::array();
  for (const Resource& r : kResources) {
    JsonValue item = JsonValue::object();
    item.set("description", JsonValue(r.description));
    item.set("mimeType", JsonValue("application/json"));
    item.set("name", JsonValue(r.name));
    item.set("title", JsonValue(r.title));
    item.set("uri", JsonValue(r.uri));
    list.push_back(std::move(item));
  }
  JsonValue out = JsonValue::object();
  out.set("resources", std::move(list));
  return out;
}

// Resources are read live from the back-end on each request; nothing is cached here. The uri has
// to match a table entry exactly, including case.
RpcResult read_resource(McpServer& server, const JsonValue& params) {
  const JsonValue* uri = params.is_object() ? params.find("uri") : nullptr;
  if (uri == nullptr || !uri->is_string()) return RpcError::invalid_params("missing `uri`");
  const std::string& u = uri->as_string();
  // Only a starting value, since a Result has to hold something: each matching branch overwrites
  // it, and the last branch returns without using it.
  core::Result<JsonValue> value = core::make_error("");
  if (u == kResources[0].uri) {
    value = server.backend().call("document.inspect", JsonValue::object());
  } else if (u == kResources[1].uri) {
    value = server.backend().call("engine.commands", JsonValue::object());
    // The reshaping runs on a successful result only; an error passes untouched to the common
    // check below.
    if (value.ok()) value = commands_as_shown(std::move(value).value());
  } else if (u == kResources[2].uri) {
    // The function list is a command, not a back-end method of its own, so it goes through
    // engine.execute with the command id and empty parameters wrapped in one object.
    JsonValue call = JsonValue::object();
    call.set("command", JsonValue("formulas.functions"));
    call.set("params", JsonValue::object());
    value = server.backend().call("engine.execute", std::move(call));
  } else {
    // An unknown uri has its own code, so a client can tell it from a back-end failure, which is
    // reported as an internal error.
    return RpcError{-32002, "resource not found: " + u};
  }
  if (!value.ok()) return RpcError::internal(value.error());
  JsonValue item = JsonValue::object();
  item.set("mimeType", JsonValue("application/json"));
  // MCP carries resource contents as a string, so the JSON value is serialised into "text" and
  // mimeType tells the client to parse it again.
  item.set("text", JsonValue(pretty_json(value.value())));
  item.set("uri", JsonValue(u));
  JsonValue contents = JsonValue::array();
  contents.push_back(std::move(item));
  JsonValue out = JsonValue::object();
  out.set("contents", std::move(contents));
  return out;
}

// Wraps one value under one key, the shape that several list results need.
JsonValue single(std::string_view key, JsonValue value) {
  JsonValue out = JsonValue::object();
  out.set(std::string(key), std::move(value));
  return out;
}

}  // namespace

// Exact, case-sensitive matching of the method name. Each branch returns either a JSON value or an
// RpcError, and both convert to RpcResult. A new method must be placed before the final return.
RpcResult mcp_handle_request(McpServer& server, std::string_view method, const JsonValue& params) {
  if (method == "initialize") return initialize_result(server, params);
  if (method == "ping") return JsonValue::object();
  if (method == "tools/list") {
    JsonValue tools = JsonValue::array();
    for (JsonValue& tool : build_tool_list()) tools.push_back(std::move(tool));
    return single("tools", std::move(tools));
  }
  if (method == "tools/call") return call_tool_request(server, params);
  if (method == "resources/list") return resource_list();
  // Templates and prompts do not exist here, yet their list methods answer with an empty array, so
  // a client that asks gets a valid result instead of "method not found".
  if (method == "resources/templates/list") return single("resourceTemplates", JsonValue::array());
  if (method == "resources/read") return read_resource(server, params);
  if (method == "prompts/list") return single("prompts", JsonValue::array());
  if (method == "prompts/get") return RpcError::invalid_params("no prompts are defined");
  // The level is accepted and ignored; the empty object is simply the success reply.
  if (method == "logging/setLevel") return JsonValue::object();
  if (method == "completion/complete") {
    JsonValue completion = JsonValue::object();
    // No suggestions are offered for any argument; hasMore false tells the client that the empty
    // list is complete.
    completion.set("hasMore", JsonValue(false));
    completion.set("values", JsonValue::array());
    return single("completion", std::move(completion));
  }
  // -32601 is the JSON-RPC code for an unknown method; the name is echoed so that the client can
  // see what was refused.
  return RpcError{-32601, "method not found: " + std::string(method)};
}

void mcp_handle_notification(McpServer& /*server*/, std::string_view /*method*/) {
  // Every notification is accepted and changes nothing; the program keeps
  // no log of the ones it does not know.
}

}  // namespace tabloom::mcp
