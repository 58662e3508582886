// The commands that move, resize, re-anchor and delete the floating objects
// (charts, pictures, shapes, slicers) of the active sheet by kind and id.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/object_edit.h"
#include "engine/objects/internal/object_handlers.h"
#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::json::JsonValue;

namespace {

// The `command` passed in heads the error, so each caller reports a missing id under its own
// command name. An `id` that arg_u32 yields nothing for is refused here, before an edit starts.
CommandResult<std::uint32_t> object_required_id(const JsonValue& params, std::string_view command) {
  const std::optional<std::uint32_t> id = arg_u32(params, "id");
  if (!id) return CommandError::invalid_params(command, "missing `id`");
  return *id;
}

// Runs the checks that come before run_edit: there must be an active document, and its active
// sheet must let objects be changed. It returns the sheet's index rather than a pointer, and each
// caller looks the sheet up again inside the edit through sheet_mut_checked.
CommandResult<std::uint64_t> object_changeable_sheet(const Engine& engine) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::uint64_t sheet = doc->workbook->active_sheet;
  YXO_CMD_TRY(check_objects_unprotected(engine, sheet));
  return sheet;
}

// Works for any item type with an `id` field. An id that matches nothing leaves the list as it is
// and reports nothing.
template <typename T>
void erase_object_id(std::vector<T>& list, std::uint32_t id) {
  std::erase_if(list, [id](const T& item) { return item.id == id; });
}

}  // namespace

// With `moves`, each listed object takes its new place (and size), all in
// one step; a listed object that is not there refuses the whole move.
static CommandResult<JsonValue> object_move_list(Engine& engine, const JsonValue& moves) {
  constexpr std::string_view kId = "object.move";
  if (!moves.is_array() || moves.items().empty())
    return CommandError::invalid_params(kId, "`moves` must be a non-empty list of {kind, id, at?, dx?, dy?, width?, height?}");
  // One parsed entry of `moves`. An optional that stays empty means that the anchor keeps its
  // present value for that field, so {dx: 12} shifts an object without touching its cell or size.
  struct Move {
    std::string kind;
    std::uint32_t id = 0;
    std::optional<CellRef> at;
    std::optional<double> dx, dy, width, height;
  };
  // The whole list is parsed before run_edit starts, so a malformed last entry returns while no
  // anchor has been touched yet.
  std::vector<Move> list;
  for (const JsonValue& m : moves.items()) {
    if (!m.is_object()) return CommandError::invalid_params(kId, "each of `moves` must be an object");
    Move one;
    // A missing kind is not refused at this point, as it is in the single form. It becomes empty
    // text and goes to find_object_anchor with the id.
    one.kind = arg_str(m, "kind").value_or("");
    YXO_CMD_ASSIGN_OR_RETURN(one.id, object_required_id(m, kId));
    YXO_CMD_ASSIGN_OR_RETURN(one.at, resolve_cell_on_active_sheet(engine, m, "at"));
    one.dx = arg_f64(m, "dx");
    one.dy = arg_f64(m, "dy");
    one.width = arg_f64(m, "width");
    one.height = arg_f64(m, "height");
    // Finiteness has to be tested here because the later steps do not filter it: dx and dy are
    // stored without limits, and std::clamp works by comparisons, which a NaN never satisfies.
    if ((one.dx && !std::isfinite(*one.dx)) || (one.dy && !std::isfinite(*one.dy)))
      return CommandError::invalid_params(kId, "`dx` and `dy` must be finite numbers");
    if ((one.width && !std::isfinite(*one.width)) || (one.height && !std::isfinite(*one.height)))
      return CommandError::invalid_params(kId, "`width` and `height` must be finite numbers");
    list.push_back(std::move(one));
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, object_changeable_sheet(engine));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    // Entries apply in list order, so an object listed twice ends with the later entry's values.
    // Earlier entries are already written when a later object is not found, so refusing the whole
    // move rests on run_edit dropping what a failed edit changed.
    for (const Move& m : list) {
      model::Anchor* anchor = find_object_anchor(*sheet, m.kind, m.id);
      if (anchor == nullptr) return CommandError::invalid_params(kId, "no such object");
      if (m.at) anchor->cell = *m.at;
      if (m.dx) anchor->dx = static_cast<float>(*m.dx);
      if (m.dy) anchor->dy = static_cast<float>(*m.dy);
      // Sizes are limited, not refused: a width of 0 becomes 1 and one of 25000 becomes 10000.
      // Height has a lower floor, so a height of 0 is kept and -5 becomes 0.
      if (m.width) anchor->width = static_cast<float>(std::clamp(*m.width, 1.0, 10'000.0));
      if (m.height) anchor->height = static_cast<float>(std::clamp(*m.height, 0.0, 10'000.0));
    }
    return JsonValue();
  });
}

// Takes two forms. A `moves` that is present and not null wins, and any `kind` or `id` beside it
// is ignored; a null `moves` counts as left out and the single form is read.
CommandResult<JsonValue> object_move_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "object.move";
  if (const JsonValue* moves = params.is_object() ? params.find("moves") : nullptr; moves != nullptr && !moves->is_null()) {
    return object_move_list(engine, *moves);
  }
  // Kind is tested before id, so a call that lacks both is told about `kind`. This test also means
  // that the value_or below never falls back to empty text.
  if (!arg_str(params, "kind")) return CommandError::invalid_params(kId, "missing `kind`");
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint32_t id, object_required_id(params, kId));
  const std::string kind = arg_str(params, "kind").value_or("");
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, object_changeable_sheet(engine));
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> at,
                           resolve_cell_on_active_sheet(engine, params, "at"));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    model::Anchor* anchor = find_object_anchor(*sheet, kind, id);
    if (anchor == nullptr) return CommandError::invalid_params(kId, "no such object");
    // Each argument is applied only when it was given, so a call with just `at` re-anchors the
    // object and keeps its offsets and size.
    if (at) anchor->cell = *at;
    if (const std::optional<double> dx = arg_f64(params, "dx")) anchor->dx = static_cast<float>(*dx);
    if (const std::optional<double> dy = arg_f64(params, "dy")) anchor->dy = static_cast<float>(*dy);
    // These limits match those of the list form and must change together with them, or the same
    // size would give different results in the two forms.
    if (const std::optional<double> w = arg_f64(params, "width"))
      anchor->width = static_cast<float>(std::clamp(*w, 1.0, 10'000.0));
    if (const std::optional<double> h = arg_f64(params, "height"))
      anchor->height = static_cast<float>(std::clamp(*h, 0.0, 10'000.0));
    return JsonValue();
  });
}

// The ids of a list form: whole numbers, at least one.
CommandResult<std::vector<std::uint32_t>> object_listed_ids(const JsonValue& list) {
  constexpr std::string_view kId = "object.delete";
  if (!list.is_array() || list.items().empty())
    return CommandError::invalid_params(kId, "`ids` must be a non-empty list of object ids");
  std::vector<std::uint32_t> ids;
  for (const JsonValue& v : list.items()) {
    // The range test must come before the cast: 4294967296 would otherwise wrap to 0 and name
    // another id. Requiring the U64 kind turns away negative and fractional numbers, and also a
    // number held as F64 even if it is whole.
    const bool whole = v.is_number() && v.as_number().kind == core::json::Number::Kind::U64 &&
                       v.as_number().u <= std::numeric_limits<std::uint32_t>::max();
    if (!whole) return CommandError::invalid_params(kId, "`ids` must hold whole numbers");
    ids.push_back(static_cast<std::uint32_t>(v.as_number().u));
  }
  return ids;
}

// With `ids`, every listed object goes (of the given kind only, when one is
// given), all in one step: ids are unique across kinds, so an id names one object.
CommandResult<JsonValue> object_delete_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "object.delete";
  const std::optional<std::string> kind = arg_str(params, "kind");
  std::vector<std::uint32_t> ids;
  if (const JsonValue* list = params.is_object() ? params.find("ids") : nullptr; list != nullptr && !list->is_null()) {
    YXO_CMD_ASSIGN_OR_RETURN(ids, object_listed_ids(*list));
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(const std::uint32_t id, object_required_id(params, kId));
    // The single form becomes a list of one, so both forms share the loop below.
    ids.push_back(id);
  }
  // With `ids` and no `kind`, the loop searches all four lists for each id. That removes one
  // object per id only as long as ids stay unique across kinds.
  const bool any_kind = kind == std::nullopt && params.find("ids") != nullptr;
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, object_changeable_sheet(engine));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    const std::string k = kind.value_or("");
    // An id that is on none of the searched lists is passed over without an error, unlike in
    // object.move, so deleting an object twice still succeeds.
    for (const std::uint32_t id : ids) {
      if (any_kind || k == "chart") erase_object_id(sheet->charts, id);
      if (any_kind || k == "image") erase_object_id(sheet->images, id);
      if (any_kind || k == "slicer") erase_object_id(sheet->slicers, id);
      // Shapes take every kind that is not one of the three names above. A single {id: 7} without
      // a kind has any_kind false and k empty, so only the shapes are searched for 7.
      if (any_kind || (k != "chart" && k != "image" && k != "slicer")) erase_object_id(sheet->shapes, id);
    }
    return JsonValue();
  });
}

CommandResult<JsonValue> object_set_anchor_mode_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "object.setAnchorMode";
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint32_t id, object_required_id(params, kId));
  const std::string kind = arg_str(params, "kind").value_or("");
  // An omitted kind arrives as empty text and is refused here too. Slicers are not accepted,
  // although object.delete knows them.
  if (kind != "chart" && kind != "image" && kind != "shape")
    return CommandError::invalid_params(kId, "kind must be chart, image or shape");
  const std::optional<model::AnchorMode> mode = arg_anchor_mode(params);
  if (!mode) return CommandError::invalid_params(kId, "mode must be moveAndSize, moveOnly or absolute");
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, object_changeable_sheet(engine));
  // The edit's own null result is dropped. On failure the macro returns the error from here, so
  // the answer below is built only after the mode was stored.
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    model::Anchor* anchor = find_object_anchor(*sheet, kind, id);
    if (anchor == nullptr) return CommandError::invalid_params(kId, "no such object");
    // Only the mode changes; the anchor's cell, offsets and size keep their values.
    anchor->mode = *mode;
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  // The answer carries the name anchor_mode_name gives for the parsed mode, not the caller's text.
  out.set_ordered("mode", std::string(anchor_mode_name(*mode)));
  return out;
}

}  // namespace tabloom::engine
