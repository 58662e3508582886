// The registry's rows, gathered from the views' folders, and the operations
// every view shares: opening by id, OK and Cancel.
#include "gui/views/internal/view_registry.h"

#include <unordered_map>

#include "gui/dialogs/catalogue/internal/catalogue.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/internal/dedicated.h"
#include "gui/internal/app_commands.h"
#include "gui/views/comments/comments.h"
#include "gui/views/format_chart/format_chart.h"
#include "gui/views/handoffs/handoffs.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/invalid_draft/internal/invalid_draft.h"
#include "gui/views/pivot_fields/pivot_fields.h"
#include "gui/views/selection_pane/selection_pane.h"
#include "gui/views/watch/watch.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

const std::vector<ViewRow>& rows() {
  static const std::vector<ViewRow> all = [] {
    std::vector<ViewRow> r = {invalid_draft_view(),  comments_pane_view(),     watch_pane_view(),
                              selection_pane_view(), format_chart_pane_view(), pivot_fields_pane_view()};
    for (std::vector<ViewRow> group :
         {catalogue_views(), dedicated_dialog_views(), data_tool_dialog_views(), handoff_views()}) {
      r.insert(r.end(), group.begin(), group.end());
    }
    return r;
  }();
  return all;
}

}  // namespace

std::span<const ViewRow> view_registry() { return rows(); }

const ViewRow* find_view(std::string_view id) {
  static const std::unordered_map<std::string_view, const ViewRow*> by_id = [] {
    std::unordered_map<std::string_view, const ViewRow*> m;
    for (const ViewRow& row : rows()) m.emplace(row.id, &row);
    return m;
  }();
  const auto it = by_id.find(id);
  return it == by_id.end() ? nullptr : it->second;
}

const ViewRow* find_pane(std::string_view pane) {
  for (const ViewRow& row : rows()) {
    if (row.kind == ViewKind::Pane && row.pane == pane) return &row;
  }
  return nullptr;
}

std::string unknown_view_text(std::string_view id) {
  return "There is no dialog or pane named \u201c" + std::string(id) + "\u201d.";
}

core::Status open_task_pane(const DialogContext& ctx, const ViewRow& row, const JsonValue&) {
  ctx.commands.show_pane(std::string(row.pane));
  return core::ok_status();
}

core::Status open_view(const DialogContext& ctx, std::string_view id, const JsonValue& params) {
  const ViewRow* row = find_view(id);
  if (row == nullptr) return core::make_error(unknown_view_text(id));
  // A pane replaces the open dialog, as any other dialog would.
  if (row->kind == ViewKind::Pane) ctx.dialog.reset();
  return row->open(ctx, *row, params);
}

core::Result<JsonValue> confirm_open_dialog(const DialogContext& ctx) {
  if (!ctx.dialog) return core::make_error("no dialog is open");
  const ViewRow* row = find_view(ctx.dialog->kind);
  if (row != nullptr && row->confirm != nullptr) return row->confirm(ctx);
  return submit_dialog(ctx);
}

// Cancel goes through the host, so a child dialog hands back to its parent.
core::Status cancel_open_dialog(const DialogContext& ctx) {
  if (!ctx.dialog) return core::ok_status();
  const ViewRow* row = find_view(ctx.dialog->kind);
  if (row != nullptr && row->cancel != nullptr) return row->cancel(ctx);
  std::optional<DialogState> d = take_dialog(ctx);
  DialogOutcome out;
  out.keep_open = false;
  (void)finish_dialog_frame(ctx, std::move(*d), std::move(out));
  return core::ok_status();
}

}  // namespace tabloom::gui
