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

// The ready-made pens of the menu's first row; the Galaxy pen is a brush pen
// with the galaxy effect.
struct BuiltInPen {
  std::string_view name;
  std::string_view color;  // "#RRGGBB"
  float tile_width = 58;   // points at 100 %
};
inline constexpr std::array<BuiltInPen, 5> kBuiltInPens = {{{"Blue", "#1F5FC9", 58},
                                                            {"Black", "#000000", 58},
                                                            {"Red", "#D13B2F", 58},
                                                            {"Highlighter", "#F2E33A", 76},
                                                            {"Galaxy", "#7D4BC7", 58}}};
// A tile is lit while the pen draws with it: its colour for the plain
// pens, the galaxy effect for the Galaxy pen.
bool built_in_pen_selected(const engine::Engine& engine, const BuiltInPen& pen);
// The commands one click on a tile sends, in order: the custom pen let go
// (when one is active), the effect (none, or galaxy), then `draw.pen`
// turning the pen off on a lit tile and on with the tile's brush otherwise.
std::vector<std::pair<std::string, core::json::JsonValue>> built_in_pen_commands(const engine::Engine& engine,
                                                                                const BuiltInPen& pen);

// The ink effects by their names and captions, "none" first.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kInkEffects = {{{"none", "None"},
                                                                                             {"rainbow", "Rainbow"},
                                                                                             {"galaxy", "Galaxy"},
                                                                                             {"lava", "Lava"},
                                                                                             {"ocean", "Ocean"},
                                                                                             {"roseGold", "Rose gold"},
                                                                                             {"gold", "Gold"},
                                                                                             {"silver", "Silver"},
                                                                                             {"bronze", "Bronze"}}};
// The active effect's name, "none" without one.
std::string active_effect_name(const engine::Engine& engine);
// The caption of an effect name; "None" for any other text.
std::string_view ink_effect_label(std::string_view name);
// `draw.effectSelect` for an effect name ("none" sends null).
core::json::JsonValue effect_select_params(std::string_view name);

struct TextureChoice {
  std::string id;
  std::string name;
};
// The active workbook's brush textures in stored order; none without a
// workbook. Their pictures are neither copied nor decoded.
std::vector<TextureChoice> texture_choices(const engine::Engine& engine);
// The texture choice's caption: the active texture's name, or "None" when
// none is active or the workbook lacks it.
std::string active_texture_caption(const engine::Engine& engine);
// The texture scale as the Scale slider shows it: 1 unless it lies within
// 0.1 to 10.
float texture_scale_shown(const engine::Engine& engine);
// `draw.textureSelect` with a texture id (none for no texture) and a scale.
core::json::JsonValue texture_select_params(const std::optional<std::string>& id, float scale);

// The pen colour a frame of the Draw tab starts from: #RGB written out as
// #RRGGBB, the digits in upper case; any other text the default blue, with
// `message` set unless the text was blank. One "#" must lead: " #1F5FC9"
// and "1F5FC9" are not colours.
struct PenColourCheck {
  std::string colour;
  bool message = false;
};
PenColourCheck check_pen_colour(std::string_view text);
inline constexpr std::string_view kInvalidPenColourMessage =
    "The active pen color was invalid and has been reset to blue.";

// "#RRGGBB" of colour channels 0 to 1 (each rounded and clamped).
std::string hex_of_channels(float red, float green, float blue);

}  // namespace tabloom::gui
