// The typed description of one command parameter: what a caller may pass,
// what the executor checks before a handler runs, and what listings, agent
// schemas and dialogs are made from.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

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
  std::optional<double> min{};
  std::optional<double> max{};
  PathRole path_role = PathRole::None;
  // The default as JSON text ("1", "\"asc\"", "true"); empty: no default.
  std::string_view default_json{};
  std::string_view description{};
};

}  // namespace tabloom::engine
