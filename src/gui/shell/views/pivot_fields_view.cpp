// The PivotTable Fields pane's body: the field check boxes, the four areas
// (each item a menu button that can be dragged to another area, fields
// dragged from the list too), and Refresh, Calculated Field… and Report
// Layout. It draws from the model kept per revision.
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/pane_host.h"
#include "gui/state/internal/user_messages.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/panes/internal/task_panes.h"
#include "gui/panes/pivot_fields/internal/pivot_fields.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/pivot_fields/pivot_fields.h"

namespace tabloom::gui {

namespace {

// Draws the pane afresh each frame from a copy of the pivot's model and gathers what the user did
// into one optional PivotAction. The check boxes, drops, bottom buttons and layout list fill that
// slot, and draw_pivot_fields_pane runs it after the last control is drawn. The item menus are the
// exception: they run their command on the spot. A drag travels as a string that pivot_drag_source
// writes and pivot_drop_target splits again, so both must agree on this type name and on the tab
// between the parts.
constexpr const char* kPivotDragType = "pivot_field";

ImU32 pivot_colour(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// The payload: the area it comes from ("" for the field list), a tab, the name.
void pivot_drag_source(std::string_view from, const std::string& name) {
  // ImGui ties the source to the item submitted last, so this has to be called after the control
  // that is to be dragged. EndDragDropSource may run only when this returned true.
  if (!ImGui::BeginDragDropSource()) return;
  const std::string payload = std::string(from) + "\t" + name;
  // ImGui copies the bytes, so the local string may go away. No terminating zero is sent: "Region"
  // dragged from the list is a tab plus six letters, 7 bytes, and the reader relies on DataSize.
  ImGui::SetDragDropPayload(kPivotDragType, payload.data(), payload.size());
  ui::label(ui::as_is(name, ui::AsIs::Name));
  ImGui::EndDragDropSource();
}

// Gives a value in the one frame in which the mouse button is released over the last item; while a
// drag merely hovers, AcceptDragDropPayload returns null and the result stays empty.
std::optional<std::pair<std::string, std::string>> pivot_drop_target() {
  std::optional<std::pair<std::string, std::string>> out;
  if (!ImGui::BeginDragDropTarget()) return out;
  if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kPivotDragType)) {
    const std::string text(static_cast<const char*>(p->Data), static_cast<std::size_t>(p->DataSize));
    // The first tab splits the text, so a tab inside a field name stays in the name, as long as
    // area keys hold none. "\tRegion" gives "" and "Region".
    const std::size_t tab = text.find('\t');
    if (tab != std::string::npos) out = std::pair{text.substr(0, tab), text.substr(tab + 1)};
  }
  ImGui::EndDragDropTarget();
  return out;
}

void pivot_menu(const PaneParts& parts, const std::string& pivot, std::string_view area, const std::string& item) {
  for (const PivotAction& a : pivot_item_menu(pivot, area, item)) {
    // An entry with an empty command stands for a separator line and can't be chosen.
    if (a.command.empty()) {
      ImGui::Separator();
    } else if (ui::selectable(ui::tr(a.label), false, a.label)) {
      (void)run_pivot_action(parts.ctx.commands, parts.ctx.messages, a);
    }
  }
}

// Sets `dropped` only when something lands on this box; otherwise an action gathered earlier in
// the frame stays as it was.
void pivot_area_box(const PaneParts& parts, const std::string& pivot, const PivotArea& area, const Palette& palette,
                    std::optional<PivotAction>& dropped) {
  strong_text(ui::tr(std::string(area.label)));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, pivot_colour(palette.chrome_bg));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 4.0f);
  // In points at the interface size, so that at 200 % a box holds as many fields.
  const float z = ImGui::GetIO().FontGlobalScale;
  // Room for 24 points an item plus 8, but at least 60, so that an empty area can still be hit by
  // a drop. Two items need 56 and get 60; three get 80, or 160 at a scale of 2.
  const float h = std::max(60.0f, 24.0f * static_cast<float>(area.items.size()) + 8.0f) * z;
  const std::string id = "area." + std::string(area.key);
  if (ImGui::BeginChild(id.c_str(), ImVec2(0, h), true)) {
    for (std::size_t i = 0; i < area.items.size(); ++i) {
      const std::string& item = area.items[i];
      // The index keeps the buttons and popups of one box apart, since they all use the same id
      // strings. OpenPopup and BeginPopup must both stay inside this scope to mean the same popup.
      ImGui::PushID(static_cast<int>(i));
      ImGui::PushStyleColor(ImGuiCol_Button, pivot_colour(palette.input_bg));
      ImGui::PushStyleColor(ImGuiCol_Text, pivot_colour(palette.text));
      const std::string caption = item + " \xE2\x96\xBE";
      if (ui::button(ui::as_is(caption, ui::AsIs::Name), "item", ImGui::GetContentRegionAvail().x, 20 * z))
        ImGui::OpenPopup("pivot_item_menu");
      // Popped before the popup begins, so that the menu isn't drawn in the item's button and text
      // colours.
      ImGui::PopStyleColor(2);
      pivot_drag_source(area.key, item);
      if (ImGui::BeginPopup("pivot_item_menu")) {
        pivot_menu(parts, pivot, area.key, item);
        ImGui::EndPopup();
      }
      ImGui::PopID();
    }
    ImGui::Dummy(ImGui::GetContentRegionAvail());
  }
  // EndChild is due even when BeginChild returned false, so it stands outside the if. It also
  // makes the whole box the last item, which the drop target below needs.
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  note_pane_control(parts.panes, "pivotFields.area." + std::string(area.key), area.label);
  if (std::optional<std::pair<std::string, std::string>> drop = pivot_drop_target()) {
    // An empty area key means the field list, which pivot_drop takes as no source area. The view
    // points into `drop`, which lives until the end of this block.
    const std::optional<std::string_view> from =
        drop->first.empty() ? std::nullopt : std::optional<std::string_view>(drop->first);
    dropped = pivot_drop(pivot, drop->second, from, area.key);
  }
}

}  // namespace

// Leaves the pane's body empty when no pivot is found at the active cell or no model comes back
// for it.
void draw_pivot_fields_pane(const PaneParts& parts) {
  const std::optional<std::string> name = pivot_at_active_cell(parts.ctx.engine);
  if (!name) return;
  const PivotPaneModel* model = pivot_pane_model(parts.ctx.commands, parts.ctx.engine, *name);
  if (model == nullptr) return;
  const Palette& palette = Palette::of(effective_dark(parts.ctx.ui_state, parts.display));
  // The pane's title row already names it.
  ImGui::PushStyleColor(ImGuiCol_Text, pivot_colour(palette.text_secondary));
  ui::label_wrapped(ui::tr("Choose fields to add to report:"), 0.0f);
  ImGui::PopStyleColor();
  // The model may be replaced by a command below: act on copies.
  const PivotPaneModel shown = *model;
  // One slot for the whole frame: a later control that reports a change replaces what an earlier
  // one stored.
  std::optional<PivotAction> action;
  bool details = shown.enable_show_details;
  if (ui::checkbox(ui::tr("Enable Show Details"), &details)) action = pivot_show_details(*name, details);
  // Sizes in points at the interface size: at 200 % the list holds as many fields.
  const float z = ImGui::GetIO().FontGlobalScale;
  ImGui::Dummy(ImVec2(0, 4 * z));
  const float row_h = ImGui::GetFrameHeightWithSpacing();
  // The list grows with its rows up to 220 points and scrolls beyond that. With rows 27 high at
  // scale 1, five fields take 151, while eight would need 232 and get 220.
  if (ImGui::BeginChild("pv_fields",
                        ImVec2(0, std::min(220.0f * z, row_h * static_cast<float>(shown.fields.size()) + 16 * z)), true)) {
    for (std::size_t i = 0; i < shown.fields.size(); ++i) {
      const PivotFieldRow& row = shown.fields[i];
      // The check box flips this local copy; the tick lasts only once the command has changed the
      // model that the next frame reads.
      bool ticked = row.ticked;
      if (ui::checkbox(ui::as_is(row.name, ui::AsIs::Name), &ticked, "field." + std::to_string(i)))
        action = pivot_field_toggle(*name, row, ticked);
      note_pane_control(parts.panes, "pivotFields.field." + row.name, row.name);
      if (!row.samples.empty()) ui::item_tooltip(ui::as_is(row.samples, ui::AsIs::CellContent));
      pivot_drag_source("", row.name);
    }
  }
  ImGui::EndChild();
  ImGui::Separator();
  ImGui::PushStyleColor(ImGuiCol_Text, pivot_colour(palette.text_secondary));
  ui::label_wrapped(ui::tr("Use a field's menu to move it between areas:"), 0.0f);
  ImGui::PopStyleColor();
  if (ImGui::BeginTable("pv_areas", 2)) {
    for (std::size_t i = 0; i < shown.areas.size(); ++i) {
      // Two areas to a row: 0 and 1 share the first, 2 and 3 the second, so a new row starts at
      // even indexes.
      if (i % 2 == 0) ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(static_cast<int>(i % 2));
      pivot_area_box(parts, *name, shown.areas[i], palette, action);
    }
    ImGui::EndTable();
  }
  ImGui::Separator();
  // The bottom row, one line where the pane is wide enough; a control
  // that does not fit starts the next line and is cut to the pane's width.
  const ImGuiStyle& style = ImGui::GetStyle();
  float line_left = ImGui::GetContentRegionAvail().x;
  // Call it once, just before the control it makes room for, because SameLine acts on the item
  // before. The first call finds the line unused and starts it. With 200 available and a spacing
  // of 8, widths 70 and 120 share a line (120 + 8 fits in the 130 left), and 140 then starts a new
  // one.
  auto place = [&](float w) {
    if (line_left < ImGui::GetContentRegionAvail().x && w + style.ItemSpacing.x <= line_left) {
      ImGui::SameLine();
      line_left -= style.ItemSpacing.x;
    } else {
      line_left = ImGui::GetContentRegionAvail().x;
    }
    const float shown = std::min(w, line_left);
    line_left -= shown;
    return shown;
  };
  // The text plus the frame padding on both sides. The end pointer is passed because a string_view
  // needn't end in a zero.
  auto text_w = [&](const ui::ShownText& t) {
    const std::string_view v = t.shown();
    return ImGui::CalcTextSize(v.data(), v.data() + v.size()).x + 2 * style.FramePadding.x;
  };
  const ui::ShownText refresh = ui::tr("Refresh");
  if (ui::button(refresh, "pv_refresh", place(text_w(refresh)))) action = pivot_refresh(*name);
  note_pane_control(parts.panes, "pivotFields.refresh", "Refresh");
  const ui::ShownText calc = ui::tr("Calculated Field\xE2\x80\xA6");
  if (ui::button(calc, "pv_calc", place(text_w(calc)))) action = pivot_calculated_field(*name);
  note_pane_control(parts.panes, "pivotFields.calculatedField", calc.shown());
  {
    std::vector<ui::ShownText> choices;
    for (const auto& e : pivot_layout_entries(*name)) choices.push_back(ui::tr(e.label));
    // SetNextItemWidth holds for the next item only, so the labels are measured here, before the
    // list is drawn.
    ImGui::SetNextItemWidth(place(combo_width_for(choices, 140.0f * z)));
  }
  {
    const auto entries = pivot_layout_entries(*name);
    ComboList list("pv_layout", ui::tr("Report Layout"), entries.size(), std::nullopt);
    for (std::size_t i = 0; list && i < entries.size(); ++i) {
      if (list.row(i, ui::tr(entries[i].label), entries[i].label)) action = entries[i];
    }
  }
  note_pane_control(parts.panes, "pivotFields.reportLayout", "Report Layout");
  // Runs last, when no more controls depend on the state it may change. The action is held by
  // value, so it outlives the entries it was copied from.
  if (action) (void)run_pivot_action(parts.ctx.commands, parts.ctx.messages, *action);
}

}  // namespace tabloom::gui
