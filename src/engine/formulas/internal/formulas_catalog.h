// The function listing: every row of the function catalog (registered
// functions, the functions the evaluator computes itself, and the names whose
// results come from an external provider) as the JSON entries the function
// lists show.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "functions/catalog.h"

namespace tabloom::core::json {
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::engine {

// An array of {"category", "description", "name", "signature"} objects,
// sorted by name in byte order, one entry per catalog row.
core::json::JsonValue function_catalog_json();
// The same of the given rows (the listing of a catalog of one's own).
core::json::JsonValue function_catalog_json(std::span<const functions::CatalogRow> rows);

// The entries whose ASCII-lower-cased category equals `category` and whose
// ASCII-lower-cased name or description contains `search` (both filters
// given already lower-cased); an absent filter keeps every entry. Catalog
// order is kept, except that a search lists the name equal to it first,
// then the names that start with it, the names that hold it, and last the
// entries found by their description.
core::json::JsonValue filter_function_catalog(const core::json::JsonValue& catalog,
                                              std::optional<std::string_view> category,
                                              std::optional<std::string_view> search);

}  // namespace tabloom::engine
