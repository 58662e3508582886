// The custom pen commands: brush presets saved in the preferences, listed,
// added, updated, selected for the brush, deselected and deleted.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/objects/internal/draw_handlers.h"
#include "engine/objects/internal/ink_brush.h"
#include "engine/prefs.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// A missing key and parameters that are not an object both give null, so callers handle "not
// given" in one way.
const JsonValue* pen_arg(const JsonValue& params, std::string_view key) {
  return params.is_object() ? params.find(key) : nullptr;
}

CommandError pen_error(std::string_view command, std::string message) {
  return CommandError::invalid_params(command, std::move(message));
}

// Trims the caller's string in place, so the trimmed form is what gets stored. The length counts
// code points rather than bytes: 48 two-byte letters take 96 bytes and still pass, while a name of
// only white space counts 0 and is refused.
CommandStatus check_pen_name(std::string_view command, std::string& name) {
  name = std::string(core::trim_white_space(name));
  std::size_t count = 0;
  bool control = false;
  for (std::size_t pos = 0; pos < name.size();) {
    // decode_utf8 moves pos forward itself; the loop has no other step.
    const char32_t cp = core::decode_utf8(name, pos);
    control = control || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    ++count;
  }
  if (count == 0 || count > 48 || control)
    return pen_error(command, "name must contain 1\u201348 printable characters");
  return CommandOk{};
}

// Besides checking, replaces the text with the canonical name from parse_brush_type, so the pen
// holds that form whatever spelling was given.
CommandStatus check_pen_tool(std::string_view command, std::string& tool) {
  const std::optional<std::string> canonical = parse_brush_type(tool);
  if (!canonical) return pen_error(command, "unsupported brush type");
  tool = *canonical;
  return CommandOk{};
}

CommandStatus check_pen_color(std::string_view command, std::string& color) {
  if (!ink_color_is_valid(color)) return pen_error(command, "color must be #RGB or #RRGGBB hexadecimal");
  // Normalised only after the validity test, so ink_command_color sees nothing but accepted colors
  // here.
  color = ink_command_color(color);
  return CommandOk{};
}

CommandStatus check_pen_range(std::string_view command, std::string_view key, float value, float lo, float hi,
                              std::string_view range_text) {
  // The isfinite test is needed because NaN compares false with both bounds and would otherwise
  // slip through. The bounds in the message come from range_text, so that text has to change
  // together with lo and hi.
  if (!std::isfinite(value) || value < lo || value > hi)
    return pen_error(command, std::string(key) + " must be finite and between " + std::string(range_text));
  return CommandOk{};
}

CommandResult<std::string> pen_text_arg(std::string_view command, const JsonValue& value,
                                        std::string_view key) {
  if (!value.is_string()) return pen_error(command, std::string(key) + " must be a string");
  return value.as_string();
}

// Checks only that the value is a finite number; the limits of each field are left to the
// check_pen_range call that follows in read_pen_fields.
CommandResult<float> pen_number_arg(std::string_view command, const JsonValue& value, std::string_view key) {
  if (!value.is_number()) return pen_error(command, std::string(key) + " must be a number");
  const double v = value.as_number().as_f64();
  if (!std::isfinite(v)) return pen_error(command, std::string(key) + " must be a finite number");
  return static_cast<float>(v);
}

bool active_workbook_has_texture(const Engine& engine, const std::string& id) {
  const Document* doc = engine.active_document();
  if (doc == nullptr) return false;
  const auto& textures = *doc->workbook->ink_textures;
  return std::any_of(textures.begin(), textures.end(),
                     [&](const model::InkTexture& t) { return t.id == id; });
}

// Reads every given field of the parameters into the pen, checking each;
// the pen is changed only by the caller's copy.
CommandStatus read_pen_fields(const Engine& engine, std::string_view command, const JsonValue& params,
                              CustomInkPen& pen) {
  // Each field is written to the pen before its check runs, so a refusal can leave the pen half
  // changed. That is why add and update pass a local pen and store it only after success.
  if (const JsonValue* v = pen_arg(params, "name")) {
    YXO_CMD_ASSIGN_OR_RETURN(pen.name, pen_text_arg(command, *v, "name"));
    YXO_CMD_TRY(check_pen_name(command, pen.name));
  }
  if (const JsonValue* v = pen_arg(params, "tool")) {
    YXO_CMD_ASSIGN_OR_RETURN(pen.tool, pen_text_arg(command, *v, "tool"));
    YXO_CMD_TRY(check_pen_tool(command, pen.tool));
  }
  if (const JsonValue* v = pen_arg(params, "color")) {
    YXO_CMD_ASSIGN_OR_RETURN(pen.color, pen_text_arg(command, *v, "color"));
    YXO_CMD_TRY(check_pen_color(command, pen.color));
  }
  if (const JsonValue* v = pen_arg(params, "width")) {
    YXO_CMD_ASSIGN_OR_RETURN(pen.width, pen_number_arg(command, *v, "width"));
    YXO_CMD_TRY(check_pen_range(command, "width", pen.width, 0.5f, 40.0f, "0.5 and 40"));
  }
  // The parser takes the whole parameter object, so the key is looked up first; without this guard
  // an absent effect would be parsed too instead of keeping the pen's present one.
  if (pen_arg(params, "effect") != nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(pen.effect, parse_ink_effect_arg(params, "effect", command));
  }
  // Three cases: an absent key keeps the texture, null clears it even with no workbook open, and a
  // string must name a texture of the active workbook. Having no workbook is reported apart from
  // an unknown id.
  if (const JsonValue* v = pen_arg(params, "texture")) {
    if (v->is_null()) {
      pen.texture.reset();
    } else if (v->is_string()) {
      if (engine.active_document() == nullptr) return CommandError::no_workbook();
      if (!active_workbook_has_texture(engine, v->as_string()))
        return pen_error(command, "texture id is not available in the active workbook");
      pen.texture = v->as_string();
    } else {
      return pen_error(command, "texture must be a valid texture id or null");
    }
  }
  if (const JsonValue* v = pen_arg(params, "textureScale")) {
    YXO_CMD_ASSIGN_OR_RETURN(pen.texture_scale, pen_number_arg(command, *v, "textureScale"));
    YXO_CMD_TRY(check_pen_range(command, "textureScale", pen.texture_scale, 0.1f, 10.0f, "0.1 and 10"));
  }
  return CommandOk{};
}

// Whether a pen is selected is engine state and not part of the pen, so the caller passes it in. A
// pen without a texture gets an explicit null, so the key is present either way.
JsonValue custom_pen_json(const CustomInkPen& pen, bool selected) {
  JsonValue out = JsonValue::object();
  out.set("id", pen.id);
  out.set("name", pen.name);
  out.set("tool", pen.tool);
  out.set("color", pen.color);
  out.set("width", static_cast<double>(pen.width));
  out.set("effect", ink_effect_json(pen.effect));
  out.set("texture", pen.texture ? JsonValue(*pen.texture) : JsonValue());
  out.set("textureScale", static_cast<double>(pen.texture_scale));
  out.set("selected", JsonValue(selected));
  out.order_keys_deep();
  return out;
}

JsonValue pen_result(const CustomInkPen& pen, bool selected) {
  JsonValue out = JsonValue::object();
  out.set_ordered("pen", custom_pen_json(pen, selected));
  return out;
}

JsonValue selected_json(const Engine& engine) {
  return engine.selected_custom_pen ? JsonValue(*engine.selected_custom_pen) : JsonValue();
}

// Gives the position in the preferences list, which holds only until that list is changed.
CommandResult<std::size_t> find_pen(const Engine& engine, std::string_view command, const JsonValue& params) {
  const JsonValue* id = pen_arg(params, "id");
  // The kind is tested before the comparison below reads the number's unsigned member; a number
  // stored as another kind is refused rather than converted.
  if (id == nullptr || !id->is_number() || id->as_number().kind != core::json::Number::Kind::U64)
    return pen_error(command, "id must be an unsigned integer");
  const auto& pens = engine.prefs.custom_ink_pens;
  for (std::size_t i = 0; i < pens.size(); ++i)
    if (pens[i].id == id->as_number().u) return i;
  return pen_error(command, "custom pen id was not found");
}

// Copies all six brush settings, including an empty texture, which clears the one the brush had.
// It does not touch the selected id or the ink mode; draw_pen_select_command sets those itself.
void load_pen_into_brush(Engine& engine, const CustomInkPen& pen) {
  engine.ink_tool = pen.tool;
  engine.ink_color = pen.color;
  engine.pen_width = pen.width;
  engine.ink_effect = pen.effect;
  engine.brush_texture = pen.texture;
  engine.texture_scale = pen.texture_scale;
}

}  // namespace

CommandResult<JsonValue> draw_pen_list_command(Engine& engine, const JsonValue&) {
  JsonValue pens = JsonValue::array();
  // The selected id is optional, and an empty one equals no pen id, so with nothing selected every
  // pen is listed as not selected.
  for (const CustomInkPen& pen : engine.prefs.custom_ink_pens)
    pens.items().push_back(custom_pen_json(pen, engine.selected_custom_pen == pen.id));
  JsonValue out = JsonValue::object();
  out.set_ordered("pens", std::move(pens));
  out.set_ordered("selected", selected_json(engine));
  return out;
}

CommandResult<JsonValue> draw_pen_add_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "draw.penAdd";
  auto& pens = engine.prefs.custom_ink_pens;
  // The message spells the limit out, so it must change together with kMaxCustomInkPens.
  if (pens.size() >= kMaxCustomInkPens) return pen_error(kId, "preferences already contain 32 custom pens");
  std::uint64_t base = engine.prefs.next_custom_ink_pen_id;
  // Starts from the larger of the saved counter and the highest id in use, so an id is neither
  // duplicated nor reused after a deletion. With counter 5 and pens 3 and 7, base is 7 and the new
  // pen gets 8; deleting pen 8 leaves the counter at 8, so the next one is 9.
  for (const CustomInkPen& pen : pens) base = std::max(base, pen.id);
  // At the maximum, base + 1 would wrap round to 0.
  if (base == std::numeric_limits<std::uint64_t>::max())
    return pen_error(kId, "custom pen identity space is exhausted");
  CustomInkPen pen;
  pen.id = base + 1;
  pen.name = "Custom pen";
  // The defaults come from the current brush, so an add without parameters saves the brush as it
  // is now; read_pen_fields then overwrites whatever was given.
  pen.tool = current_brush_type(engine);
  pen.color = current_ink_color(engine);
  pen.width = current_ink_width(engine);
  pen.effect = engine.ink_effect;
  pen.texture = engine.brush_texture;
  pen.texture_scale = current_texture_scale(engine);
  YXO_CMD_TRY(read_pen_fields(engine, kId, params, pen));
  // The counter and the list change only after every field has passed, so a refused add uses up no
  // id.
  engine.prefs.next_custom_ink_pen_id = pen.id;
  pens.push_back(pen);
  return pen_result(pen, false);
}

CommandResult<JsonValue> draw_pen_update_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "draw.penUpdate";
  YXO_CMD_ASSIGN_OR_RETURN(const std::size_t at, find_pen(engine, kId, params));
  // Works on a copy and writes it back once all fields pass. read_pen_fields does not touch the
  // id, so the pen keeps its identity and its place in the list.
  CustomInkPen pen = engine.prefs.custom_ink_pens[at];
  YXO_CMD_TRY(read_pen_fields(engine, kId, params, pen));
  engine.prefs.custom_ink_pens[at] = pen;
  const bool selected = engine.selected_custom_pen == pen.id;
  // The brush holds its own copy of the settings, so a change to the selected pen has to be loaded
  // again to take effect.
  if (selected) load_pen_into_brush(engine, pen);
  return pen_result(pen, selected);
}

CommandResult<JsonValue> draw_pen_select_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "draw.penSelect";
  YXO_CMD_ASSIGN_OR_RETURN(const std::size_t at, find_pen(engine, kId, params));
  // The checks below may trim or normalise this copy; the stored pen is not rewritten. They all
  // run before the brush is touched, so a refused pen leaves the brush and the selection as they
  // were.
  CustomInkPen pen = engine.prefs.custom_ink_pens[at];
  YXO_CMD_TRY(check_pen_name(kId, pen.name));
  YXO_CMD_TRY(check_pen_tool(kId, pen.tool));
  YXO_CMD_TRY(check_pen_color(kId, pen.color));
  YXO_CMD_TRY(check_pen_range(kId, "width", pen.width, 0.5f, 40.0f, "0.5 and 40"));
  YXO_CMD_TRY(check_pen_range(kId, "textureScale", pen.texture_scale, 0.1f, 10.0f, "0.1 and 10"));
  // Pens live in the preferences but textures belong to a workbook. A texture missing here is
  // dropped from the copy only, so the stored pen still has it when selected in a workbook that
  // holds it.
  if (pen.texture && !active_workbook_has_texture(engine, *pen.texture)) pen.texture.reset();
  load_pen_into_brush(engine, pen);
  engine.selected_custom_pen = pen.id;
  engine.ink_mode = std::string("pen");
  return pen_result(pen, true);
}

CommandResult<JsonValue> draw_pen_deselect_command(Engine& engine, const JsonValue&) {
  // Only the link to the pen is dropped; the brush keeps the settings loaded from it.
  engine.selected_custom_pen.reset();
  return JsonValue();
}

CommandResult<JsonValue> draw_pen_delete_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::size_t at, find_pen(engine, "draw.penDelete", params));
  auto& pens = engine.prefs.custom_ink_pens;
  // Copied before the erase, after which this position holds the next pen or lies past the end.
  const std::uint64_t id = pens[at].id;
  pens.erase(pens.begin() + static_cast<std::ptrdiff_t>(at));
  if (engine.selected_custom_pen == id) engine.selected_custom_pen.reset();
  JsonValue out = JsonValue::object();
  out.set_ordered("deleted", id);
  out.set_ordered("selected", selected_json(engine));
  return out;
}

}  // namespace tabloom::engine
