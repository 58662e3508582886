// The chord text of a saved script's Ctrl+Shift+letter shortcut and its
// match against one entry of the script listing (view.macros), for the
// keyboard handlers of the programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tabloom::engine {

// "CTRL+SHIFT+" and the key name.
std::string script_chord_text(std::string_view key_name);
// The entry's `name` when its `shortcut` is exactly the chord (no trimming, case kept).
std::optional<std::string> script_name_for_chord(std::string_view chord, const core::json::JsonValue& entry);

}  // namespace tabloom::engine
