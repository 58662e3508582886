// The Function Library group: the category commands list the functions of
// one category through formulas.functions, Recently Used reads the function
// names of the formulas typed lately from the journal. Also the add-ins
// notice and the table tools' Remove Duplicates.
#include <algorithm>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/extra/internal/extras_handlers.h"
#include "engine/internal/args.h"
#include "formula/parser.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

ExtraHandlerResult list_function_category(Engine& engine, std::string category) {
  JsonValue params = JsonValue::object();
  params.set("category", std::move(category));
  return dispatch_command(engine, "formulas.functions", std::move(params));
}

// At least this many names end the walk through the journal.
constexpr std::size_t kRecentFunctionCount = 10;

}  // namespace

ExtraHandlerResult library_financial(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "Financial");
}
ExtraHandlerResult library_logical(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "Logical");
}
ExtraHandlerResult library_text(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "Text");
}
ExtraHandlerResult library_date_time(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "DateTime");
}
ExtraHandlerResult library_lookup(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "Lookup");
}
ExtraHandlerResult library_math_trig(Engine& engine, const JsonValue&) {
  return list_function_category(engine, "MathTrig");
}
ExtraHandlerResult library_more(Engine& engine, const JsonValue& params) {
  return list_function_category(engine, arg_str(params, "category").value_or("Statistical"));
}

ExtraHandlerResult recently_used_functions(Engine& engine, const JsonValue&) {
  std::vector<std::string> names;
  for (auto entry = engine.journal.rbegin(); entry != engine.journal.rend(); ++entry) {
    if (entry->id != "cell.set") continue;
    std::string_view input;
    if (const JsonValue* given = entry->args.is_object() ? entry->args.find("input") : nullptr;
        given != nullptr && given->is_string()) {
      input = given->as_string();
    }
    while (input.starts_with('=')) input.remove_prefix(1);
    formula::ParseResult<formula::Expr> parsed = formula::parse_formula(input);
    if (!parsed.ok()) continue;
    for (const std::string_view name : parsed.value().function_names()) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    }
    if (names.size() >= kRecentFunctionCount) break;
  }
  JsonValue result = JsonValue::array();
  for (std::string& name : names) result.push_back(std::move(name));
  return result;
}

ExtraHandlerResult add_ins_notice(Engine&, const JsonValue&) {
  JsonValue result = JsonValue::object();
  result.set("addIns", JsonValue::array());
  result.set("hint", "Use yxo-sheets-cli mcp or Automate \u203a scripts");
  return result;
}

// Remove Duplicates of the table tools: the data command over the table
// named, or else the one holding the active cell (its rows above the totals
// row, its header row as the header), unless a range is given; without a
// table it is the data command as given. `table` itself goes no further.
ExtraHandlerResult table_remove_duplicates(Engine& engine, const JsonValue& params) {
  const JsonValue given = params_object(params);
  JsonValue forwarded = JsonValue::object();
  for (const auto& [key, value] : given.members()) {
    if (key != "table") forwarded.set(key, value);
  }
  const std::optional<std::string> name = arg_str(params, "table");
  const Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (forwarded.find("range") == nullptr && sheet != nullptr) {
    const model::Table* table = nullptr;
    for (const model::Table& t : sheet->tables) {
      if (name ? core::equals_ascii_ci(t.name, *name) : t.range.contains(doc->selection.active)) {
        table = &t;
        break;
      }
    }
    if (table == nullptr && name) {
      return CommandError::invalid_params("table.removeDuplicates", "no table named `" + *name + "` on the active sheet");
    }
    if (table != nullptr) {
      core::RangeRef rows = table->range;
      if (table->totals_row && rows.end.row > rows.start.row) --rows.end.row;
      forwarded.set("range", rows.to_a1());
      if (forwarded.find("header") == nullptr) forwarded.set("header", table->header_row);
    }
  }
  return dispatch_command(engine, "data.removeDuplicates", std::move(forwarded));
}

}  // namespace tabloom::engine
