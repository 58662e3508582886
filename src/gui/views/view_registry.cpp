// The registry's rows, the panes of views/ and those added at start-up, and
// opening a view by its id.
#include "gui/views/internal/view_registry.h"

#include <unordered_map>

#include "gui/internal/app_commands.h"
#include "gui/views/comments/comments.h"
#include "gui/views/format_chart/format_chart.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/invalid_draft/internal/invalid_draft.h"
#include "gui/views/pivot_fields/pivot_fields.h"
#include "gui/views/selection_pane/selection_pane.h"
#include "gui/views/watch/watch.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// The rows in the order they came, and an index by id; the panes of views/
// are there from the first look.
struct Registry {
  std::deque<ViewRow> rows;
  std::unordered_map<std::string_view, const ViewRow*> by_id;

  Registry() {
    for (const ViewRow& row : {invalid_draft_view(), comments_pane_view(), watch_pane_view(), selection_pane_view(),
                               format_chart_pane_view(), pivot_fields_pane_view()}) {
      add(row);
    }
  }

  void add(const ViewRow& row) {
    rows.push_back(row);
    by_id.emplace(rows.back().id, &rows.back());
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

const std::deque<ViewRow>& view_registry() { return registry().rows; }

void add_views(std::span<const ViewRow> rows) {
  Registry& r = registry();
  for (const ViewRow& row : rows) r.add(row);
}

const ViewRow* find_view(std::string_view id) {
  const Registry& r = registry();
  const auto it = r.by_id.find(id);
  return it == r.by_id.end() ? nullptr : it->second;
}

const ViewRow* find_pane(std::string_view pane) {
  for (const ViewRow& row : registry().rows) {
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

}  // namespace tabloom::gui
