// Ink brush rules, current brush values, stroke paths and the recognition
// of a stroke as a rectangle, ellipse, triangle or line.
#include "engine/objects/internal/ink_brush.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/prefs.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Turns brush settings, whether given as command text or stored in the engine, into usable values,
// and reads a stroke back as points to name the shape it resembles. The parsers map loose
// spellings to one canonical form or refuse them, while the current_ functions do not fail: a
// stored value that is missing or unusable gives a default. write_brush_to_selected_pen goes
// through those same functions for type, colour, width and scale, so a custom pen receives
// resolved values. recognise_ink_shape takes the point list parse_ink_path produces and measures
// it against the stroke's own box.
std::string ascii_lower_without(std::string_view text, std::string_view drop) {
  std::string out;
  for (char ch : text) {
    if (drop.find(ch) != std::string_view::npos) continue;
    out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
  }
  return out;
}

// Both ends are inclusive. NaN and the infinities fail, so a caller falls back to its default for
// them.
bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

std::optional<std::string> parse_brush_type(std::string_view text) {
  const std::string lower = ascii_lower_without(text, "");
  if (lower == "pen" || lower == "pencil" || lower == "highlighter") return lower;
  // Both spellings lead to the camel-case name, which is the exact form ink_tool_of and
  // current_brush_type compare against.
  if (lower == "fountainpen" || lower == "fountain_pen") return std::string("fountainPen");
  if (lower == "brushpen" || lower == "brush_pen") return std::string("brushPen");
  return std::nullopt;
}

model::InkTool ink_tool_of(std::string_view brush_type) {
  using T = model::InkTool;
  if (brush_type == "pencil") return T::Pencil;
  if (brush_type == "highlighter") return T::Highlighter;
  if (brush_type == "fountainPen") return T::FountainPen;
  if (brush_type == "brushPen") return T::BrushPen;
  // "pen" and any text not in canonical form end here. The comparison is case-sensitive, so
  // "Pencil" would give Pen unless parse_brush_type has lowered it first.
  return T::Pen;
}

std::string ink_command_color(std::string_view text) {
  std::string out = normalize_ink_color(text);
  for (char& c : out) c = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

CommandResult<std::optional<model::InkEffect>> parse_ink_effect_arg(const JsonValue& params, std::string_view key,
                                                                    std::string_view command) {
  const JsonValue* value = params.is_object() ? params.find(key) : nullptr;
  // A missing key, a JSON null and parameters that are not an object all succeed with no effect,
  // so the caller cannot tell "not given" from "cleared".
  if (value == nullptr || value->is_null()) return std::optional<model::InkEffect>();
  if (!value->is_string())
    return CommandError::invalid_params(command, "effect must be a supported effect name or null");
  // Hyphens and underscores are dropped, so "Rose-Gold" and "rose_gold" both become "rosegold".
  const std::string name = ascii_lower_without(value->as_string(), "_-");
  if (name == "none" || name == "solid") return std::optional<model::InkEffect>();
  // The position in this list becomes the enum value through the cast below ("lava" is 2), so the
  // order must stay that of model::InkEffect.
  static constexpr std::string_view kNames[] = {"rainbow", "galaxy", "lava", "ocean",
                                                "rosegold", "gold", "silver", "bronze"};
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i]) return std::optional<model::InkEffect>(static_cast<model::InkEffect>(i));
  return CommandError::invalid_params(command, "unsupported ink effect");
}

JsonValue ink_effect_json(const std::optional<model::InkEffect>& effect) {
  return effect ? JsonValue(std::string(model::variant_name(*effect))) : JsonValue();
}

std::string current_brush_type(const Engine& engine) {
  const std::string brush = engine.ink_tool.value_or("");
  if (brush == "pencil" || brush == "highlighter" || brush == "fountainPen" || brush == "brushPen") return brush;
  return "pen";
}

std::string current_ink_color(const Engine& engine) {
  if (engine.ink_color && ink_color_is_valid(*engine.ink_color)) return ink_command_color(*engine.ink_color);
  return std::string(kDefaultInkColor);
}

float current_ink_width(const Engine& engine) {
  // A width outside 0.5 to 40 is replaced, not clamped: 41 gives 2, not 40.
  return within(engine.pen_width, 0.5f, 40.0f) ? engine.pen_width : 2.0f;
}

float current_texture_scale(const Engine& engine) {
  return within(engine.texture_scale, 0.1f, 10.0f) ? engine.texture_scale : 1.0f;
}

CommandResult<float> texture_scale_arg(const Engine& engine, const JsonValue& params, std::string_view key,
                                       std::string_view command) {
  const JsonValue* value = params.is_object() ? params.find(key) : nullptr;
  if (value == nullptr) return current_texture_scale(engine);
  // A value that is not a number, JSON null included, becomes NaN and fails the range test, so one
  // message covers wrong type and wrong range. Only an absent key gives the current scale.
  const double v = value->is_number() ? value->as_number().as_f64() : NAN;
  if (!(std::isfinite(v) && v >= 0.1 && v <= 10.0))
    return CommandError::invalid_params(command, std::string(key) + " must be a finite number from 0.1 to 10");
  return static_cast<float>(v);
}

void write_brush_to_selected_pen(Engine& engine) {
  if (!engine.selected_custom_pen) return;
  for (CustomInkPen& pen : engine.prefs.custom_ink_pens) {
    // Only the first pen with the selected id is written. When none has it, the loop ends and the
    // preferences stay as they were.
    if (pen.id != *engine.selected_custom_pen) continue;
    pen.tool = current_brush_type(engine);
    pen.color = current_ink_color(engine);
    pen.width = current_ink_width(engine);
    pen.effect = engine.ink_effect;
    pen.texture = engine.brush_texture;
    pen.texture_scale = current_texture_scale(engine);
    return;
  }
}

std::vector<model::InkPoint> parse_ink_path(std::string_view text) {
  std::vector<model::InkPoint> out;
  auto read_float = [](std::string_view part, float& value) {
    const std::string owned(part);
    // strtof consumes nothing from an empty part, so the end test below would hold and "5," would
    // read as the point 5, 0.
    if (owned.empty()) return false;
    char* end = nullptr;
    value = std::strtof(owned.c_str(), &end);
    // The whole part has to be used up, so "2px" is refused instead of being read as 2.
    return end == owned.c_str() + owned.size();
  };
  while (!text.empty()) {
    const std::size_t semi = text.find(';');
    const std::string_view piece = text.substr(0, semi);
    // npos + 1 wraps to 0, so without this case the last piece would be cut off as the whole text
    // again and the loop would not end.
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
    const std::size_t comma = piece.find(',');
    if (comma == std::string_view::npos) continue;
    float x = 0.0f;
    float y = 0.0f;
    if (read_float(piece.substr(0, comma), x) && read_float(piece.substr(comma + 1), y))
      out.push_back(model::InkPoint{x, y});
  }
  return out;
}

model::ShapeKind recognise_ink_shape(const std::vector<model::InkPoint>& points, float width, float height) {
  const float w = std::max(width, 1.0f);
  const float h = std::max(height, 1.0f);
  if (points.empty()) return model::ShapeKind::Line;
  const float ex = static_cast<float>(points.front().x - points.back().x);
  const float ey = static_cast<float>(points.front().y - points.back().y);
  // A stroke counts as closed when its ends are nearer than a quarter of the longer side: under 25
  // for a 100 by 40 box. The negated test also sends a NaN distance to Line.
  if (!(std::sqrt(ex * ex + ey * ey) < 0.25f * std::max(w, h))) return model::ShapeKind::Line;
  // The tolerance follows the shorter side but not below 8: a 100 by 40 box gives 6, a 100 by 2
  // box gives 1.2.
  const float tolerance = 0.15f * std::max(std::min(w, h), 8.0f);
  auto touched = [&](float x, float y) {
    return std::any_of(points.begin(), points.end(), [&](const model::InkPoint& p) {
      const float dx = static_cast<float>(p.x) - x;
      const float dy = static_cast<float>(p.y) - y;
      return std::sqrt(dx * dx + dy * dy) < tolerance;
    });
  };
  // Points are taken as relative to the box, with one corner at 0, 0. Three corners are enough, so
  // a rectangle with one rounded-off corner still counts.
  const int corners = int{touched(0, 0)} + int{touched(w, 0)} + int{touched(0, h)} + int{touched(w, h)};
  if (corners >= 3) return model::ShapeKind::Rectangle;
  // Only a triangle with its tip at the middle of the y = 0 side and its base on the opposite side
  // matches; other closed strokes become an ellipse. A rectangle can touch these three spots too,
  // which is why corners are counted first.
  if (touched(w * 0.5f, 0) && touched(0, h) && touched(w, h)) return model::ShapeKind::Triangle;
  return model::ShapeKind::Ellipse;
}

}  // namespace tabloom::engine
