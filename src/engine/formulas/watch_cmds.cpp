// The watch window's list of watched cells, kept in a workbook JSON store.
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/file/internal/json_store.h"
#include "engine/formulas/internal/library_handlers.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

std::vector<std::string> watched_cells(const model::Workbook& workbook) {
  std::vector<std::string> list;
  const JsonValue stored = read_json_store(workbook, kWatchStore);
  if (!stored.is_array()) return list;
  for (const JsonValue& item : stored.items()) {
    if (item.is_string()) list.push_back(item.as_string());
  }
  return list;
}

// What the watch window shows for one watched text; a text naming no sheet
// reads the active sheet, one naming no cell reads A1.
JsonValue watch_entry(const model::Workbook& workbook, const std::string& text) {
  const auto [sheet_name, local] = split_sheet_prefix(text);
  std::uint64_t sheet_index = workbook.active_sheet;
  if (sheet_name) {
    if (std::optional<std::size_t> found = workbook.sheet_index_by_name(*sheet_name)) sheet_index = *found;
  }
  const core::CellRef cell = core::CellRef::parse_a1(local).value_or(core::CellRef{});
  JsonValue entry = JsonValue::object();
  entry.set("cell", text);
  JsonValue value;
  JsonValue formula;
  if (const model::Sheet* sheet = workbook.sheet(sheet_index)) {
    value = sheet->value_at(cell.row, cell.col).to_text();
    if (std::optional<model::CellView> view = sheet->cell(cell); view && view->has_formula()) {
      formula = "=" + view->formula()->text();
    }
  }
  entry.set("formula", std::move(formula));
  entry.set("value", std::move(value));
  return entry;
}

}  // namespace

CommandResult<JsonValue> watch_window(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  std::vector<std::string> list = watched_cells(*doc->workbook);
  const std::optional<std::string> add = arg_str(params, "add");
  const std::optional<std::string> remove = arg_str(params, "remove");
  if (add && std::find(list.begin(), list.end(), *add) == list.end()) list.push_back(*add);
  if (remove) std::erase(list, *remove);
  if (add || remove) {
    // The watch list is window state: no undo step, but it is saved with the file.
    JsonValue stored = JsonValue::array();
    for (const std::string& text : list) stored.push_back(text);
    model::Workbook changed = doc->workbook->duplicate();
    write_json_store(changed, kWatchStore, stored);
    doc->workbook = make_workbook_ref(std::move(changed));
  }
  JsonValue entries = JsonValue::array();
  for (const std::string& text : list) entries.push_back(watch_entry(*doc->workbook, text));
  return entries;
}

}  // namespace tabloom::engine
