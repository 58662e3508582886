// One frame of the Macros dialog's script section over a 10,000-step draft,
// drawn in a headless toolkit frame once the draft has been parsed (goal:
// under 2 ms a frame).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/macros/internal/macros_dialog.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {
namespace {

std::string script_bench_draft(int steps) {
  std::string text = "[";
  for (int i = 0; i < steps; ++i) {
    text += R"({"command":"cell.set","params":{"cell":"B)" + std::to_string(i + 1) + R"(","input":"v"}})";
    text += i + 1 < steps ? "," : "]";
  }
  return text;
}

void BM_ScriptEditorFrame10kSteps(benchmark::State& state) {
  engine::Engine e;
  e.new_workbook();
  GuiApp app(std::move(e));
  if (!open_view(dialog_context_of(app), "macros", core::json::JsonValue::object()).ok()) {
    state.SkipWithError("the Macros dialog did not open");
    return;
  }
  MacrosDialog& macros = macros_state(*app.dialog);
  macros.draft.editor = script_bench_draft(10'000);
  macros.draft.selected_step = 4'000;
  HeadlessToolkit toolkit(1440, 900);
  auto frame = [&app] {
    const DialogContext ctx = dialog_context_of(app);
    std::optional<DialogState> taken = take_dialog(ctx);
    if (!taken) return;
    DialogState d = std::move(*taken);
    DialogOutcome out;
    DialogFrame f{ctx, app.display, d, out};
    draw_macros_dialog(f);
    (void)finish_dialog_frame(ctx, std::move(d), std::move(out));
  };
  toolkit.frame({}, frame);  // parses the draft and lists the picker's commands
  const std::uint64_t commands = app.clock.engine_commands_run;
  for (auto _ : state) {
    toolkit.frame({}, frame);
  }
  // A frame without input runs no command.
  state.counters["commandsRun"] = static_cast<double>(app.clock.engine_commands_run - commands);
}
BENCHMARK(BM_ScriptEditorFrame10kSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabloom::gui
