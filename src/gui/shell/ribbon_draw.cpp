// The ribbon's one renderer: the panel, the tab strip with its accent
// underline and contextual captions, the body of whichever tab is current
// laid out from its rows (groups, columns, rows of controls, captions and
// separators), the scroll arrows, the keytip badges, and the drop-downs.
#include "gui/shell/internal/ribbon_draw.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <span>

#include "engine/engine.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_helpers.h"
#include "gui/internal/ui_state.h"
#include "gui/keytips/internal/keytip_mode.h"
#include "gui/keytips/internal/keytips.h"
#include "gui/page_layout/internal/header_footer_tab.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/ribbon_paint.h"
#include "gui/shell/internal/shaped_text_faces.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/window_state.h"

namespace tabloom::gui {


std::uint32_t paint_colour(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

namespace {

ImVec2 v2(float x, float y) { return ImVec2(x, y); }

void fill(ImDrawList* dl, const Rect& r, std::uint32_t colour, float radius = 0) {
  dl->AddRectFilled(v2(r.x, r.y), v2(r.x + r.w, r.y + r.h), colour, radius);
}

void icon_at(ImDrawList* dl, Icon icon, float cx, float cy, float side, std::uint32_t colour) {
  DrawListIconPainter painter(dl);
  paint_icon(painter, IconRect{cx - side / 2, cy - side / 2, side, side}, icon, icon_colour(colour));
}

}  // namespace

std::vector<std::string_view> caption_lines(std::string_view caption) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t lf = caption.find('\n', start);
    lines.push_back(caption.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

namespace {

float text_w(std::string_view s) { return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x; }

bool has_arrow(const RibbonRow& row) { return row.kind == RibbonKind::Split || row.kind == RibbonKind::Menu; }

Icon icon_of(const UiAction& a) { return a.icon.value_or(Icon::More); }

const char* kind_name(RibbonKind k) {
  switch (k) {
    case RibbonKind::Button: return "button";
    case RibbonKind::Toggle: return "toggle";
    case RibbonKind::Split: return "split";
    case RibbonKind::Menu: return "menu";
    case RibbonKind::Gallery: return "gallery";
    case RibbonKind::Combo: return "combo";
    case RibbonKind::ColorPicker: return "colorPicker";
    case RibbonKind::Custom: return "custom";
  }
  return "button";
}

}  // namespace

// ---------------------------------------------------------------- shared paint

i18n::ShownText caption_text(std::string_view label) { return ui::tr(label); }

void control_tooltip(const UiAction& action) {
  if (!ImGui::IsItemHovered()) return;
  const std::string label = action_label(action);
  const std::string tip = ribbon_tooltip(action);
  ui::ShownText base = ui::tr(action.tooltip.empty() ? std::string_view(label) : action.tooltip);
  // The translated label with this platform's chord after it.
  std::string shown = caption_on_one_line(base.shown());
  const std::size_t paren = tip.rfind(" (");
  if (paren != std::string::npos && !action.shortcuts.empty()) shown += tip.substr(paren);
  ui::tooltip(ui::reshown(base, shown));
}

void record_control(RibbonState& ribbon, std::string_view action, std::string_view kind, const Rect& r,
                    bool checked, bool enabled) {
  ribbon.controls.push_back(DrawnControl{std::string(action), std::string(kind), r, checked, enabled, {}});
}

void record_named_control(RibbonState& ribbon, std::string_view action, std::string_view kind, const Rect& r,
                          bool checked, bool enabled, std::string name) {
  ribbon.controls.push_back(
      DrawnControl{std::string(action), std::string(kind), r, checked, enabled, std::move(name)});
}

std::string keytip_id(const UiAction& action) { return keytip_id_of(action); }

void paint_badge(RibbonPaint& p, std::string_view keys, float x, float y) {
  const std::optional<std::string> text = keytip_badge_text(keys, p.typed);
  if (!text) return;
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  ImFont* bold = interface_family_font("ui-bold");
  ImFont* font = bold != nullptr ? bold : ImGui::GetFont();
  const float size = 14 * p.z;
  const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, text->c_str());
  const Rect box{x - (ts.x + 9) / 2, y - (ts.y + 5) / 2, ts.x + 9, ts.y + 5};
  // Badges of controls scrolled out of the body are not shown.
  if (box.x + box.w / 2 < p.clip.x || box.x + box.w / 2 > p.clip.x + p.clip.w) return;
  dl->PushClipRect(v2(p.clip.x, p.clip.y), v2(p.clip.x + p.clip.w, p.clip.y + p.clip.h + 40 * p.z), true);
  dl->AddRectFilled(v2(box.x, box.y), v2(box.x + box.w, box.y + box.h), paint_colour(p.pal.input_bg), 2);
  dl->AddRect(v2(box.x, box.y), v2(box.x + box.w, box.y + box.h), paint_colour(p.pal.text_secondary), 2);
  ui::text_at(dl, font, size, box.x + 4.5f, box.y + 2.5f, paint_colour(p.pal.text), ui::as_is(*text, ui::AsIs::Symbol));
  dl->PopClipRect();
  p.parts.ribbon.badges.push_back(DrawnBadge{*text, x, y});
}

void control_badge(RibbonPaint& p, std::span<const std::string_view> command_ids, float x, float y) {
  if (!p.typed || p.typed->empty()) return;
  std::optional<std::string_view> keys = command_ids.size() == 1
                                             ? keytip_badge_for_command(*p.typed, command_ids.front())
                                             : keytip_badge_for_commands(*p.typed, command_ids);
  if (keys) paint_badge(p, *keys, x, y);
}

bool take_open_request(const RibbonParts& parts, std::string_view picker_target) {
  bool asked = false;
  if (parts.ui.keytip_menu && *parts.ui.keytip_menu == picker_target) {
    parts.ui.keytip_menu.reset();
    asked = true;
  }
  if (parts.ribbon.open_request && *parts.ribbon.open_request == picker_target) {
    parts.ribbon.open_request.reset();
    asked = true;
  }
  return asked;
}

void toggle_popup(std::string_view popup_id) {
  const std::string id(popup_id);
  if (ImGui::IsPopupOpen(id.c_str())) {
    ImGui::CloseCurrentPopup();
  } else {
    ImGui::OpenPopup(id.c_str());
  }
}

void drive_popup(RibbonPaint& p, const RibbonRow& row, std::string_view popup_id, bool toggle, bool asked) {
  const std::string id(popup_id);
  RibbonState& state = p.parts.ribbon;
  const bool by_keys = p.keytip_open != nullptr && p.keytip_open->tab == row.tab && p.keytip_open->action == row.action;
  if (toggle) toggle_popup(popup_id);
  if ((asked || by_keys) && !ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());
  // Asked open again: it stays, whatever the keys did.
  if ((asked || by_keys) && p.keytip_close == id) p.keytip_close.reset();
  if (by_keys && p.typed) {
    state.keytip_popup = id;
    state.keytip_popup_keys = *p.typed;
  }
}

void entry_badge(RibbonPaint& p, const UiAction& action, const Rect& entry) {
  if (!p.typed || p.typed->empty()) return;
  const std::vector<std::string_view> keys = keytips_extending(*p.typed, keytip_id(action));
  if (keys.empty()) return;
  // Clipped to the drop-down, not to the ribbon's body.
  RibbonPaint in_popup = p;
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  in_popup.clip = Rect{pos.x, pos.y, size.x, size.y};
  paint_badge(in_popup, keys.front(), entry.x + entry.w - 10 * p.z, entry.y + entry.h / 2);
}

void row_badge(RibbonPaint& p, const RibbonRow& row, const Rect& r) {
  if (!p.typed || p.typed->empty()) return;
  if (const std::optional<std::string> keys = ribbon_badge_keys(row, *p.typed)) {
    paint_badge(p, *keys, r.x + r.w / 2, r.y + r.h);
  }
}

// The toolkit's keyboard navigation is off (the grid and the keytips own the
// keys), so it would not close a drop-down on Escape: the innermost one the
// ribbon or the title bar drew closes itself. Called inside the drop-down.
void close_drop_down_on_escape() {
  if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) return;  // one above it is open: that one closes
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ImGui::CloseCurrentPopup();
}

bool begin_ribbon_popup(RibbonPaint& p, std::string_view popup_id, const Rect& anchor, float width, float height) {
  const std::string id(popup_id);
  if (!ImGui::IsPopupOpen(id.c_str())) return false;
  // Opened by keytips, it starts below the badges centred on its control's
  // bottom edge, so that none of them covers its first entry.
  const float below = p.typed && !p.typed->empty() ? (14 * p.z + 5) / 2 + 2 * p.z : 0.0f;
  float x = anchor.x, y = anchor.y + anchor.h + below;
  const bool sized = width > 0 || height > 0;
  if (sized) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    if (height > 0 && y + height > display.y) y = std::max(0.0f, display.y - height);
    if (width > 0 && x + width > display.x) x = std::max(0.0f, display.x - width);
  }
  ImGui::SetNextWindowPos(v2(x, y), sized ? ImGuiCond_Always : ImGuiCond_Appearing);
  if (!ImGui::BeginPopup(id.c_str())) return false;
  // A drop-down the keytips opened closes when their sequence ends by the
  // keyboard (its entry ran, Escape stepped back, Alt left the mode).
  if (p.keytip_close == id) ImGui::CloseCurrentPopup();
  // The panel's own tight spacing stops at its drop-downs, whose entries
  // take the program's metrics as every other toolkit widget does.
  p.popup_metrics.push_back(ui::push_widget_metrics());
  p.popup_controls.push_back(p.parts.ribbon.controls.size());
  close_drop_down_on_escape();
  p.parts.ribbon.open_menu = id;
  return true;
}

namespace {

// A drop-down's first frame only measures it: the toolkit hides the window
// while it finds its size, so that it shows first at its one place and
// width. What that frame laid out (the entries recorded since `from`, the
// window's rectangle) is dropped; the next frame records it as drawn.
bool drop_measuring_frame(RibbonPaint& p, std::size_t from) {
  if (!ImGui::GetCurrentWindow()->Hidden) return false;
  std::vector<DrawnControl>& controls = p.parts.ribbon.controls;
  controls.erase(controls.begin() + static_cast<std::ptrdiff_t>(std::min(from, controls.size())), controls.end());
  return true;
}

}  // namespace

void end_ribbon_popup(RibbonPaint& p) {
  const std::size_t from = p.popup_controls.empty() ? p.parts.ribbon.controls.size() : p.popup_controls.back();
  if (!p.popup_controls.empty()) p.popup_controls.pop_back();
  if (!drop_measuring_frame(p, from)) {
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    p.parts.ribbon.popups.push_back(Rect{pos.x, pos.y, size.x, size.y});
  }
  if (!p.popup_metrics.empty()) {
    ui::pop_widget_metrics(p.popup_metrics.back());
    p.popup_metrics.pop_back();
  }
  ImGui::EndPopup();
}

// Entries are at least 220 points wide, and as wide as the longest caption.
float menu_entry_width(RibbonPaint& p, const RibbonMenu& menu) {
  float w = 220 * p.z;
  for (std::string_view entry : menu.entries) {
    const UiAction* a = entry == "-" || entry.starts_with("menu:") ? nullptr : find_ui_action(entry);
    if (a == nullptr) continue;
    const std::string shown(caption_text(action_label(ribbon_action_now(ribbon_scene(p.parts), *a))).shown());
    w = std::max(w, ImGui::CalcTextSize(shown.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x + 8 * p.z);
  }
  return w;
}

void draw_menu_entries(RibbonPaint& p, const RibbonMenu& menu) {
  const float entry_w = menu_entry_width(p, menu);
  for (std::string_view entry : menu.entries) {
    if (entry == "-") {
      ImGui::Separator();
      continue;
    }
    if (entry.starts_with("menu:")) {
      const RibbonMenu* sub = find_ribbon_menu(entry.substr(5));
      if (sub == nullptr) continue;
      // The row that opens the sub-menu is told of as an entry that opens
      // a menu, where it lies: the menu's width on one line.
      const ImVec2 at = ImGui::GetCursorScreenPos();
      const Rect row{at.x, at.y, ImGui::GetContentRegionAvail().x, ImGui::GetTextLineHeightWithSpacing()};
      const ui::ShownText caption = caption_text(sub->label);
      const bool open = ui::begin_menu(caption, sub->id);
      record_named_control(p.parts.ribbon, entry, "menuEntry", row, false, true, std::string(caption.shown()));
      p.parts.ribbon.controls.back().opens_menu = true;
      if (open) {
        close_drop_down_on_escape();
        const std::size_t from = p.parts.ribbon.controls.size();
        draw_menu_entries(p, *sub);
        if (!drop_measuring_frame(p, from)) {
          const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
          p.parts.ribbon.popups.push_back(Rect{pos.x, pos.y, size.x, size.y});
        }
        ImGui::EndMenu();
      }
      continue;
    }
    const UiAction* own = find_ui_action(entry);
    if (own == nullptr) continue;
    const UiAction* a = &ribbon_action_now(ribbon_scene(p.parts), *own);
    const std::string label = action_label(*a);
    // An entry standing for another shows that one's label, unticked.
    const ActionState state =
        a == own ? p.parts.action_states.state(ribbon_scene(p.parts), entry) : ActionState{true, false};
    // A header preset that names the sheet or the file shows the name.
    const std::optional<std::string> named =
        page_layout::header_preset_label(p.parts.engine, p.parts.page_layout, entry);
    const bool clicked = ui::selectable(named ? ui::as_is(*named, ui::AsIs::Name) : caption_text(label), state.checked,
                                        entry, 0, entry_w, 22 * p.z);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    record_named_control(p.parts.ribbon, entry, "menuEntry", Rect{min.x, min.y, max.x - min.x, max.y - min.y},
                         state.checked, state.enabled, named.value_or(std::string()));
    entry_badge(p, *a, Rect{min.x, min.y, max.x - min.x, max.y - min.y});
    if (clicked) {
      p.parts.commands.run_ribbon_action(entry);
      ImGui::CloseCurrentPopup();
    }
  }
}

void ribbon_menu_popup(RibbonPaint& p, const RibbonRow& row, std::string_view popup_id, const Rect& anchor,
                       bool toggle, bool asked) {
  drive_popup(p, row, popup_id, toggle, asked);
  if (!begin_ribbon_popup(p, popup_id, anchor)) return;
  if (const RibbonMenu* menu = find_ribbon_menu(row.menu)) draw_menu_entries(p, *menu);
  end_ribbon_popup(p);
}

// The caption a control shows: its row's own, else its action's label.
std::string row_caption(const RibbonRow& row, const UiAction& action) {
  return row.caption.empty() ? action_label(action) : std::string(row.caption);
}

float control_width(const RibbonPaint& p, const RibbonRow& row, const UiAction& action) {
  const float z = p.z;
  const std::string label = row_caption(row, action);
  const std::string shown(caption_text(label).shown());
  switch (row.size) {
    case RibbonSize::Large: {
      float w = 32 * z;
      for (std::string_view line : caption_lines(shown)) w = std::max(w, text_w(line) + (has_arrow(row) ? 14 * z : 0));
      return w + 12 * z;
    }
    case RibbonSize::Small: {
      const std::string one = caption_on_one_line(shown);
      return 24 * z + text_w(one) + 6 * z + (has_arrow(row) ? 12 * z : 0);
    }
    case RibbonSize::Icon:
      return 26 * z + (has_arrow(row) ? 12 * z : 0);
    case RibbonSize::Cell: {
      const std::string one = caption_on_one_line(shown);
      return std::max(114 * z, text_w(one) + 12 * z);
    }
  }
  return 26 * z;
}

ControlPress draw_standard_control(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r,
                                   bool checked, bool enabled) {
  ControlPress press;
  const float z = p.z;
  ImDrawList* dl = p.dl;
  const bool split = row.kind == RibbonKind::Split;
  // The drop-down part: a split's lower caption (large) or its right end.
  Rect arrow{};
  Rect main = r;
  if (split) {
    if (row.size == RibbonSize::Large) {
      main = Rect{r.x, r.y, r.w, 36 * z};
      arrow = Rect{r.x, r.y + 36 * z, r.w, r.h - 36 * z};
    } else {
      main = Rect{r.x, r.y, r.w - 12 * z, r.h};
      arrow = Rect{r.x + r.w - 12 * z, r.y, 12 * z, r.h};
    }
  }
  ImGui::PushID(row.action.data(), row.action.data() + row.action.size());
  ImGui::PushID(row.tab.data(), row.tab.data() + row.tab.size());
  ImGui::SetCursorScreenPos(v2(main.x, main.y));
  ImGui::InvisibleButton("main", v2(std::max(main.w, 1.0f), std::max(main.h, 1.0f)));
  press.main = ImGui::IsItemClicked(ImGuiMouseButton_Left) && enabled;
  press.double_click = press.main && p.parts.ribbon.double_press;
  press.secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right) && enabled;
  bool hovered = ImGui::IsItemHovered();
  bool held = ImGui::IsItemActive();
  control_tooltip(action);
  if (split) {
    ImGui::SetCursorScreenPos(v2(arrow.x, arrow.y));
    ImGui::InvisibleButton("arrow", v2(std::max(arrow.w, 1.0f), std::max(arrow.h, 1.0f)));
    press.arrow = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    press.secondary = press.secondary || (ImGui::IsItemClicked(ImGuiMouseButton_Right) && enabled);
    hovered = hovered || ImGui::IsItemHovered();
    held = held || ImGui::IsItemActive();
  } else if (row.kind == RibbonKind::Menu) {
    press.arrow = press.main;
    press.main = false;
  }
  ImGui::PopID();
  ImGui::PopID();
  press.hovered = hovered;
  const std::uint32_t text = paint_colour(enabled ? p.pal.text : p.pal.text_disabled);
  const bool check_box = row.kind == RibbonKind::Toggle && row.size == RibbonSize::Small && !action.icon;
  if (checked && !check_box) {
    fill(dl, r, paint_colour(p.pal.accent_soft), 4 * z);
    dl->AddRect(v2(r.x, r.y), v2(r.x + r.w, r.y + r.h), paint_colour(p.pal.accent), 4 * z);
  } else if (held && enabled) {
    fill(dl, r, paint_colour(p.pal.pressed), 4 * z);
  } else if (hovered && enabled) {
    fill(dl, r, paint_colour(p.pal.hover), 4 * z);
  }
  if (split && hovered) {
    if (row.size == RibbonSize::Large) {
      dl->AddLine(v2(r.x + 3 * z, arrow.y), v2(r.x + r.w - 3 * z, arrow.y), paint_colour(p.pal.separator));
    } else {
      dl->AddLine(v2(arrow.x, r.y + 3 * z), v2(arrow.x, r.y + r.h - 3 * z), paint_colour(p.pal.separator));
    }
  }
  const std::string label = row_caption(row, action);
  const ui::ShownText caption = caption_text(label);
  const std::uint32_t chevron = paint_colour(p.pal.text_secondary);
  switch (row.size) {
    case RibbonSize::Large: {
      icon_at(dl, icon_of(action), r.x + r.w / 2, r.y + 18 * z, 28 * z, text);
      const std::vector<std::string_view> lines = caption_lines(caption.shown());
      const float line_h = ImGui::GetTextLineHeight();
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        const float lw = text_w(lines[i]) + (last && has_arrow(row) ? 14 * z : 0);
        const float y = r.y + 36 * z + line_h * static_cast<float>(i);
        ui::text_at(dl, r.x + (r.w - lw) / 2, y, text, ui::reshown(caption, std::string(lines[i])));
        if (last && has_arrow(row)) icon_at(dl, Icon::ChevronDown, r.x + (r.w + lw) / 2 - 5 * z, y + line_h / 2, 10 * z, chevron);
      }
      break;
    }
    case RibbonSize::Small: {
      if (row.kind == RibbonKind::Toggle && !action.icon) {
        // A check box: its box, and the check mark while on.
        const Rect box{r.x + 5 * z, r.y + r.h / 2 - 6.5f * z, 13 * z, 13 * z};
        if (checked) fill(dl, box, paint_colour(p.pal.accent), 2 * z);
        dl->AddRect(v2(box.x, box.y), v2(box.x + box.w, box.y + box.h),
                    paint_colour(checked ? p.pal.accent : p.pal.text_secondary), 2 * z);
        // The mark in the field colour: white on the light set's dark green, near black on the dark set's light one.
        if (checked) icon_at(dl, Icon::Check, box.x + box.w / 2, box.y + box.h / 2, 11 * z, paint_colour(p.pal.input_bg));
      } else {
        icon_at(dl, icon_of(action), r.x + 12 * z, r.y + r.h / 2, 16 * z, text);
      }
      const std::string one = caption_on_one_line(caption.shown());
      ui::text_at(dl, r.x + 24 * z, r.y + (r.h - ImGui::GetTextLineHeight()) / 2, text, ui::reshown(caption, one));
      if (has_arrow(row)) icon_at(dl, Icon::ChevronDown, r.x + r.w - 7 * z, r.y + r.h / 2, 10 * z, chevron);
      break;
    }
    case RibbonSize::Cell: {
      const std::string one = caption_on_one_line(caption.shown());
      ui::text_at(dl, r.x + (r.w - text_w(one)) / 2, r.y + (r.h - ImGui::GetTextLineHeight()) / 2, text,
                  ui::reshown(caption, one));
      break;
    }
    case RibbonSize::Icon: {
      const float iw = has_arrow(row) ? r.w - 12 * z : r.w;
      icon_at(dl, icon_of(action), r.x + iw / 2, r.y + r.h / 2, 17 * z, text);
      if (has_arrow(row)) icon_at(dl, Icon::ChevronDown, r.x + r.w - 6 * z, r.y + r.h / 2, 10 * z, chevron);
      break;
    }
  }
  record_control(p.parts.ribbon, row.action, kind_name(row.kind), r, checked, enabled);
  return press;
}

// ---------------------------------------------------------------- the body

namespace {

constexpr float kGroupGap = 4;

// The drop-down id of a menu control: its picker's target, or the menu's id.
std::string popup_id_of(const RibbonRow& row, const UiAction& a) {
  return "ribbon_menu_" + std::string(a.kind == ActionKind::Picker ? a.target : row.menu);
}

float row_control_width(RibbonPaint& p, const RibbonRow& row, const UiAction& a) {
  if (row.kind == RibbonKind::Custom || row.kind == RibbonKind::Combo || row.kind == RibbonKind::ColorPicker ||
      row.kind == RibbonKind::Gallery) {
    if (const CustomDrawer* d = find_custom_drawer(row.menu)) return d->width(p, row, a);
  }
  return control_width(p, row, a);
}

void draw_row_control(RibbonPaint& p, const RibbonRow& row, const Rect& r) {
  const UiAction* own = find_ui_action(row.action);
  if (own == nullptr) return;
  const UiAction* a = &ribbon_action_now(ribbon_scene(p.parts), *own);
  if (row.kind == RibbonKind::Custom || row.kind == RibbonKind::Combo || row.kind == RibbonKind::ColorPicker ||
      row.kind == RibbonKind::Gallery) {
    if (const CustomDrawer* d = find_custom_drawer(row.menu)) {
      d->draw(p, row, *a, r);
      return;
    }
  }
  const ActionState state = p.parts.action_states.state(ribbon_scene(p.parts), row.action);
  const bool checked = row.kind == RibbonKind::Toggle && state.checked;
  // Controls grey only where their action's own enabled query says so.
  const bool enabled = a->enabled == nullptr || state.enabled;
  const ControlPress press = draw_standard_control(p, row, *a, r, checked, enabled);
  const std::string popup = popup_id_of(row, *a);
  const bool asked = a->kind == ActionKind::Picker && take_open_request(p.parts, a->target);
  if (press.double_click && !a->double_click.empty()) {
    p.parts.commands.run_ribbon_action(a->double_click);
  } else if (press.main) {
    p.parts.commands.run_ribbon_action(row.action);
  }
  if (has_arrow(row)) {
    // Paste's menu is its context menu too: a secondary click opens it at
    // the pointer.
    if (press.secondary && row.menu == "paste") {
      if (!ImGui::IsPopupOpen(popup.c_str())) ImGui::OpenPopup(popup.c_str());
      const ImVec2 at = ImGui::GetMousePos();
      ribbon_menu_popup(p, row, popup, Rect{at.x, at.y, 0, 0}, false, false);
      return;
    }
    ribbon_menu_popup(p, row, popup, r, press.arrow, asked);
    // The drop-down's badge leads to most of its entries.
    row_badge(p, row, r);
  } else {
    const std::string own = keytip_id(*a);
    const std::string_view ids[] = {own};
    control_badge(p, ids, r.x + r.w / 2, r.y + r.h);
  }
}

float heading_width(RibbonPaint& p, std::string_view heading) {
  const std::string shown(caption_text(heading).shown());
  return bold_interface_font(shown)->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0, shown.c_str()).x + 10 * p.z;
}

// A column's width: its widest row (rows lay controls side by side), or its heading.
float column_width(RibbonPaint& p, const RibbonColumn& column) {
  float w = 0;
  for (const auto& row : column.rows) {
    float rw = 0;
    for (const RibbonRow* c : row) {
      if (const UiAction* a = find_ui_action(c->action))
        rw += row_control_width(p, *c, ribbon_action_now(ribbon_scene(p.parts), *a)) + 2 * p.z;
    }
    w = std::max(w, rw);
  }
  if (!column.heading.empty()) w = std::max(w, heading_width(p, column.heading));
  return w;
}

float row_control_height(RibbonPaint& p, const RibbonRow& row) {
  const CustomDrawer* d = find_custom_drawer(row.menu);
  return d != nullptr && d->height != nullptr ? d->height(p) : ImGui::GetFrameHeight();
}

// A group of its own width: each row at its controls' height under the one
// before, its controls left to right from the group's left edge; the
// caption at 14 points, 2 points above the bottom.
float draw_stacked_group(RibbonPaint& p, const RibbonGroup& group, float x, float top, float height, bool draw) {
  const float z = p.z;
  const ui::ShownText caption = caption_text(ribbon_group_key(group.name));
  ImFont* font = ImGui::GetFont();
  const float size = 14 * z;
  const std::string shown(caption.shown());
  const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, shown.c_str());
  // As wide as its widest row in the interface language (a longer label
  // widens the group rather than running into the next one), and its rows'
  // gaps shrink so that the last row stays above the caption.
  float group_w = std::max(group.width * z, ts.x + 8 * z), rows_h = 0;
  std::size_t rows = 0;
  for (const RibbonColumn& column : group.columns) {
    for (const auto& row : column.rows) {
      float row_w = 0, row_h = 0;
      for (const RibbonRow* c : row) {
        const UiAction* a = find_ui_action(c->action);
        if (a == nullptr) continue;
        row_w += (row_w > 0 ? 4 * z : 0) + row_control_width(p, *c, *a);
        row_h = std::max(row_h, row_control_height(p, *c));
      }
      group_w = std::max(group_w, row_w);
      rows_h += row_h;
      ++rows;
    }
  }
  if (!draw) return group_w;
  const float room = height - 2 * z - ts.y;
  const float gap = rows > 1 ? std::clamp((room - rows_h) / static_cast<float>(rows - 1), 0.0f, 4 * z) : 0.0f;
  float y = top;
  for (const RibbonColumn& column : group.columns) {
    for (const auto& row : column.rows) {
      float rx = x, row_h = 0;
      for (const RibbonRow* c : row) {
        const UiAction* a = find_ui_action(c->action);
        if (a == nullptr) continue;
        const float w = row_control_width(p, *c, *a), h = row_control_height(p, *c);
        draw_row_control(p, *c, Rect{rx, y, w, h});
        rx += w + 4 * z;
        row_h = std::max(row_h, h);
      }
      y += row_h + gap;
    }
  }
  p.group_caption = Rect{x + (group_w - ts.x) / 2, top + height - 2 * z - ts.y, ts.x, ts.y};
  ui::text_at(p.dl, font, size, p.group_caption.x, p.group_caption.y, paint_colour(p.pal.text_secondary), caption);
  return group_w;
}

// A group's caption under it, centred on `centre` with its foot at
// `bottom`, in the secondary text colour.
void draw_group_caption(RibbonPaint& p, const ui::ShownText& caption, float centre, float bottom) {
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize() * 0.85f;
  const std::string shown(caption.shown());
  const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, shown.c_str());
  p.group_caption = Rect{centre - ts.x / 2, bottom - ts.y - 1 * p.z, ts.x, ts.y};
  ui::text_at(p.dl, font, size, p.group_caption.x, p.group_caption.y, paint_colour(p.pal.text_secondary), caption);
}

// A group of cells: its controls in their rows' order, two a row, each
// column of cells as wide as its widest (at least 114 points), at most 22
// points high in the rows' share of the height above the caption, 4 points
// apart side by side; a row of one
// cell leaves the other empty. At least 236 points wide, its caption centred
// at the bottom.
float draw_cell_group(RibbonPaint& p, const RibbonGroup& group, float x, float top, float height, bool draw) {
  const float z = p.z;
  std::vector<const RibbonRow*> cells;
  for (const RibbonColumn& column : group.columns) {
    for (const auto& row : column.rows) cells.insert(cells.end(), row.begin(), row.end());
  }
  float widths[2] = {114 * z, 114 * z};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (const UiAction* a = find_ui_action(cells[i]->action))
      widths[i % 2] = std::max(widths[i % 2],
                               row_control_width(p, *cells[i], ribbon_action_now(ribbon_scene(p.parts), *a)));
  }
  const float grid_w = widths[0] + 4 * z + widths[1];
  const ui::ShownText caption = caption_text(ribbon_group_key(group.name));
  const float caption_w = ImGui::CalcTextSize(std::string(caption.shown()).c_str()).x * 0.85f;
  const float group_w = std::max({236 * z, grid_w, caption_w + 8 * z});
  if (!draw) return group_w;
  const float left = x + (group_w - grid_w) / 2;
  // The rows share the height above the caption, as the other groups' rows
  // do, so that the caption never sits on the last of them.
  const std::size_t rows = std::max<std::size_t>((cells.size() + 1) / 2, 3);
  const float slot = (height - 16 * z) / static_cast<float>(rows);
  const float cell_h = std::min(22 * z, slot - 2 * z);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float cx = i % 2 == 0 ? left : left + widths[0] + 4 * z;
    const float cy = top + slot * static_cast<float>(i / 2) + (slot - cell_h) / 2;
    draw_row_control(p, *cells[i], Rect{cx, cy, widths[i % 2], cell_h});
  }
  draw_group_caption(p, caption, x + group_w / 2, top + height);
  return group_w;
}

// A group as wide as its columns (or its caption): large controls the
// column's full height, the others in three rows.
float draw_flowing_group(RibbonPaint& p, const RibbonGroup& group, float x, float top, float height, bool draw) {
  const float z = p.z;
  float cx = x;
  std::vector<float> widths;
  for (const RibbonColumn& column : group.columns) widths.push_back(column_width(p, column));
  float content = 0;
  for (float w : widths) content += w + kGroupGap * z;
  const ui::ShownText caption = caption_text(ribbon_group_key(group.name));
  const float caption_w = ImGui::CalcTextSize(std::string(caption.shown()).c_str()).x * 0.85f;
  const float group_w = std::max(content, caption_w + 8 * z);
  if (!draw) return group_w;
  cx += (group_w - content) / 2;
  const float controls_h = height - 16 * z;
  for (std::size_t i = 0; i < group.columns.size(); ++i) {
    const RibbonColumn& column = group.columns[i];
    // A heading takes the column's first slot, its rows the ones below.
    const std::size_t first = column.heading.empty() ? 0 : 1;
    const std::size_t n = std::max<std::size_t>(column.rows.size() + first, column.large ? 1 : 3);
    const float slot = controls_h / static_cast<float>(n);
    if (first == 1) {
      const ui::ShownText heading = caption_text(column.heading);
      ui::text_at(p.dl, bold_interface_font(heading.shown()), ImGui::GetFontSize(), cx + 5 * z,
                  top + (slot - ImGui::GetTextLineHeight()) / 2, paint_colour(p.pal.text), heading);
    }
    for (std::size_t ri = 0; ri < column.rows.size(); ++ri) {
      const std::size_t place = ri + first;
      float rx = cx;
      for (const RibbonRow* c : column.rows[ri]) {
        const UiAction* a = find_ui_action(c->action);
        if (a == nullptr) continue;
        const float w = row_control_width(p, *c, *a);
        const float h = c->size == RibbonSize::Large ? controls_h : std::min(slot, 24 * z);
        const float y = c->size == RibbonSize::Large ? top : top + slot * static_cast<float>(place) + (slot - h) / 2;
        draw_row_control(p, *c, Rect{rx, y, w, h});
        rx += w + 2 * z;
      }
    }
    cx += widths[i] + kGroupGap * z;
  }
  // The caption under the group, in the secondary text colour.
  draw_group_caption(p, caption, x + group_w / 2, top + height);
  return group_w;
}

// Lays a group out from `x` (and records it when drawn, in the body);
// returns its width.
float draw_group(RibbonPaint& p, const RibbonGroup& group, float x, float top, float height, bool draw,
                 GroupFit fit = GroupFit::Full, bool in_body = true) {
  const float w = group.cells       ? draw_cell_group(p, group, x, top, height, draw)
                  : group.width > 0 ? draw_stacked_group(p, group, x, top, height, draw)
                                    : draw_flowing_group(p, group, x, top, height, draw);
  if (draw && in_body) {
    p.parts.ribbon.groups.emplace_back(std::string(group.name), Rect{x, top, w, height});
    p.parts.ribbon.group_fits.emplace_back(group_fit_name(fit));
    p.parts.ribbon.group_captions.push_back(p.group_caption);
  }
  return w;
}

void group_separator(RibbonPaint& p, float x, float top, float height) {
  p.dl->AddLine(v2(x + 6.5f * p.z, top + 4 * p.z), v2(x + 6.5f * p.z, top + height - 4 * p.z),
                paint_colour(p.pal.separator));
}

// ---------------------------------------------------------------- narrowed groups

// The icon a collapsed group shows: its first control's.
Icon group_icon(const RibbonGroup& group) {
  for (const RibbonColumn& c : group.columns) {
    for (const auto& row : c.rows) {
      for (const RibbonRow* r : row) {
        if (const UiAction* a = find_ui_action(r->action); a != nullptr && a->icon) return *a->icon;
      }
    }
  }
  return Icon::More;
}

// Whether a drop-down of one of these groups' controls is asked open this
// frame (by the control channel, a Picker keytip or the typed keys), which
// opens the panel holding it.
bool control_asked_open(const RibbonPaint& p, std::span<const RibbonGroup* const> groups) {
  for (const RibbonGroup* g : groups) {
    for (const RibbonColumn& c : g->columns) {
      for (const auto& row : c.rows) {
        for (const RibbonRow* r : row) {
          if (p.keytip_open != nullptr && p.keytip_open->tab == r->tab && p.keytip_open->action == r->action) return true;
          const UiAction* a = find_ui_action(r->action);
          if (a == nullptr || a->kind != ActionKind::Picker) continue;
          if (p.parts.ui.keytip_menu == a->target || p.parts.ribbon.open_request == a->target) return true;
        }
      }
    }
  }
  return false;
}

// A button standing for groups drawn in its drop-down panel: a collapsed
// group (its caption and icon) or the groups that do not fit at all (the
// overflow button). Returns its width.
float draw_group_opener(RibbonPaint& p, std::string_view tab, std::string_view id, std::string_view caption, Icon icon,
                        std::span<const RibbonGroup* const> groups, float x, float top, float height, bool draw) {
  UiAction opener;
  opener.id = id;
  opener.kind = ActionKind::Picker;
  opener.label = caption;
  opener.icon = icon;
  const RibbonRow row{tab, caption, 0, 0, RibbonKind::Menu, id, RibbonSize::Large};
  const float w = control_width(p, row, opener);
  if (!draw) return w;
  const Rect r{x, top, w, height};
  const ControlPress press = draw_standard_control(p, row, opener, r, false, true);
  p.parts.ribbon.controls.back().name = std::string(caption_text(caption).shown());
  const std::string popup = "ribbon_group_" + std::string(id);
  // The open request is taken even when the control asked already, so it
  // cannot linger to the next frame.
  const bool control_asked = control_asked_open(p, groups);
  const bool requested = take_open_request(p.parts, id);
  const bool asked = control_asked || requested;
  drive_popup(p, row, popup, press.arrow, asked);
  if (!begin_ribbon_popup(p, popup, r)) return w;
  // The panel's controls keep the ribbon's own spacing, not the drop-downs'.
  if (!p.popup_metrics.empty()) {
    ui::pop_widget_metrics(p.popup_metrics.back());
    p.popup_metrics.pop_back();
  }
  RibbonPaint inner = p;
  inner.dl = ImGui::GetWindowDrawList();
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  inner.clip = Rect{pos.x, pos.y, size.x, size.y};
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The groups stand in rows no wider than the window: a group that would
  // run past its right edge starts the next row.
  const float room = std::max(ImGui::GetIO().DisplaySize.x - 2 * ImGui::GetStyle().WindowPadding.x - 8 * p.z, 1.0f);
  const float gap = 13 * p.z, row_gap = 6 * p.z;
  float gx = at.x, gy = at.y, widest = 0;
  p.parts.ribbon.ran_in_panel = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) {
      const float w = draw_group(inner, *groups[i], 0, 0, height, false, GroupFit::Full, false);
      if (gx + gap + w - at.x > room) {
        gx = at.x;
        gy += height + row_gap;
      } else {
        group_separator(inner, gx, gy, height);
        gx += gap;
      }
    }
    gx += draw_group(inner, *groups[i], gx, gy, height, true, GroupFit::Full, false);
    widest = std::max(widest, gx - at.x);
  }
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(v2(std::max(widest, 1.0f), gy + height - at.y));
  // A control that ran its action closes the panel; one that opened a
  // drop-down of its own leaves it open under that one.
  if (p.parts.ribbon.ran_in_panel && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
    ImGui::CloseCurrentPopup();
  }
  end_ribbon_popup(p);
  return w;
}

// What the body shows: each group's fit, and how many groups it holds;
// those after them are behind the overflow button.
struct BodyFit {
  std::vector<GroupFit> fits;
  std::size_t shown = 0;
};

constexpr std::string_view kOverflowCaption = "More commands";

BodyFit fit_body(RibbonPaint& p, std::string_view tab, float available, float height) {
  const std::vector<RibbonGroup>& groups = ribbon_groups(tab);
  std::vector<std::array<float, kGroupFits>> widths;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::array<float, kGroupFits> w{};
    for (GroupFit f : {GroupFit::Full, GroupFit::Small, GroupFit::Icons}) {
      w[static_cast<std::size_t>(f)] = draw_group(p, fitted_ribbon_group(tab, i, f), 0, 0, height, false, f);
    }
    const RibbonGroup* one[] = {&groups[i]};
    w[static_cast<std::size_t>(GroupFit::Collapsed)] =
        draw_group_opener(p, tab, groups[i].name, ribbon_group_key(groups[i].name), Icon::More, one, 0, 0, height, false);
    widths.push_back(w);
  }
  const float gap = 13 * p.z;
  BodyFit fit{choose_group_fits(widths, gap, available), groups.size()};
  if (fitted_groups_width(widths, fit.fits, gap) <= available) return fit;
  // Even collapsed they do not fit: the right-most go behind the overflow button.
  const float more = draw_group_opener(p, tab, "ribbon.more", kOverflowCaption, Icon::More, {}, 0, 0, height, false);
  while (fit.shown > 0 &&
         fitted_groups_width(std::span(widths).first(fit.shown), std::span(fit.fits).first(fit.shown), gap) + gap +
                 more >
             available) {
    --fit.shown;
  }
  return fit;
}

float lay_out_body(RibbonPaint& p, std::string_view tab, const BodyFit& fit, float x, float top, float height) {
  const std::vector<RibbonGroup>& groups = ribbon_groups(tab);
  float cx = x;
  // The ids of collapsed groups' buttons, which name their drop-downs.
  for (std::size_t i = 0; i < fit.shown; ++i) {
    if (i > 0) {
      group_separator(p, cx, top, height);
      cx += 13 * p.z;
    }
    if (fit.fits[i] == GroupFit::Collapsed) {
      const std::string id = "ribbonGroup:" + std::string(tab) + "/" + std::string(groups[i].name);
      const RibbonGroup* one[] = {&groups[i]};
      const float w = draw_group_opener(p, tab, id, ribbon_group_key(groups[i].name), group_icon(groups[i]), one, cx, top, height, true);
      p.parts.ribbon.groups.emplace_back(std::string(groups[i].name), Rect{cx, top, w, height});
      p.parts.ribbon.group_fits.emplace_back(group_fit_name(GroupFit::Collapsed));
      p.parts.ribbon.group_captions.emplace_back();  // the button's own caption names it
      cx += w;
    } else {
      cx += draw_group(p, fitted_ribbon_group(tab, i, fit.fits[i]), cx, top, height, true, fit.fits[i]);
    }
  }
  if (fit.shown < groups.size()) {
    std::vector<const RibbonGroup*> rest;
    for (std::size_t i = fit.shown; i < groups.size(); ++i) rest.push_back(&groups[i]);
    if (fit.shown > 0) {
      group_separator(p, cx, top, height);
      cx += 13 * p.z;
    }
    const std::string id = "ribbonGroup:" + std::string(tab) + "/";
    const float w = draw_group_opener(p, tab, id, kOverflowCaption, Icon::More, rest, cx, top, height, true);
    for (const RibbonGroup* g : rest) {
      p.parts.ribbon.groups.emplace_back(std::string(g->name), Rect{cx, top, w, height});
      p.parts.ribbon.group_fits.emplace_back("overflow");
      p.parts.ribbon.group_captions.emplace_back();
    }
    cx += w;
  }
  return cx - x;
}

// ---------------------------------------------------------------- tab strip

// The strip's overflow button: a drop-down of the tabs that do not fit.
void draw_tab_overflow(RibbonPaint& p, std::span<const std::string_view> tabs, std::span<const ui::ShownText> captions,
                       const TabStripFit& fit, const Rect& r, bool collapsed_at_start) {
  const RibbonParts& parts = p.parts;
  const float z = p.z;
  ImGui::SetCursorScreenPos(v2(r.x, r.y));
  const bool clicked = ImGui::InvisibleButton("ribbon_tab_overflow", v2(r.w, r.h));
  if (ImGui::IsItemHovered()) fill(p.dl, Rect{r.x + 2 * z, r.y + 4 * z, r.w - 4 * z, r.h - 8 * z}, paint_colour(p.pal.hover), 5 * z);
  icon_at(p.dl, Icon::ChevronRight, r.x + r.w / 2 - 3 * z, r.y + r.h / 2, 12 * z, paint_colour(p.pal.text_secondary));
  icon_at(p.dl, Icon::ChevronRight, r.x + r.w / 2 + 3 * z, r.y + r.h / 2, 12 * z, paint_colour(p.pal.text_secondary));
  record_named_control(parts.ribbon, "ribbon.moreTabs", "menu", r, false, true,
                       std::string(ui::tr("More commands").shown()));
  if (clicked) toggle_popup("ribbon_tab_overflow_menu");
  if (!begin_ribbon_popup(p, "ribbon_tab_overflow_menu", r)) return;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (fit.shown[i]) continue;
    if (ui::selectable(captions[i], false, tabs[i], 0, 160 * z, 22 * z)) {
      const TabPress pressed = press_tab(parts.ui.ribbon_tab, collapsed_at_start, tabs[i], false);
      parts.ui.ribbon_tab = pressed.tab;
      parts.ui.ribbon_collapsed = pressed.collapsed;
      ImGui::CloseCurrentPopup();
    }
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    parts.ribbon.tabs.emplace_back(std::string(tabs[i]), Rect{min.x, min.y, max.x - min.x, max.y - min.y});
  }
  end_ribbon_popup(p);
}

void draw_tab_strip(RibbonPaint& p, float top, float width, bool collapsed_at_start) {
  const RibbonParts& parts = p.parts;
  const float z = p.z;
  const std::vector<std::string_view> tabs =
      strip_tabs(contextual_scene_of(parts.engine, parts.sheet_view, parts.page_layout));
  const std::size_t fixed = fixed_ribbon_tabs().size();
  ImFont* regular = ImGui::GetFont();
  std::vector<ui::ShownText> captions;
  for (std::string_view t : tabs) captions.push_back(ui::tr(ribbon_tab_key(t)));
  // A tab is as wide as its caption in the bold face, selected or not, so
  // that selecting a tab moves none of the tabs after it.
  // A caption drawn in the faces of its letters (Chinese, Japanese, Korean)
  // takes the interface family's face at its size, the bold one for the
  // selected tab, so its letters are made at that size and in that weight
  // (struck twice when there is no bold face of the size).
  auto caption_font = [&](std::string_view s, float size, bool bold) {
    if (drawn_text_in_faces(s)) {
      const UiFont f = ui_drawn_font(size / ImGui::GetIO().FontGlobalScale, bold, s);
      return UiFont{f.font, size, f.bold_face || !bold};
    }
    return UiFont{bold ? bold_interface_font(s) : regular, size, true};
  };
  auto caption_width = [&](const ui::ShownText& c, float size, bool bold) {
    const UiFont f = caption_font(c.shown(), size, bold);
    return ui::text_width(f.font, f.pixels, c) + (f.bold_face ? 0.0f : 0.6f);
  };
  auto tab_caption_width = [&](const ui::ShownText& c, float size) {
    return std::max(caption_width(c, size, false), caption_width(c, size, true));
  };
  auto widths_at = [&](float size) {
    std::vector<float> w;
    for (const ui::ShownText& c : captions) w.push_back(tab_caption_width(c, size));
    return w;
  };
  const float w14 = tab_strip_width(widths_at(14 * z), parts.backstage_enabled);
  const float w15 = tab_strip_width(widths_at(15 * z), parts.backstage_enabled);
  const float size = tab_font_size(w14, w15, width - 20 * z) * z;
  parts.ribbon.tab_font = size / z;
  const float strip_h = 32 * z;
  float x = 10 * z + 8 * z;
  const std::uint32_t accent = paint_colour(p.pal.accent);
  std::optional<Rect> file_button;
  if (parts.backstage_enabled) {
    const ui::ShownText file = ui::tr("File");
    const std::string s(file.shown());
    const float fw = std::max(46 * z, regular->CalcTextSizeA(size, FLT_MAX, 0, s.c_str()).x + 16 * z);
    const Rect r{x, top + 1 * z, fw, 30 * z};
    ImGui::SetCursorScreenPos(v2(r.x, r.y));
    if (ImGui::InvisibleButton("ribbon_file", v2(r.w, r.h))) parts.commands.open_backstage("home");
    if (ImGui::IsItemHovered()) fill(p.dl, Rect{r.x + 2 * z, r.y + 4 * z, r.w - 4 * z, r.h - 8 * z}, paint_colour(p.pal.hover), 5 * z);
    const float tw = regular->CalcTextSizeA(size, FLT_MAX, 0, s.c_str()).x;
    ui::text_at(p.dl, regular, size, r.x + (r.w - tw) / 2, r.y + (r.h - size) / 2, accent, file);
    parts.ribbon.tabs.emplace_back("File", r);
    file_button = r;
    x += fw + 2 * z;
  }
  const std::string current = parts.ui.ribbon_tab;
  const bool keytips_on = parts.keytip_mode.active && parts.keytip_mode.typed.empty();
  // Too narrow a window takes the padding beside the captions first, then
  // puts the last tabs behind the overflow button at the strip's end.
  std::optional<std::size_t> selected_index;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i] == current) selected_index = i;
  }
  const float overflow_w = 30 * z;
  const TabStripFit strip_fit =
      fit_tab_strip(widths_at(size), x, 2 * z, width - 10 * z, overflow_w + 2 * z, selected_index, z);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (!strip_fit.shown[i]) continue;
    const bool selected = tabs[i] == current;
    const std::string s(captions[i].shown());
    const UiFont font = caption_font(s, size, selected);
    const float tw = caption_width(captions[i], size, selected);
    const Rect r{x, top + 1 * z, tab_caption_width(captions[i], size) + strip_fit.padding, 30 * z};
    ImGui::PushID(static_cast<int>(i));
    ImGui::SetCursorScreenPos(v2(r.x, r.y));
    ImGui::InvisibleButton("ribbon_tab", v2(r.w, r.h));
    const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);
    const bool twice = ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    if (hovered && !selected) fill(p.dl, Rect{r.x + 2 * z, r.y + 4 * z, r.w - 4 * z, r.h - 8 * z}, paint_colour(p.pal.hover), 5 * z);
    const std::uint32_t colour =
        i >= fixed ? accent : paint_colour(selected ? p.pal.text : p.pal.text_secondary);
    const float tx = r.x + (r.w - tw) / 2, ty = r.y + (r.h - size) / 2 - 1 * z;
    ui::text_at(p.dl, font.font, size, tx, ty, colour, captions[i]);
    if (!font.bold_face) ui::text_at(p.dl, font.font, size, tx + 0.6f, ty, colour, captions[i]);
    if (selected) {
      const float uw = std::clamp(tw, 20 * z, 40 * z);
      const float cx = r.x + r.w / 2, cy = r.y + r.h - 3 * z;
      p.dl->AddRectFilled(v2(cx - uw / 2, cy - 1.5f * z), v2(cx + uw / 2, cy + 1.5f * z), accent, 1.5f * z);
    }
    if (clicked || twice) {
      const TabPress pressed = press_tab(current, collapsed_at_start, tabs[i], twice);
      parts.ui.ribbon_tab = pressed.tab;
      parts.ui.ribbon_collapsed = pressed.collapsed;
    }
    if (keytips_on) {
      if (const std::optional<std::string_view> keys = tab_keytip(tabs[i])) {
        RibbonPaint strip = p;
        strip.clip = Rect{0, top, width, strip_h + 20 * z};
        paint_badge(strip, *keys, r.x + r.w / 2, r.y + r.h - 1 * z);
      }
    }
    parts.ribbon.tabs.emplace_back(std::string(tabs[i]), r);
    x += r.w + 2 * z;
  }
  if (strip_fit.overflow) draw_tab_overflow(p, tabs, captions, strip_fit, Rect{x, top + 1 * z, overflow_w, 30 * z}, collapsed_at_start);
  if (file_button) draw_file_keytips(p, *file_button, width);
}

}  // namespace

float show_ribbon(const RibbonParts& parts, float top, float width) {
  const auto started = std::chrono::steady_clock::now();
  const i18n::TextScreen screen("Ribbon");
  RibbonState& state = parts.ribbon;
  state.tabs.clear();
  state.groups.clear();
  state.group_fits.clear();
  state.group_captions.clear();
  // The title bar, drawn just before, recorded its controls first: they
  // stay, the entries of its open drop-down (which lie below the bar) too.
  const std::size_t kept = state.title_bar ? std::min(state.title_control_count, state.controls.size()) : 0;
  state.controls.erase(state.controls.begin() + static_cast<std::ptrdiff_t>(kept), state.controls.end());
  state.badges.clear();
  const bool collapsed = parts.ui.ribbon_collapsed;
  const RibbonMetrics m = ribbon_metrics(interface_zoom_factor(parts.ui), collapsed);
  const float z = m.z;
  const Rect panel{0, top, width, m.panel};
  state.panel = panel;
  const bool dark = effective_dark(parts.ui, parts.display);
  RibbonPaint p{parts, Palette::of(dark), z, nullptr, Rect{}, std::nullopt, {}, nullptr, std::nullopt, {}, Rect{}};
  if (parts.keytip_mode.active) p.typed = parts.keytip_mode.typed;

  ImGui::SetNextWindowPos(v2(panel.x, panel.y));
  ImGui::SetNextWindowSize(v2(panel.w, panel.h));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, v2(2, 2));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, v2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("ribbon", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing);
  // Only the panel goes without padding and border: its drop-downs and tips
  // keep the toolkit's, so their entries do not touch their edges.
  ImGui::PopStyleVar(2);
  p.dl = ImGui::GetWindowDrawList();
  fill(p.dl, panel, paint_colour(p.pal.chrome_bg));
  draw_tab_strip(p, top, width, collapsed);
  if (!collapsed) {
    const Rect body{10 * z, top + m.strip, width - 20 * z, m.body - 6 * z};
    fill(p.dl, body, paint_colour(p.pal.surface), 10 * z);
    p.dl->AddRect(v2(body.x + 0.5f, body.y + 0.5f), v2(body.x + body.w - 0.5f, body.y + body.h - 0.5f),
                  paint_colour(p.pal.border), 10 * z);
    // No room is kept for scroll arrows: the groups narrow to fit instead.
    const Rect content{body.x + 10 * z, body.y + 6 * z, body.w - 20 * z, body.h - 12 * z};
    p.clip = content;
    const std::string_view tab = body_tab(parts.ui.ribbon_tab);
    state.body = std::string(tab);
    // The drop-down the typed keys lead to opens; one they opened before
    // closes once their sequence ends or steps back by the keyboard (a
    // click that ended it goes where it was aimed, and the drop-down with it).
    if (p.typed) p.keytip_open = keytip_drop_down(tab, *p.typed);
    if (state.keytip_popup && !(p.typed && p.typed->starts_with(state.keytip_popup_keys))) {
      if (!ImGui::IsAnyMouseDown()) p.keytip_close = *state.keytip_popup;
      state.keytip_popup.reset();
    }
    start_tab_body(p, tab);
    // The groups are narrowed to fit the body, so it never scrolls.
    const BodyFit fit = fit_body(p, tab, content.w, content.h);
    p.dl->PushClipRect(v2(content.x, content.y), v2(content.x + content.w, content.y + content.h), true);
    ImGui::PushClipRect(v2(content.x, content.y), v2(content.x + content.w, content.y + content.h), true);
    state.content_width = lay_out_body(p, tab, fit, content.x, content.y, content.h);
    ImGui::PopClipRect();
    p.dl->PopClipRect();
    state.viewport_width = content.w;
  } else {
    state.body.clear();
    state.content_width = state.viewport_width = 0;
  }
  ImGui::End();
  ImGui::PopStyleVar();
  // A request for a drop-down that is not on the tab drawn is dropped.
  state.open_request.reset();
  state.draw_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return panel.h;
}

bool has_custom_drawer(std::string_view id) { return find_custom_drawer(id) != nullptr; }

}  // namespace tabloom::gui
