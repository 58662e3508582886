// Go To without the toolkit: the defined names listed, and OK's move.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::engine {
struct Document;
}

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct DialogState;
struct ViewRow;

// What Go To holds: the reference typed or the name chosen.
struct GoToDialog final : DialogModelOf<GoToDialog> {
  std::string reference;
  template <typename V>
  void visit(V&& v) {
    v("reference", reference);
  }
};
// The Go To dialog's state when `dialog` is that dialog.
GoToDialog* go_to_dialog_of(DialogState& dialog);

core::Status open_go_to_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
core::Result<core::json::JsonValue> confirm_go_to_dialog(const DialogContext& ctx);

// The names of the workbook in its stored order, hidden ones included, kept
// for the document's id and revision so that a frame reads no workbook.
struct GoToNames {
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  bool built = false;
  std::vector<std::string> names;
};
const std::vector<std::string>& go_to_names(GoToNames& cache, const engine::Document* document);

// OK: `edit.goTo` with the typed reference. Only a move that worked closes
// the dialog; a failure is shown and the dialog keeps what was typed.
core::Result<core::json::JsonValue> go_to_ok(const DialogContext& ctx, DialogState& dialog);

}  // namespace tabloom::gui
