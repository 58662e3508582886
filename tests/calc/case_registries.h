// The function registries that formula-case files name with "@registry":
// "test" is the test-only registry of calc_test_util.h, "basic" adds to it
// the functions the IF, CHOOSE and provider cases need, "elementwise" holds
// only DATE and the large-row makers TO_DOLLARS and TEXTS, so that TO_TEXT
// and ISDATE are the evaluator's own.
#pragma once

#include <string_view>

#include "functions/registry.h"

namespace tabloom::calc::testing {

// The registry of that name; null for "real" (the program's own) and for an
// unknown name, which case_registry_known tells apart.
const functions::FunctionRegistry* case_registry(std::string_view name);
bool case_registry_known(std::string_view name);

// The calls of the "basic" registry's TICK since the count was last set to 0.
int& basic_tick_count();

}  // namespace tabloom::calc::testing
