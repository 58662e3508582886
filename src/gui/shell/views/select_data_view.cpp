// Select Data's body: the data range, the series with Remove and Keep, the
// category labels, hidden data, then OK and Cancel.
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/select_data/internal/state.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/refusal_text.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/state/internal/user_messages.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// The box takes its ImGui id from the key behind "##", so the id shows no text and stays the same
// whatever language the label is translated into.
void labelled_text(const char* key, const char* label, std::string& text) {
  ui::label(ui::tr(label));
  const std::string id = std::string("##") + key;
  (void)edit_text(id.c_str(), text, 420 * ImGui::GetIO().FontGlobalScale);
}

}  // namespace

// Runs every frame on the dialog's own state: Remove and Keep only change the list of marked
// indexes, and the engine hears of the edits in one command after OK.
void draw_select_data(DialogFrame& f) {
  DialogState& d = f.dialog;
  SelectDataDialog* select = d.typed<SelectDataDialog>();
  if (select == nullptr) return;
  labelled_text("range", "Chart data range:", select->range);
  vertical_gap(6);
  strong_text(ui::tr("Legend Entries (Series)"));
  const std::size_t n = select->names.size();
  std::vector<std::size_t>& marked = select->remove;
  // The sizes are unsigned, so the test keeps the subtraction from wrapping. With 3 series and 2
  // marked, 1 remains and its Remove button is disabled, so the last series cannot be marked.
  const std::size_t remaining = n > marked.size() ? n - marked.size() : 0;
  // As tall as its rows, at most 160 points; the buttons start past the
  // longest name, at every interface size.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float rows = ImGui::GetFrameHeightWithSpacing() * static_cast<float>(n) - style.ItemSpacing.y;
  const float most = 160 * ImGui::GetIO().FontGlobalScale;
  if (ImGui::BeginChild("series", ImVec2(0, std::min(most, rows + 2 * style.WindowPadding.y)), true)) {
    std::vector<ui::ShownText> captions;
    // Captions share their index with the names, and all are measured before the first row because
    // the button column depends on the widest.
    for (std::size_t i = 0; i < n; ++i) captions.push_back(ui::as_is(series_caption(*select, i), ui::AsIs::Name));
    const float column = label_column_width(captions, 300);
    for (std::size_t i = 0; i < n; ++i) {
      // Rows repeat the same button captions, so the index keeps their ids apart.
      ImGui::PushID(static_cast<int>(i));
      const bool gone = std::find(marked.begin(), marked.end(), i) != marked.end();
      if (gone) {
        ui::label_disabled(captions[i]);
        // The rectangle is that of the last item drawn, so it must be read before the Keep button
        // follows.
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        const float mid = (a.y + b.y) / 2;
        ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, mid), ImVec2(b.x, mid), ImGui::GetColorU32(ImGuiCol_TextDisabled));
        ImGui::SameLine(column);
        // Names are never erased here, so the other marked indexes stay valid.
        if (ui::small_button(ui::tr("Keep"))) std::erase(marked, i);
      } else {
        ui::field_label(captions[i]);
        ImGui::SameLine(column);
        ImGui::BeginDisabled(remaining <= 1);
        if (ui::small_button(ui::tr("Remove"))) marked.push_back(i);
        ImGui::EndDisabled();
      }
      ImGui::PopID();
    }
  }
  // ImGui needs this call even when BeginChild returned false.
  ImGui::EndChild();
  vertical_gap(6);
  labelled_text("categories", "Horizontal (Category) Axis Labels:", select->categories);
  ui::checkbox(ui::tr("Show data in hidden rows and columns"), &select->show_hidden_data);
  bool confirm = false;
  dialog_ok_cancel_row(f, confirm, f.outcome.keep_open);
  if (!confirm) return;
  // An empty result closes the dialog without running a command.
  std::optional<JsonValue> changes = select_data_changes(*select);
  if (!changes) {
    f.outcome.keep_open = false;
    return;
  }
  engine::CommandResult<JsonValue> done = f.ctx.commands.run_action("chart.selectData", std::move(*changes));
  if (done.ok()) {
    f.outcome.keep_open = false;
  } else {
    // A refused command leaves keep_open alone here, so the entries stay for another try.
    f.ctx.messages.message_box = MessageBox{d.title, user_error_text(done.error())};
  }
}

}  // namespace tabloom::gui
