// Running a command's trials on the large evaluation stack, so that each
// trial of the trial context recalculates in place instead of starting a
// thread of its own.
#pragma once

#include <functional>

#include "calc/eval_stack.h"
#include "engine/engine.h"
#include "engine/progress.h"
#include "engine/trial/trial_context.h"

namespace tabloom::engine {

// A host whose progress sink must hear reports on the command's own thread
// keeps the work there, each trial then taking the large stack for itself.
inline void run_trials(const Engine& engine, TrialContext& context, const std::function<void()>& work) {
  if (engine.progress && !engine.progress->reports_on_any_thread()) {
    context.set_evaluation_thread(calc::EvaluationThread::LargeStack);
    work();
    return;
  }
  context.set_evaluation_thread(calc::EvaluationThread::Caller);
  calc::run_on_evaluation_stack(work);
}

}  // namespace tabloom::engine
