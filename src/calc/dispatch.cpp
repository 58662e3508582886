// Function-call dispatch: the lookup of evaluator-handled names, the name
// predicates (read from the function catalog) and the volatile functions'
// route to the registry.
#include "calc/dispatch.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "functions/catalog.h"
#include "functions/registry.h"

namespace tabloom::calc {

namespace {

// The evaluator-handled names by their length and first letters: every
// call asks, so the answer costs a few comparisons, not a hash of the name.
class HandlerIndex {
 public:
  HandlerIndex() {
    for (const SpecialFunction& f : special_function_table()) {
      std::vector<SpecialFunction>& bucket = buckets_[slot(f.name)];
      // The first row of a name wins.
      if (std::none_of(bucket.begin(), bucket.end(), [&](const SpecialFunction& g) { return g.name == f.name; })) {
        bucket.push_back(f);
      }
    }
  }
  SpecialHandler find(std::string_view name) const {
    for (const SpecialFunction& f : buckets_[slot(name)]) {
      if (f.name == name) return f.handler;
    }
    return nullptr;
  }

 private:
  static constexpr std::size_t kBuckets = 256;
  static std::size_t slot(std::string_view name) {
    if (name.empty()) return 0;
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    return (first * 31u + last * 7u + name.size()) % kBuckets;
  }
  std::array<std::vector<SpecialFunction>, kBuckets> buckets_;
};

const HandlerIndex& handler_index() {
  static const HandlerIndex index;
  return index;
}

bool has_ascii_lower(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

SpecialHandler find_special_function(std::string_view name) { return handler_index().find(name); }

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
