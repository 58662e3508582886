// The local query commands: preview a definition, save it under a name,
// refresh a saved query's output, list the saved queries, read one back and
// delete one, and Queries & Connections' list of the workbook's tables.
// Saving, refreshing and deleting are edits; the others only read.
#include <string>
#include <utility>

#include "engine/data/query/internal/query.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;
using model::local_query::Definition;

namespace {

// Tests that a name was given, not how it is spelled; the rule for letters, digits, underscores
// and length is applied later by the storage functions.
CommandResult<std::string> query_name_param(const JsonValue& params) {
  std::optional<std::string> name = arg_str(params, "name");
  if (!name) return query_error("Supply a query name");
  return std::move(*name);
}

CommandResult<Definition> query_definition_param(const JsonValue& params) {
  // find is reached when params is an object; other params give the same error as a missing
  // definition.
  const JsonValue* definition = params.is_object() ? params.find("definition") : nullptr;
  if (definition == nullptr) return query_error("Supply a query definition");
  return parse_query_definition(*definition);
}

// Empty null, numbers and booleans as themselves, anything else its text.
JsonValue preview_cell_json(const core::Value& v) {
  if (v.is_empty()) return JsonValue();
  if (v.is_number()) return JsonValue(v.number_value());
  if (v.is_bool()) return JsonValue(v.bool_value());
  return JsonValue(v.to_text());
}

}  // namespace

// Runs the whole query and cuts the result afterwards, so errors in later steps show up and
// totalRows is the full count. A result of 250 rows gives 100 in rows, 100 as previewLimit and 250
// as totalRows. The run does not look at the destination.
CommandResult<JsonValue> preview_query_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Definition definition, query_definition_param(params));
  YXO_CMD_ASSIGN_OR_RETURN(const QueryTable table, run_local_query(engine, definition));
  JsonValue headers = JsonValue::array();
  for (const std::string& h : table.headers) headers.push_back(h);
  JsonValue rows = JsonValue::array();
  const std::size_t shown = std::min(table.rows.size(), kQueryPreviewRows);
  for (std::size_t r = 0; r < shown; ++r) {
    JsonValue row = JsonValue::array();
    for (const core::Value& v : table.rows[r]) row.push_back(preview_cell_json(v));
    rows.push_back(std::move(row));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("headers", std::move(headers));
  out.set_ordered("previewLimit", static_cast<std::uint64_t>(kQueryPreviewRows));
  out.set_ordered("rows", std::move(rows));
  out.set_ordered("totalRows", static_cast<std::uint64_t>(table.rows.size()));
  return out;
}

// Stores the definition without writing output. Whether the result fits at its destination is
// tested by the refresh, not here.
CommandResult<JsonValue> save_query_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::string name, query_name_param(params));
  YXO_CMD_ASSIGN_OR_RETURN(Definition definition, query_definition_param(params));
  // A range sent by the caller is dropped, because the next refresh empties whatever block is
  // recorded here.
  definition.output_range.reset();
  // The block written before stays this query's own while the destination
  // text is unchanged, so the next refresh clears and reuses it.
  CommandResult<Definition> stored = load_saved_query(engine, name);
  // A failed load counts as no earlier query, which is the normal case for a first save; a badly
  // formed name is still refused by encode_saved_query below. When the destination text differs,
  // the old block is no longer recorded, so its cells stay on the sheet and count as ordinary
  // occupied cells.
  if (stored.ok() && stored.value().destination_sheet == definition.destination_sheet &&
      stored.value().at == definition.at) {
    definition.output_range = stored.value().output_range;
  }
  // A trial run whose result is thrown away: a definition that fails on the present source data is
  // not saved.
  YXO_CMD_TRY(run_local_query(engine, definition));
  // Done before the edit, so a bad name or an oversized definition changes nothing.
  YXO_CMD_ASSIGN_OR_RETURN(model::DefinedName encoded, encode_saved_query(name, definition));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    replace_saved_query(ctx.workbook, std::move(encoded));
    ctx.structure_changed = true;
    JsonValue out = JsonValue::object();
    out.set_ordered("saved", name);
    return out;
  });
}

CommandResult<JsonValue> refresh_query_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::string name, query_name_param(params));
  // Without replace the refresh refuses to write over occupied cells outside its own previous
  // block.
  return refresh_saved_query(engine, name, arg_bool(params, "replace").value_or(false));
}

CommandResult<JsonValue> list_queries_command(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  JsonValue out = JsonValue::array();
  // The names come without the storage prefix, in the form the other query commands take.
  for (std::string& name : list_saved_queries(*doc->workbook)) out.push_back(std::move(name));
  return out;
}

CommandResult<JsonValue> get_query_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::string name, query_name_param(params));
  YXO_CMD_ASSIGN_OR_RETURN(const Definition definition, load_saved_query(engine, name));
  return definition.to_json_value();
}

// Does not load the query first, so deleting a name that is not stored also goes through the edit
// and returns null. The output cells stay as they are.
CommandResult<JsonValue> delete_query_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::string name, query_name_param(params));
  // Adding the prefix keeps the removal to saved queries; a user's own defined name without it
  // cannot match.
  YXO_CMD_ASSIGN_OR_RETURN(const std::string defined, saved_query_name(name));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    remove_saved_query(ctx.workbook, defined);
    ctx.structure_changed = true;
    return JsonValue();
  });
}

// Lists the tables sheet by sheet, not the saved queries, which list_queries_command returns.
CommandResult<JsonValue> queries_connections(Engine& engine, const JsonValue& /*params*/) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  JsonValue list = JsonValue::array();
  for (const model::SheetBlock& sheet : doc->workbook->sheets) {
    for (const model::Table& table : sheet->tables) {
      JsonValue entry = JsonValue::object();
      entry.set("name", table.name);
      entry.set("range", table.range.to_a1());
      // The difference leaves out the header row: a table at A1:C11 has 10 rows.
      entry.set("rows", static_cast<std::uint64_t>(table.range.end.row - table.range.start.row));
      entry.set("sheet", sheet->name);
      list.push_back(std::move(entry));
    }
  }
  return list;
}

}  // namespace tabloom::engine
