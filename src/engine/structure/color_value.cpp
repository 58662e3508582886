// Colour arguments of the sheet and conditional-format commands.
#include "engine/structure/color_value.h"

#include <algorithm>
#include <cstdint>

#include "engine/args.h"

namespace tabloom::engine {

// Turns a JSON argument into a colour by its type: strings are keywords or hex digits, objects a
// theme index with a tint.
std::optional<model::Color> read_color_value(const core::json::JsonValue& v) {
  if (v.is_string()) {
    const std::string& t = v.as_string();
    if (t == "auto" || t == "automatic" || t == "none") return model::Color::automatic();
    return model::parse_hex_color(t);
  }
  if (!v.is_object()) return std::nullopt;
  const std::optional<double> theme = arg_f64(v, "theme");
  if (!theme || *theme < 0 || *theme > 255) return std::nullopt;
  const double tint = std::clamp(arg_f64(v, "tint").value_or(0.0), -1.0, 1.0);
  // The tint is stored in thousandths, so -0.25 becomes -250. A theme index of 4.7 is cut to 4.
  return model::Color::theme(static_cast<std::uint8_t>(*theme), static_cast<std::int16_t>(tint * 1000.0));
}

}  // namespace tabloom::engine
