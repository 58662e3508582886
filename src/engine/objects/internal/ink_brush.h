// The ink brush: the value rules every ink command shares (brush type,
// effect, colour), the current values the unset brush resolves to, the
// stroke shape built from points, and recognising a stroke as a shape.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "engine/command_error.h"
#include "model/drawing.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

// "pen", "pencil", "highlighter", "fountainPen" or "brushPen" (ASCII case
// ignored; "fountain_pen" and "brush_pen" too); none for anything else.
std::optional<std::string> parse_brush_type(std::string_view text);
model::InkTool ink_tool_of(std::string_view brush_type);
// A valid colour text as the ink commands store it: three digits doubled
// with '#', six digits upper-cased with any '#' kept (the settings file
// keeps six digits as written).
std::string ink_command_color(std::string_view text);
// The effect of `key` in the parameters: absent or null gives none; errors
// name `command`.
CommandResult<std::optional<model::InkEffect>> parse_ink_effect_arg(const core::json::JsonValue& params,
                                                                    std::string_view key, std::string_view command);
core::json::JsonValue ink_effect_json(const std::optional<model::InkEffect>& effect);

// The brush values in force (the stored ones when usable, else defaults).
std::string current_brush_type(const Engine& engine);
std::string current_ink_color(const Engine& engine);
float current_ink_width(const Engine& engine);
float current_texture_scale(const Engine& engine);
// The texture scale of `key` when present (a finite number in 0.1..10, else
// "<key> must be a finite number from 0.1 to 10" under `command`), else the
// current texture scale.
CommandResult<float> texture_scale_arg(const Engine& engine, const core::json::JsonValue& params,
                                       std::string_view key, std::string_view command);
// Copies the brush into the selected custom pen, when it still exists.
void write_brush_to_selected_pen(Engine& engine);

// A point of a stroke path read back: pieces without a comma or with an
// unreadable half are skipped.
std::vector<model::InkPoint> parse_ink_path(std::string_view text);
// Rectangle, Ellipse, Triangle or Line from the path and its box.
model::ShapeKind recognise_ink_shape(const std::vector<model::InkPoint>& points, float width, float height);

}  // namespace tabloom::engine
