// pageLayout.background: a sheet's background is a picture at A1 marked by
// its alternative text; setting one runs insert.picture, clearing removes
// every marked picture of the active sheet.
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/internal/file_extra_handlers.h"
#include "engine/internal/args.h"
#include "engine/sheet_background.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

CommandResult<JsonValue> sheet_background_command(Engine& engine, const JsonValue& params) {
  if (arg_bool(params, "clear").value_or(false)) {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    const std::uint64_t sheet = doc->workbook->active_sheet;
    return run_edit(engine, [sheet](EditContext& ctx) -> EditResult {
      YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet));
      std::erase_if(target->images,
                    [](const model::Image& image) { return image.alt == kSheetBackgroundAlt; });
      return JsonValue();
    });
  }
  JsonValue picture = params.is_object() ? params : JsonValue::object();
  // The picture command states its own parameters; `clear` is not one of them.
  std::erase_if(picture.members(), [](const JsonValue::Member& m) { return m.first == "clear"; });
  picture.set("alt", std::string(kSheetBackgroundAlt));
  picture.set("at", "A1");
  picture.order_keys_deep();
  return dispatch_command(engine, "insert.picture", std::move(picture));
}

}  // namespace tabloom::engine
