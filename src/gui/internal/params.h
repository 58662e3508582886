// Reading the parameters of control methods and interface commands: a
// member that is absent or of another JSON type counts as absent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tabloom::gui {

inline std::optional<std::string> text_param(const core::json::JsonValue& params, std::string_view key) {
  const core::json::JsonValue* m = params.is_object() ? params.find(key) : nullptr;
  if (m == nullptr || !m->is_string()) return std::nullopt;
  return m->as_string();
}

inline std::optional<bool> flag_param(const core::json::JsonValue& params, std::string_view key) {
  const core::json::JsonValue* m = params.is_object() ? params.find(key) : nullptr;
  if (m == nullptr || !m->is_bool()) return std::nullopt;
  return m->as_bool();
}

// Removes every member named `key` of an object (nothing for another value).
inline void erase_param(core::json::JsonValue& params, std::string_view key) {
  if (!params.is_object()) return;
  std::vector<core::json::JsonValue::Member>& m = params.members();
  for (auto it = m.begin(); it != m.end();) it = it->first == key ? m.erase(it) : it + 1;
}

}  // namespace tabloom::gui
