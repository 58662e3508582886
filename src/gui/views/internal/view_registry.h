// The registry of dialogs and panes: one row per view, naming how it opens
// (its toolkit-free state, built from the opener's parameters), how the
// control channel confirms and cancels it. The panes of views/ keep their
// state and row in a folder of their own here and are in the registry from
// the start; the dialogs above add theirs as the program starts
// (`add_views`, dialogs/internal/dialog_views.h). A view's drawing lives
// beside the shell (shell/views/), the one place that may use the toolkit,
// which finds a view's body by its id. Opening an id that no row names is
// an error that names it, never an empty window.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;

// Handoff rows open what is drawn elsewhere: the File view, or the
// desktop's own file dialogs.
enum class ViewKind : std::uint8_t { Dialog, Pane, Handoff };

struct ViewRow {
  std::string_view id{};
  ViewKind kind = ViewKind::Dialog;
  // The English window title (a pane's caption), translated when drawn.
  std::string_view title{};
  // The command that OK runs with the dialog's values; empty: none.
  std::string_view submit{};
  // A pane: the name the pane host shows it under (`AppCommands::show_pane`).
  std::string_view pane{};
  // Builds the view's state from the opener's parameters: a dialog goes into
  // the context's dialog slot, a pane becomes the open pane. An error is what
  // the user is told, and nothing opens.
  core::Status (*open)(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params) = nullptr;
  // OK from the control channel; none: run `submit` with the dialog's values.
  core::Result<core::json::JsonValue> (*confirm)(const DialogContext& ctx) = nullptr;
  // Cancel from the control channel or the window; none: the dialog closes.
  core::Status (*cancel)(const DialogContext& ctx) = nullptr;
  // A form of fields built from the command's parameters: the shell draws
  // it with the generic form body unless it has a body of its own. The
  // bodies are the shell's (shell/internal/view_bodies.h), found by id.
  bool form = false;
};

// Every row; ids are unique. Rows stay where they are as rows are added.
const std::deque<ViewRow>& view_registry();
// Adds rows after those the registry holds: at start-up, before the views
// are looked up.
void add_views(std::span<const ViewRow> rows);
// Exact, case-sensitive; none for an unknown id.
const ViewRow* find_view(std::string_view id);
// The pane row shown under a pane name; none for an unknown name.
const ViewRow* find_pane(std::string_view pane);

// "There is no dialog or pane named “X”."
std::string unknown_view_text(std::string_view id);

// Makes the row's pane the open task pane, in place of any other: how the
// Watch Window, Selection and Format Chart panes open.
core::Status open_task_pane(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);

// Opens the view `id` names; an unknown id is an error naming it.
core::Status open_view(const DialogContext& ctx, std::string_view id, const core::json::JsonValue& params);

}  // namespace tabloom::gui
