// The table of functions the evaluator computes itself, one handler per
// name. Each module of evaluator-handled functions declares its handlers in
// its own header and adds its rows here; a name without a row goes to the
// function registry.
#include "calc/dispatch.h"

namespace tabloom::calc {

namespace {

const SpecialFunction kSpecialFunctions[] = {
    {"NOW", evaluate_volatile_call},
    {"TODAY", evaluate_volatile_call},
    {"RAND", evaluate_volatile_call},
    {"RANDBETWEEN", evaluate_volatile_call},
    {"RANDARRAY", evaluate_volatile_call},
};

}  // namespace

std::span<const SpecialFunction> special_function_table() { return kSpecialFunctions; }

}  // namespace tabloom::calc
