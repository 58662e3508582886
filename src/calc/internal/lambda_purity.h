// Whether a lambda gives the same result each time it is called with the
// same arguments, so that the array builders may call it once for many
// cells that read alike.
#pragma once

#include "calc/eval.h"

namespace tabloom::calc {

// True when nothing the lambda's body may run is volatile: no call (or bare
// name) of a function the catalog marks volatile (RAND, NOW, OFFSET,
// INDIRECT ...) in its body, nor in the bodies of the lambdas it captured
// and the formulas of the defined names it names, followed as far as they
// go. False when that cannot be told within a bounded walk.
bool calls_repeat_alike(const Evaluator& evaluator, const Lambda& lambda);

}  // namespace tabloom::calc
