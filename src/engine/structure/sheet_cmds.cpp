// The sheet-level commands: home.insertSheet, home.deleteSheet,
// sheet.rename, sheet.move (move or copy), sheet.tabColor, sheet.hide and
// sheet.unhide. Every one of them is refused on a workbook whose structure
// is protected, since each changes the sheet list or how it is shown.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/format/internal/style_pipeline.h"
#include "engine/internal/args.h"
#include "engine/structure/internal/sheet_edits.h"
#include "engine/structure/internal/sheet_handlers.h"
#include "model/color.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Carries out the commands that add, delete, rename, move, copy, colour, hide and show sheets.
// Each one resolves its arguments and tests the workbook's protection first, then changes the
// workbook inside a `run_edit` body, so a refused command changes nothing. Inserting and deleting
// also update the document's `sheet_selections`, a list matched to the sheets by index, once the
// edit has succeeded. Showing a sheet without naming one makes no edit and asks the host for a
// dialog instead.
constexpr const char kWorkbookProtected[] = "The workbook is protected and cannot be changed.";
constexpr const char kOneVisible[] = "A workbook must contain at least one visible worksheet.";

// A non-negative JSON integer; anything else counts as absent.
std::optional<std::uint64_t> arg_index(const JsonValue& params, std::string_view key) {
  if (!params.is_object()) return std::nullopt;
  const JsonValue* v = params.find(key);
  if (v == nullptr || !v->is_number() || v->as_number().kind != core::json::Number::Kind::U64)
    return std::nullopt;
  return v->as_number().u;
}

// The gate the commands pass before editing; it also fails when no document is active. The pointer
// is read-only and borrowed from the document, so it serves for the checks, while changes go
// through the edit context.
CommandResult<const model::Workbook*> unprotected_workbook(const Engine& engine) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  if (doc->workbook->protected_structure) return CommandError::failed(kWorkbookProtected);
  return doc->workbook.get();
}

std::size_t visible_sheets(const model::Workbook& wb) {
  std::size_t n = 0;
  // The comparison adds 0 or 1 for each sheet.
  for (std::size_t i = 0; i < wb.sheet_count(); ++i)
    n += wb.sheet(i)->visibility == model::Visibility::Visible;
  return n;
}

// The tab colour: none for the automatic colour and for unreadable values.
std::optional<model::Color> tab_color_arg(const JsonValue& params) {
  const JsonValue* v = params.is_object() ? params.find("color") : nullptr;
  // None has two sources here, a missing or unreadable value and the automatic colour.
  // `tab_color_command` stores it either way, which clears the sheet's own tab colour.
  std::optional<model::Color> c = v != nullptr ? parse_color_arg(v) : std::nullopt;
  if (c && c->is_auto()) return std::nullopt;
  return c;
}

}  // namespace

CommandResult<JsonValue> insert_sheet_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const model::Workbook* wb, unprotected_workbook(engine));
  // A generated name is used only when the caller gives none, and both kinds pass the same name
  // check below.
  const std::string name = arg_str(params, "name").value_or(wb->unused_sheet_name());
  if (core::Status s = wb->check_sheet_name(name, std::nullopt); !s.ok())
    return CommandError::failed(s.error());
  // Without `before` the new sheet goes right after the active one: with sheet 2 active the
  // position is 3.
  const std::uint64_t position = arg_index(params, "before").value_or(wb->active_sheet + 1);
  // Filled in by the edit body with the index `insert_sheet_edit` reports. The selection list and
  // the reply use this index, not the requested position.
  std::uint64_t placed = 0;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    placed = insert_sheet_edit(ctx, position, name);
    return ok_null();
  }));
  Document* doc = engine.active_document_mut();
  // The selection list may be shorter than the sheet list, so the position is capped at its end to
  // keep the iterator valid.
  const std::size_t at = std::min<std::size_t>(placed, doc->sheet_selections.size());
  // The new sheet gets its own entry, starting at the first cell. Without it, every later sheet
  // would take over the selection of its neighbour.
  doc->sheet_selections.insert(doc->sheet_selections.begin() + static_cast<std::ptrdiff_t>(at),
                               Selection::at_cell(0, 0));
  JsonValue out = JsonValue::object();
  out.set_ordered("index", placed);
  out.set_ordered("name", name);
  return out;
}

CommandResult<JsonValue> delete_sheet_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const model::Workbook* wb, unprotected_workbook(engine));
  if (visible_sheets(*wb) < 2) return CommandError::failed(kOneVisible);
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) { return delete_sheet_edit(ctx, index); }));
  Document* doc = engine.active_document_mut();
  // The deleted sheet's entry is removed so that later entries still match their sheets. A sheet
  // beyond the end of the list has no entry to remove.
  if (index < doc->sheet_selections.size()) {
    doc->sheet_selections.erase(doc->sheet_selections.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return ok_null();
}

CommandResult<JsonValue> rename_sheet_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t index, resolve_sheet(engine, params));
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params("sheet.rename", "missing `name`");
  YXO_CMD_ASSIGN_OR_RETURN(const model::Workbook* wb, unprotected_workbook(engine));
  // The sheet's own index goes along with the name, whereas an insertion passes none because its
  // sheet does not exist yet.
  if (core::Status s = wb->check_sheet_name(*name, index); !s.ok()) return CommandError::failed(s.error());
  return run_edit(engine, [&](EditContext& ctx) { return rename_sheet_edit(ctx, index, *name); });
}

CommandResult<JsonValue> move_sheet_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t from, resolve_sheet(engine, params));
  const bool copy = arg_bool(params, "copy").value_or(false);
  const std::optional<std::uint64_t> to = arg_index(params, "to");
  // There is no default target. Since `arg_index` takes only non-negative integers, a negative
  // `to` is also reported as missing, while 0 is a valid position.
  if (!to) return CommandError::invalid_params("sheet.move", "missing `to`");
  // Only the check is needed here, so the returned workbook is not kept.
  YXO_CMD_TRY(unprotected_workbook(engine));
  return run_edit(engine, [&](EditContext& ctx) { return move_sheet_edit(ctx, from, *to, copy); });
}

CommandResult<JsonValue> tab_color_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t index, resolve_sheet(engine, params));
  const std::optional<model::Color> color = tab_color_arg(params);
  YXO_CMD_TRY(unprotected_workbook(engine));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    // The sheet is looked up again by index in the edit's own workbook, because the edit must
    // write through its context.
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, index));
    sheet->tab_color = color;
    return ok_null();
  });
}

CommandResult<JsonValue> hide_sheet_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const model::Workbook* wb, unprotected_workbook(engine));
  if (visible_sheets(*wb) <= 1) return CommandError::failed(kOneVisible);
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, index));
    sheet->visibility = model::Visibility::Hidden;
    model::Workbook& w = ctx.workbook;
    // Hiding the active sheet hands activity to the first visible sheet from the front. The sheet
    // was marked hidden above, so the search passes over it. With sheet 0 hidden and sheets 1 and
    // 2 visible, hiding sheet 1 activates sheet 2. The visible-sheet check before the edit ensures
    // that one is found.
    if (w.active_sheet == index) {
      w.active_sheet = 0;
      for (std::size_t i = 0; i < w.sheet_count(); ++i) {
        if (w.sheet(i)->visibility == model::Visibility::Visible) {
          w.active_sheet = i;
          break;
        }
      }
    }
    return ok_null();
  });
}

CommandResult<JsonValue> unhide_sheet_command(Engine& engine, const JsonValue& params) {
  // Without a `sheet` argument, the names of the hidden sheets are collected and sent to the host,
  // which opens the dialog to choose from.
  if (!params.is_object() || params.find("sheet") == nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    JsonValue names = JsonValue::array();
    for (std::size_t i = 0; i < doc->workbook->sheet_count(); ++i) {
      const model::Sheet& s = *doc->workbook->sheet(i);
      if (s.visibility == model::Visibility::Hidden) names.push_back(JsonValue(s.name));
    }
    // With nothing to choose from, the command fails instead of opening an empty dialog.
    if (names.items().empty()) return CommandError::failed("No sheets are hidden.");
    JsonValue payload = JsonValue::object();
    payload.set_ordered("sheets", std::move(names));
    engine.push_host_request(HostRequest::open_dialog("unhideSheet", std::move(payload)));
    return ok_null();
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t index, resolve_sheet(engine, params));
  YXO_CMD_TRY(unprotected_workbook(engine));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, index));
    sheet->visibility = model::Visibility::Visible;
    // The sheet just shown also becomes the active one.
    ctx.workbook.active_sheet = index;
    return ok_null();
  });
}

}  // namespace tabloom::engine
