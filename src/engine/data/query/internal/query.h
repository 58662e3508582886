// Saved local data queries: the saved-query name rule and the storage as
// hidden workbook-level defined names, the run of a definition over its
// source block, the refresh that writes the result at its destination, and
// the six command handlers. Every failure is an invalid-parameters error of
// "data.query", whichever query command runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "formula/adjust.h"
#include "core/value.h"
#include "engine/command_error.h"
#include "model/local_query.h"
#include "model/names.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

inline constexpr std::string_view kQueryCommand = "data.query";
inline constexpr std::string_view kSavedQueryPrefix = "_yxo_query_";
inline constexpr std::string_view kSavedQueryComment = "YXO Sheets local data query";
inline constexpr std::size_t kMaxQueryNameBytes = 64;
inline constexpr std::size_t kMaxQuerySteps = 64;
inline constexpr std::size_t kMaxQuerySheetNameBytes = 128;
inline constexpr std::size_t kMaxStoredQueryFormulaBytes = 8192;
inline constexpr std::size_t kMaxLoadedQueryJsonBytes = 16384;
inline constexpr std::uint64_t kMaxQueryCells = 1'000'000;
inline constexpr std::size_t kMaxQueryHeaderBytes = 1024;
inline constexpr std::size_t kQueryPreviewRows = 100;

CommandError query_error(std::string message);

// ---- storage ----
// "_yxo_query_" + name, for 1 to 64 ASCII letters, digits or underscores.
CommandResult<std::string> saved_query_name(std::string_view name);
// The reader, then the definition limits (steps, sheet-name lengths).
CommandResult<model::local_query::Definition> parse_query_definition(const core::json::JsonValue& document);
// The hidden workbook-level name holding the definition as a quoted text
// constant; the 8192-byte limit is tested before the name rule.
CommandResult<model::DefinedName> encode_saved_query(std::string_view name,
                                                     const model::local_query::Definition& definition);
// The stored definition of the active document's workbook.
CommandResult<model::local_query::Definition> load_saved_query(const Engine& engine, std::string_view name);
// The saved-query names in defined-name list order (the prefix taken off).
std::vector<std::string> list_saved_queries(const model::Workbook& workbook);
// Removes every defined name with the new one's text, then appends it.
void replace_saved_query(model::Workbook& workbook, model::DefinedName name);
// Removes every defined name with the text.
void remove_saved_query(model::Workbook& workbook, std::string_view defined_name);
// The stored formula text of a definition (a quoted text constant), without
// the size limit of a save; and the definition back out of such a text.
std::string saved_query_formula(const model::local_query::Definition& definition);
CommandResult<model::local_query::Definition> decode_saved_query_formula(std::string_view formula);

// ---- upkeep when sheets change ----
// A structural edit of one sheet: the source block, the anchor and the
// recorded output block move with their cells; a recorded block that would
// be reshaped, split or carried off is forgotten.
void adjust_saved_queries_for_edit(model::Workbook& workbook, std::string_view sheet_name,
                                   const formula::RefEdit& edit);
// The source and destination sheet names follow a rename.
void rename_sheet_in_saved_queries(model::Workbook& workbook, std::string_view old_name, std::string_view new_name);
// The recorded output blocks on a deleted sheet are forgotten.
void forget_saved_query_outputs_on_sheet(model::Workbook& workbook, std::string_view deleted_sheet);

// ---- execution ----
struct QueryTable {
  std::vector<std::string> headers;
  std::vector<std::vector<core::Value>> rows;  // one value per header
};

// Reads the source block of the active workbook and applies the steps.
CommandResult<QueryTable> run_local_query(const Engine& engine, const model::local_query::Definition& definition);
// The same over a given workbook (the run reads nothing else).
CommandResult<QueryTable> run_local_query_on(const model::Workbook& workbook,
                                             const model::local_query::Definition& definition);
// Non-empty, trimmed non-blank, at most 1024 bytes, unique ignoring case.
CommandStatus check_query_headers(const std::vector<std::string>& headers);

// ---- output ----
// The refresh of the saved query: {"columns", "name", "range", "rows"}.
CommandResult<core::json::JsonValue> refresh_saved_query(Engine& engine, std::string_view name, bool replace);

// ---- handlers ----
CommandResult<core::json::JsonValue> preview_query_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> save_query_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> refresh_query_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> list_queries_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> get_query_command(Engine& engine, const core::json::JsonValue& params);
CommandResult<core::json::JsonValue> delete_query_command(Engine& engine, const core::json::JsonValue& params);

// Queries & Connections: the workbook's tables, {"name", "range", "rows", "sheet"} each.
CommandResult<core::json::JsonValue> queries_connections(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
