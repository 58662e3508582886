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

// The error text as a person reads it: no command id, no wording meant
// for scripts (see refusal_text).
std::string user_error_text(std::string_view error);
std::string user_error_text(const engine::CommandError& error);
// The engine refused to run a script because the workbook's scripts are
// not trusted yet.
bool refuses_untrusted_scripts(std::string_view error);
// The file name at the end of a path has the extension "xlsx", in any letter
// case: the text after its last dot, when that dot is not its first character.
bool has_xlsx_extension(std::string_view path);

}  // namespace tabloom::gui
