// The session trust in a workbook's stored scripts and the deletion of a
// stored script and its metadata, both kept in workbook JSON stores.
#include <optional>
#include <string>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/file/internal/json_store.h"
#include "engine/file/internal/script_trust.h"
#include "engine/internal/args.h"
#include "engine/scripts/internal/script_handlers.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

JsonValue without_key(JsonValue object, const std::string& key) {
  std::erase_if(object.members(), [&key](const JsonValue::Member& m) { return m.first == key; });
  return object;
}

}  // namespace

CommandResult<JsonValue> trust_scripts(Engine& engine, const JsonValue& params) {
  bool trusted = true;
  if (const JsonValue* given = params.is_object() ? params.find("trusted") : nullptr) {
    if (!given->is_bool()) {
      return CommandError::invalid_params("automate.trustScripts", "`trusted` must be true or false");
    }
    trusted = given->as_bool();
  }
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  if (trusted) {
    // Only the user may grant the trust: an automated session is refused.
    YXO_CMD_TRY(grant_script_trust(engine, engine.active_document_index()));
  } else {
    doc->scripts_trusted = false;
  }
  JsonValue result = JsonValue::object();
  result.set("trusted", trusted);
  return result;
}

CommandResult<JsonValue> delete_script(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params("automate.deleteScript", "missing `name`");
  return run_edit(engine, [&name](EditContext& ctx) -> EditResult {
    write_json_store(ctx.workbook, kScriptsStore,
                     without_key(read_json_store_object(ctx.workbook, kScriptsStore), *name));
    write_json_store(ctx.workbook, kScriptMetadataStore,
                     without_key(read_json_store_object(ctx.workbook, kScriptMetadataStore), *name));
    return JsonValue();
  });
}

}  // namespace tabloom::engine
