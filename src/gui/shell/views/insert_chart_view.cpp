// The Insert Chart dialog's body: the two tabs, the choice list and OK.
#include <imgui.h>

#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/insert_chart/internal/state.h"
#include "gui/internal/app.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/form/form.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

void draw_insert_chart_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  for (const char* tab : {"Recommended Charts", "All Charts"}) {
    const ui::ShownText text = ui::tr(tab);
    if (ui::selectable(text, d.tab == tab, tab, 0, ui::text_width(text)) && d.tab != tab) switch_chart_tab(d, tab);
    ImGui::SameLine();
  }
  ImGui::NewLine();
  ImGui::Separator();
  const std::vector<ChartChoice> choices = chart_choices(d);
  bool ok = false;
  if (ImGui::BeginChild("chart_choices", ImVec2(190, 300), true)) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (ui::selectable(ui::tr_if_key(choices[i].label, ui::AsIs::Name), d.list_index == i, "choice." + std::to_string(i),
                         ImGuiSelectableFlags_AllowDoubleClick)) {
        select_chart_choice(d, i);
        if (ImGui::IsMouseDoubleClicked(0)) ok = true;
      }
    }
  }
  ImGui::EndChild();
  ImGui::SameLine(0, 12);
  ImGui::BeginGroup();
  if (d.list_index < choices.size()) strong_text(ui::tr_if_key(choices[d.list_index].label, ui::AsIs::Name));
  ImGui::EndGroup();
  dialog_ok_cancel_row(f, ok, f.outcome.keep_open);
  if (ok && insert_chart_ok(f.app, d).ok()) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
