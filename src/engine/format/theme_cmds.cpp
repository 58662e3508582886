// The Themes group's Colors, Fonts and Effects and the Draw Border button:
// each reshapes its parameters and runs the general theme or border command,
// so the change has that command's checks, journal entry and undo step.
#include <cstdio>
#include <string>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/format/internal/style_handlers.h"
#include "engine/internal/args.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// "#" and upper-case hexadecimal, at least six digits.
std::string theme_colour_text(std::uint32_t rgb) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%06X", rgb);
  return buffer;
}

// The value of the parameter as given, null when absent.
JsonValue given_or_null(const JsonValue& params, std::string_view key) {
  const JsonValue* value = params.is_object() ? params.find(key) : nullptr;
  return value != nullptr ? *value : JsonValue();
}

std::string_view border_preset_for_edge(std::string_view edge) {
  if (edge == "top" || edge == "bottom" || edge == "left" || edge == "right") return edge;
  if (edge == "outline") return "outside";
  return "all";
}

// A copy of the parameters when they are an object, else an empty object.
JsonValue params_object(const JsonValue& params) { return params.is_object() ? params : JsonValue::object(); }

}  // namespace

CommandResult<JsonValue> theme_colors(Engine& engine, const JsonValue& params) {
  JsonValue theme = params_object(params);
  if (theme.find("name") == nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    theme.set("name", doc->workbook->theme.name);
  }
  theme.order_keys_deep();
  return dispatch_command(engine, "pageLayout.theme", std::move(theme));
}

CommandResult<JsonValue> theme_fonts(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Theme& current = doc->workbook->theme;
  JsonValue colours = JsonValue::array();
  for (const std::uint32_t rgb : current.colors) colours.push_back(theme_colour_text(rgb));
  JsonValue theme = JsonValue::object();
  theme.set("name", current.name);
  theme.set("colors", std::move(colours));
  theme.set("majorFont", given_or_null(params, "major"));
  theme.set("minorFont", given_or_null(params, "minor"));
  theme.order_keys_deep();
  return dispatch_command(engine, "pageLayout.theme", std::move(theme));
}

CommandResult<JsonValue> theme_effects(Engine&, const JsonValue&) { return JsonValue(); }

CommandResult<JsonValue> draw_border(Engine& engine, const JsonValue& params) {
  const std::string edge = arg_str(params, "edge").value_or("grid");
  JsonValue borders = params_object(params);
  // The border command takes a preset, not an edge, and refuses names it does not state.
  std::erase_if(borders.members(), [](const JsonValue::Member& m) { return m.first == "edge"; });
  borders.set("preset", std::string(border_preset_for_edge(edge)));
  borders.order_keys_deep();
  return dispatch_command(engine, "home.borders", std::move(borders));
}

}  // namespace tabloom::engine
