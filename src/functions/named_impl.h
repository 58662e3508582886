// The implementations of the registry's functions by function name: each
// group of functions lists its implementations beside its code, and the
// registry joins them to the catalog's rows by name.
#pragma once

#include <span>
#include <string_view>

#include "functions/registry.h"

namespace tabloom::functions {

struct NamedImpl {
  std::string_view name;  // upper case, as the catalog names the row
  FunctionImpl implementation;
};

// The groups of families that are written in one file each (the others
// declare theirs in their *_parts.h).
std::span<const NamedImpl> ets_impls();       // FORECAST.ETS ... (ets_forecast.cpp)
std::span<const NamedImpl> text_impls();      // text functions (text_impls.cpp)
std::span<const NamedImpl> date_impls();      // date and time functions (date_impls.cpp)
std::span<const NamedImpl> lookup_impls();    // VLOOKUP ... ADDRESS (lookup.cpp)
std::span<const NamedImpl> dynamic_impls();   // FILTER ... PIVOTBY (dynamic_impls.cpp)
std::span<const NamedImpl> database_impls();  // DSUM ... DVARP (database.cpp)

// Every group of every family, each name in exactly one group (a test
// checks it against the catalog).
std::span<const std::span<const NamedImpl>> implementation_tables();

// The implementation of a name among all groups; null when none has it.
FunctionImpl find_implementation(std::string_view name);

}  // namespace tabloom::functions
