// The small bodies: Agent Control, the journal, the report views, the pick
// list, the start page, Save a Copy, Save Changes and Data Validation.
#include <imgui.h>

#include "engine/registry.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/rows/internal/validation_fields.h"
#include "gui/dialogs/small/internal/state.h"
#include "gui/internal/app.h"
#include "gui/internal/params.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/views/form/form.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

void scroll_text(const std::string& text) {
  if (ImGui::BeginChild("report", ImVec2(0, 360), true)) ImGui::TextUnformatted(text.c_str());
  ImGui::EndChild();
}

void save_copy(DialogFrame& f) {
  DialogState& d = f.dialog;
  const std::string format = text_param(d.values, "format").value_or("xlsx");
  ImGui::TextUnformatted(("Save a copy as ." + format).c_str());
  std::string path = text_param(d.values, "path").value_or("");
  if (edit_text("##path", path, 340)) {
    d.values.set("path", path);
    d.values.set("askOverwrite", false);
  }
  if (flag_param(d.values, "askOverwrite").value_or(false))
    ImGui::TextWrapped("%s", tr(f.app, "A file of that name exists. Press OK again to replace it.").c_str());
  bool confirm = false;
  dialog_ok_cancel_row(f, confirm, f.outcome.keep_open);
  if (confirm && save_copy_ok(f.app, d)) f.outcome.keep_open = false;
}

void save_changes(DialogFrame& f) {
  const std::string title = text_param(f.dialog.values, "title").value_or("this workbook");
  ImGui::TextWrapped("Do you want to save the changes you made to %s?", title.c_str());
  if (ImGui::Button(tr(f.app, "Save").c_str())) {
    core::Result<JsonValue> saved = f.app.execute_tracking_clipboard("file.save", JsonValue::object());
    if (!saved.ok()) {
      f.app.report_command_error(saved.error());
      return;
    }
    JsonValue force = JsonValue::object();
    force.set("force", true);
    f.app.execute_and_report("file.close", force);
    f.outcome.keep_open = false;
  }
  ImGui::SameLine();
  if (ImGui::Button("Don't Save")) {
    JsonValue force = JsonValue::object();
    force.set("force", true);
    f.app.execute_and_report("file.close", force);
    f.outcome.keep_open = false;
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) f.outcome.keep_open = false;
}

}  // namespace

void draw_small_dialog(DialogFrame& f) {
  const std::string& k = f.dialog.kind;
  if (k == "agents") {
    ImGui::TextWrapped("YXO Sheets is fully drivable by agents. Every menu item, button and gesture is a command:");
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::TextUnformatted("tabloom --control 7979        # authenticated local control\n"
                           "tabloom-cli mcp --connect 7979   # finds this user's token file\n"
                           "tabloom-cli mcp                   # headless MCP server");
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::TextWrapped("%zu engine commands are available. See docs/mcp.md and docs/control-protocol.md.",
                       engine::all_command_specs().size());
  } else if (k == "journal") {
    std::string text;
    for (const std::string& line : journal_lines(f.app)) text += line + "\n";
    scroll_text(text.empty() ? std::string("(no commands recorded yet)") : text);
  } else if (k == "statistics" || k == "accessibility" || k == "errorChecking" || k == "evaluateFormula") {
    scroll_text(f.dialog.result ? core::json::to_string(*f.dialog.result, core::json::Layout::Pretty, 2) : "null");
  } else if (k == "pickList") {
    const std::vector<std::string> values = pick_list_values(f.app.engine.active_document());
    if (values.empty()) ImGui::TextDisabled("%s", tr(f.app, "No values above the active cell.").c_str());
    for (const std::string& v : values) {
      if (ImGui::Button(v.c_str())) {
        JsonValue p = JsonValue::object();
        p.set("input", v);
        f.app.execute_and_report("cell.set", std::move(p));
        f.outcome.keep_open = false;
      }
    }
  } else if (k == "start") {
    ImGui::TextUnformatted("Start a new workbook");
    const std::pair<const char*, const char*> choices[] = {
        {"Blank workbook", ""}, {"Household Budget", "budget"}, {"Quarterly Sales Dashboard", "sales"}, {"Gradebook", "grades"}};
    for (const auto& [label, sample] : choices) {
      if (label != choices[0].first) ImGui::SameLine();
      if (ImGui::Button(label)) {
        JsonValue p = JsonValue::object();
        if (*sample != '\0') p.set("sample", sample);
        f.app.execute_and_report("file.new", std::move(p));
        f.outcome.keep_open = false;
      }
    }
    ImGui::Separator();
    strong_text("Recent");
    if (ImGui::Button("Open\xE2\x80\xA6")) {
      f.outcome.keep_open = false;
      f.app.run_command("open", JsonValue::object());
    }
  } else if (k == "saveCopy") {
    save_copy(f);
  } else if (k == "saveChanges") {
    save_changes(f);
  }
}

// Data Validation: the form for the chosen type and operator, rebuilt every
// frame so changing Allow or Data changes the fields at once.
void draw_data_validation(DialogFrame& f) {
  const std::string type = text_param(f.dialog.values, "type").value_or("any");
  const std::string op = text_param(f.dialog.values, "operator").value_or("between");
  f.dialog.fields = data_validation_form(type, op);
  draw_form_body(f);
}

}  // namespace tabloom::gui
