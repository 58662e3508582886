// The dialog's controls of the last frame.
#include "gui/dialogs/host/internal/drawn_controls.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
bool g_values_set = false;
// The label the field noted last was read by, before its own words, and
// where that field stands in g_current.
std::string g_row_label;
std::size_t g_row_label_of = 0;

}  // namespace

void begin_dialog_controls() {
  g_recording = true;
  g_current.clear();
  g_row_label.clear();
  g_row_label_of = static_cast<std::size_t>(-1);
}

void end_dialog_controls() {
  g_recording = false;
  g_values_set = false;
  g_last.swap(g_current);
  g_current.clear();
}

void note_dialog_values_set() { g_values_set = true; }

bool dialog_values_were_set() { return g_values_set; }

void note_dialog_control(std::string_view caption, float x, float y, float width, float height, DialogControl::Kind kind,
                         bool on, bool focused, std::string_view value) {
  if (!g_recording || g_current.size() >= kMaxControls) return;
  g_current.push_back(
      DialogControl{std::string(caption), x, y, width, height, {}, kind, on, focused, std::string(value)});
}

namespace {

// The caption of the label the control noted last gives a field at this
// place, or none: a text or radio button that ends left of the field
// across its row, or a text or section heading that lies at most a line of
// its own above the field and over part of it.
std::optional<std::string> label_before(float x, float y, float width, float height) {
  if (g_current.empty()) return std::nullopt;
  const DialogControl& c = g_current.back();
  using K = DialogControl::Kind;
  constexpr float kSlack = 0.5f;
  const bool beside = (c.kind == K::Text || c.kind == K::RadioButton) && c.x + c.width <= x + kSlack &&
                      c.y < y + height && y < c.y + c.height;
  const float gap = y - (c.y + c.height);
  const bool above = (c.kind == K::Text || c.kind == K::Section) && gap >= -kSlack && gap <= c.height &&
                     c.x < x + width && x < c.x + c.width;
  if (!beside && !above) return std::nullopt;
  return c.caption;
}

// The name of the row a field belongs to when the control noted last is a
// field or a combo box ending left of it on its row: the label that one is
// read by (a combo box's is what it shows).
std::optional<std::string> row_before(float x, float y, float height) {
  if (g_current.empty()) return std::nullopt;
  const DialogControl& c = g_current.back();
  using K = DialogControl::Kind;
  const bool field = c.kind == K::TextField || c.kind == K::DragBox || c.kind == K::ComboBox;
  if (!field || c.x + c.width > x + 0.5f || c.y >= y + height || y >= c.y + c.height) return std::nullopt;
  std::string row = g_row_label_of + 1 == g_current.size() ? g_row_label : c.caption;
  if (row.empty()) return std::nullopt;
  return row;
}

}  // namespace

void note_dialog_field(DialogControl::Kind kind, std::string_view value, float x, float y, float width, float height,
                       bool focused, std::string_view hint) {
  if (!g_recording || g_current.size() >= kMaxControls) return;
  // A drag box shows its words beside its number all the time, so they are
  // read after its label; a text box shows its hint only while it is empty,
  // so it is read by it only where no label names it.
  const bool words = kind == DialogControl::Kind::DragBox && !hint.empty();
  std::optional<std::string> label = label_before(x, y, width, height);
  if (!label && (words || hint.empty())) label = row_before(x, y, height);
  std::string name = label.value_or(std::string());
  g_row_label = name;
  g_row_label_of = g_current.size();
  if (!hint.empty() && (words || name.empty())) name = name.empty() ? std::string(hint) : name + " " + std::string(hint);
  g_current.push_back(
      DialogControl{std::move(name), x, y, width, height, {}, kind, false, focused, std::string(value)});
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

namespace {
std::vector<DialogList> g_lists;
}  // namespace

void note_dialog_lists(std::vector<DialogList> lists) { g_lists = std::move(lists); }
const std::vector<DialogList>& last_dialog_lists() { return g_lists; }

}  // namespace tabloom::gui
