// The Draw tab's pen editor without the toolkit: the brush the next stroke
// takes (its kind, colour and width as the engine holds them, with the
// defaults a new engine lacks), the saved custom pens, and the commands
// the editor's buttons send, so that a saved pen records the brush that is
// active when it is saved.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

// The brush kinds and their captions, in the order the Tool list shows them.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kBrushKinds = {{
    {"pen", "Pen"}, {"pencil", "Pencil"}, {"highlighter", "Highlighter"}, {"fountainPen", "Fountain pen"},
    {"brushPen", "Brush pen"}}};
// The caption of a brush kind; "Pen" for any other text, the empty one too.
std::string_view brush_kind_label(std::string_view kind);

// The colours the editor offers, "#RRGGBB".
inline constexpr std::array<std::string_view, 10> kPenColours = {"#000000", "#FFFFFF", "#1F5FC9", "#D13B2F", "#107C41",
                                                                 "#F2E33A", "#ED7D31", "#7D4BC7", "#7F7F7F", "#00B0F0"};

struct PenStyle {
  std::string kind;   // a brush kind of kBrushKinds
  std::string color;  // "#RRGGBB"
  float width = 2.0f;  // 0.5 to 40
};
// The brush the next stroke takes.
PenStyle current_pen_style(const engine::Engine& engine);

struct SavedPen {
  std::uint64_t id = 0;
  std::string name;
  std::string kind;
  std::string color;
  bool active = false;
};
std::vector<SavedPen> saved_pens(const engine::Engine& engine);
// The custom-pen choice as its closed list shows it: the active saved pen's
// name, else "Built-in brush".
std::string active_pen_caption(const engine::Engine& engine);

// `draw.pen` with the kind, colour and width of `style`, leaving the pen's
// on or off state as it is.
core::json::JsonValue pen_style_params(const PenStyle& style);
// "Save as new": `draw.penAdd` with the name trimmed and the active brush;
// none while the name is blank.
std::optional<core::json::JsonValue> pen_add_params(const engine::Engine& engine, std::string_view name);
// "Update": `draw.penUpdate` of the active saved pen with the name and the
// active brush; none while no saved pen is active.
std::optional<core::json::JsonValue> pen_update_params(const engine::Engine& engine, std::string_view name);
// "Delete": `draw.penDelete` of the active saved pen; none without one.
std::optional<core::json::JsonValue> pen_delete_params(const engine::Engine& engine);

}  // namespace tabloom::gui
