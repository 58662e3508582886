// The last frame's shaped labels, for tests.
#include "gui/internal/drawn_labels.h"

#include <mutex>
#include <utility>

namespace tabloom::gui {

namespace {

// UI thread only: frames draw on it and the control channel's requests are
// served there between frames, so a request sees one whole frame's labels.
std::vector<DrawnLabel> g_labels;
std::vector<DrawnFaceRun> g_face_runs;
std::mutex g_face_runs_lock;  // a frame's panes may be painted on several threads
constexpr std::size_t kMostFaceRuns = 20000;

}  // namespace

void clear_drawn_labels() {
  g_labels.clear();
  const std::lock_guard guard(g_face_runs_lock);
  g_face_runs.clear();
}
void note_drawn_label(DrawnLabel label) { g_labels.push_back(std::move(label)); }
const std::vector<DrawnLabel>& drawn_labels() { return g_labels; }
void note_frame_face_run(DrawnFaceRun run) {
  const std::lock_guard guard(g_face_runs_lock);
  if (g_face_runs.size() < kMostFaceRuns) g_face_runs.push_back(std::move(run));
}
const std::vector<DrawnFaceRun>& frame_face_runs() { return g_face_runs; }

}  // namespace tabloom::gui
