// The Draw tab's pen editor: the active brush, the saved pens and the
// parameters of the editor's commands.
#include "gui/ribbon/internal/custom_pens.h"

#include <algorithm>
#include <cmath>

#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "model/drawing.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// The brush fields every saved pen records, as `draw.penAdd` and
// `draw.penUpdate` take them.
void set_brush_fields(const engine::Engine& engine, JsonValue& p) {
  const PenStyle style = current_pen_style(engine);
  p.set("tool", style.kind);
  p.set("color", style.color);
  p.set("width", static_cast<double>(style.width));
  p.set("effect", engine.ink_effect ? JsonValue(std::string(model::variant_name(*engine.ink_effect))) : JsonValue());
  p.set("texture", engine.brush_texture ? JsonValue(*engine.brush_texture) : JsonValue());
  const float scale = engine.texture_scale;
  p.set("textureScale", std::isfinite(scale) && scale >= 0.1f && scale <= 10.0f ? static_cast<double>(scale) : 1.0);
}

}  // namespace

std::string_view brush_kind_label(std::string_view kind) {
  for (const auto& [value, label] : kBrushKinds) {
    if (value == kind) return label;
  }
  return "Pen";
}

PenStyle current_pen_style(const engine::Engine& engine) {
  PenStyle s;
  const std::string kind = engine.ink_tool.value_or("");
  s.kind = std::string(brush_kind_label(kind) == "Pen" ? std::string_view("pen") : std::string_view(kind));
  const std::string color = engine.ink_color.value_or("");
  s.color = engine::ink_color_is_valid(color) ? color : std::string(engine::kDefaultInkColor);
  const float w = engine.pen_width;
  s.width = std::isfinite(w) && w > 0 ? std::clamp(w, 0.5f, 40.0f) : 2.0f;
  return s;
}

std::vector<SavedPen> saved_pens(const engine::Engine& engine) {
  std::vector<SavedPen> out;
  for (const engine::CustomInkPen& p : engine.prefs.custom_ink_pens)
    out.push_back({p.id, p.name, p.tool, p.color, engine.selected_custom_pen == p.id});
  return out;
}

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

std::optional<JsonValue> pen_add_params(const engine::Engine& engine, std::string_view name) {
  const std::string_view trimmed = core::trim_white_space(name);
  if (trimmed.empty()) return std::nullopt;
  JsonValue p = JsonValue::object();
  p.set("name", std::string(trimmed));
  set_brush_fields(engine, p);
  return p;
}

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

}  // namespace tabloom::gui
