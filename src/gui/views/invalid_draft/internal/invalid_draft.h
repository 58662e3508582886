// The prompt about a cell draft that cannot be stored when the window or the
// workbook closes: Edit goes back to the draft, Exit anyway drops it and
// carries the close out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct ViewRow;

inline constexpr std::string_view kInvalidDraftDialog = "invalidDraftClose";

// What the prompt holds: the close it stands before ("file.close" or
// "quit"), the reason shown, and the answer the control channel gives
// before confirming ("edit" or "exitAnyway").
struct InvalidDraftPrompt final : DialogModelOf<InvalidDraftPrompt> {
  std::optional<std::string> action;
  std::optional<std::string> reason;
  std::optional<std::string> choice;
  template <typename V>
  void visit(V&& v) {
    v("action", action);
    v("reason", reason);
    v("choice", choice);
  }
};

// Opens the prompt for `action` ("file.close" or "quit"); the message box's
// text, when one is shown, becomes the prompt's reason.
void open_invalid_draft_prompt(const DialogContext& ctx, std::string_view action);
// The answer: "edit" or "exitAnyway".
core::Result<core::json::JsonValue> answer_invalid_draft_prompt(const DialogContext& ctx, std::string_view choice);

const ViewRow& invalid_draft_view();

}  // namespace tabloom::gui
