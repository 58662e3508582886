// QUERY and FILTERXML, the two functions of the information and web-style
// families that carry a language of their own; their tables take these
// implementations from here.
#pragma once

#include "functions/registry.h"

namespace tabloom::functions {

core::Value query_function(ArgList args, EvalContext& context);
core::Value filterxml_function(ArgList args, EvalContext& context);

}  // namespace tabloom::functions
