// Typed command parameters: the value check the executor runs before a
// handler, and the schema and listing forms made from the same specs.
#include "engine/param_spec.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/internal/args.h"
#include "platform/files.h"

namespace tabloom::engine {

using core::json::JsonValue;
using core::json::Number;

namespace {

// Without a format argument, to_chars writes the shortest text that reads back as the same double,
// so 100.0 gives 100 and 0.5 gives 0.5. That form fits in 32 characters, and the result does not
// depend on the locale.
std::string number_text(double x) {
  std::array<char, 32> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
  if (ec != std::errc()) return "?";
  return std::string(buffer.data(), end);
}

// The words joined, an empty one shown as "".
std::string joined(const std::vector<std::string_view>& words, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += separator;
    out += words[i].empty() ? std::string_view("\"\"") : words[i];
  }
  return out;
}

// Numbers of the integer kinds are whole by construction; only an F64 needs the test. The isfinite
// part matters because floor of infinity equals infinity, which would otherwise pass as whole.
bool is_whole(const Number& n) {
  if (n.kind != Number::Kind::F64) return true;
  return std::isfinite(n.f) && std::floor(n.f) == n.f;
}

// " from 1 to 100", " of at least 0", " of at most 5" or nothing.
std::string bounds_text(const ParamSpec& spec) {
  // The tests ask whether a bound is present, not whether it is nonzero, so a minimum of 0 is
  // still worded as "of at least 0".
  if (spec.min && spec.max) return " from " + number_text(*spec.min) + " to " + number_text(*spec.max);
  if (spec.min) return " of at least " + number_text(*spec.min);
  if (spec.max) return " of at most " + number_text(*spec.max);
  return "";
}

// What a value of the type must be, as the message words it.
std::string expectation(const ParamSpec& spec) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a ParamType is added. The return after the switch only serves values outside the enum.
  switch (spec.type) {
    case ParamType::Any:
      return "a value";
    // The wordings for Any, Cell and Range do not reach a caller through check_param_value,
    // because `acceptable` takes every value of those types.
    case ParamType::Cell:
      return "a cell reference such as \"B2\" or \"Sheet2!C3\"";
    case ParamType::Range:
      return "a range reference such as \"A1:D10\" or \"Sheet2!B:B\"";
    case ParamType::Sheet:
      return "a sheet name or a 0-based sheet index";
    case ParamType::Text:
      return "text";
    case ParamType::Number:
      return "a number" + bounds_text(spec);
    case ParamType::Integer:
      return "a whole number" + bounds_text(spec);
    case ParamType::Boolean:
      return "true or false";
    case ParamType::Choice:
      return "one of " + joined(spec.choices, ", ");
    case ParamType::Object:
      return "an object";
    case ParamType::Array:
      return "an array";
    case ParamType::Path:
      return "a file path";
  }
  return "a value";
}

// A whole bound is written as an integer (1, not 1.0), as schemas show them.
JsonValue bound_json(double x) {
  // Below 9.0e15, which is less than 2^53, every whole double is exact and fits in an int64, so
  // the cast loses nothing. A bound of 0.5 or a larger one stays a double.
  if (std::floor(x) == x && std::fabs(x) < 9.0e15) return JsonValue(static_cast<std::int64_t>(x));
  return JsonValue(x);
}

// Both ends are inclusive, and a missing bound does not limit. NaN and infinity fail even when the
// spec has no bounds.
bool in_bounds(const ParamSpec& spec, double x) {
  return std::isfinite(x) && (!spec.min || x >= *spec.min) && (!spec.max || x <= *spec.max);
}

bool acceptable(const ParamSpec& spec, const JsonValue& value) {
  switch (spec.type) {
    case ParamType::Any:
      return true;
    // References are read by the shared routines (resolve_cell,
    // resolve_selection), which name what is wrong with one in their own
    // words; the check leaves them to those.
    case ParamType::Cell:
    case ParamType::Range:
      return true;
    // A sheet's name, or its 0-based index (1.0 is the index 1); any other
    // value names no sheet and is refused, never taken for the active one.
    case ParamType::Sheet:
      // Takes 2 and 2.0 but refuses -1 and 1.5. A string such as "2" passes as a name, and whether
      // such a sheet exists is not tested here.
      return value.is_string() ||
             (value.is_number() && is_whole(value.as_number()) && value.as_number().as_f64() >= 0.0);
    case ParamType::Text:
      return value.is_string();
    case ParamType::Number:
      return value.is_number() && in_bounds(spec, value.as_number().as_f64());
    case ParamType::Integer:
      // Wholeness is judged by value, not by spelling: with bounds 1 to 100, 3.0 passes while 2.5
      // and 101 fail. normalise_param_value is what turns the 3.0 into an integer.
      return value.is_number() && is_whole(value.as_number()) && in_bounds(spec, value.as_number().as_f64());
    case ParamType::Boolean:
      return value.is_bool();
    case ParamType::Choice:
      if (!value.is_string()) return false;
      // The comparison is exact, so "Asc" does not match "asc". A Choice spec with no choices
      // refuses every value.
      for (std::string_view choice : spec.choices) {
        if (choice == value.as_string()) return true;
      }
      return false;
    case ParamType::Object:
      // Only the container itself is tested, here and for arrays; the members' types, bounds and
      // required flags are not looked at.
      return value.is_object();
    case ParamType::Array:
      return value.is_array();
    case ParamType::Path:
      // Only empty text is refused at this point. Faults inside a path are found by
      // check_param_paths.
      return value.is_string() && !value.as_string().empty();
  }
  return true;
}

}  // namespace

// Both params_listing and params_synopsis print these names, so changing one changes the output of
// both. param_schema does not use them; it writes JSON Schema type names instead.
std::string_view param_type_name(ParamType type) {
  switch (type) {
    case ParamType::Any:
      return "any";
    case ParamType::Cell:
      return "cell";
    case ParamType::Range:
      return "range";
    case ParamType::Sheet:
      return "sheet";
    case ParamType::Text:
      return "text";
    case ParamType::Number:
      return "number";
    case ParamType::Integer:
      return "integer";
    case ParamType::Boolean:
      return "boolean";
    case ParamType::Choice:
      return "choice";
    case ParamType::Object:
      return "object";
    case ParamType::Array:
      return "array";
    case ParamType::Path:
      return "path";
  }
  return "any";
}

// Looks at neither `required` nor `handler_checks`, so a caller that wants those respected must
// decide before calling. Null has no special treatment: a Text spec refuses it, an Any spec takes
// it.
std::optional<std::string> check_param_value(const ParamSpec& spec, const JsonValue& value) {
  if (acceptable(spec, value)) return std::nullopt;
  return backticked(spec.name) + " must be " + expectation(spec);
}

namespace {

// The integer a whole number written with a fraction or an exponent stands
// for; none for any other number.
std::optional<Number> integral_number(const Number& n) {
  // None also comes back for a number that already has an integer kind, which tells
  // normalise_param_value to leave the value alone.
  if (n.kind != Number::Kind::F64 || !is_whole(n)) return std::nullopt;
  // Both limits are powers of two and so exact as doubles. The largest uint64 is not: as a double
  // it would round up to 2^64, which is why the test below is >= against 2^64.
  constexpr double kTwoTo64 = 18446744073709551616.0;
  constexpr double kMinusTwoTo63 = -9223372036854775808.0;
  // Casting a double beyond the target's range is undefined, so the limit is tested first. 1e3
  // becomes 1000, 1e20 becomes 18446744073709551615, and -0.0 also lands here and becomes 0.
  if (n.f >= 0.0) {
    return Number::from_u64(n.f >= kTwoTo64 ? std::numeric_limits<std::uint64_t>::max()
                                            : static_cast<std::uint64_t>(n.f));
  }
  // The test is strict because -2^63 itself fits in an int64. -3.0 becomes -3, and anything lower
  // than the limit is held at it.
  return Number::from_i64(n.f < kMinusTwoTo63 ? std::numeric_limits<std::int64_t>::min()
                                              : static_cast<std::int64_t>(n.f));
}

// Calls `visit(member spec, member value, its name)` for each member of
// `value` that the ParamSpec's members describe: the members of an object, the
// members of each object item of an array.
template <class Value, class Visit>
void for_each_described_member(const ParamSpec& spec, Value& value, std::string_view where, Visit&& visit) {
  // A spec without members ends the recursion of the two functions that walk through here.
  if (spec.members.empty()) return;
  // `auto&` takes on the constness of the value, so one walker serves check_param_paths, which
  // only reads, and normalise_param_value, which rewrites members in place.
  const auto members_of = [&](auto& object, const std::string& prefix) {
    for (auto& member : object.members()) {
      // A member that no spec describes is skipped: its paths are not checked and its numbers are
      // not normalised.
      if (const ParamSpec* inner = find_member_spec(spec, member.first))
        visit(*inner, member.second, prefix + member.first);
    }
  };
  if (value.is_object()) {
    members_of(value, std::string(where) + ".");
  } else if (value.is_array()) {
    std::size_t index = 0;
    for (auto& item : value.items()) {
      if (item.is_object()) members_of(item, std::string(where) + "[" + std::to_string(index) + "].");
      // The index advances for items that are not objects too, so the name gives the real
      // position: in `keys` holding [5, {"order": "up"}] the member is named keys[1].order.
      ++index;
    }
  }
}

}  // namespace

std::optional<std::string> check_param_paths(const ParamSpec& spec, const JsonValue& value, std::string_view where) {
  // A Path value that is not a string is passed over here; refusing the wrong type is left to
  // check_param_value.
  if (spec.type == ParamType::Path && value.is_string()) {
    if (std::optional<std::string_view> fault = platform::path_fault(value.as_string()))
      return backticked(where) + " " + std::string(*fault);
  }
  std::optional<std::string> refusal;
  for_each_described_member(spec, value, where,
                            [&refusal](const ParamSpec& inner, const JsonValue& v, const std::string& name) {
                              // The walk cannot be stopped early, so this test keeps the first
                              // refusal and skips the checks for the members after it. The name
                              // passed down grows with depth, so the message points at the nested
                              // member.
                              if (!refusal) refusal = check_param_paths(inner, v, name);
                            });
  return refusal;
}

void normalise_param_value(const ParamSpec& spec, JsonValue& value) {
  // Only Integer and Sheet are converted; 3.0 for a Number spec stays as it is. A sheet given by
  // name is not a number and is left unchanged.
  if ((spec.type == ParamType::Integer || spec.type == ParamType::Sheet) && value.is_number()) {
    if (std::optional<Number> whole = integral_number(value.as_number())) value = JsonValue(*whole);
    return;
  }
  // The walker wants a name to build member names from, but this visitor ignores it.
  for_each_described_member(spec, value, spec.name, [](const ParamSpec& inner, JsonValue& v, const std::string&) {
    normalise_param_value(inner, v);
  });
}

std::string choice_error(std::string_view where, const std::vector<std::string_view>& choices) {
  // Builds the same sentence as check_param_value does for a Choice. The wording also stands in
  // `expectation`, so the two must change together.
  return backticked(where) + " must be one of " + joined(choices, ", ");
}

// The pointer refers into spec.members, so it holds only while that spec lives and its member list
// is not changed. With duplicate names the first one wins.
const ParamSpec* find_member_spec(const ParamSpec& spec, std::string_view name) {
  for (const ParamSpec& member : spec.members) {
    if (member.name == name) return &member;
  }
  return nullptr;
}

namespace {

JsonValue text_array(const std::vector<std::string_view>& words) {
  JsonValue out = JsonValue::array();
  for (std::string_view w : words) out.push_back(JsonValue(w));
  return out;
}

}  // namespace

JsonValue param_schema(const ParamSpec& spec) {
  JsonValue s = JsonValue::object();
  switch (spec.type) {
    case ParamType::Any:
      // With no `type` entry the schema admits any value, which matches `acceptable`.
      break;
    case ParamType::Sheet:
      s.set("type", text_array({"string", "integer"}));
      break;
    // References and paths are plain strings in a schema; what tells them apart for a reader is
    // the description.
    case ParamType::Cell:
    case ParamType::Range:
    case ParamType::Text:
    case ParamType::Path:
      s.set("type", JsonValue("string"));
      break;
    case ParamType::Choice:
      s.set("type", JsonValue("string"));
      s.set("enum", text_array(spec.choices));
      break;
    case ParamType::Number:
      s.set("type", JsonValue("number"));
      break;
    case ParamType::Integer:
      s.set("type", JsonValue("integer"));
      break;
    case ParamType::Boolean:
      s.set("type", JsonValue("boolean"));
      break;
    case ParamType::Object:
      s.set("type", JsonValue("object"));
      break;
    case ParamType::Array:
      s.set("type", JsonValue("array"));
      break;
  }
  // The members are first gathered as one object schema. For an Array that schema becomes `items`;
  // for any other type its `properties` and `required` are lifted into the parameter's own schema.
  if (!spec.members.empty()) {
    JsonValue members = JsonValue::object();
    JsonValue required = JsonValue::array();
    for (const ParamSpec& member : spec.members) {
      // The recursion gives each member its own bounds, default and nested members.
      JsonValue m = param_schema(member);
      members.set(std::string(member.name), std::move(m));
      if (member.required) required.push_back(JsonValue(member.name));
    }
    JsonValue object = JsonValue::object();
    object.set("type", JsonValue("object"));
    object.set("properties", std::move(members));
    // `required` is left out when no member needs it, and the lookup further down relies on that
    // to decide whether to copy it.
    if (!required.items().empty()) object.set("required", std::move(required));
    if (spec.type == ParamType::Array) {
      s.set("items", std::move(object));
    } else {
      s.set("properties", std::move(*object.find("properties")));
      if (const JsonValue* r = object.find("required")) s.set("required", *r);
    }
  }
  if (spec.min) s.set("minimum", bound_json(*spec.min));
  if (spec.max) s.set("maximum", bound_json(*spec.max));
  if (!spec.default_json.empty()) {
    // default_json must be valid JSON text: "\"asc\"" gives the string asc, while a bare asc does
    // not parse and the schema then shows no default, without an error.
    if (core::Result<JsonValue> d = core::json::parse(spec.default_json)) s.set("default", std::move(d).value());
  }
  if (!spec.description.empty()) s.set("description", JsonValue(spec.description));
  return s;
}

JsonValue params_schema(const std::vector<ParamSpec>& specs, bool closed) {
  JsonValue properties = JsonValue::object();
  JsonValue required = JsonValue::array();
  for (const ParamSpec& spec : specs) {
    properties.set(std::string(spec.name), param_schema(spec));
    if (spec.required) required.push_back(JsonValue(spec.name));
  }
  JsonValue s = JsonValue::object();
  s.set("type", JsonValue("object"));
  s.set("properties", std::move(properties));
  if (!required.items().empty()) s.set("required", std::move(required));
  // This closes only the top level. param_schema does not receive `closed`, so nested member
  // objects still admit names that they do not describe.
  if (closed) s.set("additionalProperties", JsonValue(false));
  return s;
}

JsonValue params_listing(const std::vector<ParamSpec>& specs) {
  JsonValue out = JsonValue::array();
  for (const ParamSpec& spec : specs) {
    JsonValue p = JsonValue::object();
    p.set_ordered("name", JsonValue(spec.name));
    p.set_ordered("required", JsonValue(spec.required));
    p.set_ordered("type", JsonValue(param_type_name(spec.type)));
    // Choices, presets and bounds are listed whenever the spec holds them, whatever its type, and
    // an entry without them has no such key.
    if (!spec.choices.empty()) p.set_ordered("choices", text_array(spec.choices));
    if (!spec.presets.empty()) p.set_ordered("presets", text_array(spec.presets));
    if (spec.min) p.set_ordered("min", bound_json(*spec.min));
    if (spec.max) p.set_ordered("max", bound_json(*spec.max));
    if (spec.path_role != PathRole::None) {
      p.set_ordered("role", JsonValue(spec.path_role == PathRole::Read ? "read" : "write"));
    }
    if (!spec.default_json.empty()) {
      if (core::Result<JsonValue> d = core::json::parse(spec.default_json)) p.set_ordered("default", std::move(d).value());
    }
    if (!spec.description.empty()) p.set_ordered("description", JsonValue(spec.description));
    // Written only when true, so a reader of the listing must take a missing key as false.
    if (spec.handler_checks) p.set_ordered("handler_checks", JsonValue(true));
    // Nested members use the same entry form as top-level parameters, to any depth.
    if (!spec.members.empty()) p.set_ordered("members", params_listing(spec.members));
    out.push_back(std::move(p));
  }
  return out;
}

std::string params_synopsis(const std::vector<ParamSpec>& specs) {
  std::string out = "{";
  for (const ParamSpec& spec : specs) {
    // `out` starts with the opening brace, so a size above 1 means that a parameter has already
    // been written.
    if (out.size() > 1) out += ", ";
    out += spec.name;
    if (!spec.required) out += '?';
    out += ": ";
    if (spec.type == ParamType::Choice) {
      out += joined(spec.choices, "|");
    } else if (spec.type == ParamType::Path) {
      out += spec.path_role == PathRole::Write ? "path to write" : "path to read";
    } else {
      // Presets come before the type name because other values are accepted too: presets a and b
      // on a Text spec give a|b|text.
      if (!spec.presets.empty()) out += joined(spec.presets, "|") + "|";
      out += param_type_name(spec.type);
      // A missing end is left blank around the dots: a minimum of 1 alone gives "integer 1..", a
      // maximum of 5 alone "number ..5".
      if (spec.min || spec.max) {
        out += ' ';
        if (spec.min) out += number_text(*spec.min);
        out += "..";
        if (spec.max) out += number_text(*spec.max);
      }
    }
    if (!spec.default_json.empty()) {
      out += " = ";
      // The JSON text is copied without parsing, so a text default keeps its quotes.
      out += spec.default_json;
    }
  }
  return out + "}";
}

}  // namespace tabloom::engine

namespace tabloom::engine {

ParamSpec sheet_param() {
  // Designated initializers must follow the order in which ParamSpec declares its fields, so
  // reordering that struct breaks these functions. `required` stays false, and the default is told
  // only in the description, since it depends on the document's state.
  return {.name = "sheet", .type = ParamType::Sheet, .description = "the sheet, by name or 0-based index (default: the active sheet)"};
}

ParamSpec range_param() {
  // The check lets any range value through, so a handler that uses this must resolve the reference
  // itself.
  return {.name = "range", .type = ParamType::Range, .description = "the cells to work on (default: the selection)"};
}

ParamSpec cell_param() {
  return {.name = "cell", .type = ParamType::Cell, .description = "the cell to work on (default: the active cell)"};
}

ParamSpec on_param() {
  // There is no default_json, because the default is the opposite of a state known only when the
  // command runs.
  return {.name = "on", .type = ParamType::Boolean, .description = "on or off (default: the opposite of the current state)"};
}

ParamSpec table_param() {
  return {.name = "table", .type = ParamType::Text, .description = "the table, by name (default: the table at the active cell)"};
}

ParamSpec chart_param() {
  // Chart ids count from 1, as every object id does.
  return {.name = "chart",
          .type = ParamType::Integer,
          .min = 1,
          .description = "the chart id that insert.chart gave (default: the selected chart)"};
}

ParamSpec pivot_param() {
  return {.name = "pivot",
          .type = ParamType::Any,
          .description = "the PivotTable: its name, id or a cell of its report (default: the one at the active cell)"};
}

}  // namespace tabloom::engine
