// The function catalog: every registered worksheet function, the functions
// the evaluator computes itself, and the names whose results come from an
// external provider, as the JSON entries the function lists show.
#pragma once

#include <optional>
#include <string_view>

namespace tabloom::core::json {
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::engine {

// An array of {"category", "description", "name", "signature"} objects,
// sorted by name in byte order, one entry per name.
core::json::JsonValue function_catalog_json();

// The entries whose ASCII-lower-cased category equals `category` and whose
// ASCII-lower-cased name or description contains `search` (both filters
// given already lower-cased); an absent filter keeps every entry. Catalog
// order is kept.
core::json::JsonValue filter_function_catalog(const core::json::JsonValue& catalog,
                                              std::optional<std::string_view> category,
                                              std::optional<std::string_view> search);

}  // namespace tabloom::engine
