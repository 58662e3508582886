// The window's own title bar: the quick-access strip on the left (AutoSave,
// Start, Save, Undo with its list, Redo, More commands), the workbook's
// name in the middle, and search, Share, Comments and the dark-mode switch
// on the right. The bar's free space drags the window (the window shell's
// hit test reads the buttons recorded here).
#include <imgui.h>

#include <algorithm>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_helpers.h"
#include "gui/internal/ui_state.h"
#include "gui/keytips/internal/keytip_mode.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/ribbon_draw.h"
#include "gui/shell/internal/ribbon_paint.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/workbook_session.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

ImVec2 tv2(float x, float y) { return ImVec2(x, y); }

// An icon button of the bar; its rectangle is kept out of the drag area.
// A disabled one (nothing to undo or redo) is drawn faint and reported so.
// An opener of a drop-down of the bar's own reads as its tip.
enum class BarButton : std::uint8_t { Action, MenuOpener };
// Returns the click even when enabled is false, which only affects how the button is recorded; a
// caller that can be disabled has to test its own condition as well. The id is pushed around the
// shared name "b" so that the buttons stay distinct to the toolkit.
bool bar_button(RibbonPaint& p, std::string_view id, Icon icon, const ui::ShownText& tip, const Rect& r,
                std::uint32_t colour, bool enabled = true, BarButton kind = BarButton::Action) {
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::SetCursorScreenPos(tv2(r.x, r.y));
  const bool clicked = ImGui::InvisibleButton("b", tv2(r.w, r.h));
  const bool hovered = ImGui::IsItemHovered();
  if (hovered) ui::tooltip(tip);
  ImGui::PopID();
  // Filled before the icon is painted, since later shapes in a draw list cover earlier ones.
  if (hovered) p.dl->AddRectFilled(tv2(r.x, r.y), tv2(r.x + r.w, r.y + r.h), paint_colour(p.pal.hover), 4 * p.z);
  DrawListIconPainter painter(p.dl);
  const float side = 16 * p.z;
  paint_icon(painter, IconRect{r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side}, icon, icon_colour(colour));
  p.parts.ribbon.title_controls.push_back(r);
  if (kind == BarButton::MenuOpener || find_ui_action(id) == nullptr) {
    // A button of the bar's own (the Home page, a pane) is named by its tip.
    record_named_control(p.parts.ribbon, id, "titleButton", r, false, enabled, std::string(tip.shown()));
    // Relies on record_named_control having just appended this button, so nothing may be recorded
    // between the two.
    p.parts.ribbon.controls.back().opens_menu = kind == BarButton::MenuOpener;
  } else {
    record_control(p.parts.ribbon, id, "titleButton", r, false, enabled);
  }
  return clicked;
}

// Hangs the key badge at the middle of the control's bottom edge.
void badge_for(RibbonPaint& p, std::string_view id, const Rect& r) {
  const std::string_view ids[] = {id};
  control_badge(p, ids, r.x + r.w / 2, r.y + r.h);
}

// One entry of a title-bar drop-down, recorded under its opener with the
// text it shows; true when it was chosen.
bool bar_entry(RibbonState& ribbon, std::string_view opener, const ui::ShownText& text, std::string_view id) {
  const bool chosen = ui::selectable(text, false, id);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  // The recorded id joins opener and entry, such as "edit.undoList/3", so equal entry ids under
  // different openers stay apart.
  ribbon.controls.push_back(DrawnControl{std::string(opener) + "/" + std::string(id), "menuEntry",
                                         Rect{a.x, a.y, b.x - a.x, b.y - a.y}, false, true,
                                         std::string(text.shown())});
  return chosen;
}

// The toggle is true only in the frame of the click, while the popup has to be begun in every
// frame it stays open; so callers run this each frame, clicked or not. The body runs only while
// the popup is open, and the end call is made only after a successful begin.
void popup_menu(RibbonPaint& p, const char* id, const Rect& anchor, bool toggle, const auto& body) {
  if (toggle) toggle_popup(id);
  if (!begin_ribbon_popup(p, id, anchor)) return;
  body();
  end_ribbon_popup(p);
}

}  // namespace

// Draws the bar for one frame and returns its height in pixels. It must run before the ribbon is
// drawn, because it empties the control and popup records that the ribbon then adds to.
float show_title_bar(const RibbonParts& parts, float width) {
  const i18n::TextScreen screen("Title bar");
  RibbonState& state = parts.ribbon;
  state.title_controls.clear();
  state.controls.clear();  // the ribbon, drawn next, adds its own after these
  state.popups.clear();
  state.open_menu.reset();  // the title bar's drop-down or, drawn next, the ribbon's
  // Every size below is a multiple of z, so the clamp holds the bar between 28.5 and 76 pixels
  // high.
  const float z = std::clamp(interface_zoom_factor(parts.ui), 0.75f, 2.0f);
  const float h = 38 * z;
  state.title_bar = Rect{0, 0, width, h};
  const bool dark = effective_dark(parts.ui, parts.display);
  RibbonPaint p{parts, Palette::of(dark), z,           nullptr, Rect{0, 0, width, h + 20 * z}, std::nullopt,
                {},    nullptr,           std::nullopt, {},      Rect{}};
  if (parts.keytip_mode.active) p.typed = parts.keytip_mode.typed;
  ImGui::SetNextWindowPos(tv2(0, 0));
  ImGui::SetNextWindowSize(tv2(width, h));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, tv2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("title_bar", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::PopStyleVar(2);  // the bar's drop-downs and tips keep the toolkit's padding
  // The draw list belongs to the current window, so it can be fetched only after Begin. The window
  // itself has no background, which is why the next line fills the bar by hand.
  p.dl = ImGui::GetWindowDrawList();
  p.dl->AddRectFilled(tv2(0, 0), tv2(width, h), paint_colour(p.pal.chrome_bg));
  const std::uint32_t secondary = paint_colour(p.pal.text_secondary);
  const std::uint32_t disabled = paint_colour(p.pal.text_disabled);
  // Null when no document is active; undo, redo and the title all allow for that.
  const engine::Document* doc = parts.engine.active_document();
  const bool can_undo = doc != nullptr && !doc->undo.empty();
  const bool can_redo = doc != nullptr && !doc->redo.empty();
  // Centres the 26-unit buttons in the 38-unit bar, which leaves 6 units above and below at zoom
  // 1.
  const float by = (h - 26 * z) / 2;

  // ---- left group
  float x = 8 * z;
  const ui::ShownText autosave = ui::tr("AutoSave");
  ui::text_at(p.dl, x, (h - ImGui::GetTextLineHeight()) / 2, secondary, autosave);
  x += ui::text_width(autosave) + 6 * z;
  {
    // The switch is 30 by 16 units, with the knob's centre 8 from the left end when off and 22
    // when on. It doesn't go through bar_button, so it adds its own rectangle to title_controls
    // and its own record.
    const Rect sw{x, (h - 16 * z) / 2, 30 * z, 16 * z};
    ImGui::SetCursorScreenPos(tv2(sw.x, sw.y));
    if (ImGui::InvisibleButton("autosave_switch", tv2(sw.w, sw.h)))
      parts.session.auto_save = !parts.session.auto_save;
    if (ImGui::IsItemHovered()) ui::tooltip(ui::tr("AutoSave: save after every change (workbooks saved to a file)"));
    const std::uint32_t accent = paint_colour(p.pal.accent);
    if (parts.session.auto_save) {
      p.dl->AddRectFilled(tv2(sw.x, sw.y), tv2(sw.x + sw.w, sw.y + sw.h), accent, 8 * z);
      // The knob in the field colour, so that it stands out from either set's accent.
      p.dl->AddCircleFilled(tv2(sw.x + sw.w - 8 * z, sw.y + sw.h / 2), 5 * z, paint_colour(p.pal.input_bg));
    } else {
      p.dl->AddRect(tv2(sw.x, sw.y), tv2(sw.x + sw.w, sw.y + sw.h), secondary, 8 * z);
      p.dl->AddCircleFilled(tv2(sw.x + 8 * z, sw.y + sw.h / 2), 5 * z, secondary);
    }
    state.title_controls.push_back(sw);
    record_named_control(parts.ribbon, "autoSave", "toggle", sw, parts.session.auto_save, true,
                         std::string(autosave.shown()));
    x += sw.w + 6 * z;
  }
  const Rect start{x, by, 26 * z, 26 * z};
  if (bar_button(p, "dialog:start", Icon::Home, ui::tr("Home"), start, secondary))
    parts.commands.run_command("start", JsonValue::object());
  badge_for(p, "start", start);
  x += 26 * z + 2 * z;
  const Rect save{x, by, 26 * z, 26 * z};
  // The looked-up action is dereferenced unchecked, so "file.save" must stay a registered action
  // id; the same goes for the undo and redo ids below.
  if (bar_button(p, "file.save", Icon::Save, ui::as_is(ribbon_tooltip(*find_ui_action("file.save")), ui::AsIs::Id), save, secondary)) {
    // A cell edit in progress is committed first, so that the save includes it; if the commit
    // returns false, nothing is saved.
    if (parts.commands.commit_cell_edit(0, 0, false, false))
      parts.commands.execute_and_report("file.save", JsonValue::object());
  }
  x += 26 * z + 2 * z;
  const Rect undo{x, by, 26 * z, 26 * z};
  // bar_button reports clicks on a faint button too, hence the second test of can_undo.
  if (bar_button(p, "edit.undo", Icon::Undo, ui::as_is(ribbon_tooltip(*find_ui_action("edit.undo")), ui::AsIs::Id), undo,
                 can_undo ? secondary : disabled, can_undo) &&
      can_undo) {
    parts.commands.execute_and_report("edit.undo", JsonValue::object());
  }
  // No gap is added here, so the narrow list arrow sits directly against the Undo button.
  x += 26 * z;
  const Rect undo_list{x, by, 14 * z, 26 * z};
  const bool open_undo = bar_button(p, "edit.undoList", Icon::ChevronDown, ui::tr("Undo list"), undo_list, secondary,
                                    true, BarButton::MenuOpener);
  popup_menu(p, "title_undo_list", undo_list, open_undo, [&] {
    if (doc == nullptr || doc->undo.empty()) {
      ui::label_disabled(ui::tr("Can't Undo"));
      // Leaves only the body; popup_menu still ends the popup.
      return;
    }
    const std::size_t n = std::min<std::size_t>(doc->undo.size(), 20);
    for (std::size_t i = 1; i <= n; ++i) {
      // The newest entry is at the back of the stack, so with 5 entries row 1 reads index 4 and
      // row 2 reads index 3.
      const std::string label = "Undo " + doc->undo[doc->undo.size() - i].label;
      if (bar_entry(parts.ribbon, "edit.undoList", ui::as_is(label, ui::AsIs::Message), std::to_string(i))) {
        JsonValue params = JsonValue::object();
        // The row number is also the number of steps: choosing the third row passes 3, covering
        // that entry and the two newer ones above it.
        params.set("steps", static_cast<std::uint64_t>(i));
        parts.commands.execute_and_report("edit.undo", std::move(params));
        ImGui::CloseCurrentPopup();
      }
    }
  });
  x += 14 * z + 2 * z;
  const Rect redo{x, by, 26 * z, 26 * z};
  if (bar_button(p, "edit.redo", Icon::Redo, ui::as_is(ribbon_tooltip(*find_ui_action("edit.redo")), ui::AsIs::Id), redo,
                 can_redo ? secondary : disabled, can_redo) &&
      can_redo) {
    parts.commands.execute_and_report("edit.redo", JsonValue::object());
  }
  x += 26 * z + 2 * z;
  const Rect more{x, by, 26 * z, 26 * z};
  const bool open_more =
      bar_button(p, "title.more", Icon::More, ui::tr("More commands"), more, secondary, true, BarButton::MenuOpener);
  popup_menu(p, "title_more", more, open_more, [&] {
    // Pairs of shown label and command id; the id also names the recorded entry, as in
    // "title.more/file.new".
    static constexpr std::pair<const char*, const char*> kMore[] = {{"New Workbook", "file.new"},
                                                                    {"Open…", "file.open"},
                                                                    {"Save As…", "file.saveAs"},
                                                                    {"Sort A to Z", "data.sortAscending"},
                                                                    {"Calculate Now", "formulas.calculateNow"}};
    for (const auto& [label, id] : kMore) {
      if (bar_entry(parts.ribbon, "title.more", ui::tr(label), id)) {
        parts.commands.execute_and_report(id, JsonValue::object());
        ImGui::CloseCurrentPopup();
      }
    }
    // Kept out of the table because it calls print_workbook directly and not a command by id.
    if (bar_entry(parts.ribbon, "title.more", ui::tr("Print…"), "print")) {
      parts.commands.print_workbook(JsonValue::object());
      ImGui::CloseCurrentPopup();
    }
  });
  // x still marks the left edge of the More button, so its width is added to get the end of the
  // group.
  const float left_end = x + 26 * z;

  // ---- right group, from the right edge
  float rx = width - 8 * z;
  // Places buttons from right to left, so the order of calls is the reverse of the order on
  // screen. At width 1000 and zoom 1, rx starts at 992, the first button begins at 964, and rx is
  // left at 962 for the next.
  auto right_button = [&](std::string_view id, Icon icon, const ui::ShownText& tip) {
    rx -= 28 * z;
    const Rect r{rx, by, 28 * z, 26 * z};
    rx -= 2 * z;
    return std::pair<bool, Rect>{bar_button(p, id, icon, tip, r, secondary), r};
  };
  // The condition is always true; the if only limits the scope of the two names, and the badge is
  // drawn whether or not the button was clicked.
  if (auto [clicked, r] = right_button("dialog:commandSearch", Icon::Search, ui::tr("Search commands")); true) {
    if (clicked) parts.commands.run_command("commandSearch", JsonValue::object());
    badge_for(p, "commandSearch", r);
  }
  {
    const ui::ShownText share = ui::tr("Share");
    // Room for the icon (24), the translated text, and 18 units after it, so the button grows with
    // the language. A 40-pixel text at zoom 1 gives 82.
    const float sw = 24 * z + ui::text_width(share) + 6 * z + 12 * z;
    rx -= sw;
    const Rect r{rx, by, sw, 26 * z};
    rx -= 2 * z;
    ImGui::SetCursorScreenPos(tv2(r.x, r.y));
    const bool clicked = ImGui::InvisibleButton("title_share", tv2(r.w, r.h));
    if (ImGui::IsItemHovered()) {
      p.dl->AddRectFilled(tv2(r.x, r.y), tv2(r.x + r.w, r.y + r.h), paint_colour(p.pal.hover), 4 * z);
      ui::tooltip(ui::tr("Share: export or save a copy"));
    }
    DrawListIconPainter painter(p.dl);
    paint_icon(painter, IconRect{r.x + 4 * z, r.y + 5 * z, 16 * z, 16 * z}, Icon::Share, icon_colour(secondary));
    ui::text_at(p.dl, r.x + 24 * z, r.y + (r.h - ImGui::GetTextLineHeight()) / 2, paint_colour(p.pal.text), share);
    state.title_controls.push_back(r);
    record_named_control(parts.ribbon, "title.share", "menu", r, false, true, std::string(share.shown()));
    popup_menu(p, "title_share_menu", r, clicked, [&] {
      if (bar_entry(parts.ribbon, "title.share", ui::tr("Export as PDF…"), "pdf")) {
        parts.commands.execute_and_report("file.exportPdf", JsonValue::object());
        ImGui::CloseCurrentPopup();
      }
      static constexpr std::pair<const char*, const char*> kCopies[] = {
          {"Save a Copy as Workbook (.xlsx)…", "xlsx"}, {"Export as CSV…", "csv"}, {"Export as Web Page (.html)…", "html"}};
      for (const auto& [label, format] : kCopies) {
        // The format string serves both as the entry's recorded id and as the parameter of the
        // saveCopy command.
        if (bar_entry(parts.ribbon, "title.share", ui::tr(label), format)) {
          JsonValue params = JsonValue::object();
          params.set("format", std::string(format));
          parts.commands.run_command("saveCopy", params);
          ImGui::CloseCurrentPopup();
        }
      }
    });
  }
  if (auto [clicked, r] = right_button("pane:comments", Icon::Comment, ui::tr("Comments")); true) {
    if (clicked) parts.commands.run_command("commentsPane", JsonValue::object());
    badge_for(p, "comments", r);
  }
  if (auto [clicked, r] = right_button("view.darkMode", Icon::DarkMode, ui::tr("Dark Mode")); true) {
    if (clicked) parts.commands.execute_and_report("view.darkMode", JsonValue::object());
    // InvisibleButton answers to the left button by default, so a right click is tested against
    // the rectangle directly.
    if (ImGui::IsMouseHoveringRect(tv2(r.x, r.y), tv2(r.x + r.w, r.y + r.h)) &&
        ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
      ImGui::OpenPopup("title_theme_mode");
    }
    // The toggle is false because the right click above has already opened the popup under this
    // same id.
    popup_menu(p, "title_theme_mode", r, false, [&] {
      if (const RibbonMenu* menu = find_ribbon_menu("themeMode")) draw_menu_entries(p, *menu);
    });
  }

  // ---- the title, centred on the whole bar, in the bold font
  std::string title;
  if (doc != nullptr) {
    title = doc->display_name();
    if (doc->is_dirty()) title += " \u2022";
  }
  if (!title.empty()) {
    // The bold face may lack one of the title's characters: then the regular one draws it.
    ImFont* font = bold_interface_font(title);
    const float size = 18 * z;
    const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, title.c_str());
    float tx = (width - ts.x) / 2;
    // In a narrow window the title moves right of the left group and is cut before the right one.
    tx = std::max(tx, left_end + 8 * z);
    // rx now lies just left of the last button placed. Where the two groups meet or overlap, the
    // max gives an empty clip area and not an inverted one, and the title disappears.
    p.dl->PushClipRect(tv2(left_end, 0), tv2(std::max(left_end, rx), h), true);
    ui::text_at(p.dl, font, size, tx, (h - ts.y) / 2, paint_colour(p.pal.text), ui::as_is(title, ui::AsIs::FileName));
    p.dl->PopClipRect();
  }
  // Taken after the last title-bar control is recorded: entries below this count are the bar's,
  // and those the ribbon appends follow them. A control added to the bar must be recorded before
  // this line.
  state.title_control_count = state.controls.size();
  ImGui::End();
  return h;
}

}  // namespace tabloom::gui
