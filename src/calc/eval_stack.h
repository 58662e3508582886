// Running evaluation work on a thread with the stack a recalculation needs.
#pragma once

#include <functional>

namespace tabloom::calc {

// Runs `work` on a thread with the stack an evaluation needs and the
// caller's function registry, and waits for it (in place when no thread
// can be started); an exception of `work` reaches the caller. A caller that
// runs many recalculations inside may let them evaluate in place
// (EvaluationThread::Caller) instead of starting a thread for each.
void run_on_evaluation_stack(const std::function<void()>& work);

}  // namespace tabloom::calc
