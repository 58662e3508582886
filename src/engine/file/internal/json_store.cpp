// Reading and writing the workbook JSON stores through defined names.
#include "engine/file/internal/json_store.h"

#include <string>

#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

// Stores a JSON value as a quoted text literal in a defined name's formula and reads it back.
// Writing doubles each inner quote and reading undoes it, so the two loops must change together.
JsonValue read_json_store(const model::Workbook& workbook, std::string_view store) {
  for (const model::DefinedName& name : workbook.names) {
    if (name.name != store) continue;
    std::string_view f = name.formula;
    // The size check turns away a lone quote, which is both front and back, and keeps size() - 2
    // from wrapping.
    if (f.size() < 2 || f.front() != '"' || f.back() != '"') return JsonValue::object();
    f = f.substr(1, f.size() - 2);
    std::string text;
    text.reserve(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
      text += f[i];
      // Skips the second quote of a pair: {""a"":1} is read as {"a":1}.
      if (f[i] == '"' && i + 1 < f.size() && f[i + 1] == '"') ++i;
    }
    core::Result<JsonValue> parsed = core::json::parse(text);
    if (!parsed.ok()) return JsonValue::object();
    return std::move(parsed).value();
  }
  return JsonValue::object();
}

JsonValue read_json_store_object(const model::Workbook& workbook, std::string_view store) {
  JsonValue value = read_json_store(workbook, store);
  return value.is_object() ? value : JsonValue::object();
}

void write_json_store(model::Workbook& workbook, std::string_view store, const JsonValue& value) {
  JsonValue ordered = value;
  ordered.order_keys_deep();
  const std::string json = core::json::to_string(ordered);
  std::string literal = "\"";
  literal.reserve(json.size() + 2);
  for (char c : json) {
    literal += c;
    if (c == '"') literal += '"';
  }
  literal += '"';
  // Earlier entries must go, since the new one is appended last and a read takes the first match.
  std::erase_if(workbook.names, [store](const model::DefinedName& n) { return n.name == store; });
  model::DefinedName entry;
  entry.name = std::string(store);
  entry.formula = std::move(literal);
  entry.hidden = true;
  workbook.names.push_back(std::move(entry));
}

}  // namespace tabloom::engine
