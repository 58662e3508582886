// The ink commands built so far: the pen, eraser and lasso tools, the ink
// effect, ink strokes and turning a stroke into a shape.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/draw_handlers.h"
#include "engine/objects/internal/ink_brush.h"
#include "engine/objects/internal/object_edit.h"
#include "engine/prefs.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

CommandResult<JsonValue> draw_pen_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "draw.pen";
  // An unset mode and the lasso's empty string both compare as "not pen" here.
  const bool pen_on = engine.ink_mode.value_or("") == "pen";
  std::optional<bool> on = arg_bool(params, "on");
  if (!on) {
    // A call that only changes a setting must not flip the pen. With `width` alone the pen stays
    // as it is, while a call with no settings toggles it. A key counts by being present, even if
    // its value is null.
    const bool setting =
        params.is_object() && (params.find("color") != nullptr || params.find("width") != nullptr ||
                               params.find("tool") != nullptr);
    on = setting ? pen_on : !pen_on;
  }
  std::optional<std::string> color = arg_str(params, "color");
  if (color) {
    if (!ink_color_is_valid(*color))
      return CommandError::invalid_params(kId, "color must be #RGB or #RRGGBB hexadecimal");
    color = ink_command_color(*color);
  }
  std::optional<float> width;
  if (const std::optional<double> w = arg_f64(params, "width")) {
    if (!std::isfinite(*w)) return CommandError::invalid_params(kId, "width must be a finite number");
    // Finite widths out of range are clamped, not refused: 0.1 becomes 0.5 and 90 becomes 40.
    width = static_cast<float>(std::clamp(*w, 0.5, 40.0));
  }
  std::optional<std::string> tool;
  if (const std::optional<std::string> text = arg_str(params, "tool")) {
    // This is the last check that can fail. The engine is changed only after it, so a bad argument
    // leaves the pen untouched.
    tool = parse_brush_type(*text);
    if (!tool) return CommandError::invalid_params(kId, "unsupported brush type");
  }
  // Off is no tool at all; the empty tool is Lasso Select's.
  engine.ink_mode = *on ? std::optional<std::string>("pen") : std::nullopt;
  // Settings that were not given keep their earlier values.
  if (color) engine.ink_color = color;
  if (width) engine.pen_width = *width;
  if (tool) engine.ink_tool = tool;
  // It receives only the engine, so it has to follow the assignments above to see the new values.
  write_brush_to_selected_pen(engine);
  JsonValue out = JsonValue::object();
  // The names differ from the fields: "brush" reports ink_tool, while "tool" reports ink_mode.
  out.set_ordered("brush", engine.ink_tool.value_or(""));
  out.set_ordered("color", engine.ink_color.value_or(""));
  out.set_ordered("tool", engine.ink_mode.value_or(""));
  out.set_ordered("width", static_cast<double>(engine.pen_width));
  return out;
}

CommandResult<JsonValue> draw_eraser_command(Engine& engine, const JsonValue& params) {
  // Without `on` this toggles. ink_mode holds a single tool, so switching the eraser on replaces
  // the pen or lasso.
  const bool on = arg_bool(params, "on").value_or(engine.ink_mode.value_or("") != "eraser");
  engine.ink_mode = on ? std::optional<std::string>("eraser") : std::nullopt;
  JsonValue out = JsonValue::object();
  out.set_ordered("tool", engine.ink_mode.value_or(""));
  return out;
}

CommandResult<JsonValue> draw_lasso_command(Engine& engine, const JsonValue&) {
  // An empty string that is present, not a reset: it marks the lasso as active, where a reset
  // would mean no tool.
  engine.ink_mode = std::string();
  return JsonValue();
}

CommandResult<JsonValue> draw_effect_select_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<model::InkEffect> effect,
                           parse_ink_effect_arg(params, "effect", "draw.effectSelect"));
  // An empty effect is stored too, which clears the earlier one.
  engine.ink_effect = effect;
  if (engine.selected_custom_pen) {
    // The selected custom pen, found by id, gets the same effect so that it agrees with the
    // engine's current one.
    for (CustomInkPen& pen : engine.prefs.custom_ink_pens)
      if (pen.id == *engine.selected_custom_pen) pen.effect = effect;
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("effect", ink_effect_json(effect));
  return out;
}

namespace {

constexpr std::string_view kStroke = "draw.stroke";

// Malformed entries are dropped rather than reported, and the call fails only when fewer than two
// good points are left. A missing list ends in the same error.
CommandResult<std::vector<model::InkPoint>> stroke_points(const JsonValue& params) {
  std::vector<model::InkPoint> points;
  const JsonValue* list = params.is_object() ? params.find("points") : nullptr;
  if (list != nullptr && list->is_array()) {
    // The cap counts entries read, not points accepted, so skipped entries use it up as well.
    const std::size_t n = std::min<std::size_t>(list->items().size(), model::kMaxInkPoints);
    for (std::size_t i = 0; i < n; ++i) {
      const JsonValue& entry = list->items()[i];
      // Values after the first two of an entry are ignored.
      if (!entry.is_array() || entry.items().size() < 2) continue;
      const JsonValue& x = entry.items()[0];
      const JsonValue& y = entry.items()[1];
      if (!x.is_number() || !y.is_number()) continue;
      const double xv = x.as_number().as_f64();
      const double yv = y.as_number().as_f64();
      if (std::isfinite(xv) && std::isfinite(yv)) points.push_back(model::InkPoint{xv, yv});
    }
  }
  if (points.size() < 2) return CommandError::invalid_params(kStroke, "a stroke needs at least two points");
  return points;
}

// point_count is the number of points that stroke_points accepted, not the number sent. If one of
// three points was dropped, three pressure values are refused because only two points remain.
CommandResult<std::vector<std::uint16_t>> stroke_pressure(const JsonValue& params, std::size_t point_count) {
  std::vector<std::uint16_t> out;
  const JsonValue* list = params.is_object() ? params.find("pressure") : nullptr;
  // A missing key means no pressure data, but an explicit null is not an array and is refused.
  if (list == nullptr) return out;
  if (!list->is_array())
    return CommandError::invalid_params(kStroke, "pressure must be an array of integers");
  for (const JsonValue& v : list->items()) {
    // The upper bound also makes the later cast to 16 bits lossless.
    const bool whole =
        v.is_number() && v.as_number().kind == core::json::Number::Kind::U64 && v.as_number().u <= 32'767;
    if (!whole)
      return CommandError::invalid_params(kStroke, "pressure values must be integers from 0 to 32767");
    out.push_back(static_cast<std::uint16_t>(v.as_number().u));
  }
  if (!out.empty() && out.size() != point_count)
    return CommandError::invalid_params(kStroke, "pressure must be empty or contain one value per point");
  return out;
}

// Six hexadecimal digits (optional '#'), or eight whose first two are dropped.
model::Color stroke_color(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('#')) digits.remove_prefix(1);
  // The cast to unsigned char is needed because isxdigit is undefined for negative char values. An
  // empty string passes this test and is stopped by the length test below.
  const bool hex = std::all_of(digits.begin(), digits.end(),
                               [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  if (hex && (digits.size() == 6 || digits.size() == 8)) {
    // Taking the last six digits serves both lengths: "#80FF0000" is read as "FF0000".
    if (const std::optional<model::Color> c = model::parse_hex_color(digits.substr(digits.size() - 6)))
      return *c;
  }
  // Text that can't be read falls back to the default ink colour instead of failing. The
  // dereference relies on that constant being one parse_hex_color accepts.
  return *model::parse_hex_color(kDefaultInkColor);
}

bool workbook_has_texture(const model::Workbook& wb, const std::string& id) {
  return std::any_of(wb.ink_textures->begin(), wb.ink_textures->end(),
                     [&](const model::InkTexture& t) { return t.id == id; });
}

// Looks through every sheet, so a key is unique in the whole workbook and not just on the active
// sheet.
bool ink_key_in_use(const model::Workbook& wb, std::string_view key) {
  for (std::size_t s = 0; s < wb.sheet_count(); ++s) {
    for (const model::Shape& shape : wb.sheet(s)->shapes)
      if (shape.ink && shape.ink->key && *shape.ink->key == key) return true;
  }
  return false;
}

// Gives one more than the largest order on the sheet, or 0 when it has no ink: orders 0 and 4 lead
// to 5. At the maximum it stays there, since adding one would wrap round to 0.
std::uint32_t next_ink_order(const model::Sheet& sheet) {
  std::optional<std::uint32_t> largest;
  for (const model::Shape& shape : sheet.shapes)
    if (shape.ink) largest = std::max(largest.value_or(0), shape.ink->order);
  if (!largest) return 0;
  return *largest == UINT32_MAX ? UINT32_MAX : *largest + 1;
}

// The box of the points (left and top not below 0) as an absolute anchor,
// and the points made relative to it.
model::Anchor stroke_anchor(const model::Sheet& sheet, std::vector<model::InkPoint>& points) {
  // Reads points[0] at once, so the list must not be empty; stroke_points guarantees at least two.
  double min_x = points[0].x, min_y = points[0].y, max_x = points[0].x, max_y = points[0].y;
  for (const model::InkPoint& p : points) {
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  // For points (-5, 10) and (20, 30) the left edge moves from -5 to 0, the box is 20 by 20, and
  // the points become (-5, 0) and (20, 20). The part left of the sheet keeps a negative
  // coordinate.
  min_x = std::max(min_x, 0.0);
  min_y = std::max(min_y, 0.0);
  model::Anchor anchor;
  // The anchor is the cell under the box's corner, with dx and dy holding what is left over inside
  // that cell.
  anchor.cell = core::CellRef{sheet.row_at_offset(min_y), sheet.col_at_offset(min_x)};
  anchor.dx = static_cast<float>(min_x - sheet.col_offset(anchor.cell.col));
  anchor.dy = static_cast<float>(min_y - sheet.row_offset(anchor.cell.row));
  // A perfectly straight horizontal or vertical stroke would have no extent on one side, so each
  // side is at least 1.
  anchor.width = static_cast<float>(std::max(max_x - min_x, 1.0));
  anchor.height = static_cast<float>(std::max(max_y - min_y, 1.0));
  anchor.mode = model::AnchorMode::Absolute;
  for (model::InkPoint& p : points) {
    p.x -= min_x;
    p.y -= min_y;
  }
  return anchor;
}

}  // namespace

CommandResult<JsonValue> draw_stroke_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<model::InkPoint> points, stroke_points(params));
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<std::uint16_t> pressure, stroke_pressure(params, points.size()));
  // The colour comes from the call, then from the engine, then from the default.
  std::string color_text = arg_str(params, "color").value_or(engine.ink_color.value_or(""));
  if (color_text.empty()) color_text = std::string(kDefaultInkColor);
  const model::Color color = stroke_color(color_text);
  double width = engine.pen_width > 0.0f ? engine.pen_width : 2.0;
  if (const std::optional<double> w = arg_f64(params, "width")) {
    if (!std::isfinite(*w)) return CommandError::invalid_params(kStroke, "width must be a finite number");
    width = *w;
  }
  width = std::clamp(width, 0.5, 40.0);
  const JsonValue* texture_arg = params.is_object() ? params.find("texture") : nullptr;
  // Without the key the engine's brush texture applies, a null means none for this stroke, and an
  // id replaces it.
  std::optional<std::string> texture = engine.brush_texture;
  if (texture_arg != nullptr) {
    if (texture_arg->is_null()) {
      texture.reset();
    } else if (texture_arg->is_string() && !texture_arg->as_string().empty()) {
      texture = texture_arg->as_string();
    } else {
      return CommandError::invalid_params(kStroke, "texture must be a content id or null");
    }
  }
  YXO_CMD_ASSIGN_OR_RETURN(const float scale, texture_scale_arg(engine, params, "textureScale", kStroke));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // An unknown id named in the call is an error. One left over in the engine, perhaps from another
  // workbook, is forgotten and the stroke is drawn without texture.
  if (texture && !workbook_has_texture(*doc->workbook, *texture)) {
    if (texture_arg != nullptr)
      return CommandError::invalid_params(kStroke, "texture id is not available in the active workbook");
    engine.brush_texture.reset();
    texture.reset();
  }
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  std::string tool = arg_str(params, "tool").value_or(engine.ink_tool.value_or(""));
  // A brush name that isn't recognised draws as a pen here, whereas draw.pen refuses it.
  const model::InkTool ink_tool = ink_tool_of(parse_brush_type(tool).value_or("pen"));
  std::optional<model::InkEffect> effect = engine.ink_effect;
  if (params.is_object() && params.find("effect") != nullptr) {
    // Applies to this stroke only; the engine's own effect is left alone.
    YXO_CMD_ASSIGN_OR_RETURN(effect, parse_ink_effect_arg(params, "effect", kStroke));
  }
  YXO_CMD_TRY(check_objects_unprotected(engine, doc->workbook->active_sheet));

  const model::Workbook& wb = *doc->workbook;
  model::Shape shape;
  const core::Result<std::uint32_t> id = wb.next_object_id();
  if (!id.ok()) return CommandError::failed(id.error());
  shape.id = *id;
  shape.kind = model::ShapeKind::Ink;
  // This also shifts the points to the box's corner, so it must run before they are written out as
  // text below.
  shape.anchor = stroke_anchor(*sheet, points);
  // The red channel carries the stroke width in whole pixels: a width of 2.4 is stored as rgb(2,
  // 0, 0). The visible colour is in `line`.
  shape.fill = model::Color::rgb(static_cast<std::uint8_t>(std::clamp(std::round(width), 0.0, 255.0)), 0, 0);
  shape.line = color;
  shape.text = model::format_ink_points(points);
  model::InkStyle style;
  style.tool = ink_tool;
  // The ink style keeps the unrounded width in centimetres, the same for both sides of the nib.
  style.width_cm = style.height_cm =
      static_cast<float>(std::clamp(width / model::kPixelsPerCm, 0.001, 100.0));
  style.effect = effect;
  style.scale = scale;
  style.texture = texture;
  style.pressure = std::move(pressure);
  style.order = next_ink_order(*sheet);
  style.key = model::ink_guid_unused([&wb](std::string_view key) { return ink_key_in_use(wb, key); });
  shape.ink = std::move(style);
  // The id is copied out because the shape is moved away inside the edit.
  const std::uint32_t new_id = shape.id;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * out, sheet_mut_checked(ctx.workbook, ctx.workbook.active_sheet));
    out->shapes.push_back(std::move(shape));
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("shape", static_cast<std::uint64_t>(new_id));
  return out;
}

CommandResult<JsonValue> draw_ink_to_shape_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // The index is taken once so that the protection check and the edit concern the same sheet.
  const std::uint64_t sheet_index = doc->workbook->active_sheet;
  YXO_CMD_TRY(check_objects_unprotected(engine, sheet_index));
  const std::optional<std::uint32_t> id = arg_u32(params, "id");
  // Set inside the edit and read again after it to report the result.
  model::ShapeKind kind = model::ShapeKind::Line;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    model::Shape* stroke = nullptr;
    for (model::Shape& s : sheet->shapes) {
      if (s.kind != model::ShapeKind::Ink) continue;
      // With an id the search stops at that ink shape. An id that belongs to another kind of shape
      // finds nothing and gives the error below.
      if (id && s.id == *id) {
        stroke = &s;
        break;
      }
      // Without an id each ink shape overwrites the previous choice, so the last one in the list
      // is converted.
      if (!id) stroke = &s;
    }
    if (stroke == nullptr) return CommandError::invalid_params("draw.inkToShape", "no ink stroke to convert");
    // Recognition needs the points held in the text, so it has to come before the text is cleared.
    kind = recognise_ink_shape(parse_ink_path(stroke->text), stroke->anchor.width, stroke->anchor.height);
    stroke->kind = kind;
    // Ink kept its width in `fill`, which must not remain as a colour. A line takes the stroke's
    // colour there, other shapes an automatic fill.
    stroke->fill = kind == model::ShapeKind::Line ? stroke->line : model::Color::automatic();
    stroke->text.clear();
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("kind", std::string(model::variant_name(kind)));
  return out;
}

}  // namespace tabloom::engine
