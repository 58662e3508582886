// The function listing (the function catalog's rows as JSON entries),
// formulas.functions and formulas.insertFunction.
#include "engine/formulas/internal/formulas_catalog.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/formulas/internal/formulas_handlers.h"
#include "engine/internal/args.h"
#include "functions/catalog.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Turns the function catalogue into a name-sorted JSON array, narrows it by category and search
// text, and starts the entry of a chosen function in the host. The listing builds the full array
// on each call and then filters it, so the filter works on JSON entries rather than on catalogue
// rows.
JsonValue entry_json(const functions::CatalogRow& row) {
  JsonValue out = JsonValue::object();
  out.set_ordered("category", std::string(functions::category_text(row.category)));
  out.set_ordered("description", std::string(row.description));
  out.set_ordered("name", std::string(row.name));
  out.set_ordered("signature", std::string(row.signature));
  return out;
}

// A missing or non-string member reads as empty text, so a malformed entry simply fails to match
// instead of raising an error.
std::string lowered_member(const JsonValue& entry, std::string_view key) {
  const JsonValue* v = entry.is_object() ? entry.find(key) : nullptr;
  return v != nullptr && v->is_string() ? core::to_ascii_lower(v->as_string()) : std::string();
}

}  // namespace

CommandResult<JsonValue> list_functions(Engine&, const JsonValue& params) {
  std::optional<std::string> category = arg_str(params, "category");
  std::optional<std::string> search = arg_str(params, "search");
  // The filter lowers only the entries' text, so both conditions must already be in lower case
  // when they reach it.
  if (category) category = core::to_ascii_lower(*category);
  if (search) search = core::to_ascii_lower(*search);
  return filter_function_catalog(function_catalog_json(),
                                 category ? std::optional<std::string_view>(*category) : std::nullopt,
                                 search ? std::optional<std::string_view>(*search) : std::nullopt);
}

CommandResult<JsonValue> insert_function(Engine& engine, const JsonValue& params) {
  // The parenthesis is left open for the arguments to be typed. The name is upper-cased but not
  // looked up in the catalogue, and without a name the host is asked for the dialog instead.
  if (std::optional<std::string> name = arg_str(params, "name")) {
    engine.push_host_request(HostRequest::begin_edit("=" + core::to_ascii_upper(*name) + "("));
  } else {
    engine.push_host_request(HostRequest::open_dialog("insertFunction", JsonValue::object()));
  }
  return JsonValue();
}

JsonValue function_catalog_json() { return function_catalog_json(functions::function_catalog()); }

JsonValue function_catalog_json(std::span<const functions::CatalogRow> rows) {
  // Sorting pointers leaves the caller's rows in place and uncopied; they must stay valid until
  // the entries are built.
  std::vector<const functions::CatalogRow*> sorted;
  sorted.reserve(rows.size());
  for (const functions::CatalogRow& row : rows) sorted.push_back(&row);
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const functions::CatalogRow* a, const functions::CatalogRow* b) { return a->name < b->name; });
  JsonValue out = JsonValue::array();
  out.items().reserve(sorted.size());
  for (const functions::CatalogRow* row : sorted) out.items().push_back(entry_json(*row));
  return out;
}

// Expects `category` and `search` in lower case. A catalogue that is not an array gives an empty
// array.
JsonValue filter_function_catalog(const JsonValue& catalog, std::optional<std::string_view> category,
                                  std::optional<std::string_view> search) {
  JsonValue out = JsonValue::array();
  if (!catalog.is_array()) return out;
  // With a search: the name itself first, then names that start with it,
  // names that hold it, and descriptions that hold it, each in name order.
  std::vector<std::pair<int, const JsonValue*>> kept;
  // The kept pointers refer into `catalog`, which must outlive this function's work; the entries
  // are copied only at the end.
  for (const JsonValue& entry : catalog.items()) {
    if (category && lowered_member(entry, "category") != *category) continue;
    int rank = 0;
    if (search) {
      const std::string name = lowered_member(entry, "name");
      // For the search "sum", SUM gets rank 0, SUMIF rank 1 and DSUM rank 2, while a function with
      // the word only in its description gets rank 3. The first matching test decides, so an entry
      // is listed once even if its description matches too.
      const std::size_t at = name.find(*search);
      if (name == *search) {
        rank = 0;
      } else if (at == 0) {
        rank = 1;
      } else if (at != std::string::npos) {
        rank = 2;
      } else if (lowered_member(entry, "description").find(*search) != std::string::npos) {
        rank = 3;
      } else {
        continue;
      }
    }
    kept.emplace_back(rank, &entry);
  }
  // The sort must be stable: it compares ranks alone, and name order within a rank comes from the
  // order of the incoming catalogue. Without a search every rank is 0 and the order stays as it
  // was.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.items().reserve(kept.size());
  for (const auto& [rank, entry] : kept) out.items().push_back(*entry);
  return out;
}

}  // namespace tabloom::engine
