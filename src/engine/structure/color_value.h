// A colour argument of a command: "auto", "automatic" or "none" (the
// automatic colour), six hexadecimal digits with an optional "#" (an alpha
// pair before them is ignored), or an object {theme, tint?} with the tint
// from -1 to 1. Anything else reads as none.
#pragma once

#include <optional>

#include "core/json.h"
#include "model/color.h"

namespace tabloom::engine {

std::optional<model::Color> read_color_value(const core::json::JsonValue& value);

}  // namespace tabloom::engine
