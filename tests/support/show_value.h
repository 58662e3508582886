// The readable form of values for failure messages; kept for the tests that
// include it by this name (the helpers live in support/values.h).
#pragma once

#include "support/values.h"
