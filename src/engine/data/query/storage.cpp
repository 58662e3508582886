// Saved local queries as hidden workbook-level defined names: the name rule,
// the definition limits, the quoted text constant that holds the JSON text,
// and the lookup, listing, replacement and removal of stored queries.
#include <algorithm>
#include <utility>

#include "core/ascii.h"
#include "engine/data/query/internal/query.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;
using model::local_query::Definition;

// Turns a query definition into a defined name and back. Saving writes the definition as JSON,
// doubles its quotes and wraps it as a text constant; loading finds the name, undoes the quoting,
// parses the JSON and applies the definition limits again. Lookups take the user's name and add
// the prefix, while replacing and removing expect the prefixed name.
CommandError query_error(std::string message) { return CommandError::invalid_params(kQueryCommand, std::move(message)); }

CommandResult<std::string> saved_query_name(std::string_view name) {
  // The accepted characters are single bytes, so the byte limit is also the character limit the
  // message states.
  const bool valid = !name.empty() && name.size() <= kMaxQueryNameBytes &&
                     std::all_of(name.begin(), name.end(), [](char c) {
                       return core::is_ascii_letter(c) || core::is_ascii_digit(c) || c == '_';
                     });
  if (!valid) return query_error("Use a query name of 1\u201364 letters, digits or underscores");
  return std::string(kSavedQueryPrefix) + std::string(name);
}

CommandResult<Definition> parse_query_definition(const JsonValue& document) {
  core::Result<Definition> read = Definition::read_json(document);
  if (!read.ok()) return query_error(read.error());
  const Definition& d = read.value();
  // Decoding a stored query ends here too, so a stored text beyond these limits fails to load.
  // Sheet names are measured in bytes, so non-ASCII names reach the limit with fewer characters.
  if (d.steps.size() > kMaxQuerySteps || d.source_sheet.size() > kMaxQuerySheetNameBytes ||
      d.destination_sheet.size() > kMaxQuerySheetNameBytes) {
    return query_error("The query exceeds its definition limits");
  }
  return std::move(read).value();
}

std::string saved_query_formula(const Definition& definition) {
  const std::string json = definition.write_json();
  std::string formula = "\"";
  formula.reserve(json.size() + 2);
  for (const char c : json) {
    formula += c;
    // The 7 bytes {"a":1} become the 11 bytes "{""a"":1}": two doubled quotes and two outer ones.
    if (c == '"') formula += '"';
  }
  formula += '"';
  return formula;
}

CommandResult<model::DefinedName> encode_saved_query(std::string_view name, const Definition& definition) {
  std::string formula = saved_query_formula(definition);
  // The size counts the quoting: JSON of 1000 bytes with 100 quotes is measured as 1102.
  if (formula.size() > kMaxStoredQueryFormulaBytes)
    return query_error("The saved query exceeds the 8192-byte definition limit");
  YXO_CMD_ASSIGN_OR_RETURN(std::string defined, saved_query_name(name));
  model::DefinedName out;
  out.name = std::move(defined);
  out.scope = std::nullopt;
  out.formula = std::move(formula);
  out.comment = model::SharedText(kSavedQueryComment);
  out.hidden = true;
  return out;
}

CommandResult<Definition> decode_saved_query_formula(std::string_view quoted) {
  // The size test comes first: a lone quote would pass as both front and back, and size() - 2
  // would wrap around.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return query_error("Invalid saved query");
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string json;
  json.reserve(quoted.size());
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    json += quoted[i];
    // Skips the second quote of a pair; an unpaired quote is kept as it stands.
    if (quoted[i] == '"' && i + 1 < quoted.size() && quoted[i + 1] == '"') ++i;
  }
  if (json.size() > kMaxLoadedQueryJsonBytes) return query_error("The saved query is too large");
  core::Result<JsonValue> parsed = core::json::parse(json);
  if (!parsed.ok()) return query_error(parsed.error());
  return parse_query_definition(parsed.value());
}

CommandResult<Definition> load_saved_query(const Engine& engine, std::string_view name) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::string defined, saved_query_name(name));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::vector<model::DefinedName>& names = doc->workbook->names;
  // Bytes are compared exactly, so Sales and sales are two different queries.
  const auto found =
      std::find_if(names.begin(), names.end(), [&](const model::DefinedName& n) { return n.name == defined; });
  if (found == names.end()) return query_error("No such saved query");
  return decode_saved_query_formula(found->formula);
}

std::vector<std::string> list_saved_queries(const model::Workbook& workbook) {
  std::vector<std::string> out;
  for (const model::DefinedName& n : workbook.names) {
    // Formulas are not decoded here, so a query that fails to load is still listed.
    if (n.name.starts_with(kSavedQueryPrefix)) out.push_back(n.name.substr(kSavedQueryPrefix.size()));
  }
  return out;
}

void replace_saved_query(model::Workbook& workbook, model::DefinedName name) {
  // Removing first leaves one entry for the name, which moves to the end of the list.
  remove_saved_query(workbook, name.name);
  workbook.names.push_back(std::move(name));
}

// Takes the full prefixed name and does nothing when no entry matches. The view must not point
// into workbook.names, whose strings move during the erase.
void remove_saved_query(model::Workbook& workbook, std::string_view defined_name) {
  std::erase_if(workbook.names, [&](const model::DefinedName& n) { return n.name == defined_name; });
}

}  // namespace tabloom::engine
