// Workbook JSON stores: small JSON records kept inside the workbook, each in
// one hidden workbook-level defined name whose formula is one text literal
// holding the compact JSON text (double quotes doubled). They travel with
// every format that keeps defined names.
#pragma once

#include <string_view>

#include "core/json.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

inline constexpr std::string_view kCustomViewsStore = "_zq_custom_views";
inline constexpr std::string_view kWatchStore = "_zq_watch";
inline constexpr std::string_view kScriptsStore = "_zq_scripts";
inline constexpr std::string_view kScriptMetadataStore = "_zq_script_metadata";

// The value of the first name (in list order, any scope) spelled exactly
// `store`; an empty object when there is none, its formula is not one quoted
// literal, or the text is not JSON. Never fails.
core::json::JsonValue read_json_store(const model::Workbook& workbook, std::string_view store);
// read_json_store, an empty object for any value that is not an object.
core::json::JsonValue read_json_store_object(const model::Workbook& workbook, std::string_view store);
// Removes every name spelled `store` (any scope, hidden or not) and appends
// one hidden workbook-level name holding the value: compact JSON, keys in
// ascending byte order.
void write_json_store(model::Workbook& workbook, std::string_view store, const core::json::JsonValue& value);

}  // namespace tabloom::engine
