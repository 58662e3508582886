// The font and colour commands: the on/off flags, underline kinds, font
// name, size and size steps, font colour and fill colour.
#include <array>
#include <cmath>
#include <string>

#include "engine/format/internal/format_handlers.h"
#include "engine/format/internal/style_pipeline.h"
#include "engine/internal/args.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Must stay in ascending order: the step search takes the first larger entry going forwards and
// the first smaller one going backwards.
constexpr std::array<float, 16> kFontSizeSteps{8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72, 96, 409};

// An unknown text counts as a single underline, not as an error.
model::Underline underline_kind(std::string_view text) {
  if (text == "double") return model::Underline::Double;
  if (text == "singleAccounting") return model::Underline::SingleAccounting;
  if (text == "doubleAccounting") return model::Underline::DoubleAccounting;
  if (text == "none") return model::Underline::None;
  return model::Underline::Single;
}

// Moves to the next listed size above or below the active cell's size. The current size needn't be
// in the list: 13 goes up to 14 or down to 12. The one result is then applied to the whole target,
// so mixed sizes become equal.
FormatHandlerResult step_font_size(Engine& engine, const JsonValue& params, int direction) {
  YXO_CMD_ASSIGN_OR_RETURN(const model::Style current, style_at_active_cell(engine));
  const float size = current.font.size;
  // Used when the list has no further entry: 409 stays at 409 going up, and 8 or anything smaller
  // drops to 1 going down.
  float next = direction > 0 ? 409.0f : 1.0f;
  if (direction > 0) {
    for (float step : kFontSizeSteps) {
      if (step > size) {
        next = step;
        break;
      }
    }
  } else {
    for (auto it = kFontSizeSteps.rbegin(); it != kFontSizeSteps.rend(); ++it) {
      if (*it < size) {
        next = *it;
        break;
      }
    }
  }
  YXO_CMD_TRY(apply_style_change(engine, params, [next](model::Style& s) { s.font.size = next; }));
  // The caller gets back the size that was chosen, which it could not tell from its own params.
  JsonValue out = JsonValue::object();
  out.set("size", static_cast<double>(next));
  return out;
}

// Reads the required `color` param; the command name is used only in the error.
CommandResult<model::Color> color_param(const JsonValue& params, std::string_view command) {
  std::optional<model::Color> color = parse_color_arg(params.is_object() ? params.find("color") : nullptr);
  if (!color) return CommandError::invalid_params(command, "missing or invalid `color`");
  return *color;
}

}  // namespace

// The first lambda reads the flag and the second writes it; toggle_style_flag is given both, so
// the on/off decision is not repeated in each command.
FormatHandlerResult bold_command(Engine& engine, const JsonValue& params) {
  return toggle_style_flag(
      engine, params, [](const model::Style& s) { return s.font.bold; },
      [](model::Style& s, bool v) { s.font.bold = v; });
}

FormatHandlerResult italic_command(Engine& engine, const JsonValue& params) {
  return toggle_style_flag(
      engine, params, [](const model::Style& s) { return s.font.italic; },
      [](model::Style& s, bool v) { s.font.italic = v; });
}

FormatHandlerResult strikethrough_command(Engine& engine, const JsonValue& params) {
  return toggle_style_flag(
      engine, params, [](const model::Style& s) { return s.font.strike; },
      [](model::Style& s, bool v) { s.font.strike = v; });
}

// Superscript and subscript share one field, so turning one on replaces the other, and turning it
// off returns the text to the baseline.
FormatHandlerResult superscript_command(Engine& engine, const JsonValue& params) {
  return toggle_style_flag(
      engine, params, [](const model::Style& s) { return s.font.vert == model::VertAlign::Superscript; },
      [](model::Style& s, bool v) {
        s.font.vert = v ? model::VertAlign::Superscript : model::VertAlign::Baseline;
      });
}

FormatHandlerResult subscript_command(Engine& engine, const JsonValue& params) {
  // Superscript text reads as off here, so the subscript command switches it over rather than back
  // to the baseline.
  return toggle_style_flag(
      engine, params, [](const model::Style& s) { return s.font.vert == model::VertAlign::Subscript; },
      [](model::Style& s, bool v) {
        s.font.vert = v ? model::VertAlign::Subscript : model::VertAlign::Baseline;
      });
}

// Toggles per kind, judged by the active cell: asking for double on a single underline switches to
// double, and asking for double again removes it. An explicit `on` overrides that test.
FormatHandlerResult underline_command(Engine& engine, const JsonValue& params) {
  const model::Underline kind = underline_kind(arg_str(params, "style").value_or("single"));
  YXO_CMD_ASSIGN_OR_RETURN(const model::Style current, style_at_active_cell(engine));
  const bool on = arg_bool(params, "on").value_or(current.font.underline != kind);
  const model::Underline value = on ? kind : model::Underline::None;
  YXO_CMD_TRY(apply_style_change(engine, params, [value](model::Style& s) { s.font.underline = value; }));
  JsonValue out = JsonValue::object();
  out.set("on", on);
  return out;
}

// Runs the normal underline command with the style fixed, so `on` and the toggle rule work the
// same way.
FormatHandlerResult double_underline_command(Engine& engine, const JsonValue& params) {
  return underline_command(engine, args_with_key(params, "style", "double"));
}

FormatHandlerResult font_name_command(Engine& engine, const JsonValue& params) {
  std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params("home.fontName", "missing `name`");
  return apply_style_change(engine, params, [&](model::Style& s) { s.font.name = *name; });
}

FormatHandlerResult font_size_command(Engine& engine, const JsonValue& params) {
  const std::optional<double> size = arg_f64(params, "size");
  if (!size) return CommandError::invalid_params("home.fontSize", "missing `size`");
  // Written as a negated range test so that NaN, which fails both comparisons, is refused as well.
  if (!(*size >= 1.0 && *size <= 409.0)) return CommandError::failed("The number must be between 1 and 409.");
  // Rounds to the nearest half point: 10.3 becomes 20.6, then 21, then 10.5, while 10.2 becomes
  // 10. Both limits are whole numbers, so rounding can't leave the allowed range.
  const float rounded = static_cast<float>(std::round(*size * 2.0) / 2.0);
  return apply_style_change(engine, params, [rounded](model::Style& s) { s.font.size = rounded; });
}

FormatHandlerResult increase_font_size_command(Engine& engine, const JsonValue& params) {
  return step_font_size(engine, params, +1);
}

FormatHandlerResult decrease_font_size_command(Engine& engine, const JsonValue& params) {
  return step_font_size(engine, params, -1);
}

FormatHandlerResult font_color_command(Engine& engine, const JsonValue& params) {
  // A missing or unreadable colour ends the command here, before any style is changed.
  YXO_CMD_ASSIGN_OR_RETURN(const model::Color color, color_param(params, "home.fontColor"));
  return apply_style_change(engine, params, [color](model::Style& s) { s.font.color = color; });
}

FormatHandlerResult fill_color_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const model::Color color, color_param(params, "home.fillColor"));
  // The automatic colour means no fill of its own, so it restores the default fill instead of
  // painting a solid one.
  const model::Fill fill = color.is_auto() ? model::Fill::default_fill() : model::Fill::solid(color);
  return apply_style_change(engine, params, [&fill](model::Style& s) { s.fill = fill; });
}

}  // namespace tabloom::engine
