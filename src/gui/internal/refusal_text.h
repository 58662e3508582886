// The sentence a person reads when the engine refuses what they asked for:
// the command's id and the parameter wording of the engine's own messages
// are for scripts, not for the window.
#pragma once

#include <string>
#include <string_view>

#include "engine/command_error.h"

namespace tabloom::gui {

struct RefusalText {
  std::string text;
  // A passing notice ("Nothing to paste.") rather than a box to dismiss.
  bool notice = false;
};

// The engine's refusal as the window shows it: by its kind (a command not
// available now is a notice, an internal failure says only that the
// workbook was kept), then by the table of known refusals, else its own
// message made a sentence.
RefusalText refusal_text(const engine::CommandError& error);
// The same for an error that reached the window as text only, such as a
// refusal passed on by a file flow or a dialog.
RefusalText refusal_text(std::string_view error);

}  // namespace tabloom::gui
