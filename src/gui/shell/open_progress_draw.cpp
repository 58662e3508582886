// The progress window of a workbook file being read on a worker: the file's
// name, a bar that moves while the reader works (it does not say how far it
// is) and Cancel.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/state/internal/open_job.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/state/internal/workbook_session.h"
#include "gui/shell/internal/draw.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/widgets.h"

namespace tabloom::gui {

namespace {

constexpr float kWindowWidth = 360.0f;
constexpr float kBarHeight = 8.0f;  // interface points
constexpr double kSweepMs = 1600.0;  // one pass of the moving block across the bar
constexpr float kBlockShare = 0.3f;  // the block's width, as a share of the bar's

// The bar: its track, and a block sweeping across it by the clock. Returns where it was drawn.
Rect draw_sweeping_bar(double elapsed_ms) {
  const float width = ImGui::GetContentRegionAvail().x;
  const float height = kBarHeight * ImGui::GetIO().FontGlobalScale;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, height));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(at, ImVec2(at.x + width, at.y + height), ImGui::GetColorU32(ImGuiCol_FrameBg),
                    height / 2);
  const float phase = static_cast<float>(std::fmod(elapsed_ms < 0 ? 0.0 : elapsed_ms, kSweepMs) / kSweepMs);
  const float block = width * kBlockShare;
  // From wholly left of the track to wholly right of it, clipped to the track.
  const float left = at.x - block + phase * (width + block);
  dl->PushClipRect(at, ImVec2(at.x + width, at.y + height), true);
  dl->AddRectFilled(ImVec2(left, at.y), ImVec2(left + block, at.y + height),
                    ImGui::GetColorU32(ImGuiCol_PlotHistogram), height / 2);
  dl->PopClipRect();
  return Rect{at.x, at.y, width, height};
}

}  // namespace

void draw_open_progress(WorkerJobs& workers, UserMessages& messages, WindowRequests& window, const FrameClock& clock,
                        const DisplayState& display) {
  const std::optional<OpenJobProgress> p = open_job_progress(workers);
  if (!p) return;
  // In the dialogs' widget metrics and under a title in their heading
  // style, as wide as the whole title needs.
  const i18n::TextScreen screen("Opening");
  const ui::ShownText shown_title = ui::tr("Open");
  const int metrics = ui::push_widget_metrics();
  const UiFont heading = title_heading_font(shown_title.shown());
  const float width =
      std::max(kWindowWidth * ImGui::GetIO().FontGlobalScale, heading_title_bar_width(shown_title, heading, false));
  ImGui::SetNextWindowPos(ImVec2(display.window_size.first / 2, display.window_size.second / 2),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(width, 0));
  ImGui::SetNextWindowFocus();
  const std::string title = heading.bold_face ? std::string("###open_job") : ui::window_title(shown_title, "open_job");
  ImGui::Begin(title.c_str(), nullptr,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize);
  if (heading.bold_face) draw_heading_title(shown_title, heading, false);
  else ui::draw_window_title(shown_title, false);
  ui::label(ui::as_is(p->name, ui::AsIs::FileName));
  const Rect bar = draw_sweeping_bar(clock.frame_started_at - p->started_at_ms);
  if (ui::button(ui::tr("Cancel"), "open_job.cancel")) {
    cancel_open_job(workers, messages, window, clock);
  } else if (!ImGui::IsWindowAppearing()) {
    // Where it is drawn once placed: the toolkit measures a new window in
    // its first frame and places it in the next.
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_open_job_drawn(workers, bar, Rect{a.x, a.y, b.x - a.x, b.y - a.y});
  }
  ImGui::End();
  ui::pop_widget_metrics(metrics);
}

}  // namespace tabloom::gui
