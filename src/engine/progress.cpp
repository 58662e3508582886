// Progress reporting and stop requests of long commands.
#include "engine/progress.h"

#include "engine/engine.h"

namespace tabloom::engine {

// Throttles a long command's progress reports and carries the host's stop request back. A tracker
// turns the finished count into a step and calls the sink only when that step changes, yet polls
// for a stop on each update; without a sink, update just returns true.
void StopFlagSink::report(std::uint64_t done, std::uint64_t total, std::string_view text) {
  if (on_report_) on_report_(done, total, text);
}

ProgressTracker::ProgressTracker(const Engine& engine, std::string_view text, std::uint64_t total)
    : sink_(engine.progress.get()), text_(text), total_(total) {
  if (sink_ != nullptr) update(0);
}

bool ProgressTracker::update(std::uint64_t done) {
  if (sink_ == nullptr) return true;
  // Per mille of the total; an unknown total reports every 1,024 units.
  const std::uint64_t step =
      total_ == 0 ? done / 1024 : (done >= total_ ? 1000 : static_cast<std::uint64_t>(
                                                               static_cast<double>(done) * 1000.0 /
                                                               static_cast<double>(total_)));
  // With a total of 2,000, 500 done gives step 250 and 501 still gives 250, so the second call
  // sends nothing.
  if (step != last_permille_) {
    last_permille_ = step;
    sink_->report(done, total_, text_);
  }
  return !sink_->stop_requested();
}

bool ProgressTracker::stop_requested() const { return sink_ != nullptr && sink_->stop_requested(); }

void ProgressTracker::set_text(std::string_view text) {
  text_ = text;
  // No step can equal UINT64_MAX, so the next update reports.
  last_permille_ = UINT64_MAX;
}

void ProgressTracker::set_total(std::uint64_t total) {
  total_ = total;
  last_permille_ = UINT64_MAX;
}

}  // namespace tabloom::engine
