// Trust in a workbook's stored scripts is the user's to give: a document
// opened with scripts starts untrusted, and an automation session (an
// engine or a command running under an automation policy) can never grant
// the trust to itself. The trust command and the host's own prompt go
// through grant_script_trust.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

inline constexpr std::string_view kTrustNeedsUser =
    "Only the user can trust this workbook's scripts: an automation session cannot grant that trust. Open the "
    "workbook in YXO Sheets and choose Trust Scripts there (in the notice bar, or Automate \u203A Scripting Tools in "
    "the Command Palette).";

// True for an automation session and while an automation policy applies:
// the engine's, or that of the command running on this thread.
bool under_automation(const Engine& engine);
// Marks the document's scripts trusted; refused under automation
// (kTrustNeedsUser) and for an index that names no document ("no such
// window"). Nothing changes on a refusal.
CommandStatus grant_script_trust(Engine& engine, std::size_t document);

}  // namespace tabloom::engine
