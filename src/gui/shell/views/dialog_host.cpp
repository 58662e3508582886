// The dialog window: the open dialog is taken out of the dialog slot, its
// body draws inside a window of its kind's width, and the host decides what
// the frame's clicks and keys mean (gui/dialogs/host).
#include "gui/shell/internal/dialog_host.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/scroll_start.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

namespace {

// The windows inside `window` that scroll down, as they were drawn this frame.
void scrolling_lists(const ImGuiWindow& window, std::vector<DialogList>& out) {
  for (const ImGuiWindow* child : window.DC.ChildWindows) {
    if (child == nullptr || child->Hidden || !child->Active) continue;
    if (child->ScrollMax.y > 0.5f)
      out.push_back(DialogList{child->Scroll.y, child->ScrollMax.y, child->Pos.x, child->Pos.y, child->Size.x,
                               child->Size.y});
    scrolling_lists(*child, out);
  }
}

void draw_dialog_window(const DialogContext& ctx, const DisplayState& display) {
  std::optional<DialogState> taken = take_dialog(ctx);
  if (!taken) return;
  // While its long command runs the dialog is shown but takes nothing.
  const bool running = ctx.commands.long_run_active();
  DialogState d = std::move(*taken);
  DialogOutcome out;
  offer_grid_selection(ctx.engine, d);
  // F4 with the keyboard outside any text box (the user picked on the grid)
  // steps the picked reference; inside a reference box the box does it.
  if (key_pressed(Key::F4) && !ImGui::GetIO().WantTextInput) (void)cycle_picked_reference(d);
  // An Escape while the message box is up (or closing it) is the box's.
  out.escape = key_pressed(Key::Escape) && !ctx.messages.message_box && !d.message_was_open;
  // An Enter that dismisses the message box does not also confirm.
  out.enter_taken = ctx.messages.message_box.has_value() || d.message_was_open;
  // With a drop-down list of the dialog open, Escape and Enter are the
  // list's: Escape closes only the list, Enter takes its row.
  if (running || display.toolkit_keyboard.popup_open) {
    out.escape = false;
    out.enter_taken = true;
  }

  const i18n::TextScreen screen("Dialog: " + d.kind);
  const ViewRow* row = find_view(d.kind == "note" ? std::string_view("comment") : std::string_view(d.kind));
  // A dialog put in the slot without a row (a test's) shows its title as it
  // is, and only Cancel.
  const bool rowless = row == nullptr;
  const ui::ShownText shown_title = rowless                         ? ui::as_is(d.title, ui::AsIs::Id)
                                    : d.title == i18n::kProductName ? ui::as_is(d.title, ui::AsIs::Product)
                                                                    : ui::tr(d.title);
  // Fields, check boxes and radio buttons outlined in the idle widgets'
  // border of the palette, so they read as fields on the window's fill.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  const int metrics = ui::push_widget_metrics();
  const UiFont heading = title_heading_font(shown_title.shown());
  const float width = dialog_window_width(ctx.ui_state, display, d, heading_title_bar_width(shown_title, heading, true));
  ImGui::SetNextWindowPos(ImVec2(display.window_size.first / 2, display.window_size.second / 2 - 40), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  // No taller than keeps its title bar and its buttons inside the program's
  // window where it stands (its body scrolls then).
  const float low = dialog_window_min_height(ctx.ui_state, d);
  const float high = dialog_window_max_height(display, low);
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, low), ImVec2(width, high > 0 ? high : FLT_MAX));
  const std::string id = "dialog." + d.kind;
  const std::string title = heading.bold_face ? "###" + id : ui::window_title(shown_title, id);
  // Each opening shows its lists from their top (on its first frame, which
  // has no window area yet); a dialog returned to from one it opened goes
  // on where it was.
  if (!d.window_area) scroll_window_to_start(title);
  ImGui::Begin(title.c_str(), &out.window_open,
               ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  if (heading.bold_face) draw_heading_title(shown_title, heading, true);
  else ui::draw_window_title(shown_title, true);
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  d.window_area = std::array<float, 4>{pos.x, pos.y, size.x, size.y};
  DialogFrame frame{ctx, display, d, out};
  begin_dialog_controls();
  ImGui::BeginDisabled(running);
  if (d.pick.collapsed) {
    draw_reference_bar(frame);  // only the bar, so the grid shows
  } else if (DialogBody body = row != nullptr ? dialog_body_of(*row) : nullptr; body != nullptr) {
    body(frame);
  } else if (ui::button(ui::tr("Cancel"))) {
    frame.outcome.keep_open = false;
  }
  ImGui::EndDisabled();
  end_dialog_controls();
  std::vector<DialogList> lists;
  scrolling_lists(*ImGui::GetCurrentWindowRead(), lists);
  note_dialog_lists(std::move(lists));
  d.last_frame.too_wide = ImGui::GetScrollMaxX() > 0.5f;
  d.last_frame.too_tall = ImGui::GetScrollMaxY() > 0.5f;
  d.last_frame.appearing = ImGui::IsWindowAppearing();
  if (d.last_frame.appearing || !d.last_frame.too_tall) {
    d.fields_fit.frames_at_step = 0;
  } else if (++d.fields_fit.frames_at_step > 2 && d.fields_fit.step < 2) {
    ++d.fields_fit.step;
    d.fields_fit.frames_at_step = 0;
  }
  ImGui::End();
  ui::pop_widget_metrics(metrics);
  ImGui::PopStyleVar();
  // A run the body started keeps the dialog until it has answered.
  if (ctx.commands.long_run_active()) {
    out.keep_open = true;
    out.window_open = true;
    out.submitted = false;
  }
  d.message_was_open = ctx.messages.message_box.has_value();
  (void)finish_dialog_frame(ctx, std::move(d), std::move(out));
}

// The long command's progress over the dialog: its step, a bar and Cancel,
// in the dialogs' widget metrics and under a title in their heading style,
// as wide as the whole title needs.
void draw_long_run_window(WorkerJobs& workers, const DisplayState& display) {
  const std::optional<LongRunProgress> p = long_run_progress(workers);
  if (!p) return;
  const i18n::TextScreen screen("Progress");
  const ui::ShownText shown_title = ui::tr(p->title);
  const int metrics = ui::push_widget_metrics();
  const UiFont heading = title_heading_font(shown_title.shown());
  const float width = std::max(320 * ImGui::GetIO().FontGlobalScale, heading_title_bar_width(shown_title, heading, false));
  ImGui::SetNextWindowPos(ImVec2(display.window_size.first / 2, display.window_size.second / 2),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(width, 0));
  ImGui::SetNextWindowFocus();
  const std::string title = heading.bold_face ? std::string("###long_run") : ui::window_title(shown_title, "long_run");
  ImGui::Begin(title.c_str(), nullptr,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize);
  if (heading.bold_face) draw_heading_title(shown_title, heading, false);
  else ui::draw_window_title(shown_title, false);
  ui::label(ui::as_is(p->text, ui::AsIs::Message));
  const float fraction =
      p->total == 0 ? 0.0f : static_cast<float>(static_cast<double>(std::min(p->done, p->total)) / static_cast<double>(p->total));
  ImGui::ProgressBar(fraction, ImVec2(-1, 0), "");
  ImGui::BeginDisabled(p->stopping);
  if (ui::button(ui::tr("Cancel"), "long_run.cancel")) cancel_long_run(workers);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  note_long_run_cancel(workers, Rect{a.x, a.y, b.x - a.x, b.y - a.y});
  ImGui::EndDisabled();
  ImGui::End();
  ui::pop_widget_metrics(metrics);
}

}  // namespace

void draw_dialog(const DialogContext& ctx, WorkerJobs& workers, const DisplayState& display) {
  draw_dialog_window(ctx, display);
  draw_long_run_window(workers, display);
}

}  // namespace tabloom::gui
