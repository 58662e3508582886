// Undo and redo: step the active document through its workbook snapshots,
// moving records between its undo and redo stacks. Each sheet's view mode
// and the watch-window cells are not part of history and stay as they are;
// the calculation state is rebuilt for the installed snapshot.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calc/state.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit_handlers.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

// The hidden workbook-level name that holds the watch-window cells.
constexpr std::string_view kWatchStoreName = "_zq_watch";

bool is_watch_store(const model::DefinedName& name) {
  return !name.scope && core::equals_ascii_ci(name.name, kWatchStoreName);
}

const model::DefinedName* watch_store_of(const model::Workbook& workbook) {
  for (const model::DefinedName& name : workbook.names) {
    if (is_watch_store(name)) return &name;
  }
  return nullptr;
}

// The snapshot being restored, with every sheet taking the view mode of the
// same-named sheet (exact name) of the workbook being left. Unchanged, and
// still shared with its record, when no mode differs.
WorkbookRef keep_sheet_view_modes(const model::Workbook& source, WorkbookRef target) {
  std::unordered_map<std::string_view, model::SheetViewMode> modes;
  for (const model::SheetBlock& s : source.sheets) modes.emplace(s->name, s->view);
  auto differing = [&](const model::Sheet& s) -> std::optional<model::SheetViewMode> {
    const auto it = modes.find(s.name);
    if (it == modes.end() || it->second == s.view) return std::nullopt;
    return it->second;
  };
  const bool any = std::any_of(target->sheets.begin(), target->sheets.end(),
                               [&](const model::SheetBlock& s) { return differing(*s).has_value(); });
  if (!any) return target;
  model::Workbook copy = target->duplicate();
  for (std::size_t i = 0; i < copy.sheet_count(); ++i) {
    if (const std::optional<model::SheetViewMode> mode = differing(*copy.sheet(i)))
      copy.sheet_mut(i)->view = *mode;
  }
  return make_workbook_ref(std::move(copy));
}

// Gives the installed snapshot the watch-window cells of the workbook
// shown before the command.
void carry_watch_store(const model::Workbook& earlier, WorkbookRef& installed) {
  const model::DefinedName* before = watch_store_of(earlier);
  const model::DefinedName* now = watch_store_of(*installed);
  if (before == nullptr && now == nullptr) return;
  if (before != nullptr && now != nullptr && *before == *now) return;
  model::Workbook copy = installed->duplicate();
  std::erase_if(copy.names, is_watch_store);
  if (before != nullptr) copy.names.push_back(*before);
  installed = make_workbook_ref(std::move(copy));
}

// Moves up to `steps` records from one stack to the other; the label of
// the last record applied, or empty.
std::string step_history(Document& doc, std::uint32_t steps, bool undoing) {
  std::vector<UndoEntry>& from = undoing ? doc.undo : doc.redo;
  std::vector<UndoEntry>& to = undoing ? doc.redo : doc.undo;
  const WorkbookRef earlier = doc.workbook;
  std::string label;
  for (std::uint32_t i = 0; i < steps && !from.empty(); ++i) {
    UndoEntry entry = std::move(from.back());
    from.pop_back();
    label = entry.label;
    // Undo hands the record's selection on to redo; redo keeps the
    // selection current now for a later undo.
    to.push_back(UndoEntry{entry.label, undoing ? entry.selection : doc.selection, doc.workbook});
    doc.workbook = keep_sheet_view_modes(*doc.workbook, std::move(entry.workbook));
    doc.selection = std::move(entry.selection);
  }
  carry_watch_store(*earlier, doc.workbook);
  doc.calc->sync_dependencies(*doc.workbook);
  ++doc.revision;
  return label;
}

CommandResult<JsonValue> run_history(Engine& engine, const JsonValue& params, bool undoing) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  const std::uint32_t steps = std::max<std::uint32_t>(arg_u32(params, "steps").value_or(1), 1);
  JsonValue out = JsonValue::object();
  out.set_ordered(undoing ? "undone" : "redone", step_history(*doc, steps, undoing));
  return out;
}

}  // namespace

CommandResult<JsonValue> undo_command(Engine& engine, const JsonValue& params) {
  return run_history(engine, params, true);
}

CommandResult<JsonValue> redo_command(Engine& engine, const JsonValue& params) {
  return run_history(engine, params, false);
}

}  // namespace tabloom::engine
