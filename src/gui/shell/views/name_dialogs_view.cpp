// Name Manager, Paste Name, the Rules Manager and command search.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "gui/actions/internal/actions.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/window_state.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/dialogs/command_search/internal/state.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/name_manager/internal/state.h"
#include "gui/dialogs/rules_manager/internal/state.h"
#include "gui/i18n/shown_text.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/params.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/short_body_above_buttons.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/dialog_context.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// A button with a space either side of its text.
bool padded_button(const ui::ShownText& text) {
  return ui::button(ui::reshown(text, " " + std::string(text.shown()) + " "));
}

// After a command search row: the command's menu path and shortcut, in the
// secondary text, or the text's own on the chosen or hovered row (the
// faint disabled text does not read on either).
void draw_menu_path(const UiAction& action, const std::string& shortcut, float x, const Palette& p, bool highlighted) {
  if (action.kind != ActionKind::Command) return;
  const engine::CommandDescriptor* c = engine::find_command(action.target);
  if (c == nullptr) return;
  const Rgba ink = highlighted ? p.text : p.text_secondary;
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(ink.r, ink.g, ink.b, 255));
  for (std::size_t i = 0; i < c->menu.size(); ++i) {
    if (i > 0) {
      ImGui::SameLine(x);
      ui::label(ui::as_is(" \u203A ", ui::AsIs::Symbol));
      x += ImGui::GetItemRectSize().x;
    }
    ImGui::SameLine(x);
    ui::label(ui::tr(c->menu[i]));
    x += ImGui::GetItemRectSize().x;
  }
  if (!shortcut.empty()) {
    ImGui::SameLine(x + 16.0f * ImGui::GetIO().FontGlobalScale);
    ui::label(ui::as_is(shortcut, ui::AsIs::Symbol));
  }
  ImGui::PopStyleColor();
}

// A name's value as the sheet shows arrays: {900;300;50}, rows split by ";".
std::string shown_number(const JsonValue& v) {
  std::string t = core::json::format_f64(v.as_number().as_f64());
  if (t.size() > 2 && t.ends_with(".0")) t.resize(t.size() - 2);
  return t;
}

std::string shown_value(const JsonValue* v) {
  if (v != nullptr && v->is_number()) return shown_number(*v);
  if (v == nullptr || !v->is_array()) return value_as_text(v);
  std::string out = "{";
  for (std::size_t r = 0; r < v->items().size(); ++r) {
    if (r > 0) out += ";";
    const JsonValue& row = v->items()[r];
    if (!row.is_array()) {
      out += value_as_text(&row);
      continue;
    }
    for (std::size_t c = 0; c < row.items().size(); ++c) {
      if (c > 0) out += ",";
      const JsonValue& cell = row.items()[c];
      out += cell.is_number() ? shown_number(cell) : value_as_text(&cell);
    }
  }
  return out + "}";
}

// A name's value shows at most its first this many characters.
constexpr std::size_t kValueCharacters = 30;

// The Name Manager's columns, in their order.
constexpr std::size_t kNameColumns = 4;
constexpr std::size_t kRefersToColumn = 2;
using ColumnWidths = std::array<float, kNameColumns>;

// How wide the Name Manager's columns' contents are in `room` points
// across, given how wide each one's widest text is (`need`) and its
// heading (`least`). Where every text fits, each column gets its widest
// text and a share of what is left as wide as that. Where they do not,
// every column keeps its heading, and the columns are filled up to one
// level, Refers To to twice it: a column whose texts are shorter shows
// them whole, the others share the rest (and their long texts are
// shortened).
ColumnWidths name_column_widths(ColumnWidths need, const ColumnWidths& least, float room) {
  float needed = 0;
  for (std::size_t c = 0; c < kNameColumns; ++c) {
    need[c] = std::max(need[c], least[c]);
    needed += need[c];
  }
  ColumnWidths w = need;
  if (needed <= room) {
    for (float& c : w) c *= room / needed;
    return w;
  }
  const auto filled = [&](float level) {
    ColumnWidths out{};
    for (std::size_t c = 0; c < kNameColumns; ++c) {
      const float weight = c == kRefersToColumn ? 2.0f : 1.0f;
      out[c] = std::max(least[c], std::min(need[c], level * weight));
    }
    return out;
  };
  const auto sum = [](const ColumnWidths& ws) {
    float total = 0;
    for (const float c : ws) total += c;
    return total;
  };
  // The widths grow with the level: the highest level that fits, halving.
  float low = 0, high = needed;
  for (int i = 0; i < 40; ++i) {
    const float mid = (low + high) / 2;
    (sum(filled(mid)) <= room ? low : high) = mid;
  }
  return filled(low);
}

}  // namespace

void draw_name_manager(DialogFrame& f) {
  const JsonValue list = defined_name_list(f.ctx.engine);
  const std::size_t n = list.items().size();
  const JsonValue* selected = f.dialog.list_index < n ? &list.items()[f.dialog.list_index] : nullptr;
  if (ui::button(ui::tr("New\xE2\x80\xA6"))) f.ctx.commands.run_command("defineName", JsonValue::object());
  ImGui::SameLine();
  ImGui::BeginDisabled(selected == nullptr);
  if (ui::button(ui::tr("Edit\xE2\x80\xA6")) && selected != nullptr)
    f.ctx.commands.run_command("defineName", edit_name_params(*selected));
  ImGui::SameLine();
  if (ui::button(ui::tr("Delete")) && selected != nullptr) delete_defined_name(f.ctx.commands, *selected);
  ImGui::EndDisabled();
  vertical_gap(4);
  // 260 points high, or in a short window what it leaves above Close.
  const float z = ImGui::GetIO().FontGlobalScale;
  ShortBodyPart names_part(f, "names");
  if (ImGui::BeginChild("names", ImVec2(0, names_part.list_height(260 * z, 80 * z)), true)) {
    if (n == 0) {
      ui::label_disabled(ui::tr("No names defined"));
    } else {
      // Each row's texts, and the columns as wide as those and their
      // headings ask; Refers To takes what rounding leaves over.
      std::vector<std::array<ui::ShownText, kNameColumns>> rows;
      rows.reserve(n);
      const std::array<ui::ShownText, kNameColumns> headings = {ui::tr("Name"), ui::tr("Value"), ui::tr("Refers To"),
                                                                ui::tr("Scope")};
      ColumnWidths need{}, least{};
      for (std::size_t c = 0; c < kNameColumns; ++c) least[c] = ui::text_width(headings[c]);
      for (const JsonValue& e : list.items()) {
        // A sheet's name, or the whole workbook.
        const std::string scope = shown_value(e.find("scope"));
        rows.push_back({ui::as_is(text_param(e, "name").value_or(""), ui::AsIs::Name),
                        ui::as_is(std::string(core::utf8_prefix(shown_value(e.find("value")), kValueCharacters)),
                                  ui::AsIs::CellContent),
                        ui::as_is(shown_value(e.find("refersTo")), ui::AsIs::Reference),
                        scope.empty() || scope == "Workbook" ? ui::tr("Workbook") : ui::as_is(scope, ui::AsIs::Name)});
        for (std::size_t c = 0; c < kNameColumns; ++c) need[c] = std::max(need[c], ui::text_width(rows.back()[c]));
      }
      // The cells' padding (at the table's sides too) and the lines between
      // the columns take their room.
      const float room = ImGui::GetContentRegionAvail().x - 2 * ImGui::GetStyle().CellPadding.x * kNameColumns -
                         static_cast<float>(kNameColumns - 1);
      const ColumnWidths widths = name_column_widths(need, least, room);
      if (ImGui::BeginTable("nameTable", kNameColumns,
                            ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_PadOuterX)) {
        for (std::size_t c = 0; c < kNameColumns; ++c) {
          const bool rest = c == kRefersToColumn;
          ui::table_column(headings[c], {}, rest ? ImGuiTableColumnFlags_WidthStretch : ImGuiTableColumnFlags_WidthFixed,
                           rest ? 1.0f : std::floor(widths[c]));
        }
        ui::table_headers_row();
        for (std::size_t i = 0; i < n; ++i) {
          const std::array<ui::ShownText, kNameColumns>& row = rows[i];
          ImGui::TableNextRow();
          ImGui::TableNextColumn();
          ImGui::PushID(static_cast<int>(i));
          // The row spans the columns, so its text is cut at its own column.
          // A shortened text shows whole in its tooltip.
          const ui::ShownText name = ui::within_width(row[0], ImGui::GetContentRegionAvail().x);
          if (ui::selectable(name, i == f.dialog.list_index, "name", ImGuiSelectableFlags_SpanAllColumns))
            f.dialog.list_index = i;
          if (name.shown() != row[0].shown()) ui::item_tooltip(row[0]);
          ImGui::PopID();
          // The other columns' texts on the line the name is centred on,
          // each ending inside its column.
          for (std::size_t c = 1; c < kNameColumns; ++c) {
            ImGui::TableNextColumn();
            ui::align_text_to_selectable_row();
            const ui::ShownText shown = ui::within_width(row[c], ImGui::GetContentRegionAvail().x);
            ui::label(shown);
            if (shown.shown() != row[c].shown()) ui::item_tooltip(row[c]);
          }
        }
        ImGui::EndTable();
      }
    }
  }
  ImGui::EndChild();
  names_part.end();
  vertical_gap(8);
  if (padded_button(ui::tr("Close"))) f.outcome.keep_open = false;
}

void draw_paste_name(DialogFrame& f) {
  const JsonValue list = defined_name_list(f.ctx.engine);
  const std::size_t n = list.items().size();
  ui::label_wrapped(ui::tr("Choose a defined name to insert into the active formula."), 0.0f);
  vertical_gap(6);
  // As tall as the names, at most 300 points, at the interface size.
  const float points = std::min(300.0f, 24.0f + 22.0f * static_cast<float>(n));
  if (ImGui::BeginChild("pasteNames", ImVec2(0, points * ImGui::GetIO().FontGlobalScale), true)) {
    for (std::size_t i = 0; i < n; ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (ui::selectable(ui::as_is(paste_name_caption(list.items()[i]), ui::AsIs::Name), i == f.dialog.list_index))
        f.dialog.list_index = i;
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  if (n == 0) ui::label_disabled_wrapped(ui::tr("No defined names are available."), 0.0f);
  vertical_gap(8);
  const bool chosen = f.dialog.list_index < n;
  ImGui::BeginDisabled(!chosen);
  if (padded_button(ui::tr("Insert")) && chosen) {
    insert_name_into_formula(f.ctx, paste_name_text(f.ctx.engine, list.items()[f.dialog.list_index]));
    f.outcome.keep_open = false;
  }
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (padded_button(ui::tr("Cancel"))) f.outcome.keep_open = false;
}

void draw_rules_manager(DialogFrame& f) {
  const std::vector<RuleLine> lines = rule_lines(f.ctx.engine, i18n::frame_language());
  if (lines.empty()) ui::label_wrapped(ui::tr("There are no conditional formatting rules on this sheet."), 0.0f);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    // The rule as a sentence composed in the interface language.
    ui::field_label(ui::as_is(lines[i].text, ui::AsIs::Message));
    ImGui::SameLine();
    if (ui::small_button(ui::as_is("\xE2\x96\xB2", ui::AsIs::Symbol), "up")) edit_rule(f.ctx.commands, "moveUp", i);
    ImGui::SameLine();
    if (ui::small_button(ui::as_is("\xE2\x96\xBC", ui::AsIs::Symbol), "down")) edit_rule(f.ctx.commands, "moveDown", i);
    ImGui::SameLine();
    if (ui::small_button(ui::tr("Delete"))) edit_rule(f.ctx.commands, "delete", i);
    ImGui::PopID();
  }
}

void draw_command_search(DialogFrame& f) {
  DialogState& d = f.dialog;
  if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
  const ui::ShownText hint = ui::tr("Type a command, e.g. freeze, chart, bold\xE2\x80\xA6");
  // The box and the list grow with the interface size, as their text does.
  const float z = ImGui::GetIO().FontGlobalScale;
  // A changed search highlights its first match again.
  if (edit_text("##query", d.search, 480.0f * z, false, false, &hint)) d.list_index = 0;
  const std::vector<CommandMatch> rows = search_commands(d.search, &f.ctx.engine);
  const std::size_t highlighted_before = d.list_index;
  if (key_pressed(Key::ArrowDown)) d.list_index = rows.empty() ? 0 : std::min(d.list_index + 1, rows.size() - 1);
  if (key_pressed(Key::ArrowUp) && d.list_index > 0) --d.list_index;
  const bool moved = d.list_index != highlighted_before;
  bool run = false;
  // A short window shortens the list (a few rows at least), which scrolls.
  ShortBodyPart list(f, "results");
  const float height = list.list_height(320 * z, 3 * (20 * z + ImGui::GetStyle().ItemSpacing.y));
  if (ImGui::BeginChild("results", ImVec2(0, height), true)) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      // The action's label, then its menu path and shortcut, faint.
      const std::string label = action_label(*rows[i].action);
      const ui::ShownText shown = ui::tr(label);
      if (ui::selectable(shown, i == d.list_index, "row", 0, 480 * z, 20 * z)) {
        d.list_index = i;
        run = true;
      }
      // The row the arrow keys moved to scrolls into sight, at the list's
      // edge it passed.
      if (moved && i == d.list_index) {
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        if (!ImGui::IsRectVisible(ImVec2(a.x, b.y - 1), ImVec2(a.x + 1, b.y))) ImGui::SetScrollHereY(1.0f);
        else if (!ImGui::IsRectVisible(a, ImVec2(a.x + 1, a.y + 1))) ImGui::SetScrollHereY(0.0f);
      }
      const bool highlighted = i == d.list_index || ImGui::IsItemHovered();
      const float x = ImGui::GetItemRectMin().x - ImGui::GetWindowPos().x + ui::text_width(shown) + 24.0f * z;
      draw_menu_path(*rows[i].action, rows[i].shortcut, x, Palette::of(effective_dark(f.ctx.ui_state, f.display)),
                     highlighted);
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  list.end();
  if (key_pressed(Key::Enter) && !f.outcome.enter_taken) run = true;
  if (!run) return;
  f.outcome.keep_open = false;
  if (d.list_index < rows.size()) run_command_match(f.ctx.commands, rows[d.list_index]);
}

}  // namespace tabloom::gui
