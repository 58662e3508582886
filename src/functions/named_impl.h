// A function family written in several files lists each group's
// implementations by row name; the family's table finds them by name, and a
// row no group implements stays unavailable rather than computing a made-up
// value.
#pragma once

#include <span>
#include <string_view>

#include "functions/registry.h"

namespace tabloom::functions {

struct NamedImpl {
  std::string_view name;  // upper case, as the table names the row
  FunctionImpl implementation;
};

// The implementation named `name` among `groups`; null when none has it.
inline FunctionImpl find_named_impl(std::initializer_list<std::span<const NamedImpl>> groups, std::string_view name) {
  for (std::span<const NamedImpl> group : groups) {
    for (const NamedImpl& impl : group) {
      if (impl.name == name) return impl.implementation;
    }
  }
  return nullptr;
}

}  // namespace tabloom::functions
