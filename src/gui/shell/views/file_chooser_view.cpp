// The body of the program's own file chooser: the folder with Up, its
// subfolders and files, the name, the file type, and the button that takes
// the file, named for what it does (Open, Save or Export).
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "gui/chrome/file_view/options/internal/options.h"
#include "gui/i18n/language.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/window_state.h"
#include "gui/dialogs/file_chooser/internal/state.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/internal/host.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

namespace {

// What the keys did to the list this frame.
struct ListKeys {
  bool held = false;   // the list has the keyboard
  bool moved = false;  // the current row changed: it is scrolled into view
  bool confirm = false;
  std::optional<std::string> into;
};

// The list has the keyboard once one of its rows was clicked, until
// another control takes it: Up, Down, Page Up, Page Down, Home and End
// move the current row (a file's row also fills the name), letters typed
// within a second of each other go to the first row they begin, Enter
// opens the row's folder or takes its file, and Tab gives the keyboard to
// the name box (Shift+Tab to the folder box).
ListKeys list_keys(DialogFrame& f, FileChooserDialog& d, const std::vector<ChooserEntry>& entries, float height) {
  ListKeys out;
  out.held = ImGui::IsWindowFocused() && !ImGui::IsAnyItemActive();
  if (!out.held) return out;
  std::size_t at = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == d.current) at = i;
  }
  const std::size_t page = std::max<std::size_t>(
      1, static_cast<std::size_t>(height / std::max(ui::selectable_row_pitch(), 1.0f)) - 1);
  std::size_t next = at;
  for (const Key key : {Key::ArrowDown, Key::ArrowUp, Key::PageDown, Key::PageUp, Key::Home, Key::End}) {
    if (!ImGui::IsKeyPressed(static_cast<int>(key), true)) continue;
    next = chooser_row_after_key(next, entries.size(), page, key);
    d.typed.clear();  // a letter typed after a move starts a new search
  }
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.InputQueueCharacters.empty() && !io.KeyCtrl && !io.KeyAlt) {
    const double now = ImGui::GetTime();
    if (now - d.typed_at > 1.0) d.typed.clear();
    d.typed_at = now;
    for (const ImWchar c : io.InputQueueCharacters) core::append_utf8(d.typed, c);
    // The letters typed so far keep the row that they still begin.
    const std::size_t found = chooser_row_typed(entries, at < entries.size() ? at : 0, d.typed);
    if (found < entries.size()) next = found;
  }
  if (next != at && next < entries.size()) {
    d.current = entries[next].name;
    if (!entries[next].folder) d.name = entries[next].name;
    out.moved = true;
    at = next;
  }
  if (key_pressed(Key::Enter) && at < entries.size()) {
    f.outcome.enter_taken = true;
    if (entries[at].folder) out.into = entries[at].name;
    else out.confirm = true;
  }
  return out;
}

// The controls Tab walks, in order; Shift+Tab walks them back.
constexpr std::array<std::string_view, 8> kTabOrder = {"folder", "up", "places", "list", "name", "type", "cancel", "ok"};

// Tab gives the keyboard to the next control (the type box only where
// there is one): a text box takes it with its text selected, as Tab into
// a box does everywhere; a list takes the toolkit's focus in this frame;
// a button or the type box wears the focus mark. True when Tab moved it:
// the lists and boxes still show last frame's focus until the next.
bool walk_with_tab(FileChooserDialog& d, bool has_types) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!key_pressed(Key::Tab) || io.KeyCtrl || io.KeyAlt) return false;
  std::size_t at = kTabOrder.size();
  for (std::size_t i = 0; i < kTabOrder.size(); ++i) {
    if (kTabOrder[i] == d.focus) at = i;
  }
  if (at == kTabOrder.size()) at = 4;  // the name box, which has the keyboard when the chooser opens
  do {
    at = (at + (io.KeyShift ? kTabOrder.size() - 1 : 1)) % kTabOrder.size();
  } while (!has_types && kTabOrder[at] == "type");
  d.focus = std::string(kTabOrder[at]);
  d.select_all = d.focus == "folder" || d.focus == "name";
  if (d.focus == "folder") d.focus_folder = true;
  if (d.focus == "name") d.focus_name = true;
  d.focus_list = d.focus == "list" || d.focus == "places";
  if (!d.select_all) {
    ImGui::ClearActiveID();
    if (!d.focus_list) ImGui::SetWindowFocus();  // the dialog's own window, out of the lists
  }
  return true;
}

// Enter or Space on the control that wears the focus mark.
bool pressed_on_focus(const FileChooserDialog& d, std::string_view control) {
  return d.focus == control && (key_pressed(Key::Enter) || key_pressed(Key::Space));
}

// The text of the box just drawn is selected once it has the keyboard.
void select_all_of_box(const char* id, bool& pending) {
  if (!pending || !ImGui::IsItemActive()) return;
  if (ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetID(id))) state->SelectAll();
  pending = false;
}

}  // namespace

void draw_file_chooser_dialog(DialogFrame& f) {
  FileChooserDialog* chooser = file_chooser_of(f.dialog);
  if (chooser == nullptr) return;
  FileChooserDialog& d = *chooser;
  const bool save = chooser_saves(d);
  const Palette palette = Palette::of(effective_dark(f.ctx.ui_state, f.display));

  // A pending replacement is the whole body until the user answers.
  if (const std::string replace = d.replace.value_or(""); !replace.empty()) {
    ui::label_wrapped(ui::tr_args("\u201c{name}\u201d already exists. Do you want to replace it?",
                                  {{"name", std::filesystem::path(replace).filename().string()}}),
                      420 * ImGui::GetIO().FontGlobalScale);
    vertical_gap(8);
    if (ui::button(ui::tr("Cancel"), "replace.no")) d.replace.reset();
    ImGui::SameLine();
    if (primary_button(palette, ui::tr("Replace"), "replace.yes")) {
      if (file_chooser_ok(f.ctx, f.dialog).ok()) f.outcome.keep_open = false;
    }
    return;
  }

  // The fields start in one column after the widest of their labels and
  // take the rest of the row.
  const std::vector<std::string> labels = chooser_filter_labels(d);
  const bool tabbed = walk_with_tab(d, !labels.empty());
  const ui::ShownText type_label = ui::tr(save ? "Save as type:" : "Files of type:");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float column = ImGui::GetCursorPosX() + style.ItemSpacing.x +
                       std::max({ui::text_width(ui::tr("Folder:")), ui::text_width(ui::tr("File name:")),
                                 labels.empty() ? 0.0f : ui::text_width(type_label)});
  const ui::ShownText up = ui::tr("Up");
  ui::field_label(ui::tr("Folder:"));
  ImGui::SameLine(column);
  const float up_w = ui::text_width(up) + 2 * style.FramePadding.x + style.ItemSpacing.x;
  if (d.focus_folder) {
    ImGui::SetKeyboardFocusHere();
    d.focus_folder = false;
  }
  ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
  (void)edit_text("##folder", d.folder, std::max(ImGui::GetContentRegionAvail().x - up_w, 40.0f));
  ImGui::PopItemFlag();
  if (ImGui::IsItemActive()) d.focus = "folder";
  select_all_of_box("##folder", d.select_all);
  // Enter in the folder box goes there; it is not the dialog's OK.
  if (ImGui::IsItemDeactivated() && key_pressed(Key::Enter)) {
    chooser_enter_folder(d, d.folder);
    d.focus_name = true;
    f.outcome.enter_taken = true;
  }
  ImGui::SameLine();
  const bool up_pressed = ui::button(up, "folder.up");
  if (d.focus == "up") focus_mark_on_item();
  if (up_pressed || pressed_on_focus(d, "up")) {
    if (d.focus == "up") f.outcome.enter_taken = true;
    const std::filesystem::path parent = std::filesystem::path(d.folder).parent_path();
    if (!parent.empty()) chooser_enter_folder(d, parent.string());
  }

  const std::vector<ChooserEntry> entries = chooser_listing(d);
  const i18n::Language language = i18n::language_or_english(f.ctx.ui_state.language);
  const std::string name = d.name;
  std::optional<std::string> into;
  bool confirm = false;
  // The places and the folder's entries side by side, 240 points high, or
  // what a short window leaves below the chooser's other rows (120 at least).
  const float z = ImGui::GetIO().FontGlobalScale;
  const float list_height = std::clamp(f.display.window_size.second - 240.0f * z, 120.0f * z, 240.0f * z);
  // The places a person keeps files in, and the folders used lately.
  const std::vector<ChooserPlace> places = chooser_places(f.ctx.host.chooser_folders);
  const float places_width = 150 * z;
  if (d.focus_list && d.focus == "places") {
    ImGui::SetNextWindowFocus();
    d.focus_list = false;
  }
  bool places_held = false;
  if (ImGui::BeginChild("chooser_places", ImVec2(places_width, list_height), true)) {
    // The places have the keyboard after a click or Tab: Up and Down go to
    // the place above or below.
    places_held = !tabbed && ImGui::IsWindowFocused() && !ImGui::IsAnyItemActive();
    if (places_held) {
      d.focus = "places";
      std::size_t at = places.size();
      for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].folder == d.folder) at = i;
      }
      const Key moves[] = {Key::ArrowDown, Key::ArrowUp};
      for (const Key key : moves) {
        if (!places.empty() && ImGui::IsKeyPressed(static_cast<int>(key), true))
          into = places[chooser_row_after_key(at, places.size(), 1, key)].folder;
      }
      if (key_pressed(Key::Enter)) f.outcome.enter_taken = true;
    }
    bool recent_heading = false;
    for (std::size_t i = 0; i < places.size(); ++i) {
      const ChooserPlace& p = places[i];
      if (p.label.empty() && !recent_heading) {
        vertical_gap(4);
        // A heading longer than the column (German) goes on to a second line.
        ui::label_disabled_wrapped(ui::tr("Recent folders"), ImGui::GetContentRegionAvail().x);
        recent_heading = true;
      }
      const std::string leaf = std::filesystem::path(p.folder).filename().string();
      const ui::ShownText shown = p.label == "Home"        ? ui::tr("Home folder")
                                  : p.label == "Documents" ? ui::tr("Documents")
                                  : p.label == "Desktop"   ? ui::tr("Desktop")
                                                           : ui::as_is(leaf.empty() ? p.folder : leaf, ui::AsIs::FileName);
      // A long folder name is cut with an ellipsis inside the column, and
      // its whole path is shown while the pointer rests on it.
      const float room = ImGui::GetContentRegionAvail().x - 2 * ImGui::GetStyle().FramePadding.x;
      const ui::ShownText row = ui::within_width(shown, room);
      if (ui::selectable(row, p.folder == d.folder, "place." + std::to_string(i))) into = p.folder;
      if (row.shown() != shown.shown()) ui::item_tooltip(ui::as_is(p.folder, ui::AsIs::FileName));
    }
  }
  ImGui::EndChild();
  if (places_held) focus_mark_on_item();
  ImGui::SameLine();
  bool list_held = false;
  if (d.focus_list && d.focus == "list") {
    ImGui::SetNextWindowFocus();
    d.focus_list = false;
  }
  if (ImGui::BeginChild("chooser_entries", ImVec2(0, list_height), true)) {
    const ListKeys keys = list_keys(f, d, entries, list_height);
    if (keys.into) into = keys.into;
    if (keys.confirm) confirm = true;
    if (entries.empty()) ui::label_disabled(ui::tr("This folder has no files of this type."));
    const int flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp;
    if (!entries.empty() && ImGui::BeginTable("chooser_table", 3, flags)) {
      const float small = ui::text_width(ui::as_is("2026-12-31 23:59", ui::AsIs::Number));
      ImGui::TableSetupColumn("##name", ImGuiTableColumnFlags_WidthStretch);
      ImGui::TableSetupColumn("##size", ImGuiTableColumnFlags_WidthFixed, small * 0.55f);
      ImGui::TableSetupColumn("##modified", ImGuiTableColumnFlags_WidthFixed, small);
      ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
      // Each heading sorts the list by its column; a second click turns the order round.
      const char* columns[] = {"name", "size", "modified"};
      const char* headings[] = {"File Name", "Size", "Modified"};
      for (int c = 0; c < 3; ++c) {
        ImGui::TableSetColumnIndex(c);
        const ui::ShownText heading = ui::tr(headings[c]);
        if (ui::selectable(heading, false, std::string("sort.") + columns[c], 0, ui::text_width(heading)))
          chooser_sort_by(d, columns[c]);
        if (d.sort == columns[c]) {
          ImGui::SameLine();
          ui::label_disabled(ui::as_is(d.descending ? "\u25BC" : "\u25B2", ui::AsIs::Symbol));
        }
      }
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const ChooserEntry& e = entries[i];
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        const std::string shown = e.folder ? e.name + "/" : e.name;
        const bool current = e.name == d.current || (!e.folder && e.name == name);
        if (ui::selectable(ui::as_is(shown, ui::AsIs::FileName), current, "entry." + std::to_string(i),
                           ImGuiSelectableFlags_AllowDoubleClick | ImGuiSelectableFlags_SpanAllColumns)) {
          d.current = e.name;
          if (e.folder && ImGui::IsMouseDoubleClicked(0)) {
            into = e.name;
          } else if (!e.folder) {
            d.name = e.name;
            if (ImGui::IsMouseDoubleClicked(0)) confirm = true;
          }
        }
        if (keys.moved && e.name == d.current) ImGui::SetScrollHereY();
        ImGui::TableNextColumn();
        if (!e.folder) {
          ChooserSize size = chooser_size(e.size);
          if (decimal_mark_for_language(language) == ',') std::replace(size.figure.begin(), size.figure.end(), '.', ',');
          ui::label(ui::tr_args(size.unit_template, {{"size", size.figure}}));
        }
        ImGui::TableNextColumn();
        ui::label(ui::as_is(chooser_time_text(e.modified), ui::AsIs::Number));
      }
      ImGui::EndTable();
    }
    list_held = keys.held && !tabbed;
    if (list_held) d.focus = "list";
  }
  ImGui::EndChild();
  // The list that has the keyboard says so with the focus mark round it.
  if (list_held) {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2),
                                        ImGui::GetColorU32(ImGuiCol_NavHighlight), 4.0f, 0, 2.0f);
  }
  if (into) {
    chooser_enter_folder(d, *into);
    return;
  }

  ui::field_label(ui::tr("File name:"));
  ImGui::SameLine(column);
  // The name takes the keyboard when the chooser opens, and again once the
  // message box in front of it (a save the system refused) is closed, so
  // that the person can type another place at once.
  const bool message_closed = f.dialog.message_was_open && !f.ctx.messages.message_box;
  if (ImGui::IsWindowAppearing() || d.focus_name.value_or(false) || message_closed) {
    ImGui::SetKeyboardFocusHere();
    d.focus_name.reset();
  }
  ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
  if (edit_text("##name", d.name, ImGui::GetContentRegionAvail().x)) d.error.clear();
  ImGui::PopItemFlag();
  if (ImGui::IsItemActive()) d.focus = "name";
  select_all_of_box("##name", d.select_all);

  if (!labels.empty()) {
    ui::field_label(type_label);
    ImGui::SameLine(column);
    const std::size_t chosen = std::min(d.filter, labels.size() - 1);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    std::vector<ui::ShownText> rows;
    for (const std::string& label : labels) rows.push_back(ui::tr_if_key(label, ui::AsIs::FileName));
    if (const std::optional<std::size_t> taken = combo_choice("##filter", rows[chosen], rows, chosen)) {
      chooser_choose_filter(d, *taken);
    }
    // With the focus mark, Up and Down choose the type above or below.
    if (d.focus == "type") {
      focus_mark_on_item();
      for (const Key key : {Key::ArrowDown, Key::ArrowUp}) {
        if (ImGui::IsKeyPressed(static_cast<int>(key), true))
          chooser_choose_filter(d, chooser_row_after_key(chosen, labels.size(), 1, key));
      }
    }
  }
  if (const std::string error = d.error; !error.empty()) {
    alert_text(palette, ui::tr_if_key(error, ui::AsIs::Message));
  }
  const ui::ShownText take = ui::tr(d.purpose == "export" ? "File chooser|Export"
                                    : save                 ? "File chooser|Save"
                                                           : "File chooser|Open");
  const bool button_focused = d.focus == "cancel" || d.focus == "ok";
  dialog_ok_cancel_row(f, confirm, f.outcome.keep_open, take, button_focused ? std::string_view(d.focus) : "");
  if (confirm && file_chooser_ok(f.ctx, f.dialog).ok()) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
