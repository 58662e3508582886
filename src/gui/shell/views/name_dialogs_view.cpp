// Name Manager, Paste Name, the Rules Manager and command search.
#include <imgui.h>

#include <algorithm>

#include "gui/dialogs/command_search/internal/state.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/name_manager/internal/state.h"
#include "gui/dialogs/rules_manager/internal/state.h"
#include "gui/internal/app.h"
#include "gui/internal/params.h"
#include "gui/shell/internal/dialog_widgets.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// A name's value as the sheet shows arrays: {900;300;50}, rows split by ";".
std::string shown_value(const JsonValue* v) {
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
      std::string t = cell.is_number() ? core::json::format_f64(cell.as_number().as_f64()) : value_as_text(&cell);
      if (cell.is_number() && t.size() > 2 && t.ends_with(".0")) t.resize(t.size() - 2);
      out += t;
    }
  }
  return out + "}";
}

}  // namespace

void draw_name_manager(DialogFrame& f) {
  const JsonValue list = defined_name_list(f.app);
  const std::size_t n = list.items().size();
  const JsonValue* selected = f.dialog.list_index < n ? &list.items()[f.dialog.list_index] : nullptr;
  if (ImGui::Button(tr(f.app, "New\xE2\x80\xA6").c_str())) f.app.run_command("defineName", JsonValue::object());
  ImGui::SameLine();
  ImGui::BeginDisabled(selected == nullptr);
  if (ImGui::Button(tr(f.app, "Edit\xE2\x80\xA6").c_str()) && selected != nullptr)
    f.app.run_command("defineName", edit_name_params(*selected));
  ImGui::SameLine();
  if (ImGui::Button(tr(f.app, "Delete").c_str()) && selected != nullptr) delete_defined_name(f.app, *selected);
  ImGui::EndDisabled();
  ImGui::Dummy(ImVec2(0, 4));
  if (ImGui::BeginChild("names", ImVec2(0, 260), true)) {
    if (n == 0) {
      ImGui::TextDisabled("%s", tr(f.app, "No names defined").c_str());
    } else if (ImGui::BeginTable("nameTable", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
      for (const char* h : {"Name", "Value", "Refers To", "Scope"}) ImGui::TableSetupColumn(tr(f.app, h).c_str());
      ImGui::TableHeadersRow();
      for (std::size_t i = 0; i < n; ++i) {
        const JsonValue& e = list.items()[i];
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(text_param(e, "name").value_or("").c_str(), i == f.dialog.list_index,
                              ImGuiSelectableFlags_SpanAllColumns))
          f.dialog.list_index = i;
        ImGui::PopID();
        for (const char* key : {"value", "refersTo", "scope"}) {
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(shown_value(e.find(key)).c_str());
        }
      }
      ImGui::EndTable();
    }
  }
  ImGui::EndChild();
  ImGui::Dummy(ImVec2(0, 8));
  if (ImGui::Button((" " + tr(f.app, "Close") + " ").c_str())) f.outcome.keep_open = false;
}

void draw_paste_name(DialogFrame& f) {
  const JsonValue list = defined_name_list(f.app);
  const std::size_t n = list.items().size();
  ImGui::TextUnformatted(tr(f.app, "Choose a defined name to insert into the active formula.").c_str());
  ImGui::Dummy(ImVec2(0, 6));
  if (ImGui::BeginChild("pasteNames", ImVec2(0, std::min(300.0f, 24.0f + 22.0f * static_cast<float>(n))), true)) {
    for (std::size_t i = 0; i < n; ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(paste_name_caption(list.items()[i]).c_str(), i == f.dialog.list_index))
        f.dialog.list_index = i;
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  if (n == 0) ImGui::TextDisabled("%s", tr(f.app, "No defined names are available.").c_str());
  ImGui::Dummy(ImVec2(0, 8));
  const bool chosen = f.dialog.list_index < n;
  ImGui::BeginDisabled(!chosen);
  if (ImGui::Button((" " + tr(f.app, "Insert") + " ").c_str()) && chosen) {
    insert_name_into_formula(f.app, paste_name_text(f.app, list.items()[f.dialog.list_index]));
    f.outcome.keep_open = false;
  }
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button((" " + tr(f.app, "Cancel") + " ").c_str())) f.outcome.keep_open = false;
}

void draw_rules_manager(DialogFrame& f) {
  const std::vector<RuleLine> lines = rule_lines(f.app);
  if (lines.empty()) ImGui::TextUnformatted(tr(f.app, "There are no conditional formatting rules on this sheet.").c_str());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    ImGui::TextUnformatted(lines[i].text.c_str());
    ImGui::SameLine();
    if (ImGui::SmallButton("\xE2\x96\xB2")) edit_rule(f.app, "moveUp", i);
    ImGui::SameLine();
    if (ImGui::SmallButton("\xE2\x96\xBC")) edit_rule(f.app, "moveDown", i);
    ImGui::SameLine();
    if (ImGui::SmallButton(tr(f.app, "Delete").c_str())) edit_rule(f.app, "delete", i);
    ImGui::PopID();
  }
}

void draw_command_search(DialogFrame& f) {
  DialogState& d = f.dialog;
  if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
  (void)edit_text("##query", d.search, 480.0f, false, false, "Type a command, e.g. freeze, chart, bold\xE2\x80\xA6");
  const std::vector<CommandMatch> rows = search_commands(d.search);
  if (key_pressed(Key::ArrowDown)) d.list_index = rows.empty() ? 0 : std::min(d.list_index + 1, rows.size() - 1);
  if (key_pressed(Key::ArrowUp) && d.list_index > 0) --d.list_index;
  bool run = false;
  if (ImGui::BeginChild("results", ImVec2(0, 320), true)) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(rows[i].text.c_str(), i == d.list_index, 0, ImVec2(480, 20))) {
        d.list_index = i;
        run = true;
      }
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  if (key_pressed(Key::Enter) && !f.outcome.enter_taken) run = true;
  if (!run) return;
  f.outcome.keep_open = false;
  if (d.list_index < rows.size()) run_command_match(f.app, rows[d.list_index]);
}

}  // namespace tabloom::gui
