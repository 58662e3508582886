// The dialog's controls of the last frame.
#include "gui/dialogs/host/internal/drawn_controls.h"

#include <string_view>
#include <vector>

#include "core/unicode.h"

namespace tabloom::gui {

namespace {

// A dialog draws a few hundred controls at most; a list of thousands of
// rows is cut rather than grown without end.
constexpr std::size_t kMaxControls = 4096;

bool g_recording = false;
std::vector<DialogControl> g_current;
std::vector<DialogControl> g_last;

}  // namespace

void begin_dialog_controls() {
  g_recording = true;
  g_current.clear();
}

void end_dialog_controls() {
  g_recording = false;
  g_last.swap(g_current);
  g_current.clear();
}

void note_dialog_control(std::string_view caption, float x, float y, float width, float height, DialogControl::Kind kind,
                         bool on, bool focused) {
  if (!g_recording || g_current.size() >= kMaxControls) return;
  g_current.push_back(DialogControl{std::string(caption), x, y, width, height, {}, kind, on, focused});
}

void note_dialog_control_tip(std::string_view tip) {
  if (g_recording && !g_current.empty()) g_current.back().tip = std::string(tip);
}

void rename_last_dialog_control(std::string_view caption, std::string_view name) {
  if (g_recording && !g_current.empty() && g_current.back().caption == caption)
    g_current.back().caption = std::string(name);
}

std::optional<DialogControl> find_dialog_control(std::string_view caption, std::size_t nth) {
  // A caption is matched as read, without the spaces some buttons are padded with.
  const std::string_view wanted = core::trim_white_space(caption);
  for (const DialogControl& c : g_last) {
    if (c.kind != DialogControl::Kind::Text && core::trim_white_space(c.caption) == wanted && nth-- == 0) return c;
  }
  return std::nullopt;
}

const std::vector<DialogControl>& last_dialog_controls() { return g_last; }

}  // namespace tabloom::gui
