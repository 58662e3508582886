// Which side pane shows, and the cached engine queries behind the panes.
#include "gui/panes/internal/task_panes.h"

#include "engine/document.h"
#include "engine/engine.h"
#include "formula/printer.h"
#include "gui/state/internal/pane_host.h"
#include "gui/internal/app_commands.h"
#include "model/pivot_table.h"

namespace tabloom::gui {

// Decides which side pane shows and feeds the panes with cached engine answers. An ordinary pane
// lives in PaneHost::open_pane while the Comments pane lives in the engine's show_comments flag,
// and decide_task_pane() and close_task_pane() keep the two from showing together. pane_query()
// runs a command again only when the document has changed since. The lookup here returns the first
// pivot on the active sheet that covers the active cell; the anchor test also finds one that has
// no range yet.
std::optional<std::string> pivot_at_active_cell(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return std::nullopt;
  const core::CellRef active = doc->selection.active;
  for (const model::PivotTable& pivot : sheet->pivots) {
    if ((pivot.last_range && pivot.last_range->contains(active)) || pivot.anchor == active) return pivot.name;
  }
  return std::nullopt;
}

// Settles a clash in favour of whichever was asked for last. comments_shown holds the flag as the
// previous call left it, so a flag that is on now but was off then was just turned on. With a pane
// open, that case closes the pane; a flag that was already on is turned off instead, because the
// pane is the newer wish.
std::optional<std::string> decide_task_pane(PaneHost& panes, const engine::Engine& engine, AppCommands& commands) {
  const bool comments_turned_on = engine.show_comments && !panes.comments_shown;
  // "comments" is never kept as an open pane: the request is handed to the engine's flag, and if
  // that command fails no pane shows.
  if (panes.open_pane == "comments") {
    panes.open_pane.reset();
    core::json::JsonValue on = core::json::JsonValue::object();
    on.set("on", true);
    commands.execute_and_report("review.showComments", std::move(on));
  } else if (panes.open_pane && comments_turned_on) {
    panes.open_pane.reset();  // Show Comments was asked for last: the Comments pane replaces this one
  } else if (panes.open_pane && engine.show_comments) {
    core::json::JsonValue off = core::json::JsonValue::object();
    off.set("on", false);
    commands.execute_and_report("review.showComments", std::move(off));
  }
  // Read after the commands above, so that a flag they changed is not taken for a user's change on
  // the next call.
  panes.comments_shown = engine.show_comments;
  if (panes.open_pane) return panes.open_pane;
  if (engine.show_comments) return std::string("comments");
  return std::nullopt;
}

void close_task_pane(PaneHost& panes, const engine::Engine& engine, AppCommands& commands) {
  panes.open_pane.reset();
  panes.pane_error.reset();
  // Without this, decide_task_pane() would go on answering "comments" after the close.
  if (engine.show_comments) {
    core::json::JsonValue off = core::json::JsonValue::object();
    off.set("on", false);
    commands.execute_and_report("review.showComments", std::move(off));
  }
}

std::optional<std::string> watch_reference(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return std::nullopt;
  return formula::quote_sheet_name(sheet->name) + "!" + doc->selection.active.to_a1();
}

// Answers from the cache while document, revision and workbook object are the same. The reference
// leads into the cache slot, so a later refresh of the same command and params overwrites what it
// shows.
const core::json::JsonValue& pane_query(PaneHost& panes, const engine::Engine& engine, AppCommands& commands,
                                        std::string_view command, const core::json::JsonValue& params) {
  const engine::Document* doc = engine.active_document();
  // The params are part of the key, so one command asked with two sets of params keeps two
  // answers.
  const std::string key = std::string(command) + " " + core::json::to_string(params);
  // These marks are taken before the command runs; should the command itself move the revision,
  // the next call asks again.
  const std::uint64_t doc_id = doc != nullptr ? doc->id : 0;
  const std::uint64_t revision = doc != nullptr ? doc->revision : 0;
  const void* snapshot = doc != nullptr ? static_cast<const void*>(doc->workbook.get()) : nullptr;
  PaneQuery& slot = panes.pane_queries[key];
  if (!slot.asked || slot.document != doc_id || slot.revision != revision || slot.snapshot != snapshot) {
    core::Result<core::json::JsonValue> r = commands.run_engine_command(command, params);
    // A failure is stored as a default JsonValue and counts as asked, so it is not retried until
    // one of the marks changes.
    slot.result = r.ok() ? std::move(r).value() : core::json::JsonValue();
    slot.asked = true;
    slot.document = doc_id;
    slot.revision = revision;
    slot.snapshot = snapshot;
  }
  return slot.result;
}

}  // namespace tabloom::gui
