// The side panes' host: the docked frames at the right of the grid, each
// with a title row (its caption on as many lines as it needs) and its Close
// button, a scrolling body where the registered pane's body is drawn
// (shell/views/), and a grip at its left edge that resizes it from 96
// points to half the window (at least 300 pixels). Its sizes are points at
// the interface size.
#include "gui/shell/internal/side_panes.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/panes/internal/task_panes.h"
#include "gui/panes/pivot_fields/internal/pivot_fields.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/scroll_start.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/shell/internal/widgets.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

namespace {

// A pane docked at the right edge of the area, as wide as the user last
// made it, in points at the interface size.
struct PaneFrame {
  const char* id;
  float width;
};

constexpr float kTitleRow = 30.0f;
// The title's bold size and the Close button's side, in points.
constexpr float kTitlePoints = 15.0f;
constexpr float kCloseSide = 22.0f;
constexpr float kGrip = 6.0f;
// The body's inner margin on either side.
constexpr float kBodyMargin = 10.0f;

// The name a pane's controls and its texts go by: its row's id, except the
// Comments pane's, which keeps its pane name ("comments") while the row is
// "commentsPane" because "comments" is the dialog listing the comments.
std::string pane_control_prefix(const ViewRow& row) {
  return std::string(row.pane == "comments" ? row.pane : row.id);
}

// The title row: the pane's caption in bold, broken into lines short of the
// Close button where it is too long for one (the row grows to hold them);
// its height in pixels. `z` is the interface size.
float pane_title_row(PaneHost& panes, const ViewRow& row, const PaneFrame& frame, float z) {
  const ImVec2 origin = ImGui::GetWindowPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float close_side = kCloseSide * z;
  const float close_x = origin.x + frame.width * z - close_side - 6 * z;
  const float left = origin.x + 12 * z;
  const ui::ShownText title = ui::tr(row.title);
  const UiFont title_font = ui_drawn_font(kTitlePoints, true, title.shown());
  const i18n::TextScreen screen("Pane: " + pane_control_prefix(row));
  const std::vector<ui::ShownText> lines =
      ui::text_lines(title_font.font, title_font.pixels, title, std::max(close_x - 2 - left, title_font.pixels));
  const float line_step = title_font.pixels * 1.15f;
  const float text_h = title_font.pixels + line_step * static_cast<float>(lines.size() - 1);
  const float height = std::max(kTitleRow * z, text_h + 12 * z);
  dl->PushClipRect(origin, ImVec2(close_x - 2, origin.y + height), true);
  float y = origin.y + (height - text_h) / 2;
  for (const ui::ShownText& line : lines) {
    ui::text_at(dl, title_font.font, title_font.pixels, left, y, ImGui::GetColorU32(ImGuiCol_Text), line);
    // Without a bold face, a second pass one pixel over thickens it.
    if (!title_font.bold_face) {
      ui::text_at(dl, title_font.font, title_font.pixels, left + 1, y, ImGui::GetColorU32(ImGuiCol_Text), line);
    }
    y += line_step;
  }
  dl->PopClipRect();
  // The title row names the pane for assistive technology.
  panes.pane_controls.push_back(PaneControl{pane_control_prefix(row) + ".title", std::string(title.shown()),
                                            Rect{origin.x, origin.y, frame.width * z, height}});
  // Close, in the secondary text colour, centred on the first line.
  ImGui::SetCursorScreenPos(ImVec2(close_x, origin.y + (std::min(height, kTitleRow * z) - close_side) / 2));
  return height;
}

// Draws a pane frame at the right of the area; returns the area left of it.
// `close` runs when the title row's Close button is clicked.
template <typename Close, typename Body>
Rect pane_at_right(PaneHost& panes, Rect area, PaneFrame& frame, bool dark, const ViewRow& row, Close&& close, Body&& body) {
  const float z = std::max(ImGui::GetIO().FontGlobalScale, 0.25f);
  const float max_w = std::max(area.w / 2, 300.0f) / z;
  frame.width = std::clamp(frame.width, kMinPaneWidth, std::max(max_w, kMinPaneWidth));
  const float width = frame.width * z;
  ImGui::SetNextWindowPos(ImVec2(area.x + area.w - width, area.y));
  ImGui::SetNextWindowSize(ImVec2(width, area.h));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10 * z, 6 * z));
  const int metrics = ui::push_widget_metrics();
  const Palette& p = Palette::of(dark);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour(p.surface));
  ImGui::PushStyleColor(ImGuiCol_Text, im_colour(p.text));
  // A pane opened again shows its lists from their top.
  scroll_window_to_start_on_opening(frame.id);
  ImGui::Begin(frame.id, nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  const ImVec2 origin = ImGui::GetWindowPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  panes.pane_controls.push_back(
      PaneControl{pane_control_prefix(row) + ".pane", "", Rect{origin.x, origin.y, width, area.h}});
  const float title_row = pane_title_row(panes, row, frame, z);
  const IconColor secondary = icon_colour(im_colour(p.text_secondary));
  if (icon_button(Icon::Close, secondary, ui::tr("Close"), kCloseSide * z, kCloseSide * z, dark).clicked) close();
  note_pane_control(panes, pane_control_prefix(row) + ".close", "Close");
  dl->AddLine(ImVec2(origin.x, origin.y + title_row), ImVec2(origin.x + width, origin.y + title_row),
              im_colour(p.separator));
  // The body scrolls under the title row.
  ImGui::SetCursorScreenPos(ImVec2(origin.x + kBodyMargin * z, origin.y + title_row + 6 * z));
  ImGui::BeginChild("##body", ImVec2(width - 2 * kBodyMargin * z, area.h - title_row - 10 * z), false);
  body();
  ImGui::EndChild();
  // The grip along the left edge, which lies in the window's padding: the
  // window's own clip rectangle would leave only its last point hoverable.
  ImGui::PushClipRect(origin, ImVec2(origin.x + kGrip * z, origin.y + area.h), false);
  ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y));
  ImGui::InvisibleButton("##grip", ImVec2(kGrip * z, area.h));
  ImGui::PopClipRect();
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  if (ImGui::IsItemActive()) {
    frame.width = std::clamp(frame.width - ImGui::GetIO().MouseDelta.x / z, kMinPaneWidth, std::max(max_w, kMinPaneWidth));
  }
  note_pane_control(panes, pane_control_prefix(row) + ".grip", "");
  dl->AddLine(ImVec2(origin.x + 0.5f, origin.y), ImVec2(origin.x + 0.5f, origin.y + area.h),
              im_colour(p.separator));
  ImGui::End();
  ImGui::PopStyleColor(2);
  ui::pop_widget_metrics(metrics);
  ImGui::PopStyleVar();
  return Rect{area.x, area.y, area.w - width, area.h};
}

}  // namespace

// Dimmed and wrapped at the pane's right edge, so that a sentence is read whole.
void pane_label(const i18n::ShownText& text) {
  ui::label_disabled_wrapped(text, 0);
}

std::string pane_value_text(const core::json::JsonValue& v) {
  return v.is_string() ? v.as_string() : core::json::to_string(v);
}

void note_pane_control(PaneHost& panes, std::string name, std::string_view label) {
  const ImVec2 a = ImGui::GetItemRectMin();
  const ImVec2 b = ImGui::GetItemRectMax();
  panes.pane_controls.push_back(PaneControl{std::move(name), std::string(label), Rect{a.x, a.y, b.x - a.x, b.y - a.y}});
}

void pane_error_line(const PaneHost& panes, bool dark) {
  if (!panes.pane_error) return;
  ImGui::PushStyleColor(ImGuiCol_Text, im_colour(Palette::of(dark).notices.danger));
  ui::label_wrapped(ui::as_is(*panes.pane_error, ui::AsIs::Message), ImGui::GetContentRegionAvail().x);
  ImGui::PopStyleColor();
}

bool run_pane_command(PaneHost& panes, AppCommands& commands, std::string_view command, core::json::JsonValue params) {
  core::Result<core::json::JsonValue> r = commands.run_engine_command(command, std::move(params));
  if (!r.ok()) {
    panes.pane_error = r.error();
    return false;
  }
  panes.pane_error.reset();
  return true;
}

Rect show_side_panes(const PaneParts& parts, Rect area, bool dark) {
  static PaneFrame task_frame{"task_pane", 300};
  static PaneFrame pivot_frame{"pivot_pane", 280};
  // The PivotTable whose pane the user closed: it stays closed until the
  // active cell leaves that PivotTable.
  static std::optional<std::pair<std::uint64_t, std::string>> pivot_closed;
  PaneHost& panes = parts.panes;
  const engine::Engine& engine = parts.ctx.engine;
  AppCommands& commands = parts.ctx.commands;
  panes.pane_controls.clear();
  if (std::optional<std::string> pane = decide_task_pane(panes, engine, commands)) {
    const ViewRow* row = find_pane(*pane);
    const ViewBody* body = row != nullptr ? find_view_body(row->id) : nullptr;
    if (body != nullptr && body->pane != nullptr) {
      const auto close = [&] { close_task_pane(panes, engine, commands); };
      area = pane_at_right(panes, area, task_frame, dark, *row, close, [&parts, row, body] {
        const i18n::TextScreen screen("Pane: " + pane_control_prefix(*row));
        body->pane(parts);
      });
    }
  }
  const std::optional<std::string> pivot = pivot_at_active_cell(engine);
  const engine::Document* doc = engine.active_document();
  const std::optional<std::pair<std::uint64_t, std::string>> at =
      pivot && doc != nullptr ? std::optional(std::pair{doc->id, *pivot}) : std::nullopt;
  if (pivot_closed != at) pivot_closed.reset();
  if (at && !pivot_closed) {
    const ViewRow* row = find_pane("pivotFields");
    const ViewBody* body = row != nullptr ? find_view_body(row->id) : nullptr;
    if (body != nullptr && body->pane != nullptr && pivot_pane_model(commands, engine, *pivot) != nullptr) {
      area = pane_at_right(panes, area, pivot_frame, dark, *row, [&at] { pivot_closed = at; }, [&parts, row, body] {
        const i18n::TextScreen screen("Pane: " + pane_control_prefix(*row));
        body->pane(parts);
      });
    }
  }
  return area;
}

}  // namespace tabloom::gui
