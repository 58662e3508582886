// The Draw tab's pen editor: the active brush, the saved pens and the
// parameters of the editor's commands.
#include "gui/ribbon/internal/custom_pens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "model/drawing.h"
#include "model/ink.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// The brush fields every saved pen records, as `draw.penAdd` and
// `draw.penUpdate` take them.
void set_brush_fields(const engine::Engine& engine, JsonValue& p) {
  // The normalised style is recorded rather than the engine's raw values, so a saved pen gets a
  // known tool, a valid colour and a width from 0.5 to 40.
  const PenStyle style = current_pen_style(engine);
  p.set("tool", style.kind);
  p.set("color", style.color);
  p.set("width", static_cast<double>(style.width));
  // Effect and texture are written even when unset, as JSON null, so the object has the same keys
  // for every brush.
  p.set("effect", engine.ink_effect ? JsonValue(std::string(model::variant_name(*engine.ink_effect))) : JsonValue());
  p.set("texture", engine.brush_texture ? JsonValue(*engine.brush_texture) : JsonValue());
  p.set("textureScale", static_cast<double>(texture_scale_shown(engine)));
}

}  // namespace

std::string_view brush_kind_label(std::string_view kind) {
  for (const auto& [value, label] : kBrushKinds) {
    if (value == kind) return label;
  }
  // This fallback is also relied on by current_pen_style, which takes the label "Pen" to mean
  // either the pen or an unknown kind.
  return "Pen";
}

PenStyle current_pen_style(const engine::Engine& engine) {
  PenStyle s;
  const std::string kind = engine.ink_tool.value_or("");
  // Any kind labelled "Pen", unknown ones included, becomes "pen"; other known kinds pass through
  // unchanged.
  s.kind = std::string(brush_kind_label(kind) == "Pen" ? std::string_view("pen") : std::string_view(kind));
  const std::string color = engine.ink_color.value_or("");
  s.color = engine::ink_color_is_valid(color) ? color : std::string(engine::kDefaultInkColor);
  const float w = engine.pen_width;
  // Finite positive widths are clamped, so 0.2 becomes 0.5 and 60 becomes 40. Zero, negative and
  // non-finite widths become 2 instead; NaN has to be caught first, as a clamp would let it
  // through.
  s.width = std::isfinite(w) && w > 0 ? std::clamp(w, 0.5f, 40.0f) : 2.0f;
  return s;
}

std::vector<SavedPen> saved_pens(const engine::Engine& engine) {
  std::vector<SavedPen> out;
  for (const engine::CustomInkPen& p : engine.prefs.custom_ink_pens)
    out.push_back({p.id, p.name, p.tool, p.color, engine.selected_custom_pen == p.id});
  return out;
}

// A selected id that no longer matches a saved pen also gets the built-in caption, because no
// entry is then marked active.
std::string active_pen_caption(const engine::Engine& engine) {
  for (const SavedPen& p : saved_pens(engine)) {
    if (p.active) return p.name;
  }
  return "Built-in brush";
}

JsonValue pen_style_params(const PenStyle& style) {
  JsonValue p = JsonValue::object();
  p.set("tool", style.kind);
  p.set("color", style.color);
  p.set("width", static_cast<double>(style.width));
  return p;
}

// A name of white space alone yields no parameters, so no pen can be added without a visible name.
std::optional<JsonValue> pen_add_params(const engine::Engine& engine, std::string_view name) {
  const std::string_view trimmed = core::trim_white_space(name);
  if (trimmed.empty()) return std::nullopt;
  JsonValue p = JsonValue::object();
  p.set("name", std::string(trimmed));
  set_brush_fields(engine, p);
  return p;
}

// The id comes from the selected pen, and without one there is nothing to update. Unlike
// pen_add_params, a blank name is not refused but sent on trimmed.
std::optional<JsonValue> pen_update_params(const engine::Engine& engine, std::string_view name) {
  if (!engine.selected_custom_pen) return std::nullopt;
  JsonValue p = JsonValue::object();
  p.set("id", *engine.selected_custom_pen);
  p.set("name", std::string(core::trim_white_space(name)));
  set_brush_fields(engine, p);
  return p;
}

std::optional<JsonValue> pen_delete_params(const engine::Engine& engine) {
  if (!engine.selected_custom_pen) return std::nullopt;
  JsonValue p = JsonValue::object();
  p.set("id", *engine.selected_custom_pen);
  return p;
}

bool built_in_pen_selected(const engine::Engine& engine, const BuiltInPen& pen) {
  if (engine.ink_mode.value_or("") != "pen") return false;
  // Galaxy is recognised by its effect and its colour is not compared. Other pens are recognised
  // by colour alone, ignoring case, so tool and width play no part.
  if (pen.name == "Galaxy") return engine.ink_effect == model::InkEffect::Galaxy;
  return core::equals_ascii_ci(engine.ink_color.value_or(""), pen.color);
}

// Builds the commands without running them, in the order they are meant to take effect: drop the
// saved pen, set the effect, then set the pen.
std::vector<std::pair<std::string, JsonValue>> built_in_pen_commands(const engine::Engine& engine,
                                                                     const BuiltInPen& pen) {
  std::vector<std::pair<std::string, JsonValue>> out;
  if (engine.selected_custom_pen) out.emplace_back("draw.penDeselect", JsonValue::object());
  const bool galaxy = pen.name == "Galaxy";
  // Sent for ordinary pens too, where "none" becomes null and clears an effect left by Galaxy.
  out.emplace_back("draw.effectSelect", effect_select_params(galaxy ? "galaxy" : "none"));
  const std::string kind = engine.ink_tool.value_or("");
  JsonValue p = JsonValue::object();
  // Makes the click a toggle: choosing the pen already in use sends false.
  p.set("on", !built_in_pen_selected(engine, pen));
  p.set("color", std::string(pen.color));
  // Only a lower limit applies here: 60 stays 60 and -1 becomes 0.5, where current_pen_style would
  // give 40 and 2.
  const float width = std::isfinite(engine.pen_width) ? std::max(engine.pen_width, 0.5f) : 2.0f;
  if (galaxy) {
    p.set("width", 4.0);
    p.set("tool", "brushPen");
  } else if (pen.name == "Highlighter") {
    // An active highlighter keeps its width; switching from another tool starts at 12, so a thin
    // pen width is not carried over.
    p.set("width", kind == "highlighter" ? static_cast<double>(width) : 12.0);
    p.set("tool", "highlighter");
  } else {
    p.set("width", static_cast<double>(width));
    p.set("tool", kind.empty() ? std::string("pen") : kind);
  }
  out.emplace_back("draw.pen", std::move(p));
  return out;
}

std::string active_effect_name(const engine::Engine& engine) {
  return engine.ink_effect ? std::string(model::variant_name(*engine.ink_effect)) : std::string("none");
}

std::string_view ink_effect_label(std::string_view name) {
  for (const auto& [value, label] : kInkEffects) {
    if (value == name) return label;
  }
  return "None";
}

// Accepts what active_effect_name returns, turning its "none" back into null.
JsonValue effect_select_params(std::string_view name) {
  JsonValue p = JsonValue::object();
  p.set("effect", name == "none" ? JsonValue() : JsonValue(std::string(name)));
  return p;
}

std::vector<TextureChoice> texture_choices(const engine::Engine& engine) {
  std::vector<TextureChoice> out;
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return out;
  for (const model::InkTexture& t : *doc->workbook->ink_textures) out.push_back({t.id, t.name});
  return out;
}

// The texture id is held by the engine but the textures by the workbook, so an id the active
// workbook lacks shows as "None".
std::string active_texture_caption(const engine::Engine& engine) {
  if (!engine.brush_texture) return "None";
  for (const TextureChoice& t : texture_choices(engine)) {
    if (t.id == *engine.brush_texture) return t.name;
  }
  return "None";
}

float texture_scale_shown(const engine::Engine& engine) {
  const float g = engine.texture_scale;
  // Out-of-range scales fall back to 1 rather than to the nearest limit: 12 gives 1, not 10.
  return std::isfinite(g) && g >= 0.1f && g <= 10.0f ? g : 1.0f;
}

JsonValue texture_select_params(const std::optional<std::string>& id, float scale) {
  JsonValue p = JsonValue::object();
  p.set("id", id ? JsonValue(*id) : JsonValue());
  p.set("scale", static_cast<double>(scale));
  return p;
}

PenColourCheck check_pen_colour(std::string_view text) {
  // Text without a leading # leaves no digits and fails the length test below, so "FF0000" is
  // refused while "#FF0000" is accepted.
  const std::string_view digits = text.starts_with('#') ? text.substr(1) : std::string_view();
  const bool hex = std::all_of(digits.begin(), digits.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
  // The second value flags refused text. Blank input also gets the default colour but is not
  // flagged.
  if ((digits.size() != 3 && digits.size() != 6) || !hex)
    return {std::string(engine::kDefaultInkColor), !core::trim_white_space(text).empty()};
  std::string out = "#";
  for (char c : digits) {
    const char upper = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    // Three-digit colours have each digit doubled: "#1af" becomes "#11AAFF".
    out.append(digits.size() == 3 ? 2 : 1, upper);
  }
  return {out, false};
}

std::string hex_of_channels(float red, float green, float blue) {
  const auto byte = [](float v) {
    const float c = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    // Rounds to the nearest step: 0.5 gives 127.5, then 128, written as 80.
    return static_cast<unsigned>(std::lround(c * 255.0f));
  };
  // Room for #, six digits and the terminator; the clamp above keeps each channel to two digits,
  // so nothing is cut off.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(red), byte(green), byte(blue));
  return buf;
}

}  // namespace tabloom::gui
