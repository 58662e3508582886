// What the frame asks of the window, what the window system and toolkit
// last reported, and the frames' times and counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/internal/rect.h"

namespace tabloom::gui {

class DesktopThemeChannel;

// The interface fonts the frame asks the shell to build before it draws:
// for a Japanese, Chinese or Korean interface the interface fonts carry that
// language's glyphs too (`glyph_language`, "ja", "zh" or "ko"; empty for
// the others), and every family of `families` that is installed is loaded
// for cells.
struct FontBuild {
  std::string glyph_language;
  std::set<std::string> families;
  // The interface scale the interface font (with its East Asian pictures)
  // and the chrome's sized faces are rasterised for.
  float interface_scale = 1.0f;
};

// What the toolkit showed and held when the last frame ended, as the shell
// hands it to the application before the frame's input.
struct ToolkitKeyboard {
  bool popup_open = false;      // a popup or menu of the toolkit is open
  bool widget_focused = false;  // a toolkit widget holds the keyboard
};

// What the frame asks of the window; the shell carries it out after the
// frame, except `fonts`, which it builds before this frame draws.
struct WindowRequests {
  std::vector<std::uint64_t> screenshots;  // serials of screenshots of the next frame
  std::optional<std::pair<float, float>> resize;
  bool focus = false;
  bool lose_focus = false;  // the window's queue gets the event of another window taking the focus
  bool close = false;
  std::optional<std::string> title;
  bool repaint = false;                    // run another frame at once
  bool repaint_soon = false;               // run another frame after 16 ms
  std::optional<double> repaint_after_ms;  // run another frame after this long
  // The active editor's caret, where the input method shows its candidates.
  std::optional<Rect> text_input_caret;
  std::optional<FontBuild> fonts;
  // The toolkit's visuals to install before this frame draws: dark or light.
  std::optional<bool> visuals_dark;
};

// Times of the frames drawn while measuring (ui.perf): the grid's work, the
// frame's logic and drawing, and the whole frame to the finished picture
// (the renderer waited for before the swap), milliseconds, the last 1,024.
struct FrameTimes {
  bool measuring = false;
  struct Sample {
    double grid_ms = 0;
    double build_ms = 0;
    double frame_ms = 0;
  };
  std::vector<Sample> samples;
  std::size_t next = 0;
  void add(const Sample& s) {
    if (samples.size() < 1024) {
      samples.push_back(s);
    } else {
      samples[next] = s;
      next = (next + 1) % samples.size();
    }
  }
};

// The frames' times and counts.
struct FrameClock {
  double frame_build_ms = 0;
  double sheet_view_ms = 0;
  FrameTimes frame_times;
  // Frames drawn, and wake-ups of an idle window that drew nothing: a frame
  // whose state is the one last drawn (idle_signature) is not drawn again.
  std::uint64_t frames_drawn = 0;
  std::uint64_t idle_frames_skipped = 0;
  std::uint64_t last_drawn_signature = 0;
  double frames_per_second = 0;
  double last_frame_at = 0;
  double frame_started_at = 0;
  // Engine commands the interface has run, counted for the idle-frame check.
  std::uint64_t engine_commands_run = 0;
  // The large opaque fills the last drawn frame drew unblended.
  std::uint64_t opaque_runs = 0;
  // Frames kept and only changed in parts: the areas moved (a scroll) over
  // every frame drawn, and the pixels the last frame drew again (all of
  // them when drawn whole).
  std::uint64_t kept_moves = 0;
  std::uint64_t kept_redrawn_pixels = 0;
  // Frames drawn only in the sheet's area, the window around it kept.
  std::uint64_t sheet_area_frames = 0;
  // Whether the sheet's view scrolled since the last frame drawn: such a
  // frame is drawn whole unless frames are kept always.
  bool sheet_scrolled = false;
  // The name of a file a worker has just opened into the window, until the
  // first frame that shows it has been painted (its log line says when).
  std::optional<std::string> opened_book_to_show;
};

// What the window system and the toolkit last reported, and what the
// program last handed them.
struct DisplayState {
  // The window's drawing area, as recorded by the frame.
  std::pair<float, float> window_size{0, 0};
  bool window_maximized = false;  // as the window system last reported it
  std::string window_title;
  // The largest window side the renderer can draw, in window units (its
  // viewport and texture limits); none before a renderer started.
  std::optional<float> largest_window_side;
  // The input method's cursor as last handed to the window, which keeps it.
  std::optional<Rect> input_method_caret;
  // The toolkit's popups and keyboard focus as the shell saw them.
  ToolkitKeyboard toolkit_keyboard;
  // The frames of the toolkit's popups that the last drawn frame shaded.
  std::vector<Rect> shadowed_popups;
  bool focus_lost = false;  // the window lost the keyboard focus since the last frame
  // The desktop's dark setting as the watcher thread last reported it
  // (none until it has said), and the watcher's channel.
  std::shared_ptr<DesktopThemeChannel> desktop_theme;
  std::optional<bool> desktop_dark;
  // The visuals the toolkit was last given: dark or light (none before the first frame).
  std::optional<bool> toolkit_dark;
  // A desktop reader listens on the accessibility bus (the bridge started).
  bool accessibility_read = false;
  // The dialog the last frame showed (its kind and title), empty for none.
  std::string dialog_shown;
};

}  // namespace tabloom::gui
