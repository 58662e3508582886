// Workbook views and windows: the per-sheet view mode, the split toggle,
// Arrange All, Unhide, the ruler switch, the named custom views kept in the
// workbook's custom-views store, and second and hidden windows with their list.
#include <algorithm>
#include <limits>
#include <string>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/internal/json_store.h"
#include "engine/internal/args.h"
#include "engine/view/internal/window_handlers.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// The view mode is display state: it changes no cell, so it goes straight
// into the document without undo, and a clean document stays clean.
CommandResult<JsonValue> set_sheet_view_mode(Engine& engine, const JsonValue& params, model::SheetViewMode mode) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  // The bounds check protects the unchecked dereference of the sheet pointer below. With an index
  // outside the workbook nothing is installed.
  if (sheet < doc->workbook->sheet_count()) {
    model::Workbook changed = doc->workbook->duplicate();
    // The mode goes to the sheet named by the parameters, which need not be the active one.
    changed.sheet_mut(sheet)->view = mode;
    doc->install_view_change(std::move(changed));
  }
  JsonValue result = JsonValue::object();
  result.set("view", std::string(model::as_str(mode)));
  return result;
}

// A JSON number that is a whole number from 0 to `max`, written without a
// fraction (2.0 does not count).
std::optional<std::uint64_t> whole_number_up_to(const JsonValue* value, std::uint64_t max) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const core::json::Number& n = value->as_number();
  if (n.kind == core::json::Number::Kind::U64 && n.u <= max) return n.u;
  // The sign test must come before the cast: -1 would turn into the largest 64-bit value and pass
  // when `max` is that same value.
  if (n.kind == core::json::Number::Kind::I64 && n.i >= 0 && static_cast<std::uint64_t>(n.i) <= max) {
    return static_cast<std::uint64_t>(n.i);
  }
  return std::nullopt;
}

// Takes a snapshot in the form show_custom_view reads back. Both must agree on the key names, on
// whole numbers for sheet and zoom, and on rows before columns in `freeze`.
JsonValue saved_view_of(const Document& doc, const model::Sheet& sheet) {
  JsonValue view = JsonValue::object();
  view.set("sheet", doc.workbook->active_sheet);
  view.set("selection", doc.selection.to_a1_text());
  view.set("zoom", static_cast<std::uint64_t>(sheet.zoom));
  if (sheet.freeze) {
    JsonValue freeze = JsonValue::array();
    freeze.push_back(static_cast<std::uint64_t>(sheet.freeze->first));
    freeze.push_back(static_cast<std::uint64_t>(sheet.freeze->second));
    view.set("freeze", std::move(freeze));
  } else {
    // Null is written on purpose instead of leaving the key out: on showing, null clears frozen
    // panes, while a missing key leaves them as they are.
    view.set("freeze", JsonValue());
  }
  view.order_keys_deep();
  return view;
}

// `views` is the complete set, not a change to it. A caller reads the store, alters that copy and
// hands all of it back.
CommandResult<JsonValue> write_views_store(Engine& engine, const JsonValue& views) {
  return run_edit(engine, [&views](EditContext& ctx) -> EditResult {
    write_json_store(ctx.workbook, kCustomViewsStore, views);
    return JsonValue();
  });
}

// Shows a saved view by running the commands a user would run by hand.
CommandStatus show_custom_view(Engine& engine, const JsonValue& view) {
  constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();
  constexpr std::uint64_t kAnyWhole = std::numeric_limits<std::uint64_t>::max();
  // The sheet must be activated first, because the selection, zoom and freeze that follow all
  // apply to the active sheet. Fields that are missing or of the wrong type are skipped. If a
  // later step fails, the earlier ones stay in effect, as nothing here rolls them back.
  if (std::optional<std::uint64_t> sheet = whole_number_up_to(view.find("sheet"), kAnyWhole)) {
    JsonValue p = JsonValue::object();
    p.set("sheet", *sheet);
    YXO_CMD_TRY(dispatch_command(engine, "sheet.activate", std::move(p)));
  }
  if (const JsonValue* selection = view.find("selection"); selection != nullptr && selection->is_string()) {
    JsonValue p = JsonValue::object();
    p.set("range", selection->as_string());
    YXO_CMD_TRY(dispatch_command(engine, "selection.set", std::move(p)));
  }
  // Any whole number is let through because view.zoom clamps it: a stored 900 becomes 400.
  if (std::optional<std::uint64_t> zoom = whole_number_up_to(view.find("zoom"), kAnyWhole)) {
    JsonValue p = JsonValue::object();
    p.set("percent", *zoom);
    YXO_CMD_TRY(dispatch_command(engine, "view.zoom", std::move(p)));
  }
  const JsonValue* freeze = view.find("freeze");
  if (freeze == nullptr) return CommandOk{};
  // Stays empty for null, for an array with fewer than two items and for items that are not whole
  // numbers, and an empty value clears the panes below.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> panes;
  if (freeze->is_array() && freeze->items().size() >= 2) {
    // The limit guards the narrowing cast: 4294967296 would otherwise wrap to 0 rows.
    std::optional<std::uint64_t> rows = whole_number_up_to(&freeze->items()[0], kU32Max);
    std::optional<std::uint64_t> cols = whole_number_up_to(&freeze->items()[1], kU32Max);
    if (rows && cols) panes.emplace(static_cast<std::uint32_t>(*rows), static_cast<std::uint32_t>(*cols));
  }
  YXO_CMD_TRY(run_edit(engine, [&panes](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet,
                             sheet_mut_checked(ctx.workbook, ctx.workbook.active_sheet));
    sheet->freeze = panes;
    return JsonValue();
  }));
  return CommandOk{};
}

}  // namespace

CommandResult<JsonValue> view_normal(Engine& engine, const JsonValue& params) {
  return set_sheet_view_mode(engine, params, model::SheetViewMode::Normal);
}

CommandResult<JsonValue> view_page_layout(Engine& engine, const JsonValue& params) {
  return set_sheet_view_mode(engine, params, model::SheetViewMode::PageLayout);
}

CommandResult<JsonValue> view_page_break_preview(Engine& engine, const JsonValue& params) {
  return set_sheet_view_mode(engine, params, model::SheetViewMode::PageBreakPreview);
}

CommandResult<JsonValue> view_split(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  const bool frozen = sheet != nullptr && sheet->freeze.has_value();
  // No `cell` is passed, so freezing happens at the active cell. If that is A1, nothing ends up
  // frozen.
  return dispatch_command(engine, frozen ? "view.unfreezePanes" : "view.freezePanes", JsonValue::object());
}

CommandResult<JsonValue> view_arrange_all(Engine&, const JsonValue&) { return JsonValue(); }

CommandResult<JsonValue> view_unhide_window(Engine& engine, const JsonValue& params) {
  std::optional<std::size_t> index;
  // An explicit index need not be in the hidden list; the command then simply switches to that
  // document. Without one, the window hidden last comes back: with [0, 2] hidden, 2 is shown. If
  // none is hidden, nothing happens.
  if (std::optional<std::uint32_t> given = arg_u32(params, "index")) {
    index = *given;
  } else if (!engine.hidden_windows.empty()) {
    index = engine.hidden_windows.back();
  }
  if (index) {
    // Removes each entry with this index, so a window recorded twice is fully unhidden. `index`
    // holds its own copy, because a reference to the list's last element could change while the
    // list is being compacted.
    std::erase(engine.hidden_windows, *index);
    engine.set_active_document(*index);
  }
  return JsonValue();
}

CommandResult<JsonValue> view_ruler(Engine& engine, const JsonValue& params) {
  // The engine stores the opposite of `on`. Without the parameter, a hidden ruler gives `on` true
  // and so becomes visible, and the reverse.
  const bool on = arg_bool(params, "on").value_or(engine.hide_ruler);
  engine.hide_ruler = !on;
  JsonValue result = JsonValue::object();
  result.set("on", on);
  return result;
}

CommandResult<JsonValue> view_custom_views(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  JsonValue views = read_json_store_object(*doc->workbook, kCustomViewsStore);
  // One action runs per call, in the order save, show, delete; if several are given, the first of
  // these wins. With none, the call only returns the stored views.
  if (std::optional<std::string> name = arg_str(params, "save")) {
    const model::Sheet* sheet = doc->workbook->active();
    if (sheet == nullptr) return CommandError::no_workbook();
    views.set(*name, saved_view_of(*doc, *sheet));
    views.order_keys_deep();
    YXO_CMD_TRY(write_views_store(engine, views));
  } else if (std::optional<std::string> shown = arg_str(params, "show")) {
    const JsonValue* view = views.find(*shown);
    // An unknown name fails here, before any part of the current view has changed. Deleting an
    // unknown name is no error: the store is written back with the same views.
    if (view == nullptr) return CommandError::invalid_params("view.customViews", "no such view");
    const JsonValue copy = *view;
    YXO_CMD_TRY(show_custom_view(engine, copy));
  } else if (std::optional<std::string> removed = arg_str(params, "delete")) {
    std::erase_if(views.members(), [&removed](const JsonValue::Member& m) { return m.first == *removed; });
    YXO_CMD_TRY(write_views_store(engine, views));
  }
  // The document is fetched again and its store reread, so the reply reflects what the action
  // above stored.
  YXO_CMD_ASSIGN_OR_RETURN(const Document* after, engine.active_document_or_err());
  return read_json_store(*after->workbook, kCustomViewsStore);
}

CommandResult<JsonValue> view_new_window(Engine& engine, const JsonValue& /*params*/) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* active, engine.active_document_or_err());
  // A linked copy: the same snapshot and path, clean, with its own history.
  Document window = Document::open(model::Workbook(), active->path, active->display_name() + ":2");
  window.workbook = active->workbook;
  window.saved_workbook = active->workbook;
  window.selection = active->selection;
  window.calc = active->calc;
  window.scripts_trusted = active->scripts_trusted;
  // Everything needed from `active` has been copied by now, so nothing reads through that pointer
  // once the document list has grown.
  const std::size_t index = engine.add_document(std::move(window));
  JsonValue reply = JsonValue::object();
  reply.set("index", static_cast<std::uint64_t>(index));
  return reply;
}

CommandResult<JsonValue> view_hide_window(Engine& engine, const JsonValue& /*params*/) {
  YXO_CMD_TRY(engine.active_document_or_err());
  // Windows are recorded by their position in the document list, the same number
  // view_switch_windows reports and view_unhide_window takes. This entry must be added before the
  // search below, or the search could pick the window being hidden.
  engine.hidden_windows.push_back(engine.active_document_index());
  // Picks the first document that is not hidden: with three open and 0 just hidden, 1 becomes
  // active. A single document has no other to give way to, so it is listed as hidden but stays
  // active.
  if (engine.documents().size() > 1) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < engine.documents().size(); ++i) {
      if (std::find(engine.hidden_windows.begin(), engine.hidden_windows.end(), i) == engine.hidden_windows.end()) {
        next = i;
        break;
      }
    }
    engine.set_active_document(next);
  }
  return JsonValue();
}

CommandResult<JsonValue> view_switch_windows(Engine& engine, const JsonValue& /*params*/) {
  JsonValue list = JsonValue::array();
  // Hidden windows are listed too, marked by `hidden`, so that a caller can find the index to
  // unhide.
  for (std::size_t i = 0; i < engine.documents().size(); ++i) {
    JsonValue entry = JsonValue::object();
    entry.set("active", i == engine.active_document_index());
    entry.set("hidden", std::find(engine.hidden_windows.begin(), engine.hidden_windows.end(), i) !=
                            engine.hidden_windows.end());
    entry.set("index", static_cast<std::uint64_t>(i));
    entry.set("title", engine.documents()[i].display_name());
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace tabloom::engine
