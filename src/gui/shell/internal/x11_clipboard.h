// The X11 CLIPBOARD selection with an HTML flavour beside the plain text:
// a connection of its own whose thread answers other programs' requests for
// the text we put there, and reads of the flavour another program offers.
// Included only by the shell's sources and the tests.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/result.h"

namespace tabloom::gui {

class X11Clipboard {
 public:
  // None without an X display.
  static std::shared_ptr<X11Clipboard> open();
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  // Takes the selection with both flavours in one step.
  core::Status set(std::string html, std::string text);
  // The flavour on the clipboard ("text/html", or UTF-8 text); none when
  // there is none or the owner does not answer within half a second.
  std::optional<std::string> read(bool html);

  struct State;

 private:
  explicit X11Clipboard(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tabloom::gui
