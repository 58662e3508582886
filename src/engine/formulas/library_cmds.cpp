// The Function Library group: the category commands list the functions of
// one category through formulas.functions, Recently Used reads the function
// names of the formulas typed lately from the journal, and Use in Formula
// starts an edit with a name. Also the add-ins notice.
#include <algorithm>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/formulas/internal/library_handlers.h"
#include "engine/internal/args.h"
#include "formula/parser.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// The category handlers send a nested command with a fixed category, so the catalog is filtered in
// one place and its result or error comes back unchanged. The other handlers work on the engine
// directly: one reads the journal, another queues a request for the host to begin an edit. No
// handler here changes a workbook itself.
CommandResult<JsonValue> list_function_category(Engine& engine, std::string category) {
  JsonValue params = JsonValue::object();
  params.set("category", std::move(category));
  return dispatch_command(engine, "formulas.functions", std::move(params));
}

// At least this many names end the walk through the journal.
constexpr std::size_t kRecentFunctionCount = 10;

}  // namespace

CommandResult<JsonValue> library_financial(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "Financial");
}
CommandResult<JsonValue> library_logical(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "Logical");
}
CommandResult<JsonValue> library_text(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "Text");
}
CommandResult<JsonValue> library_date_time(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "DateTime");
}
CommandResult<JsonValue> library_lookup(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "Lookup");
}
CommandResult<JsonValue> library_math_trig(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "MathTrig");
}
CommandResult<JsonValue> library_more(Engine& engine, const JsonValue& params) {
  // A `category` that is absent or not a string falls back to Statistical; other text is passed on
  // as given.
  return list_function_category(engine, arg_str(params, "category").value_or("Statistical"));
}

CommandResult<JsonValue> recently_used_functions(Engine& engine, const JsonValue&) {
  std::vector<std::string> names;
  // The walk runs from the newest entry back, so names from later formulas come first.
  for (auto entry = engine.journal.rbegin(); entry != engine.journal.rend(); ++entry) {
    if (entry->id != "cell.set") continue;
    std::string_view input;
    if (const JsonValue* given = entry->args.is_object() ? entry->args.find("input") : nullptr;
        given != nullptr && given->is_string()) {
      input = given->as_string();
    }
    while (input.starts_with('=')) input.remove_prefix(1);
    formula::ParseResult<formula::Expr> parsed = formula::parse_formula(input);
    // Input that does not parse as a formula adds no names and does not end the walk.
    if (!parsed.ok()) continue;
    for (const std::string_view name : parsed.value().function_names()) {
      // A repeated name keeps its first, most recent place. The name is copied into a string, so
      // the list does not depend on this pass's parse result.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    }
    // The count is tested only after a whole formula, so the list can pass the limit: with 9 names
    // held, a formula adding 3 new ones gives 12.
    if (names.size() >= kRecentFunctionCount) break;
  }
  JsonValue result = JsonValue::array();
  for (std::string& name : names) result.push_back(std::move(name));
  return result;
}

CommandResult<JsonValue> add_ins_notice(Engine&, const JsonValue&) {
  JsonValue result = JsonValue::object();
  result.set("addIns", JsonValue::array());
  result.set("hint", "Use yxo-sheets-cli mcp or Automate \u203a scripts");
  return result;
}

CommandResult<JsonValue> use_in_formula(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params("formulas.useInFormula", "missing `name`");
  // The name `Tax` starts an edit with `=Tax`. The request is only queued and the command returns
  // null, so the result says nothing about the edit itself.
  engine.push_host_request(HostRequest::begin_edit("=" + *name));
  return JsonValue();
}

}  // namespace tabloom::engine
