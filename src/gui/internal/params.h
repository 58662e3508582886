// Reading the parameters of control methods and interface commands: a
// member that is absent or of another JSON type counts as absent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace tabloom::gui
