// How a dialog's own body gives way to a window too short for it (a large
// interface scale in a small window), by the steps the dialog host counts in
// the dialog's `fields_fit` while its window scrolls: from step 1 on, the
// body's lists and previews shorten (a list scrolls inside itself); at step
// 2, what stands above the body's buttons also scrolls in a part of its own,
// so that the buttons stay in sight. At step 0 the body is drawn as it is.
#pragma once

#include <string_view>

struct ImGuiWindow;

namespace tabloom::gui {

struct DialogFrame;
struct DialogState;

// In pixels, `points` at the interface size, or `short_points` from step 1 on: a list
// or a preview that stands among other rows.
float short_body_height(const DialogState& dialog, float points, float short_points);

// A part of a body that gives way to a short window: a list that takes what
// the window leaves it, or the rows above the buttons, which scroll. It
// starts where the cursor stands when it is made, in the dialog's window;
// `end()` marks where it ends, and when the part goes away, at the end of
// the body, it keeps how tall what the body drew below it was, which the
// next frame leaves room for.
class ShortBodyPart {
 public:
  ShortBodyPart(const DialogFrame& frame, std::string_view id);
  ~ShortBodyPart();
  ShortBodyPart(const ShortBodyPart&) = delete;
  ShortBodyPart& operator=(const ShortBodyPart&) = delete;

  // A list's height in pixels: `natural` at step 0; from step 1 on, what
  // the window leaves between the part's top and what stands below it,
  // never more than `natural` nor less than `least`.
  float list_height(float natural, float least) const;
  // At step 2, begins the scrolled part for the rows drawn until `end()`
  // (as tall as they are, or as the window leaves them) and answers true;
  // else the rows stand in the window as usual. The scrolled part, or a
  // list before `end()` that scrolls once shortened, is what the control
  // channel is told of as the dialog's scrolling body (its `body_scroll`).
  bool begin_scrolled();
  // Where the part ends: after the list, or after the rows (ending the
  // scrolled part that `begin_scrolled` began).
  void end();

 private:
  float room() const;

  const DialogFrame& frame_;
  unsigned int below_key_;
  unsigned int content_key_;
  unsigned int drawn_key_;
  float top_ = 0;
  float end_ = -1;
  // The dialog's window, and how many windows it held when the part began.
  ImGuiWindow* window_ = nullptr;
  int children_ = 0;
  bool scrolled_ = false;
};

}  // namespace tabloom::gui
