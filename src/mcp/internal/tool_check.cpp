// The argument check of tool calls.
#include "mcp/internal/tool_check.h"

#include <cmath>
#include <string>
#include <vector>

#include "mcp/internal/json_text.h"
#include "mcp/internal/tool_table.h"

namespace tabloom::mcp {

using core::json::JsonValue;

namespace {

// Checks tool arguments in two layers that share the same small helpers. validate_tool_arguments
// finds the tool and reports the first missing or failing argument in words, while
// value_matches_schema answers yes or no, recursively, and takes over for properties with nested
// schemas. The schemas come from a tool list built afresh for each check.
bool type_matches(const JsonValue& type, const JsonValue& value) {
  if (type.is_string()) return json_type_matches(type.as_string(), value);
  // One fitting name is enough: a list of "string" and "number" takes 5 but not null. A `type`
  // that is neither text nor a list restricts nothing.
  if (type.is_array()) {
    for (const JsonValue& t : type.items()) {
      if (t.is_string() && json_type_matches(t.as_string(), value)) return true;
    }
    return false;
  }
  return true;
}

// An empty list matches nothing, so a property with an empty enum refuses any value.
bool in_enum(const JsonValue& values, const JsonValue& value) {
  for (const JsonValue& v : values.items()) {
    if (v == value) return true;
  }
  return false;
}

// The number against the schema's minimum and maximum: none, or the bound broken.
enum class Bound { None, Minimum, Maximum };

// a < b for two JSON numbers, exact for integers of either sign.
bool number_less(const core::json::Number& a, const core::json::Number& b) {
  using Kind = core::json::Number::Kind;
  if (a.kind != Kind::F64 && b.kind != Kind::F64) {
    // A negative I64 lies below any U64, so -1 against 0 is settled without a cast that would turn
    // -1 into a huge number. Both mixed answers rely on I64 being used for negative numbers when
    // the other side is U64.
    if (a.kind == Kind::I64 && b.kind == Kind::U64) return true;
    if (a.kind == Kind::U64 && b.kind == Kind::I64) return false;
    return a.kind == Kind::U64 ? a.u < b.u : a.i < b.i;
  }
  // With a floating operand both sides are compared as doubles, so 0.5 is less than 1, but
  // integers beyond 2^53 may be rounded first.
  return a.as_f64() < b.as_f64();
}

// Both limits are themselves allowed: against a maximum of 409, 409 passes and 410 gives Maximum.
// A value that is no number breaks no bound, since its type is judged separately.
Bound broken_bound(const JsonValue& schema, const JsonValue& value) {
  if (!value.is_number()) return Bound::None;
  const JsonValue* minimum = schema.find("minimum");
  if (minimum != nullptr && minimum->is_number() && number_less(value.as_number(), minimum->as_number())) {
    return Bound::Minimum;
  }
  const JsonValue* maximum = schema.find("maximum");
  if (maximum != nullptr && maximum->is_number() && number_less(maximum->as_number(), value.as_number())) {
    return Bound::Maximum;
  }
  return Bound::None;
}

// Judges arrays only: [] against a least count of 1 compares 0 < 1 and is too short, while a text
// is left to the type check.
bool too_few_items(const JsonValue& schema, const JsonValue& value) {
  const JsonValue* min_items = schema.find("minItems");
  if (!value.is_array() || min_items == nullptr || !min_items->is_number()) return false;
  return static_cast<double>(value.items().size()) < min_items->as_number().as_f64();
}

// Tells whether the flat checks leave something unlooked at. Type, enum, bounds and item count
// have their own error texts, so only these three keywords call for the recursive check.
bool has_nested_schema(const JsonValue& property) {
  const JsonValue* one_of = property.find("oneOf");
  const JsonValue* items = property.find("items");
  const JsonValue* properties = property.find("properties");
  return (one_of != nullptr && one_of->is_array()) || (items != nullptr && items->is_object()) ||
         (properties != nullptr && properties->is_object());
}

std::string prefix(std::string_view tool) { return std::string(tool) + ": "; }

}  // namespace

bool json_type_matches(std::string_view type, const JsonValue& value) {
  if (type == "string") return value.is_string();
  if (type == "number") return value.is_number();
  if (type == "integer") {
    if (!value.is_number()) return false;
    const core::json::Number& n = value.as_number();
    // The finite test is needed because the floor of infinity equals infinity and would pass as
    // integral.
    return n.kind != core::json::Number::Kind::F64 || (std::isfinite(n.f) && std::floor(n.f) == n.f);
  }
  if (type == "boolean") return value.is_bool();
  if (type == "array") return value.is_array();
  if (type == "object") return value.is_object();
  if (type == "null") return value.is_null();
  // An unknown type name fits no value, so a misspelt name in a schema refuses everything.
  return false;
}

// Keywords that are present must all hold, and absent ones restrict nothing.
bool value_matches_schema(const JsonValue& schema, const JsonValue& value) {
  if (!schema.is_object()) return true;
  if (const JsonValue* type = schema.find("type"); type != nullptr && !type_matches(*type, value)) return false;
  if (const JsonValue* values = schema.find("enum"); values != nullptr && values->is_array() && !in_enum(*values, value)) {
    return false;
  }
  if (broken_bound(schema, value) != Bound::None || too_few_items(schema, value)) return false;
  // The search stops at the first fitting alternative, so a value that fits two passes as well. An
  // empty list of alternatives refuses any value.
  if (const JsonValue* one_of = schema.find("oneOf"); one_of != nullptr && one_of->is_array()) {
    bool any = false;
    for (const JsonValue& alternative : one_of->items()) {
      if (value_matches_schema(alternative, value)) {
        any = true;
        break;
      }
    }
    if (!any) return false;
  }
  if (value.is_array()) {
    const JsonValue* items = schema.find("items");
    if (items != nullptr) {
      // Elements get no exemption for null, unlike object members below: an array may hold null
      // only if its item schema allows it.
      for (const JsonValue& element : value.items()) {
        if (!value_matches_schema(*items, element)) return false;
      }
    }
  }
  if (value.is_object()) {
    if (const JsonValue* required = schema.find("required"); required != nullptr && required->is_array()) {
      for (const JsonValue& name : required->items()) {
        if (!name.is_string()) continue;
        const JsonValue* member = value.find(name.as_string());
        // A required member given as null counts as missing.
        if (member == nullptr || member->is_null()) return false;
      }
    }
    const JsonValue* properties = schema.find("properties");
    if (properties != nullptr && properties->is_object()) {
      for (const auto& [key, member] : value.members()) {
        const JsonValue* property = properties->find(key);
        // Listing `properties` is what closes an object here; `additionalProperties` is not read.
        // A schema without `properties` takes members of any name.
        if (property == nullptr) return false;
        if (!member.is_null() && !value_matches_schema(*property, member)) return false;
      }
    }
  }
  return true;
}

core::Status validate_tool_arguments(std::string_view name, const JsonValue& arguments) {
  const std::vector<JsonValue> tools = build_tool_list();
  // The pointers below lead into `tools`, which must outlive them. The unchecked `inputSchema`
  // holds because make_tool sets it on each tool.
  const JsonValue* tool = find_tool(tools, name);
  if (tool == nullptr) return core::make_error("unknown tool `" + std::string(name) + "`");
  const JsonValue& schema = *tool->find("inputSchema");
  // Comes before the object test below, so arguments that are no object pass only for a tool that
  // requires none.
  if (const JsonValue* required = schema.find("required"); required != nullptr && required->is_array()) {
    for (const JsonValue& r : required->items()) {
      const JsonValue* given = arguments.is_object() ? arguments.find(r.as_string()) : nullptr;
      if (given == nullptr || given->is_null()) {
        return core::make_error(prefix(name) + "missing required argument `" + r.as_string() + "`");
      }
    }
  }
  if (!arguments.is_object()) return core::ok_status();
  // Sorting fixes which failure is reported first: with unknown arguments `b` and `a`, the text
  // names `a` whatever order they were sent in.
  JsonValue ordered = arguments;
  ordered.order_keys_deep();
  const JsonValue* properties = schema.find("properties");
  for (const auto& [key, value] : ordered.members()) {
    const JsonValue* property = properties != nullptr ? properties->find(key) : nullptr;
    if (property == nullptr) return core::make_error(prefix(name) + "unknown argument `" + key + "`");
    const std::string arg = "argument `" + key + "`";
    // An optional argument given as null is not skipped at this level: null for a "string"
    // property fails here, although a nested null member would pass.
    if (const JsonValue* type = property->find("type"); type != nullptr && !type_matches(*type, value)) {
      return core::make_error(prefix(name) + arg + " must be of type " + compact_json(*type));
    }
    if (const JsonValue* values = property->find("enum");
        values != nullptr && values->is_array() && !in_enum(*values, value)) {
      return core::make_error(prefix(name) + "`" + key + "` must be one of " + compact_json(*values));
    }
    switch (broken_bound(*property, value)) {
      case Bound::Minimum:
        return core::make_error(prefix(name) + arg + " must be at least " + compact_json(*property->find("minimum")));
      case Bound::Maximum:
        return core::make_error(prefix(name) + arg + " must be at most " + compact_json(*property->find("maximum")));
      case Bound::None:
        break;
    }
    if (too_few_items(*property, value)) {
      return core::make_error(prefix(name) + arg + " must hold at least " + compact_json(*property->find("minItems")) +
                              " item(s)");
    }
    // Runs last, so the general text appears only when no flat check has a more exact one. It
    // quotes the property's description, not the place inside the value that failed.
    if (has_nested_schema(*property) && !value_matches_schema(*property, value)) {
      const JsonValue* description = property->find("description");
      return core::make_error(prefix(name) + arg + " does not match the schema: " +
                              compact_json(description != nullptr ? *description : JsonValue("")));
    }
  }
  return core::ok_status();
}

}  // namespace tabloom::mcp
