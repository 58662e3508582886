// The texts of command errors.
#include "engine/command_error.h"

namespace tabloom::engine {

// Turns an error into the sentence shown for it, with wording chosen by kind and set around the
// subject and message. The return after the switch answers a value outside the enumerators with
// the bare message.
std::string CommandError::text() const {
  switch (kind_) {
    case Kind::UnknownCommand:
      return "unknown command `" + subject_ + "`";
    case Kind::Unavailable:
      return "command `" + subject_ + "` is not available right now: " + message_;
    case Kind::InvalidParams:
      return "invalid parameters for `" + subject_ + "`: " + message_;
    case Kind::NoWorkbook:
      return "no workbook open";
    case Kind::Failed:
      return message_;
    case Kind::Internal:
      return "internal error in `" + subject_ + "` (the workbook was kept as it was): " + message_;
  }
  return message_;
}

}  // namespace tabloom::engine
