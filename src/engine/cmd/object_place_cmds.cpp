// The commands that move, resize, re-anchor and delete the floating objects
// (charts, pictures, shapes, slicers) of the active sheet by kind and id.
#include <algorithm>
#include <string>

#include "core/json.h"
#include "engine/cmd/internal/object_handlers.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/object_edit.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::json::JsonValue;

namespace {

// Changes or removes one floating object of the active sheet, found by `id` and `kind`. The
// commands share one path: read the parameters, take the active sheet's index once its objects are
// known to be unprotected, then do the work inside run_edit on the sheet looked up from the edit's
// own workbook. Bad parameters and protected sheets are therefore refused before an edit begins,
// while an unknown object in a move or mode change is refused inside it, ahead of the first write.
CommandResult<std::uint32_t> object_required_id(const JsonValue& params, std::string_view command) {
  const std::optional<std::uint32_t> id = arg_u32(params, "id");
  if (!id) return CommandError::invalid_params(command, "missing `id`");
  return *id;
}

// Returns the index rather than a sheet pointer, because the document is read-only here; the edit
// looks up its writable sheet from that index in its own workbook.
CommandResult<std::uint64_t> object_changeable_sheet(const Engine& engine) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::uint64_t sheet = doc->workbook->active_sheet;
  YXO_CMD_TRY(check_objects_unprotected(engine, sheet));
  return sheet;
}

// Works on any list whose items have an `id`. Every item with that id goes, the rest keep their
// order, and an id that matches nothing leaves the list as it was.
template <typename T>
void erase_object_id(std::vector<T>& list, std::uint32_t id) {
  std::erase_if(list, [id](const T& item) { return item.id == id; });
}

}  // namespace

CommandResult<JsonValue> object_move_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "object.move";
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint32_t id, object_required_id(params, kId));
  const std::string kind = arg_str(params, "kind").value_or("");
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, object_changeable_sheet(engine));
  // An `at` that can't be resolved ends the command here, before the edit starts; an absent one
  // leaves `at` empty and the object's cell as it is.
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> at,
                           resolve_cell_on_active_sheet(engine, params, "at"));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    model::Anchor* anchor = find_object_anchor(*sheet, kind, id);
    if (anchor == nullptr) return CommandError::invalid_params(kId, "no such object");
    if (at) anchor->cell = *at;
    // The offsets replace the stored ones and are not added to them: a `dx` of 5 sent twice leaves
    // 5, not 10. Each absent member keeps its old value.
    if (const std::optional<double> dx = arg_f64(params, "dx")) anchor->dx = static_cast<float>(*dx);
    if (const std::optional<double> dy = arg_f64(params, "dy")) anchor->dy = static_cast<float>(*dy);
    // Out-of-range sizes are pulled to the nearest limit instead of refused: a width of 0 becomes
    // 1 and 20000 becomes 10000. The height may go down to 0.
    if (const std::optional<double> w = arg_f64(params, "width"))
      anchor->width = static_cast<float>(std::clamp(*w, 1.0, 10'000.0));
    if (const std::optional<double> h = arg_f64(params, "height"))
      anchor->height = static_cast<float>(std::clamp(*h, 0.0, 10'000.0));
    return JsonValue();
  });
}

CommandResult<JsonValue> object_delete_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint32_t id, object_required_id(params, "object.delete"));
  const std::string kind = arg_str(params, "kind").value_or("");
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, object_changeable_sheet(engine));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    // Each kind lives in its own list, so the kind decides which list is searched for the id.
    if (kind == "chart") {
      erase_object_id(sheet->charts, id);
    } else if (kind == "image") {
      erase_object_id(sheet->images, id);
    } else if (kind == "slicer") {
      erase_object_id(sheet->slicers, id);
    } else {
      erase_object_id(sheet->shapes, id);
    }
    return JsonValue();
  });
}

CommandResult<JsonValue> object_set_anchor_mode_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "object.setAnchorMode";
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint32_t id, object_required_id(params, kId));
  const std::string kind = arg_str(params, "kind").value_or("");
  // This list is narrower than the one deletion knows: a slicer is refused here.
  if (kind != "chart" && kind != "image" && kind != "shape")
    return CommandError::invalid_params(kId, "kind must be chart, image or shape");
  const std::optional<model::AnchorMode> mode = arg_anchor_mode(params);
  if (!mode) return CommandError::invalid_params(kId, "mode must be moveAndSize, moveOnly or absolute");
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, object_changeable_sheet(engine));
  // Only the edit's failure matters at this point; its empty value is dropped and the reply is
  // built afterwards from the mode that was set.
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    model::Anchor* anchor = find_object_anchor(*sheet, kind, id);
    if (anchor == nullptr) return CommandError::invalid_params(kId, "no such object");
    anchor->mode = *mode;
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("mode", std::string(anchor_mode_name(*mode)));
  return out;
}

}  // namespace tabloom::engine
