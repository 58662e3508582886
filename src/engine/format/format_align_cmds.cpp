// The alignment commands, the wrap, shrink and locked flags, indent steps,
// text orientation, and Format Cells with its partial-style patch.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/json.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/format/internal/format_handlers.h"
#include "engine/format/internal/style_pipeline.h"
#include "engine/internal/args.h"

namespace tabloom::engine {

using core::json::JsonValue;
using model::HAlign;
using model::VAlign;

namespace {

// Without an `on` key the command acts as a toggle judged by the active cell: asking for Center
// when that cell is already centred applies General to the target. When the params carry an `on`
// key, the requested alignment is applied whatever the active cell has.
FormatHandlerResult set_horizontal_alignment(Engine& engine, const JsonValue& params, HAlign requested) {
  YXO_CMD_ASSIGN_OR_RETURN(const model::Style current, style_at_active_cell(engine));
  const bool has_on = params.is_object() && params.find("on") != nullptr;
  const HAlign value = current.align.h == requested && !has_on ? HAlign::General : requested;
  return apply_style_change(engine, params, [value](model::Style& s) { s.align.h = value; });
}

// Unlike the horizontal commands this one doesn't toggle, so repeating it leaves the same
// alignment in place.
FormatHandlerResult set_vertical_alignment(Engine& engine, const JsonValue& params, VAlign value) {
  return apply_style_change(engine, params, [value](model::Style& s) { s.align.v = value; });
}

// Each style steps from its own indent, so cells with indents 1 and 3 become 2 and 4 on an
// increase.
FormatHandlerResult step_indent(Engine& engine, const JsonValue& params, int delta) {
  return apply_style_change(engine, params, [delta](model::Style& s) {
    // The sum is taken as int and clamped before it is narrowed, so 0 - 1 stays 0 instead of
    // wrapping to 255, and the upper bound of 250 still fits the eight-bit field.
    const int indent = std::clamp(static_cast<int>(s.align.indent) + delta, 0, 250);
    s.align.indent = static_cast<std::uint8_t>(indent);
    // At indent 0 the horizontal alignment is left as it was; a General cell that is decreased at
    // 0 stays General.
    if (indent == 0) return;
    // A non-zero indent is kept only with Left, Right or Distributed; with another alignment, such
    // as General or Center, the cell moves to Left.
    if (s.align.h != HAlign::Left && s.align.h != HAlign::Right && s.align.h != HAlign::Distributed) {
      s.align.h = HAlign::Left;
    }
  });
}

// Takes a number of degrees or one of five words. A missing angle, another JSON type or an unknown
// word gives 0, which means the command resets the rotation instead of failing.
std::int16_t orientation_angle(const JsonValue* angle) {
  if (angle == nullptr) return 0;
  if (angle->is_number()) {
    const double a = angle->as_number().as_f64();
    // NaN would pass through the clamp, and converting it to an integer is undefined, so it is
    // caught first.
    if (std::isnan(a)) return 0;
    // Fractions are dropped towards zero after clamping: 44.9 gives 44, -44.9 gives -44 and -120
    // gives -90.
    return static_cast<std::int16_t>(std::trunc(std::clamp(a, -90.0, 90.0)));
  }
  if (!angle->is_string()) return 0;
  const std::string& t = angle->as_string();
  // 255 lies outside the -90 to 90 range of real angles, so a numeric param can't produce it; only
  // this word does.
  if (t == "vertical") return 255;
  if (t == "counterclockwise") return 45;
  if (t == "clockwise") return -45;
  if (t == "up") return 90;
  if (t == "down") return -90;
  return 0;
}

// The style's JSON form as a value.
core::Result<JsonValue> style_to_json(const model::Style& style) {
  core::json::Writer w;
  style.write_json(w);
  return core::json::parse(w.str());
}

core::Result<model::Style> style_from_json(const JsonValue& json) {
  core::json::TreeSource src(json);
  return model::Style::read_json(src);
}

// The style with the patch merged into its JSON form; none when it does not read back.
std::optional<model::Style> patched_style(const model::Style& style, const JsonValue& patch) {
  // Going through JSON lets a partial patch touch just the keys it names, while the rest of the
  // style comes back from its own written form.
  core::Result<JsonValue> json = style_to_json(style);
  if (!json.ok()) return std::nullopt;
  core::Result<model::Style> read = style_from_json(merge_json_patch(std::move(json).value(), patch));
  if (!read.ok()) return std::nullopt;
  return std::move(read).value();
}

}  // namespace

FormatHandlerResult align_left_command(Engine& e, const JsonValue& p) {
  return set_horizontal_alignment(e, p, HAlign::Left);
}
FormatHandlerResult align_center_command(Engine& e, const JsonValue& p) {
  return set_horizontal_alignment(e, p, HAlign::Center);
}
FormatHandlerResult align_right_command(Engine& e, const JsonValue& p) {
  return set_horizontal_alignment(e, p, HAlign::Right);
}
FormatHandlerResult justify_command(Engine& e, const JsonValue& p) {
  return set_horizontal_alignment(e, p, HAlign::Justify);
}
FormatHandlerResult align_top_command(Engine& e, const JsonValue& p) {
  return set_vertical_alignment(e, p, VAlign::Top);
}
FormatHandlerResult align_middle_command(Engine& e, const JsonValue& p) {
  return set_vertical_alignment(e, p, VAlign::Center);
}
FormatHandlerResult align_bottom_command(Engine& e, const JsonValue& p) {
  return set_vertical_alignment(e, p, VAlign::Bottom);
}

// The two lambdas are the reader and the writer of one flag and must name the same field, or the
// toggle would test one flag and change another.
FormatHandlerResult wrap_text_command(Engine& engine, const JsonValue& params) {
  return toggle_style_flag(
      engine, params, [](const model::Style& s) { return s.align.wrap; },
      [](model::Style& s, bool v) { s.align.wrap = v; });
}

FormatHandlerResult shrink_to_fit_command(Engine& engine, const JsonValue& params) {
  return toggle_style_flag(
      engine, params, [](const model::Style& s) { return s.align.shrink; },
      [](model::Style& s, bool v) { s.align.shrink = v; });
}

FormatHandlerResult lock_cell_command(Engine& engine, const JsonValue& params) {
  return toggle_style_flag(
      engine, params, [](const model::Style& s) { return s.protection.locked; },
      [](model::Style& s, bool v) { s.protection.locked = v; });
}

FormatHandlerResult increase_indent_command(Engine& e, const JsonValue& p) { return step_indent(e, p, +1); }
FormatHandlerResult decrease_indent_command(Engine& e, const JsonValue& p) { return step_indent(e, p, -1); }

FormatHandlerResult orientation_command(Engine& engine, const JsonValue& params) {
  // The angle is worked out once before the edit, so the same rotation goes to every style the
  // change is applied to.
  const std::int16_t rotation = orientation_angle(params.is_object() ? params.find("angle") : nullptr);
  return apply_style_change(engine, params, [rotation](model::Style& s) { s.align.rotation = rotation; });
}

// Runs in three modes: with neither `style` nor `edges` it only asks the host for the dialog, with
// either one it edits the target, and with both it patches the styles and then draws the lines.
FormatHandlerResult format_cells_command(Engine& engine, const JsonValue& params) {
  const JsonValue* style = params.is_object() ? params.find("style") : nullptr;
  const JsonValue* edges_arg = params.is_object() ? params.find("edges") : nullptr;
  if (style == nullptr && edges_arg == nullptr) {
    engine.push_host_request(HostRequest::open_dialog("formatCells", JsonValue::object()));
    return ok_null();
  }
  // Everything is checked before the first cell changes.
  std::optional<BorderEdges> edges;
  // An unset `edges` later means that no lines are drawn, which differs from an `edges` object
  // with no keys.
  if (edges_arg != nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(BorderEdges parsed, parse_border_edges(*edges_arg));
    edges = std::move(parsed);
  }
  const JsonValue patch = style != nullptr ? *style : JsonValue::object();
  // The patch is tried on the active cell's style first, so one that can't be read back as a style
  // is reported as invalid params before the edit starts.
  if (style != nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(const model::Style current, style_at_active_cell(engine));
    core::Result<JsonValue> json = style_to_json(current);
    if (!json.ok()) return CommandError::failed(json.error());
    core::Result<model::Style> check = style_from_json(merge_json_patch(std::move(json).value(), patch));
    if (!check.ok()) return CommandError::invalid_params("home.formatCells", check.error());
  }
  YXO_CMD_ASSIGN_OR_RETURN(const RestyleTarget target, resolve_format_target(engine, params));
  // The style and the lines are one edit, so one undo step.
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    JsonValue result;
    if (style != nullptr) {
      const StyleChange change = [&patch](model::Style& s) {
        // A style that can't take the patch keeps its old value, since this callback has no way to
        // return an error.
        if (std::optional<model::Style> patched = patched_style(s, patch)) s = std::move(*patched);
      };
      YXO_CMD_ASSIGN_OR_RETURN(result, restyle_selection(ctx, target, change));
    }
    // Lines are drawn after the patch, so they are added to the styles the patch has just
    // produced.
    if (edges) YXO_CMD_TRY(draw_border_edges(ctx, target, *edges));
    return result;
  });
}

}  // namespace tabloom::engine
