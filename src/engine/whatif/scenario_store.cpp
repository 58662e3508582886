/*
 * Keeps a workbook's scenario list as JSON text inside one hidden defined name, and converts
 * values between cells and JSON. Saving turns the list into JSON, cuts that into quoted pieces
 * joined by "&" and replaces the name; loading finds the name, joins the pieces again, then parses
 * and checks the result. The workbook's names are the only state. Text that cannot be read loads
 * as an empty list marked damaged, so a caller has to check that mark before it saves a changed
 * list.
 */
#include "engine/whatif/scenario_store.h"

#include "core/unicode.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Characters in one string literal, counted before quotes are doubled: 600 characters become
// pieces of 250, 250 and 100.
constexpr std::size_t kPieceChars = 250;

// Only a workbook-level name counts. A name with the same text that belongs to a sheet is ignored
// on loading and survives saving.
bool is_store_name(const model::DefinedName& name) {
  return !name.scope && core::equals_ascii_ci(name.name, kScenarioStoreName);
}

// Writes the text as string literals, doubling each quote: a"b becomes "a""b". literal_text is the
// inverse, so the two have to change together.
std::string formula_of(std::string_view json) {
  std::string formula;
  std::size_t chars = 0;
  bool open = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(json[i]);
    const bool starts_char = (byte & 0xC0) != 0x80;
    if (starts_char) {
      // A full piece is closed only when another character begins, so a multi-byte character is
      // never split and exactly 250 characters leave no dangling "&".
      if (open && chars == kPieceChars) {
        formula += "\"&";
        open = false;
      }
      if (!open) {
        formula += '"';
        open = true;
        chars = 0;
      }
      ++chars;
    }
    formula += json[i];
    if (json[i] == '"') formula += '"';
  }
  if (open) formula += '"';
  return formula.empty() ? "\"\"" : formula;
}

JsonValue values_array(const Scenario& s) {
  JsonValue values = JsonValue::array();
  for (const JsonValue& v : s.values) values.push_back(v);
  return values;
}

// Gives null for a missing member and for one of another type. The pointer leads into the object
// and is valid only while that lives unchanged.
const std::string* string_member(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.find(key);
  return v != nullptr && v->is_string() ? &v->as_string() : nullptr;
}

}  // namespace

// Drops everything outside quotes, such as the "&" between pieces: "a""b"&"c" gives a"bc.
std::string literal_text(std::string_view formula) {
  std::string out;
  bool inside = false;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    const char c = formula[i];
    if (!inside) {
      inside = c == '"';
    } else if (c != '"') {
      out += c;
    } else if (i + 1 < formula.size() && formula[i + 1] == '"') {
      // Two quotes inside a literal stand for one, and the second is skipped so that it does not
      // close the literal.
      out += '"';
      ++i;
    } else {
      inside = false;
    }
  }
  return out;
}

ScenarioList load_scenarios(const model::Workbook& workbook) {
  ScenarioList list;
  const model::DefinedName* stored = nullptr;
  for (const model::DefinedName& name : workbook.names) {
    if (is_store_name(name)) {
      stored = &name;
      break;
    }
  }
  if (stored == nullptr) return list;
  // Set before the checks, so each early return below reports damage; it is cleared only once
  // every item has been read.
  list.damaged = true;
  // A cheap bound before decoding. Doubled quotes and the three bytes joining two pieces keep a
  // formula from formula_of below three times its JSON; the exact limit is tested on the decoded
  // text.
  if (stored->formula.size() > 3 * kMaxScenarioStoreBytes) return list;
  const std::string text = literal_text(stored->formula);
  if (text.size() > kMaxScenarioStoreBytes) return list;
  core::Result<JsonValue> parsed = core::json::parse(text);
  if (!parsed.ok() || !parsed.value().is_array() || parsed.value().items().size() > kMaxScenarios) return list;
  for (const JsonValue& item : parsed.value().items()) {
    // One bad item rejects the whole list. Returning the good ones would let a later save drop the
    // rest.
    if (!item.is_object()) return ScenarioList{{}, true};
    const std::string* name = string_member(item, "name");
    const std::string* sheet = string_member(item, "sheet");
    const std::string* changing = string_member(item, "changing");
    const JsonValue* values = item.find("values");
    if (name == nullptr || sheet == nullptr || changing == nullptr || values == nullptr || !values->is_array()) {
      return ScenarioList{{}, true};
    }
    // The comment is optional, and one that is missing or not a string reads as empty.
    const std::string* comment = string_member(item, "comment");
    list.scenarios.push_back(Scenario{*name, *sheet, *changing, values->items(), comment ? *comment : std::string()});
  }
  list.damaged = false;
  return list;
}

core::Status save_scenarios(model::Workbook& workbook, const std::vector<Scenario>& scenarios) {
  if (scenarios.size() > kMaxScenarios) return core::make_error("There are too many scenarios to store.");
  std::string formula;
  if (!scenarios.empty()) {
    JsonValue array = JsonValue::array();
    for (const Scenario& s : scenarios) {
      JsonValue item = JsonValue::object();
      item.set("name", s.name);
      item.set("sheet", s.sheet);
      item.set("changing", s.changing);
      item.set("values", values_array(s));
      item.set("comment", s.comment);
      array.push_back(std::move(item));
    }
    const std::string json = core::json::to_string(array);
    // The last check before the names are touched, which is what leaves the old list in place on
    // failure.
    if (json.size() > kMaxScenarioStoreBytes) {
      return core::make_error("The scenario list is too large to store; delete some scenarios or shorten their values.");
    }
    formula = formula_of(json);
  }
  // Removes every workbook-level match, so exactly one name remains after a save, or none for an
  // empty list.
  std::erase_if(workbook.names, is_store_name);
  if (!scenarios.empty()) {
    model::DefinedName name;
    name.name = std::string(kScenarioStoreName);
    name.formula = std::move(formula);
    name.comment = "YXO Sheets Scenario Manager data";
    name.hidden = true;
    workbook.names.push_back(std::move(name));
  }
  return core::Status();
}

JsonValue scenario_value_of(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty: return JsonValue();
    case core::ValueKind::Number: return JsonValue(value.number_value());
    case core::ValueKind::Text: return JsonValue(std::string(value.text_value()));
    case core::ValueKind::Bool: return JsonValue(value.bool_value());
    // The error is wrapped in an object, so that the error #N/A and the text "#N/A" remain
    // different when read back.
    case core::ValueKind::Error: {
      JsonValue tagged = JsonValue::object();
      tagged.set("error", std::string(core::as_str(value.error_value())));
      return tagged;
    }
    case core::ValueKind::Array: {
      const core::Value first = value.to_scalar();
      // A first element that is itself an array is stored as null, which also stops the recursion
      // after one step.
      return first.is_array() ? JsonValue() : scenario_value_of(first);
    }
  }
  return JsonValue();
}

core::Value scenario_cell_value(const JsonValue& stored) {
  switch (stored.kind()) {
    case JsonValue::Kind::Null: return core::Value();
    case JsonValue::Kind::Bool: return core::Value::boolean(stored.as_bool());
    case JsonValue::Kind::Number: return core::Value::number(stored.as_number().as_f64());
    case JsonValue::Kind::String:
      return stored.as_string().empty() ? core::Value() : core::Value::text(stored.as_string());
    case JsonValue::Kind::Object:
      // Only an object with a single, recognised error code becomes an error. With a second
      // member, as in {"a":1,"error":"#N/A"}, it falls through and becomes its JSON text.
      if (stored.members().size() == 1) {
        if (const std::string* code = string_member(stored, "error")) {
          if (std::optional<core::CellError> e = core::parse_cell_error(*code)) return core::Value::error(*e);
        }
      }
      [[fallthrough]];
    case JsonValue::Kind::Array: return core::Value::text_from_string(core::json::to_string(stored));
  }
  return core::Value();
}

// The form in which commands answer, separate from the stored form built in save_scenarios. Its
// keys are set in alphabetical order, as in the commands' other answers.
JsonValue scenario_to_json(const Scenario& s) {
  JsonValue out = JsonValue::object();
  out.set_ordered("changing", s.changing);
  out.set_ordered("comment", s.comment);
  out.set_ordered("name", s.name);
  out.set_ordered("sheet", s.sheet);
  out.set_ordered("values", values_array(s));
  return out;
}

}  // namespace tabloom::engine
