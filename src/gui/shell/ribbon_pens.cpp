// The Pens menu's editor: what the next stroke looks like and the saved
// custom pens, each control recorded for the control channel's report.
#include "gui/shell/internal/ribbon_pens.h"

#include <imgui.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "gui/internal/app.h"
#include "gui/ribbon/internal/custom_pens.h"
#include "gui/shell/internal/ribbon_paint.h"
#include "gui/shell/internal/ui_text.h"
#include "model/color.h"

namespace tabloom::gui {

namespace {

using core::json::JsonValue;

Rect last_item_rect() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

ImU32 colour_of(std::string_view hex) {
  const std::optional<model::Color> c = model::parse_hex_color(hex);
  const std::uint32_t v = c ? c->value : 0x1F5FC9u;
  return IM_COL32((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, 255);
}

void send_style(GuiApp& app, const PenStyle& style) { app.execute_and_report("draw.pen", pen_style_params(style)); }

void custom_pen_choice(GuiApp& app, float z) {
  const std::vector<SavedPen> pens = saved_pens(app.engine);
  ui::label(ui::tr("Custom pen"));
  ImGui::SameLine(90 * z);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = 170 * z;
  ImGui::SetNextItemWidth(w);
  const std::string caption = active_pen_caption(app.engine);
  bool any_active = false;
  for (const SavedPen& p : pens) any_active = any_active || p.active;
  const ui::ShownText shown = any_active ? ui::as_is(caption, ui::AsIs::Name) : ui::tr(caption);
  if (ui::begin_combo("draw_custom_pen", shown)) {
    if (ui::selectable(ui::tr("Built-in brush"), !any_active, "pen.builtin")) {
      if (any_active) app.execute_and_report("draw.penDeselect", JsonValue::object());
    }
    record_control(app, "pens.customPen.builtin", "menuEntry", last_item_rect(), !any_active, true);
    for (const SavedPen& p : pens) {
      ImGui::PushStyleColor(ImGuiCol_Text, colour_of(p.color));
      ui::label(ui::as_is("\xE2\x97\x8F", ui::AsIs::Symbol));
      ImGui::PopStyleColor();
      ImGui::SameLine();
      const std::string id = "pen." + std::to_string(p.id);
      if (ui::selectable(ui::as_is(p.name + " \xC2\xB7 " + p.kind, ui::AsIs::Name), p.active, id)) {
        app.ribbon.custom_pen_name = p.name;
        JsonValue params = JsonValue::object();
        params.set("id", p.id);
        app.execute_and_report("draw.penSelect", std::move(params));
      }
      record_control(app, "pens.customPen." + p.name, "menuEntry", last_item_rect(), p.active, true);
    }
    ImGui::EndCombo();
  }
  record_control(app, "pens.customPen", "combo", Rect{at.x, at.y, w, ImGui::GetFrameHeight()}, false, true);
}

void brush_kind_choice(GuiApp& app, const PenStyle& style, float z) {
  ui::label(ui::tr("Tool"));
  ImGui::SameLine(90 * z);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = 170 * z;
  ImGui::SetNextItemWidth(w);
  if (ui::begin_combo("draw_brush_family", ui::tr(std::string(brush_kind_label(style.kind))))) {
    for (const auto& [kind, label] : kBrushKinds) {
      if (ui::selectable(ui::tr(std::string(label)), style.kind == kind, kind) && style.kind != kind) {
        PenStyle next = style;
        next.kind = std::string(kind);
        send_style(app, next);
      }
      record_control(app, "pens.tool." + std::string(kind), "menuEntry", last_item_rect(), style.kind == kind, true);
    }
    ImGui::EndCombo();
  }
  record_control(app, "pens.tool", "combo", Rect{at.x, at.y, w, ImGui::GetFrameHeight()}, false, true);
}

void colour_row(GuiApp& app, const PenStyle& style, float z) {
  ui::label(ui::tr("Color"));
  ImGui::SameLine(90 * z);
  const float side = 15 * z;
  for (std::string_view hex : kPenColours) {
    const bool on = style.color == hex;
    ImGui::PushID(std::string(hex).c_str());
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const bool pressed = ImGui::InvisibleButton("swatch", ImVec2(side, side));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, ImVec2(a.x + side, a.y + side), colour_of(hex), 2.0f);
    dl->AddRect(a, ImVec2(a.x + side, a.y + side), on ? IM_COL32(16, 124, 65, 255) : IM_COL32(160, 160, 160, 255),
                2.0f, 0, on ? 2.0f : 1.0f);
    ui::item_tooltip(ui::as_is(std::string(hex), ui::AsIs::Code));
    record_control(app, "pens.color." + std::string(hex), "button", Rect{a.x, a.y, side, side}, on, true);
    ImGui::PopID();
    ImGui::SameLine(0, 3 * z);
    if (pressed && !on) {
      PenStyle next = style;
      next.color = std::string(hex);
      send_style(app, next);
    }
  }
  ImGui::NewLine();
}

// The size follows the drag and is sent once, when the slider is let go.
void size_row(GuiApp& app, const PenStyle& style, float z) {
  ui::label(ui::tr("Size"));
  ImGui::SameLine(90 * z);
  float& dragged = app.ribbon.pen_size_drag;
  if (!ImGui::IsAnyItemActive() || dragged <= 0) dragged = style.width;
  ImGui::SetNextItemWidth(170 * z);
  (void)ImGui::SliderFloat("##pen_size", &dragged, 0.5f, 40.0f, "%.1f");
  record_control(app, "pens.size", "slider", last_item_rect(), false, true);
  if (ImGui::IsItemDeactivatedAfterEdit() && dragged != style.width) {
    PenStyle next = style;
    next.width = dragged;
    send_style(app, next);
  }
}

void name_row(GuiApp& app, float z) {
  ui::label(ui::tr("Save this brush as a custom pen:"));
  std::string& name = app.ribbon.custom_pen_name;
  char buf[49 * 4 + 1] = {};
  name.copy(buf, std::min(name.size(), sizeof buf - 1));
  ImGui::SetNextItemWidth(240 * z);
  const std::string hint(ui::tr("Name this pen").shown());
  if (ImGui::InputTextWithHint("##pen_name", hint.c_str(), buf, sizeof buf)) name = buf;
  record_control(app, "pens.name", "field", last_item_rect(), false, true);
}

}  // namespace

void draw_pen_editor(GuiApp& app, float z) {
  ImGui::Separator();
  const PenStyle style = current_pen_style(app.engine);
  custom_pen_choice(app, z);
  brush_kind_choice(app, style, z);
  colour_row(app, style, z);
  size_row(app, style, z);
  ImGui::Separator();
  name_row(app, z);
  const std::optional<JsonValue> add = pen_add_params(app.engine, app.ribbon.custom_pen_name);
  ImGui::BeginDisabled(!add);
  if (ui::button(ui::tr("Save as new"), "pens.saveAsNew") && add) {
    app.execute_and_report("draw.penAdd", *add);
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndDisabled();
  record_control(app, "pens.saveAsNew", "button", last_item_rect(), false, add.has_value());
  if (const std::optional<JsonValue> update = pen_update_params(app.engine, app.ribbon.custom_pen_name)) {
    ImGui::SameLine();
    const bool pressed = ui::button(ui::tr("Update"), "pens.update");
    record_control(app, "pens.update", "button", last_item_rect(), false, true);
    if (pressed) {
      app.execute_and_report("draw.penUpdate", *update);
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    const bool del = ui::button(ui::tr("Delete"), "pens.delete");
    record_control(app, "pens.delete", "button", last_item_rect(), false, true);
    if (del) {
      if (const std::optional<JsonValue> gone = pen_delete_params(app.engine))
        app.execute_and_report("draw.penDelete", *gone);
      ImGui::CloseCurrentPopup();
    }
  }
}

}  // namespace tabloom::gui
