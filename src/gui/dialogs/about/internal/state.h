// The About dialog: no state, no command.
#pragma once

#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "core/version.h"

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct ViewRow;

inline constexpr std::string_view kAboutVersion = core::kProductVersion;
inline constexpr std::string_view kAboutPublisher = "The YXO Sheets developers";

core::Status open_about_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
// OK from the control channel closes it.
core::Result<core::json::JsonValue> confirm_about_dialog(const DialogContext& ctx);

}  // namespace tabloom::gui
