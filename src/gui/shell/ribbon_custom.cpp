// The ribbon's custom controls, registered by id in one table: the font,
// size and number-format combos with their type-to-filter lists, the
// Borders, Fill Color and Font Color splits with their palettes, the
// table-style and cell-style galleries, the chart-type menus, the function
// menus of the Formulas tab, the icon and symbol galleries, the pens and
// the table's name field. Each reads its states from the snapshot and runs
// its choice through the same paths as every control.
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/themes.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/editor/internal/formula_language.h"
#include "gui/i18n/translate.h"
#include "gui/i18n/shown_text.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/keytips/internal/keytips.h"
#include "gui/ribbon/internal/border_miniatures.h"
#include "gui/ribbon/internal/custom_pens.h"
#include "gui/ribbon/internal/gallery_samples.h"
#include "gui/ribbon/internal/number_format_box.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/ribbon_gallery_tiles.h"
#include "gui/shell/internal/ribbon_paint.h"
#include "gui/shell/internal/ribbon_pens.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/widgets.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "model/color.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

ImVec2 cv2(float x, float y) { return ImVec2(x, y); }

const model::Style& shown_style(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* s = doc != nullptr ? doc->workbook->active() : nullptr;
  if (s == nullptr) return model::Style::shared_default();
  return doc->workbook->styles.get(s->style_at(doc->selection.active.row, doc->selection.active.col));
}

void issue(const RibbonParts& parts, std::string_view id, JsonValue params) {
  parts.commands.execute_and_report(id, std::move(params));
  parts.sheet_view.scroll_to_active = true;
}

// One keytip badge for the control's own action.
void own_badge(RibbonPaint& p, const UiAction& a, const Rect& r) {
  const std::string id = keytip_id(a);
  const std::string_view ids[] = {id};
  control_badge(p, ids, r.x + r.w / 2, r.y + r.h);
}

// A box showing the current value, opening a list with a filter field.
// A row of the list: the value a pick gives and the text it shows, with
// the English text that text was translated from (empty: shown as it is).
struct ComboItem {
  std::string value;
  std::string label;
  std::string_view key{};
};

ui::ShownText combo_row_text(const ComboItem& item) {
  return item.key.empty() ? ui::as_is(item.label, ui::AsIs::Name) : ui::reshown(ui::tr(item.key), item.label);
}

// `current` is the value whose row is highlighted when the list opens,
// `shown` what the box shows.
std::optional<std::string> filter_combo(RibbonPaint& p, const UiAction& a, const Rect& r, std::string_view name,
                                        const std::string& current, const ui::ShownText& shown,
                                        const std::vector<ComboItem>& items, bool allow_typed) {
  const RibbonParts& parts = p.parts;
  const float z = p.z;
  ImGui::PushID(name.data(), name.data() + name.size());
  ImGui::SetCursorScreenPos(cv2(r.x, r.y));
  ImGui::InvisibleButton("box", cv2(r.w, r.h));
  const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  const bool hovered = ImGui::IsItemHovered();
  control_tooltip(a);
  ImDrawList* dl = p.dl;
  dl->AddRectFilled(cv2(r.x, r.y), cv2(r.x + r.w, r.y + r.h), paint_colour(p.pal.input_bg), 3 * z);
  dl->AddRect(cv2(r.x, r.y), cv2(r.x + r.w, r.y + r.h), paint_colour(hovered ? p.pal.accent : p.pal.input_border), 3 * z);
  dl->PushClipRect(cv2(r.x, r.y), cv2(r.x + r.w - 14 * z, r.y + r.h), true);
  ui::text_at(dl, r.x + 5 * z, r.y + (r.h - ImGui::GetTextLineHeight()) / 2, paint_colour(p.pal.text), shown);
  dl->PopClipRect();
  const std::string popup = "ribbon_combo_" + std::string(name);
  i18n::note_combo(a.id, i18n::DrawnBox{r.x + 5 * z, r.y, r.x + r.w - 14 * z, r.y + r.h}, ui::text_width(shown),
                   ImGui::IsPopupOpen(popup.c_str()));
  DrawListIconPainter painter(dl);
  paint_icon(painter, IconRect{r.x + r.w - 13 * z, r.y + r.h / 2 - 5 * z, 10 * z, 10 * z}, Icon::ChevronDown,
             icon_colour(paint_colour(p.pal.text_secondary)));
  record_control(parts.ribbon, a.id, "combo", r, false, true);
  own_badge(p, a, r);
  if (clicked) toggle_popup(popup);
  if (take_open_request(parts, a.target) && !ImGui::IsPopupOpen(popup.c_str()))
    ImGui::OpenPopup(popup.c_str());
  std::optional<std::string> picked;
  if (begin_ribbon_popup(p, popup, r)) {
    static char filter[128];
    // The highlighted row of the filtered list; on opening, the current value's.
    static std::int32_t highlight = 0;
    std::vector<std::string> labels;
    for (const ComboItem& item : items) labels.push_back(item.label);
    if (ImGui::IsWindowAppearing()) {
      filter[0] = '\0';
      highlight = 0;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].value == current) highlight = static_cast<std::int32_t>(i);
      }
      ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(220 * z);
    const bool enter = input_text_in_faces("##filter", "Type to filter\u2026", filter, sizeof filter,
                                                ImGuiInputTextFlags_EnterReturnsTrue);
    const std::vector<std::size_t> rows = filter_combo_rows(labels, filter);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow))) highlight = filter_combo_step(highlight, 1, rows.size());
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow))) highlight = filter_combo_step(highlight, -1, rows.size());
    // At least 220 wide, and as wide as the longest row (the number formats' previews).
    float list_w = 220 * z;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::string& label = items[rows[r]].label;
      list_w = std::max(list_w, ImGui::CalcTextSize(label.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x +
                                    ImGui::GetStyle().ScrollbarSize);
    }
    ImGui::BeginChild("##list", cv2(list_w, std::min(240 * z, 22 * z * static_cast<float>(rows.size()) + 4 * z)));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const ComboItem& item = items[rows[r]];
      const bool lit = static_cast<std::int32_t>(r) == highlight;
      const float text_left = ImGui::GetCursorScreenPos().x;
      if (ui::selectable(combo_row_text(item), lit, item.value)) {
        picked = item.value;
      }
      // A number format's row adds the active cell in it, the box shows its
      // name; More Number Formats… opens a dialog and is never shown there.
      const ui::ShownText chosen = item.value == kMoreNumberFormats ? ui::as_is("", ui::AsIs::Name)
                                   : item.key.empty()               ? combo_row_text(item)
                                                                    : ui::tr(item.key);
      ui::note_combo_list_row(combo_row_text(item), text_left, &chosen);
      if (ImGui::IsItemHovered()) highlight = static_cast<std::int32_t>(r);
      if (lit && ImGui::IsWindowAppearing()) ImGui::SetScrollHereY();
    }
    ImGui::EndChild();
    if (enter && !picked) {
      const FilterComboEnter taken = filter_combo_enter(rows, highlight, filter);
      if (taken.item) {
        picked = items[*taken.item].value;
      } else if (allow_typed && taken.typed) {
        picked = *taken.typed;
      }
    }
    if (picked) ImGui::CloseCurrentPopup();
    end_ribbon_popup(p);
  }
  ImGui::PopID();
  return picked;
}

std::string size_text(float size) {
  if (size == static_cast<float>(static_cast<int>(size))) return std::to_string(static_cast<int>(size));
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, size);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(size);
}

float width_font_name(RibbonPaint& p, const RibbonRow&, const UiAction&) { return 180 * p.z; }
void draw_font_name(RibbonPaint& p, const RibbonRow&, const UiAction& a, const Rect& r) {
  const std::string current = shown_style(p.parts.engine).font.name;
  static std::vector<ComboItem> items;
  static std::size_t made_from = 0;
  const std::vector<std::string> names = font_name_choices();
  if (items.empty() || made_from != names.size()) {
    items.clear();
    for (const std::string& n : names) items.push_back({n, n});
    made_from = names.size();
  }
  // A name longer than the box ends in an ellipsis, inside the padding and
  // left of the arrow (the list shows it whole).
  const ui::ShownText shown = ui::within_width(ui::as_is(current, ui::AsIs::Name), r.w - 19 * p.z);
  if (std::optional<std::string> pick = filter_combo(p, a, r, "font", current, shown, items, false)) {
    JsonValue params = JsonValue::object();
    params.set("name", *pick);
    issue(p.parts, "home.fontName", std::move(params));
  }
}

float width_font_size(RibbonPaint& p, const RibbonRow&, const UiAction&) { return 58 * p.z; }
void draw_font_size(RibbonPaint& p, const RibbonRow&, const UiAction& a, const Rect& r) {
  static const std::vector<ComboItem> items = [] {
    std::vector<ComboItem> out;
    for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
      out.push_back({s, s});
    return out;
  }();
  const std::string current = size_text(shown_style(p.parts.engine).font.size);
  if (std::optional<std::string> pick = filter_combo(p, a, r, "size", current, ui::as_is(current, ui::AsIs::Number), items, true)) {
    float size = 0;
    const auto [end, ec] = std::from_chars(pick->data(), pick->data() + pick->size(), size);
    // A text that is not a number sends nothing; the engine checks the range.
    if (ec == std::errc() && end == pick->data() + pick->size()) {
      JsonValue params = JsonValue::object();
      params.set("size", static_cast<double>(size));
      issue(p.parts, "home.fontSize", std::move(params));
    }
  }
}

float width_number_format(RibbonPaint& p, const RibbonRow&, const UiAction&) { return 180 * p.z; }
// The box shows the category of the active cell's format; its list offers
// the format names, each with the active cell's value in that format.
void draw_number_format(RibbonPaint& p, const RibbonRow&, const UiAction& a, const Rect& r) {
  const std::string_view category = active_number_format_category(p.parts.engine);
  std::vector<ComboItem> items;
  for (NumberFormatRow& row :
       number_format_rows(p.parts.engine, i18n::language_or_english(p.parts.ui.language))) {
    items.push_back({std::move(row.value), std::move(row.label), row.key});
  }
  // The English category name (a literal) is the highlighted value and the shown text's key.
  if (std::optional<std::string> pick =
          filter_combo(p, a, r, "numberFormat", std::string(category), ui::tr(number_format_key(category)), items, true)) {
    choose_number_format(p.parts.commands, p.parts.ui, p.parts.sheet_view, *pick);
  }
}

// A split button with a colour bar; its drop-down is the colour palette.
std::optional<IconColor> bar_colour(std::string_view text) {
  const std::optional<model::Color> c = model::parse_hex_color(text);
  if (!c) return std::nullopt;
  static const model::Theme builtin = model::Theme::default_theme();
  const std::optional<model::RgbTriple> rgb = c->resolve(builtin);
  if (!rgb) return std::nullopt;
  return IconColor{rgb->r, rgb->g, rgb->b, 255};
}

float width_split_icon(RibbonPaint& p, const RibbonRow&, const UiAction&) { return 38 * p.z; }

// Main part and arrow part of an icon split; returns (main clicked, arrow clicked).
std::pair<bool, bool> icon_split(RibbonPaint& p, const UiAction& a, const Rect& r, std::optional<IconColor> bar) {
  const float z = p.z;
  ImGui::PushID(a.id.data(), a.id.data() + a.id.size());
  ImGui::SetCursorScreenPos(cv2(r.x, r.y));
  ImGui::InvisibleButton("main", cv2(r.w - 13 * z, r.h));
  const bool main = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  bool hovered = ImGui::IsItemHovered();
  control_tooltip(a);
  ImGui::SetCursorScreenPos(cv2(r.x + r.w - 13 * z, r.y));
  ImGui::InvisibleButton("arrow", cv2(13 * z, r.h));
  const bool arrow = ImGui::IsItemClicked(ImGuiMouseButton_Left);
  hovered = hovered || ImGui::IsItemHovered();
  ImGui::PopID();
  ImDrawList* dl = p.dl;
  if (hovered) {
    dl->AddRectFilled(cv2(r.x, r.y), cv2(r.x + r.w, r.y + r.h), paint_colour(p.pal.hover), 4 * z);
    dl->AddLine(cv2(r.x + r.w - 13 * z, r.y + 3 * z), cv2(r.x + r.w - 13 * z, r.y + r.h - 3 * z), paint_colour(p.pal.separator));
  }
  DrawListIconPainter painter(dl);
  const float iw = r.w - 13 * z;
  paint_icon(painter, IconRect{r.x + iw / 2 - 8 * z, r.y + r.h / 2 - 10 * z, 16 * z, 16 * z}, a.icon.value_or(Icon::More),
             icon_colour(paint_colour(p.pal.text)));
  if (bar) {
    dl->AddRectFilled(cv2(r.x + iw / 2 - 8.5f * z, r.y + r.h / 2 + 7 * z), cv2(r.x + iw / 2 + 8.5f * z, r.y + r.h / 2 + 10 * z),
                      im_colour(*bar));
  }
  paint_icon(painter, IconRect{r.x + r.w - 11 * z, r.y + r.h / 2 - 5 * z, 10 * z, 10 * z}, Icon::ChevronDown,
             icon_colour(paint_colour(p.pal.text_secondary)));
  record_control(p.parts.ribbon, a.id, "split", r, false, true);
  return {main, arrow};
}

const model::Theme& palette_theme(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  static const model::Theme builtin = model::Theme::default_theme();
  return doc != nullptr ? doc->workbook->theme : builtin;
}

// The palette's no-colour entry reads `no_colour` and hands the command
// `no_colour_value` (no fill is "none", the font's automatic colour "auto").
void colour_split(RibbonPaint& p, const UiAction& a, const Rect& r, std::string& last, std::string_view command,
                  std::string_view no_colour, std::string_view no_colour_value) {
  const auto [main, arrow] = icon_split(p, a, r, bar_colour(last));
  own_badge(p, a, r);
  if (main) {
    JsonValue params = JsonValue::object();
    params.set("color", last);
    issue(p.parts, command, std::move(params));
  }
  const std::string popup = "ribbon_colour_" + std::string(a.target);
  if (arrow) toggle_popup(popup);
  if (take_open_request(p.parts, a.target) && !ImGui::IsPopupOpen(popup.c_str()))
    ImGui::OpenPopup(popup.c_str());
  if (begin_ribbon_popup(p, popup, r)) {
    if (std::optional<std::string> chosen =
            color_palette_menu(palette_theme(p.parts.engine), ui::tr(no_colour))) {
      if (*chosen != "none") last = *chosen;
      JsonValue params = JsonValue::object();
      params.set("color", *chosen == "none" ? std::string(no_colour_value) : *chosen);
      issue(p.parts, command, std::move(params));
      ImGui::CloseCurrentPopup();
    }
    end_ribbon_popup(p);
  }
}

void draw_fill_color(RibbonPaint& p, const RibbonRow&, const UiAction& a, const Rect& r) {
  colour_split(p, a, r, p.parts.ribbon.splits.fill_color, "home.fillColor", "No Fill", "none");
}
void draw_font_color(RibbonPaint& p, const RibbonRow&, const UiAction& a, const Rect& r) {
  colour_split(p, a, r, p.parts.ribbon.splits.font_color, "home.fontColor", "Automatic", "auto");
}

// One entry of the Borders drop-down: a row of 254 points across and
// `height` high (26 points where the window has room) with the miniature
// of the edges the preset `key` sets, and beside it the label in the
// 12.5-point interface font. Whether it was clicked this frame.
// The label of a Borders row starts past its miniature (points).
constexpr float kBorderLabelLeft = 36;

// The width of the Borders rows: 254 points, or the longest label of the
// interface language past its miniature with a margin after it.
float borders_menu_width(RibbonPaint& p, const RibbonMenu& menu) {
  float w = 254 * p.z;
  for (std::string_view entry : menu.entries) {
    const UiAction* a = find_ui_action(entry);
    if (a == nullptr || !a->border_preset) continue;
    // The shown text views the label, which must outlive it.
    const std::string name = action_label(*a);
    const ui::ShownText label = caption_text(name);
    const UiFont font = ui_font(12.5f, label.shown());
    w = std::max(w, kBorderLabelLeft * p.z + ui::text_width(font.font, font.pixels, label) + 12 * p.z);
  }
  return w;
}

// How the Borders drop-down fits the window: its presets' row height and
// the drop-down's size.
struct BordersMenuFit {
  float row = 0;
  float width = 0, height = 0;
};

// The drop-down's height with preset rows `row` high, as the toolkit lays
// it out in the drop-down's metrics: the presets, the other entries as the
// menu draws them (22 points high), each separator's spacing, and the Line
// Color sub-menu's row.
float borders_menu_height(RibbonPaint& p, const RibbonMenu& menu, float row) {
  const int metrics = ui::push_widget_metrics();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float spacing = style.ItemSpacing.y;
  float h = 0;
  for (std::string_view entry : menu.entries) {
    if (entry == "-") h += spacing;
    else if (const UiAction* a = find_ui_action(entry); a != nullptr && a->border_preset) h += row + spacing;
    else h += 22 * p.z + spacing;
  }
  h += spacing + ImGui::GetTextLineHeight();
  h += 2 * style.WindowPadding.y;
  ui::pop_widget_metrics(metrics);
  return std::ceil(h);
}

// The presets' rows are 26 points high. The drop-down opens below its
// button where it fits, else as far up as shows it whole; a window too short
// for all of it (a large interface size) shows it from the top and scrolls.
BordersMenuFit borders_menu_fit(RibbonPaint& p, const RibbonMenu& menu, float width) {
  BordersMenuFit fit;
  fit.row = 26 * p.z;
  fit.width = width + 2 * ImGui::GetStyle().WindowPadding.x;
  fit.height = borders_menu_height(p, menu, fit.row);
  return fit;
}

bool borders_menu_item(RibbonPaint& p, const ui::ShownText& label, std::string_view key, bool checked, float width,
                       float height) {
  // The row's own label is drawn beside its miniature below.
  const bool clicked = ui::selectable(ui::as_is("", ui::AsIs::Symbol), checked, "border_preset", 0, width, height);
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImGuiPainter painter(dl);
  const float centre = (min.y + max.y) / 2;
  paint_border_miniature(painter, min.x, centre, key, p.pal.is_dark, p.z);
  const UiFont font = ui_font(12.5f, label.shown());
  ui::text_at(dl, font.font, font.pixels, min.x + kBorderLabelLeft * p.z, centre - font.pixels / 2, paint_colour(p.pal.text),
              label);
  return clicked;
}

// The preset a Borders row applies: the `preset` of its parameters.
std::string border_preset_of(const UiAction& a) {
  const core::Result<JsonValue> args = core::json::parse(a.args);
  const JsonValue* preset = args.ok() && args.value().is_object() ? args.value().find("preset") : nullptr;
  return preset != nullptr && preset->is_string() ? preset->as_string() : std::string();
}

// The Borders drop-down's entries: each preset a row with its miniature and
// label; pointing at one previews it on the selection.
void draw_border_entries(RibbonPaint& p, const RibbonMenu& menu, float width, float row) {
  for (std::string_view entry : menu.entries) {
    const UiAction* a = find_ui_action(entry);
    if (a == nullptr || !a->border_preset) {
      draw_menu_entries(p, RibbonMenu{menu.id, menu.label, {entry}});
      continue;
    }
    const std::string key = border_preset_of(*a);
    const ActionState state = p.parts.action_states.state(ribbon_scene(p.parts), entry);
    ImGui::PushID(entry.data(), entry.data() + entry.size());
    const bool clicked = borders_menu_item(p, caption_text(action_label(*a)), key, state.checked, width, row);
    ImGui::PopID();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    record_control(p.parts.ribbon, entry, "menuEntry", Rect{min.x, min.y, max.x - min.x, max.y - min.y},
                   state.checked, state.enabled);
    if (ImGui::IsItemHovered()) p.parts.ribbon.splits.border_preview = std::string(key);
    entry_badge(p, *a, Rect{min.x, min.y, max.x - min.x, max.y - min.y});
    if (clicked) {
      p.parts.commands.run_ribbon_action(entry);
      ImGui::CloseCurrentPopup();
    }
  }
}

void draw_borders(RibbonPaint& p, const RibbonRow& row, const UiAction& a, const Rect& r) {
  p.parts.ribbon.splits.border_preview.reset();
  const auto [main, arrow] = icon_split(p, a, r, std::nullopt);
  // The arrow part reads as its own button to assistive technology.
  const float z = p.z;
  record_named_control(
      p.parts.ribbon, "home.borders/presets", "menu", Rect{r.x + r.w - 13 * z, r.y, 13 * z, r.h}, false, true,
      std::string(i18n::translate(i18n::language_or_english(p.parts.ui.language), "Border presets")));
  row_badge(p, row, r);
  if (main) p.parts.commands.run_ribbon_action("home.borders");
  const std::string popup = "ribbon_menu_borders";
  const bool line_colour = take_open_request(p.parts, "home.borderLineColor");
  drive_popup(p, row, popup, arrow, line_colour);
  const RibbonMenu* menu = ImGui::IsPopupOpen(popup.c_str()) ? find_ribbon_menu(row.menu) : nullptr;
  const float width = menu != nullptr ? borders_menu_width(p, *menu) : 0.0f;
  const BordersMenuFit fit = menu != nullptr ? borders_menu_fit(p, *menu, width) : BordersMenuFit{};
  if (begin_ribbon_popup(p, popup, r, fit.width, fit.height)) {
    if (menu != nullptr) draw_border_entries(p, *menu, width, fit.row);
    ImGui::Separator();
    if (ui::begin_menu(ui::tr("Line Color"), "line_colour")) {
      close_drop_down_on_escape();
      if (std::optional<std::string> chosen =
              color_palette_menu(palette_theme(p.parts.engine), ui::tr("Automatic"))) {
        p.parts.ribbon.splits.border_line_color = *chosen == "none" ? "auto" : *chosen;
        p.parts.commands.run_ribbon_action("home.borders");
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndMenu();
    }
    end_ribbon_popup(p);
  }
}

// A large button opening a drop-down of tiles or rows.
// As wide as the menu it is drawn as, its chevron beside its caption.
float width_large(RibbonPaint& p, const RibbonRow& row, const UiAction& a) {
  RibbonRow as_menu = row;
  as_menu.kind = RibbonKind::Menu;
  return control_width(p, as_menu, a);
}

// `width`: the drop-down's width, when it has one of its own.
bool large_opener(RibbonPaint& p, const RibbonRow& row, const UiAction& a, const Rect& r, const std::string& popup,
                  float width = 0) {
  RibbonRow as_menu = row;
  as_menu.kind = RibbonKind::Menu;
  const ControlPress press = draw_standard_control(p, as_menu, a, r, false, true);
  row_badge(p, row, r);
  drive_popup(p, row, popup, press.arrow, take_open_request(p.parts, a.target));
  // Only for the drop-down's own window: a constraint left pending would
  // size whichever window the frame begins next.
  if (width > 0 && ImGui::IsPopupOpen(popup.c_str())) ImGui::SetNextWindowSizeConstraints(cv2(width, 0), cv2(width, FLT_MAX));
  return begin_ribbon_popup(p, popup, r);
}

// The Themes menu: a row per built-in theme, its six accents as swatches
// before its name (a proper name, shown as it is).
void draw_themes_menu(RibbonPaint& p, const RibbonRow& row, const UiAction& a, const Rect& r) {
  if (!large_opener(p, row, a, r, "ribbon_menu_themes")) return;
  static const std::vector<engine::BuiltinTheme> themes = engine::builtin_themes();
  const RibbonMenu* menu = find_ribbon_menu(row.menu);
  const float z = p.z;
  for (std::string_view entry : menu != nullptr ? menu->entries : std::vector<std::string_view>{}) {
    const UiAction* e = find_ui_action(entry);
    if (e == nullptr) continue;
    const std::string name = action_label(*e);
    const auto theme = std::find_if(themes.begin(), themes.end(), [&](const auto& t) { return t.name == name; });
    ImGui::PushID(entry.data(), entry.data() + entry.size());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float swatches = 6 * 15 * z;
    ImGui::SetCursorScreenPos(cv2(at.x + swatches + 4 * z, at.y));
    const bool clicked = ui::selectable(ui::as_is(name, ui::AsIs::Name), false, entry, 0, 140 * z, 22 * z);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    record_control(p.parts.ribbon, entry, "menuEntry", Rect{at.x, min.y, max.x - at.x, max.y - min.y}, false,
                   true);
    if (theme != themes.end()) {
      for (int k = 0; k < 6; ++k) {
        const std::uint32_t c = theme->colors[4 + static_cast<std::size_t>(k)];
        const float x = at.x + static_cast<float>(k) * 15 * z, y = (min.y + max.y) / 2 - 6 * z;
        ImGui::GetWindowDrawList()->AddRectFilled(cv2(x, y), cv2(x + 12 * z, y + 12 * z),
                                                  IM_COL32((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255), 1 * z);
      }
    }
    ImGui::PopID();
    if (clicked) {
      p.parts.commands.run_ribbon_action(entry);
      ImGui::CloseCurrentPopup();
    }
  }
  end_ribbon_popup(p);
}

void table_style_gallery(RibbonPaint& p, std::string_view command) {
  static constexpr std::pair<const char*, int> kSections[] = {{"Light", 21}, {"Medium", 28}, {"Dark", 11}};
  const float z = p.z;
  const GallerySamples& samples = table_style_samples(p.parts.engine);
  for (int f = 0; f < 3; ++f) {
    ui::label(ui::as_is(kSections[f].first, ui::AsIs::Name));
    for (int n = 1; n <= kSections[f].second; ++n) {
      const std::string name = std::string("TableStyle") + kSections[f].first + std::to_string(n);
      ImGui::PushID(name.c_str());
      const ImVec2 at = ImGui::GetCursorScreenPos();
      const bool clicked = ImGui::InvisibleButton("tile", cv2(54 * z, 38 * z));
      const Rect t{at.x, at.y, 54 * z, 38 * z};
      (void)paint_gallery_tile(ImGui::GetWindowDrawList(), samples, name, t);
      ImGui::GetWindowDrawList()->AddRect(cv2(t.x, t.y), cv2(t.x + t.w, t.y + t.h), paint_colour(p.pal.border));
      if (ImGui::IsItemHovered()) {
        ImGui::GetWindowDrawList()->AddRect(cv2(t.x - 1.5f, t.y - 1.5f), cv2(t.x + t.w + 1.5f, t.y + t.h + 1.5f),
                                            packed_colour(fixed_colours::kSwatchPointed), 2, 0, 2);
        ui::tooltip(ui::as_is(name, ui::AsIs::Name));
      }
      record_control(p.parts.ribbon, name, "galleryTile", t, false, true);
      ImGui::PopID();
      if (clicked) {
        JsonValue params = JsonValue::object();
        params.set("style", name);
        p.parts.commands.execute_and_report(command, std::move(params));
        ImGui::CloseCurrentPopup();
      }
      if (n % 7 != 0 && n != kSections[f].second) ImGui::SameLine(0, 4 * z);
    }
  }
}

void draw_table_styles(RibbonPaint& p, const RibbonRow& row, const UiAction& a, const Rect& r) {
  // On Home the gallery makes a table; on Table Design it restyles this one.
  const bool home = row.tab == "Home";
  if (!large_opener(p, row, a, r, home ? "ribbon_gallery_formatAsTable" : "ribbon_gallery_tableStyles")) return;
  if (home) {
    table_style_gallery(p, "home.formatAsTable");
  } else {
    table_style_gallery(p, "table.style");
  }
  end_ribbon_popup(p);
}

// A strong heading of the cell-style gallery, its catalogue key drawn in
// the interface language.
void gallery_heading(std::string_view key) {
  ImFont* bold = interface_family_font("ui-bold");
  if (bold != nullptr) ImGui::PushFont(bold);
  ui::label(ui::tr(key));
  if (bold != nullptr) ImGui::PopFont();
}

// The workbook's own named styles, three buttons a row, each at most a
// third of the row wide: a longer name ends in an ellipsis there (never
// drawn smaller) and shows whole in the button's tooltip.
void custom_style_buttons(RibbonPaint& p, const model::Workbook& workbook) {
  const float z = p.z;
  const float most = (520 * z - 2 * 4 * z) / 3;
  const float room = most - 2 * ImGui::GetStyle().FramePadding.x;
  std::size_t i = 0;
  for (const auto& [name, style] : workbook.cell_styles) {
    if (i++ % 3 != 0) ImGui::SameLine(0, 4 * z);
    const std::string id = "customStyle:" + name;
    const ui::ShownText caption = ui::within_width(ui::as_is(name, ui::AsIs::Name), room);
    const bool shortened = caption.shown() != name;
    const bool clicked = ui::button(caption, id, shortened ? most : 0, 24 * z);
    if (shortened) ui::item_tooltip(ui::as_is(name, ui::AsIs::Name));
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    record_named_control(p.parts.ribbon, id, "galleryTile", Rect{min.x, min.y, max.x - min.x, max.y - min.y},
                         false, true, name);
    if (clicked) {
      JsonValue params = JsonValue::object();
      params.set("name", name);
      issue(p.parts, "home.cellStyle", std::move(params));
      ImGui::CloseCurrentPopup();
    }
  }
}

// The built-in styles of one category as tiles of 82 by 24 points, six a row,
// each its style's own cell as the sheet paints it.
void builtin_style_tiles(RibbonPaint& p, const GallerySamples& samples, const std::vector<const char*>& names) {
  const float z = p.z;
  std::size_t i = 0;
  for (const char* name : names) {
    if (i++ % 6 != 0) ImGui::SameLine(0, 4 * z);
    ImGui::PushID(name);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const Rect t{at.x, at.y, 82 * z, 24 * z};
    const bool clicked = ImGui::InvisibleButton("tile", cv2(t.w, t.h));
    (void)paint_gallery_tile(ImGui::GetWindowDrawList(), samples, name, t);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRect(cv2(t.x, t.y), cv2(t.x + t.w, t.y + t.h), paint_colour(p.pal.border));
    if (hovered) {
      dl->AddRect(cv2(t.x - 1.5f * z, t.y - 1.5f * z), cv2(t.x + t.w + 1.5f * z, t.y + t.h + 1.5f * z),
                  packed_colour(fixed_colours::kSwatchPointed), 2 * z, 0, 2 * z);
      ui::tooltip(ui::as_is(shown_cell_style_name(i18n::frame_language(), name), ui::AsIs::Name));
    }
    record_control(p.parts.ribbon, name, "galleryTile", t, false, true);
    ImGui::PopID();
    if (clicked) {
      JsonValue params = JsonValue::object();
      params.set("name", std::string(name));
      issue(p.parts, "home.cellStyle", std::move(params));
      ImGui::CloseCurrentPopup();
    }
  }
}

// Cell Styles: the workbook's own styles first, then the built-in ones by
// category, then New Cell Style… and Merge Styles….
void draw_cell_styles(RibbonPaint& p, const RibbonRow& row, const UiAction& a, const Rect& r) {
  const float pad = ImGui::GetStyle().WindowPadding.x;
  if (!large_opener(p, row, a, r, "ribbon_gallery_cellStyles", 520 * p.z + 2 * pad)) return;
  const engine::Document* doc = p.parts.engine.active_document();
  if (doc != nullptr) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, cv2(4 * p.z, 4 * p.z));
    if (!doc->workbook->cell_styles.empty()) {
      gallery_heading("Cell Styles|Custom");
      custom_style_buttons(p, *doc->workbook);
      ImGui::Separator();
    }
    const GallerySamples& samples = cell_style_samples(p.parts.engine);
    for (const auto& [section, names] : gallery_cell_styles()) {
      gallery_heading(section);
      builtin_style_tiles(p, samples, names);
    }
    ImGui::PopStyleVar();
    ImGui::Separator();
    // The two dialogs' titles, with the ellipsis of an entry that opens a dialog.
    static constexpr std::pair<std::string_view, std::string_view> kEntries[] = {
        {"dialog:newCellStyle", "New Cell Style"}, {"dialog:mergeStyles", "Merge Styles"}};
    for (const auto& [entry, title] : kEntries) {
      const UiAction* e = find_ui_action(entry);
      if (e == nullptr) continue;
      const ui::ShownText base = ui::tr(title);
      const bool clicked =
          ui::selectable(ui::reshown(base, std::string(base.shown()) + "\u2026"), false, entry, 0, 0, 22 * p.z);
      const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
      record_control(p.parts.ribbon, entry, "menuEntry", Rect{min.x, min.y, max.x - min.x, max.y - min.y},
                     false, true);
      entry_badge(p, *e, Rect{min.x, min.y, max.x - min.x, max.y - min.y});
      if (clicked) {
        p.parts.commands.run_ribbon_action(entry);
        ImGui::CloseCurrentPopup();
      }
    }
  }
  end_ribbon_popup(p);
}

// A chart-type drop-down: an icon button listing its menu's chart types.
float width_chart_menu(RibbonPaint& p, const RibbonRow&, const UiAction&) { return 38 * p.z; }
void draw_chart_menu(RibbonPaint& p, const RibbonRow& row, const UiAction& a, const Rect& r) {
  RibbonRow as_menu = row;
  as_menu.kind = RibbonKind::Menu;
  as_menu.size = RibbonSize::Icon;
  const ControlPress press = draw_standard_control(p, as_menu, a, r, false, true);
  own_badge(p, a, r);
  ribbon_menu_popup(p, row, "ribbon_menu_" + std::string(row.menu), r, press.arrow,
                    take_open_request(p.parts, a.target));
}

// One function of a category: its English name and its signature.
struct FunctionEntry {
  std::string name;
  std::string signature;
};

// The functions a listing command gives (an array, or an object holding
// one), in its order; entries without a name are skipped.
std::vector<FunctionEntry> listed_functions(const core::Result<JsonValue>& result) {
  std::vector<FunctionEntry> list;
  if (!result.ok()) return list;
  const JsonValue* items = &result.value();
  if (items->is_object()) {
    for (const auto& [key, value] : items->members()) {
      if (value.is_array()) items = &value;
    }
  }
  if (!items->is_array()) return list;
  for (const JsonValue& v : items->items()) {
    if (v.is_string()) list.push_back({v.as_string(), {}});
    const JsonValue* n = v.is_object() ? v.find("name") : nullptr;
    if (n == nullptr || !n->is_string()) continue;
    const JsonValue* sig = v.find("signature");
    list.push_back({n->as_string(), sig != nullptr && sig->is_string() ? sig->as_string() : std::string()});
  }
  return list;
}

// The catalog never changes while the program runs: each category is asked
// once, by its listing command with `params`.
const std::vector<FunctionEntry>& category_functions(engine::Engine& engine, std::string_view category,
                                                     std::string_view command, JsonValue params) {
  static std::map<std::string, std::vector<FunctionEntry>, std::less<>> catalog;
  auto it = catalog.find(category);
  if (it == catalog.end()) {
    it = catalog.emplace(std::string(category), listed_functions(engine::execute(engine, command, std::move(params))))
             .first;
  }
  return it->second;
}

// A scrolling list of functions, each named in the interface's formula
// language; pointing at one shows its signature and what it does (in the
// interface language), and a click inserts it by its English name.
void function_list(RibbonPaint& p, const std::vector<FunctionEntry>& names, std::string_view id) {
  const formula::FormulaLanguage lang = formula_language_for(p.parts.ui.language);
  const engine::Document* doc = p.parts.engine.active_document();
  if (names.empty()) {
    // The empty Recently Used list says so in these words in every language.
    ui::label_disabled(id == "Recent" ? ui::as_is("No recently used functions", ui::AsIs::Message) : ui::tr("No functions"));
  }
  const std::string child = "##functions" + std::string(id);
  // As tall as its rows, up to 320 points; longer lists scroll.
  const float rows_h = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(names.size()) +
                       2 * ImGui::GetStyle().WindowPadding.y;
  ImGui::BeginChild(child.c_str(), cv2(200 * p.z, std::min(320 * p.z, rows_h)));
  for (const FunctionEntry& fn : names) {
    const std::string shown =
        doc != nullptr ? display_function_name(fn.name, lang, *doc->workbook, doc->workbook->active_sheet) : fn.name;
    const bool clicked = ui::selectable(ui::as_is(shown, ui::AsIs::Function), false, fn.name);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    // Only the rows the list shows now can be pointed at.
    if (ImGui::IsItemVisible())
      record_control(p.parts.ribbon, "function:" + fn.name, "menuEntry",
                     Rect{min.x, min.y, max.x - min.x, max.y - min.y}, false, true);
    if (ImGui::IsItemHovered()) {
      const std::string signature = localized_function_signature(fn.name, lang).value_or(fn.signature);
      const std::optional<std::string> description =
          localized_function_description(fn.name, formula::FormulaLanguage::English, i18n::frame_language());
      if (!signature.empty() && description) {
        const ui::ShownText shown_signature = ui::as_is(signature, ui::AsIs::Function);
        ImGui::BeginTooltip();
        ui::label(shown_signature);
        ui::label_wrapped(ui::as_is(*description, ui::AsIs::Function),
                          std::max(ui::text_width(shown_signature), 360 * p.z));
        ImGui::EndTooltip();
      } else if (!signature.empty()) {
        ui::tooltip(ui::as_is(signature, ui::AsIs::Function));
      }
    }
    if (clicked) {
      JsonValue params = JsonValue::object();
      params.set("name", fn.name);
      issue(p.parts, "formulas.insertFunction", std::move(params));
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::EndChild();
}

// More Functions' sub-menus: caption and catalog category, in menu order.
constexpr std::pair<std::string_view, std::string_view> kMoreFunctionMenus[] = {
    {"Statistical", "Statistical"}, {"Engineering", "Engineering"},     {"Information", "Information"},
    {"Database", "Database"},       {"Compatibility", "Compatibility"}, {"Web", "Web"},
    {"Cube", "Cube"},               {"Add-in & Automation", "AddIn"},   {"Other Functions", "Special"}};

void more_functions_menu(RibbonPaint& p) {
  for (const auto& [caption, category] : kMoreFunctionMenus) {
    const bool open = ui::begin_menu(caption_text(caption), category);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    record_control(p.parts.ribbon, "functions:" + std::string(category), "menuEntry",
                   Rect{min.x, min.y, max.x - min.x, max.y - min.y}, open, true);
    if (!open) continue;
    close_drop_down_on_escape();
    JsonValue params = JsonValue::object();
    params.set("category", std::string(category));
    function_list(p, category_functions(p.parts.engine, category, "formulas.functions", std::move(params)),
                  category);
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    p.parts.ribbon.popups.push_back(Rect{pos.x, pos.y, size.x, size.y});
    ImGui::EndMenu();
  }
}

// The function menus: a catalog category, More Functions' sub-menus, or
// the recent ones.
void draw_function_menu(RibbonPaint& p, const RibbonRow& row, const UiAction& a, const Rect& r) {
  const std::string_view category = row.menu.substr(row.menu.find(':') + 1);
  if (!large_opener(p, row, a, r, "ribbon_functions_" + std::string(category))) return;
  if (category == "More") {
    more_functions_menu(p);
  } else if (category == "Recent") {
    std::vector<FunctionEntry> recent;
    for (const std::string& name : recent_functions(p.parts.ribbon, p.parts.engine))
      recent.push_back({name, {}});
    function_list(p, recent, category);
  } else {
    function_list(p, category_functions(p.parts.engine, category, a.target, JsonValue::object()), category);
  }
  end_ribbon_popup(p);
}

void draw_icon_gallery(RibbonPaint& p, const RibbonRow& row, const UiAction& a, const Rect& r) {
  if (!large_opener(p, row, a, r, "ribbon_gallery_icons")) return;
  int i = 0;
  for (const auto& [name, icon] : named_icons()) {
    if (i++ % 6 != 0) ImGui::SameLine();
    const std::string id = "insert.icons/" + std::string(name);
    ImGui::PushID(id.c_str());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float cell = 36 * p.z;
    if (ImGui::InvisibleButton("icon", cv2(cell, cell))) {
      JsonValue params = JsonValue::object();
      params.set("name", std::string(name));
      issue(p.parts, "insert.icons", std::move(params));
      ImGui::CloseCurrentPopup();
    }
    record_control(p.parts.ribbon, id, "galleryItem", Rect{at.x, at.y, cell, cell}, false, true);
    if (ImGui::IsItemHovered()) {
      ImGui::GetWindowDrawList()->AddRectFilled(at, cv2(at.x + cell, at.y + cell), paint_colour(p.pal.hover), 4);
      ui::tooltip(ui::as_is(name, ui::AsIs::Name));
    }
    DrawListIconPainter painter(ImGui::GetWindowDrawList());
    const float inset = 6 * p.z;
    paint_icon(painter, IconRect{at.x + inset, at.y + inset, cell - 2 * inset, cell - 2 * inset}, icon,
               icon_colour(paint_colour(p.pal.text)));
    ImGui::PopID();
  }
  end_ribbon_popup(p);
}

void draw_symbol_gallery(RibbonPaint& p, const RibbonRow& row, const UiAction& a, const Rect& r) {
  static constexpr const char* kSymbols[] = {"€", "£", "¥", "©", "®", "™", "±", "≠", "≤", "≥",
                                             "÷", "×", "∞", "µ", "α", "β", "π", "Σ", "Ω", "°",
                                             "•", "…", "→", "←", "↑", "↓", "✓", "★", "½", "¼"};
  if (!large_opener(p, row, a, r, "ribbon_gallery_symbols")) return;
  int i = 0;
  for (const char* s : kSymbols) {
    if (i++ % 10 != 0) ImGui::SameLine();
    const std::string id = std::string("insert.symbol/") + s;
    const bool clicked = ui::button(ui::as_is(s, ui::AsIs::Symbol), s, 28 * p.z, 28 * p.z);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    record_control(p.parts.ribbon, id, "galleryItem", Rect{min.x, min.y, max.x - min.x, max.y - min.y}, false,
                   true);
    if (clicked) {
      JsonValue params = JsonValue::object();
      params.set("char", std::string(s));
      issue(p.parts, "insert.symbol", std::move(params));
      ImGui::CloseCurrentPopup();
    }
  }
  end_ribbon_popup(p);
}

// The Draw tab's rows: widths and heights at 100 %, times the zoom.
float width_ink_tool(RibbonPaint& p, const RibbonRow&, const UiAction& action) { return ink_tool_width(p, action); }
float height_ink_tool(RibbonPaint& p) { return kInkToolPoints * p.z; }
float width_pen_gallery(RibbonPaint& p, const RibbonRow&, const UiAction&) {
  float w = 0;
  for (const BuiltInPen& pen : kBuiltInPens) w += (pen.tile_width + 4) * p.z;
  return w - 4 * p.z;
}
float height_pen_gallery(RibbonPaint& p) { return 35 * p.z; }
// A row holding a 24-point slider.
float height_slider_row(RibbonPaint& p) { return std::max(ImGui::GetFrameHeight(), 24 * p.z); }
float width_pens_row(RibbonPaint& p, const RibbonRow&, const UiAction&) {
  return std::max(350 * p.z, custom_pens_width(p.z));
}
float width_style_row(RibbonPaint& p, const RibbonRow&, const UiAction&) { return 310 * p.z; }
float width_brush_row(RibbonPaint& p, const RibbonRow&, const UiAction&) {
  return std::max(310 * p.z, brush_choice_width(p.z));
}
float width_texture_row(RibbonPaint& p, const RibbonRow&, const UiAction&) { return 265 * p.z; }

// The table's name: a field whose committed text renames the table.
float width_table_name(RibbonPaint& p, const RibbonRow&, const UiAction&) { return 130 * p.z; }
void draw_table_name(RibbonPaint& p, const RibbonRow&, const UiAction& a, const Rect& r) {
  const engine::Document* doc = p.parts.engine.active_document();
  const model::Sheet* s = doc != nullptr ? doc->workbook->active() : nullptr;
  const model::Table* t = s != nullptr ? s->table_at(doc->selection.active.row, doc->selection.active.col) : nullptr;
  if (t == nullptr) return;
  // The label in the row's slot, the field below it.
  ImGui::SetCursorScreenPos(cv2(r.x, r.y));
  ui::label(ui::tr("Table Name:"));
  ImGui::SetCursorScreenPos(cv2(r.x, r.y + ImGui::GetTextLineHeightWithSpacing()));
  const std::string id = "##tabloom.table_name" + t->name;
  const std::string name = t->name;
  if (std::optional<std::string> committed = draft_text_field(id.c_str(), name, 120 * p.z)) {
    if (*committed != name) {
      JsonValue params = JsonValue::object();
      params.set("name", *committed);
      params.set("table", name);
      issue(p.parts, "table.rename", std::move(params));
    }
  }
  record_control(p.parts.ribbon, a.id, "custom", r, false, true);
}

const CustomDrawer kDrawers[] = {
    {"fontName", width_font_name, draw_font_name},
    {"fontSize", width_font_size, draw_font_size},
    {"numberFormat", width_number_format, draw_number_format},
    {"borders", width_split_icon, draw_borders},
    {"fillColor", width_split_icon, draw_fill_color},
    {"fontColor", width_split_icon, draw_font_color},
    {"tableStyles", width_large, draw_table_styles},
    {"cellStyles", width_large, draw_cell_styles},
    {"iconGallery", width_large, draw_icon_gallery},
    {"symbolGallery", width_large, draw_symbol_gallery},
    {"drawTool", width_ink_tool, draw_ink_tool, height_ink_tool},
    {"penGallery", width_pen_gallery, draw_pen_gallery, height_pen_gallery},
    {"customPen", width_pens_row, draw_custom_pens},
    {"brushPicker", width_brush_row, draw_brush_choice},
    {"penColorAndSize", width_style_row, draw_pen_colour_and_size, height_slider_row},
    {"texturePicker", width_texture_row, draw_texture_choice, height_slider_row},
    {"textureActions", width_texture_row, draw_texture_actions},
    {"tableName", width_table_name, draw_table_name},
    {"chart.column", width_chart_menu, draw_chart_menu},
    {"chart.line", width_chart_menu, draw_chart_menu},
    {"chart.pie", width_chart_menu, draw_chart_menu},
    {"chart.scatter", width_chart_menu, draw_chart_menu},
    {"chart.statistic", width_chart_menu, draw_chart_menu},
    {"chart.hierarchy", width_chart_menu, draw_chart_menu},
    {"functions:Recent", width_large, draw_function_menu},
    {"functions:Financial", width_large, draw_function_menu},
    {"functions:Logical", width_large, draw_function_menu},
    {"functions:Text", width_large, draw_function_menu},
    {"functions:DateTime", width_large, draw_function_menu},
    {"functions:Lookup", width_large, draw_function_menu},
    {"functions:MathTrig", width_large, draw_function_menu},
    {"functions:More", width_large, draw_function_menu},
    {"themes", width_large, draw_themes_menu},
};

}  // namespace

void start_tab_body(RibbonPaint& p, std::string_view tab) {
  static constexpr std::pair<std::string_view, void (*)(RibbonPaint&)> kStarts[] = {{"Draw", start_draw_tab}};
  for (const auto& [name, start] : kStarts) {
    if (name == tab) start(p);
  }
}

const CustomDrawer* find_custom_drawer(std::string_view id) {
  for (const CustomDrawer& d : kDrawers) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

}  // namespace tabloom::gui
