// The Pens menu's editor: what the next stroke looks like and the saved
// custom pens, each control recorded for the control channel's report.
#include "gui/shell/internal/ribbon_pens.h"

#include <imgui.h>

#include <algorithm>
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

// An open list or picker over the sheet: the grid leaves the pointer to it.
void note_open_window(GuiApp& app) {
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  app.ribbon.popups.push_back(Rect{pos.x, pos.y, size.x, size.y});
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
    note_open_window(app);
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
    note_open_window(app);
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

// Any colour: the active colour's swatch opens the toolkit's picker; the
// colour follows the pointer there and is sent once, when it is let go.
void colour_picker(GuiApp& app, const PenStyle& style, float z) {
  const float side = 15 * z;
  const ImVec2 a = ImGui::GetCursorScreenPos();
  const bool pressed = ImGui::InvisibleButton("pen_colour_more", ImVec2(side * 2, side));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 current = colour_of(style.color);
  dl->AddRectFilled(a, ImVec2(a.x + side * 2, a.y + side), current, 2.0f);
  dl->AddRect(a, ImVec2(a.x + side * 2, a.y + side), IM_COL32(96, 96, 96, 255), 2.0f, 0, 1.0f);
  // A small triangle: the swatch opens something.
  const float cx = a.x + side * 1.5f, cy = a.y + side * 0.5f;
  dl->AddTriangleFilled(ImVec2(cx - 3 * z, cy - 1.5f * z), ImVec2(cx + 3 * z, cy - 1.5f * z), ImVec2(cx, cy + 2 * z),
                        IM_COL32(255, 255, 255, 230));
  ui::item_tooltip(ui::tr("More Colors\xE2\x80\xA6"));
  record_control(app, "pens.colorPicker", "button", Rect{a.x, a.y, side * 2, side}, false, true);
  // Keeps a right margin after the row's last swatch.
  ImGui::SameLine(0, 0);
  ImGui::Dummy(ImVec2(6 * z, side));
  if (pressed) ImGui::OpenPopup("pen_colour_picker");
  float* picked = app.ribbon.pen_colour_drag;
  bool& editing = app.ribbon.pen_colour_editing;
  if (!editing) {
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(current);
    picked[0] = c.x;
    picked[1] = c.y;
    picked[2] = c.z;
  }
  if (ImGui::BeginPopup("pen_colour_picker")) {
    note_open_window(app);
    ImGui::SetNextItemWidth(200 * z);
    if (ImGui::ColorPicker3("##pen_colour", picked,
                            ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoInputs |
                                ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_PickerHueBar)) {
      editing = true;
    }
    record_control(app, "pens.colorPicker.area", "custom", last_item_rect(), false, true);
    ImGui::EndPopup();
  }
  if (editing && !ImGui::IsMouseDown(ImGuiMouseButton_Left) && !ImGui::IsAnyItemActive()) {
    editing = false;
    const std::string hex = hex_of_channels(picked[0], picked[1], picked[2]);
    if (hex != style.color) {
      PenStyle next = style;
      next.color = hex;
      send_style(app, next);
    }
  }
}

void effect_choice(GuiApp& app, float z) {
  ui::label(ui::tr("Effect"));
  ImGui::SameLine(90 * z);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = 170 * z;
  ImGui::SetNextItemWidth(w);
  const std::string current = active_effect_name(app.engine);
  if (ui::begin_combo("draw_ink_effect", ui::tr(std::string(ink_effect_label(current))))) {
    note_open_window(app);
    for (const auto& [name, label] : kInkEffects) {
      if (ui::selectable(ui::tr(std::string(label)), current == name, name) && current != name)
        app.execute_and_report("draw.effectSelect", effect_select_params(name));
      record_control(app, "pens.effect." + std::string(name), "menuEntry", last_item_rect(), current == name, true);
    }
    ImGui::EndCombo();
  }
  record_control(app, "pens.effect", "combo", Rect{at.x, at.y, w, ImGui::GetFrameHeight()}, false, true);
}

// The workbook's brush textures, the scale of the chosen one (sent when the
// slider is let go), Import texture… and Remove texture.
void texture_rows(GuiApp& app, float z) {
  ui::label(ui::tr("Texture"));
  ImGui::SameLine(90 * z);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = 170 * z;
  ImGui::SetNextItemWidth(w);
  const engine::Engine& e = app.engine;
  const std::optional<std::string> active = e.brush_texture;
  const float scale = texture_scale_shown(e);
  const std::vector<TextureChoice> textures = texture_choices(e);
  const bool known = active && std::any_of(textures.begin(), textures.end(),
                                           [&](const TextureChoice& t) { return t.id == *active; });
  const ui::ShownText shown = known ? ui::as_is(active_texture_caption(e), ui::AsIs::Name) : ui::tr("None");
  if (ui::begin_combo("draw_brush_texture", shown)) {
    note_open_window(app);
    if (ui::selectable(ui::tr("None"), !active, "texture.none") && active)
      app.execute_and_report("draw.textureSelect", texture_select_params(std::nullopt, scale));
    record_control(app, "pens.texture.none", "menuEntry", last_item_rect(), !active, true);
    for (const TextureChoice& t : textures) {
      const bool on = active == t.id;
      if (ui::selectable(ui::as_is(t.name, ui::AsIs::Name), on, "texture." + t.id) && !on)
        app.execute_and_report("draw.textureSelect", texture_select_params(t.id, scale));
      record_control(app, "pens.texture." + t.name, "menuEntry", last_item_rect(), on, true);
    }
    ImGui::EndCombo();
  }
  record_control(app, "pens.texture", "combo", Rect{at.x, at.y, w, ImGui::GetFrameHeight()}, false, true);
  if (app.engine.brush_texture) {
    ui::label(ui::tr("Scale"));
    ImGui::SameLine(90 * z);
    float& dragged = app.ribbon.texture_scale_drag;
    if (!ImGui::IsAnyItemActive() || dragged <= 0) dragged = scale;
    ImGui::SetNextItemWidth(170 * z);
    (void)ImGui::SliderFloat("##texture_scale", &dragged, 0.1f, 10.0f, "%.1f");
    record_control(app, "pens.textureScale", "slider", last_item_rect(), false, true);
    if (ImGui::IsItemDeactivatedAfterEdit() && dragged != scale)
      app.execute_and_report("draw.textureSelect", texture_select_params(app.engine.brush_texture, dragged));
  }
  const bool import = ui::button(ui::tr("Import texture\xE2\x80\xA6"), "pens.textureImport");
  record_control(app, "pens.textureImport", "button", last_item_rect(), false, true);
  if (app.engine.brush_texture) {
    ImGui::SameLine();
    const bool remove = ui::button(ui::tr("Remove texture"), "pens.textureRemove");
    record_control(app, "pens.textureRemove", "button", last_item_rect(), false, true);
    if (remove) {
      JsonValue params = JsonValue::object();
      params.set("id", *app.engine.brush_texture);
      app.execute_and_report("draw.textureRemove", std::move(params));
    }
  }
  if (import) {
    ImGui::CloseCurrentPopup();
    app.run_command("drawTextureImport", JsonValue::object());
  }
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
  colour_picker(app, style, z);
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

void draw_pen_gallery(RibbonPaint& p) {
  GuiApp& app = p.app;
  const float z = p.z;
  bool first = true;
  for (const BuiltInPen& pen : kBuiltInPens) {
    if (!first) ImGui::SameLine(0, 4 * z);
    first = false;
    const bool selected = built_in_pen_selected(app.engine, pen);
    const std::string name(pen.name);
    ImGui::PushID(name.c_str());
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float w = pen.tile_width * z, h = 35 * z;
    const bool pressed = ImGui::InvisibleButton("tile", ImVec2(w, h));
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected || hovered)
      dl->AddRectFilled(a, ImVec2(a.x + w, a.y + h), paint_colour(selected ? p.pal.pressed : p.pal.hover), 4.0f);
    if (selected) dl->AddRect(a, ImVec2(a.x + w, a.y + h), paint_colour(p.pal.accent), 4.0f, 0, 1.0f);
    // The pen itself, drawn in its ink: a slanted barrel and its nib.
    const ImU32 ink = colour_of(pen.color);
    const ImVec2 c(a.x + w / 2, a.y + 11 * z);
    const ImVec2 nib(c.x - 6 * z, c.y + 6 * z), back(c.x + 6 * z, c.y - 6 * z);
    dl->AddLine(ImVec2(nib.x + 2.5f * z, nib.y - 2.5f * z), back, ink, 4.5f * z);
    dl->AddTriangleFilled(nib, ImVec2(nib.x + 1.0f * z, nib.y - 4.2f * z), ImVec2(nib.x + 4.2f * z, nib.y - 1.0f * z), ink);
    if (pen.name == "Galaxy") {
      // Sparks of the galaxy effect along the barrel.
      for (const auto& [dx, dy] : {std::pair{2.0f, -5.0f}, {-4.0f, 1.0f}, {5.0f, 1.5f}})
        dl->AddCircleFilled(ImVec2(c.x + dx * z, c.y + dy * z), 1.1f * z, IM_COL32(255, 255, 255, 220));
    }
    const ui::ShownText caption = ui::tr(name);
    const float tw = ui::text_width(caption);
    ui::text_at(dl, a.x + (w - tw) / 2, a.y + h - 6 * z - ImGui::GetTextLineHeight() / 2 - 2 * z,
                paint_colour(p.pal.text), caption);
    if (hovered) ui::tooltip(ui::as_is(std::string(caption.shown()) + " \xC2\xB7 " + std::string(pen.color), ui::AsIs::Name));
    record_control(app, "pens.tile." + name, "button", Rect{a.x, a.y, w, h}, selected, true);
    ImGui::PopID();
    if (pressed) {
      for (auto& [id, params] : built_in_pen_commands(app.engine, pen)) app.execute_and_report(id, std::move(params));
      ImGui::CloseCurrentPopup();
    }
  }
}

void draw_pen_editor(GuiApp& app, float z) {
  ImGui::Separator();
  const PenStyle style = current_pen_style(app.engine);
  custom_pen_choice(app, z);
  brush_kind_choice(app, style, z);
  effect_choice(app, z);
  colour_row(app, style, z);
  size_row(app, style, z);
  ImGui::Separator();
  texture_rows(app, z);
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
