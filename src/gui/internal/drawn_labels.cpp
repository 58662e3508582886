// The last frame's shaped labels, for tests.
#include "gui/internal/drawn_labels.h"

#include <utility>

namespace tabloom::gui {

namespace {

// UI thread only: frames draw on it and the control channel's requests are
// served there between frames, so a request sees one whole frame's labels.
std::vector<DrawnLabel> g_labels;

}  // namespace

void clear_drawn_labels() { g_labels.clear(); }
void note_drawn_label(DrawnLabel label) { g_labels.push_back(std::move(label)); }
const std::vector<DrawnLabel>& drawn_labels() { return g_labels; }

}  // namespace tabloom::gui
