// Function-call dispatch: the lookup of evaluator-handled names, the name
// predicates (read from the function catalog) and the volatile functions'
// route to the registry.
#include "calc/dispatch.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "core/unicode.h"
#include "functions/catalog.h"
#include "functions/registry.h"

namespace tabloom::calc {

namespace {

using HandlerMap = std::unordered_map<std::string_view, SpecialHandler>;

const HandlerMap& handler_map() {
  static const HandlerMap map = [] {
    HandlerMap m;
    for (const SpecialFunction& f : special_function_table()) m.emplace(f.name, f.handler);
    return m;
  }();
  return map;
}

bool has_ascii_lower(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

SpecialHandler find_special_function(std::string_view name) {
  const HandlerMap& map = handler_map();
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

bool is_external_function(std::string_view name) {
  const functions::CatalogRow* row = functions::find_catalog_row(core::to_ascii_upper(name));
  return row != nullptr && row->route == functions::CallRoute::External;
}

bool is_evaluator_special(std::string_view name) {
  const functions::CatalogRow* row = functions::find_catalog_row(name);
  return row != nullptr && row->evaluator_handled();
}

bool is_known_function(std::string_view name) {
  const std::string upper = core::to_ascii_upper(name);
  return is_evaluator_special(upper) || functions::lookup_function(upper) != nullptr;
}

namespace {

// External-provider names are recognised in any letter case.
[[gnu::noinline]] EvalResult evaluate_lower_case_call(Evaluator& evaluator, std::string_view name,
                                                      std::span<const formula::Expr> args) {
  if (is_external_function(name)) {
    const std::string upper = core::to_ascii_upper(name);
    if (SpecialHandler handler = find_special_function(upper)) return handler(evaluator, upper, args);
  }
  return call_registered_function(evaluator, name, args);
}

}  // namespace

EvalResult evaluate_call(Evaluator& evaluator, std::string_view name, std::span<const formula::Expr> args) {
  if (SpecialHandler handler = find_special_function(name)) return handler(evaluator, name, args);
  if (has_ascii_lower(name)) return evaluate_lower_case_call(evaluator, name, args);
  return call_registered_function(evaluator, name, args);
}

EvalResult evaluate_volatile_call(Evaluator& evaluator, std::string_view name, std::span<const formula::Expr> args) {
  evaluator.context().note_volatile();
  return call_registered_function(evaluator, name, args);
}

}  // namespace tabloom::calc
