// Running a command's trials on the large evaluation stack, so that each
// trial of the trial context recalculates in place instead of starting a
// thread of its own.
#pragma once

#include <functional>

#include "engine/trial/trial_context.h"

namespace tabloom::engine {

inline void run_trials(TrialContext& context, const std::function<void()>& work) {
  context.set_evaluation_thread(calc::EvaluationThread::Caller);
  if (!run_on_evaluation_stack(work).ok()) {
    context.set_evaluation_thread(calc::EvaluationThread::LargeStack);
    work();
  }
}

}  // namespace tabloom::engine
