// What the program tells the user outside dialogs: the message box, the
// notice bar and a toast.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tabloom::gui {

// The notice bar's one message, with an optional action (label, command id).
// `pdf_job`: the warnings of a PDF export or print job, which the next clean
// job takes down.
struct Notice {
  std::string text;
  bool warning = false;
  std::optional<std::pair<std::string, std::string>> action;
  bool pdf_job = false;
};

struct MessageBox {
  std::string title;
  std::string text;
  // Drawn on top for a whole frame: only then do Enter and Escape close it,
  // so the key that made it (a dialog's OK) does not also dismiss it.
  bool on_top_a_frame = false;
};

// What the program tells the user outside dialogs: the message box, the
// notice bar and a toast (its text and when it was shown).
struct UserMessages {
  std::optional<MessageBox> message_box;
  std::optional<Notice> notice;
  std::optional<std::pair<std::string, double>> toast;
};

}  // namespace tabloom::gui
