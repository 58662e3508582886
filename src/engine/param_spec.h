// The typed description of one command parameter: what a caller may pass,
// what the executor checks before a handler runs, and what listings, agent
// schemas and dialogs are made from.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tabloom::engine {

enum class ParamType : std::uint8_t {
  Any,      // not checked (a value passed through unchanged)
  Cell,     // an A1 reference to one cell, optionally sheet-qualified
  Range,    // an A1 range reference, optionally sheet-qualified
  Sheet,    // a sheet name
  Text,     // any string
  Number,   // a finite number within [min, max] when given
  Integer,  // a whole number within [min, max] when given
  Boolean,
  Choice,   // one of `choices`, compared exactly
  Object,
  Array,
  Path,     // a file path; `path_role` says whether it is read or written
};

enum class PathRole : std::uint8_t { None, Read, Write };

// One parameter, written in command rows with designated initializers:
//   {.name = "order", .type = ParamType::Choice, .choices = {"asc", "desc"},
//    .default_json = "\"asc\"", .description = "sort order"}
struct ParamSpec {
  std::string_view name{};
  ParamType type = ParamType::Any;
  bool required = false;
  std::vector<std::string_view> choices{};
  // Text: names with a meaning of their own, offered in listings; any other
  // text is taken too.
  std::vector<std::string_view> presets{};
  std::optional<double> min{};
  std::optional<double> max{};
  PathRole path_role = PathRole::None;
  // The default as JSON text ("1", "\"asc\"", "true"); empty: no default.
  std::string_view default_json{};
  std::string_view description{};
  // The handler refuses (or clamps, or reads loosely) a value outside the
  // type, choices or bounds, and a required one left out, in its own words,
  // which callers rely on: the executor passes such a value through, while
  // listings and schemas still show the type.
  bool handler_checks = false;
  // For an Object, its members; for an Array of objects, the members of each
  // item. Listings and schemas show them; the handler checks them.
  std::vector<ParamSpec> members{};
};

// The member spec of `spec` named `name`, or none.
const ParamSpec* find_member_spec(const ParamSpec& spec, std::string_view name);

// The name a type has in listings and messages ("cell", "number", "choice").
std::string_view param_type_name(ParamType type);

// None when `value` is acceptable for `spec`, else the reason, in the one
// form every parameter error takes: "`order` must be one of asc, desc";
// "`count` must be a whole number from 1 to 100"; "`on` must be true or
// false"; "`sheet` must be a sheet name or a 0-based sheet index". Cell and
// range values pass: the shared routines that read them name their faults. The executor hands null members to the handler
// without this check.
std::optional<std::string> check_param_value(const ParamSpec& spec, const core::json::JsonValue& value);

// None when the paths among `value` (given for `spec` under the name
// `where`) can name files, at any depth of the ParamSpec's members, else the
// refusal: "`path` holds a NUL character; no file has such a name" (the
// system would open the file named by the text before the NUL). Checked
// for every parameter, the ones whose handlers check them too.
std::optional<std::string> check_param_paths(const ParamSpec& spec, const core::json::JsonValue& value,
                                             std::string_view where);

// The value as handlers read it: a whole number written with a fraction or
// an exponent (3.0, 1e3, as JSON writers put any number) for an integer or
// a sheet index, at any depth of the ParamSpec's members, becomes that integer
// (saturated beyond 64 bits), so no handler takes it for a left-out one.
void normalise_param_value(const ParamSpec& spec, core::json::JsonValue& value);

// "`order` must be one of asc, desc" for a value outside a closed set that a
// handler reads from inside a nested object (`where` names the object, e.g.
// "keys[0].order"); the same form as the executor's own refusals.
std::string choice_error(std::string_view where, const std::vector<std::string_view>& choices);

// The JSON Schema of one parameter: its type, enum, bounds, default and
// description.
core::json::JsonValue param_schema(const ParamSpec& spec);
// {type: object, properties, required?} over a command's parameters;
// `closed` adds additionalProperties: false.
core::json::JsonValue params_schema(const std::vector<ParamSpec>& specs, bool closed);
// The typed list as listed by `commands --json`: one object per parameter
// {name, type, required, choices?, presets?, min?, max?, role?, default?, description?}.
core::json::JsonValue params_listing(const std::vector<ParamSpec>& specs);
// The one-line synopsis of a command's parameters for text listings:
// "{keys: array, order?: asc|desc = \"asc\", percent: number 10..400}".
std::string params_synopsis(const std::vector<ParamSpec>& specs);

}  // namespace tabloom::engine

namespace tabloom::engine {

// Parameters that many commands share, each with its one description.
ParamSpec sheet_param();  // optional `sheet`: the sheet to work on
ParamSpec range_param();  // optional `range`: the cells to work on
ParamSpec cell_param();   // optional `cell`: the cell to work on
ParamSpec on_param();     // optional `on`: on or off, toggled when left out
ParamSpec table_param();  // optional `table`: a table by name
ParamSpec chart_param();  // optional `chart`: a chart by id
ParamSpec pivot_param();  // optional `pivot`: a PivotTable by name, id or report cell

}  // namespace tabloom::engine
