// The process-wide cache of compiled number formats: one map from the exact
// code text to its shared compiled format behind one lock, used by every
// thread that renders values (the grid, exports, printing, autofit).
#pragma once

#include <cstddef>
#include <string_view>

#include "numfmt/number_format.h"

namespace tabloom::numfmt {

// Codes longer than this render as General and never enter the cache.
inline constexpr std::size_t kMaxSharedCodeBytes = 1020;
// Past this many entries the cache is emptied before the next insertion.
inline constexpr std::size_t kMaxSharedCacheEntries = 4096;

// The compiled format of the code, compiled once per process (until the
// cache is emptied). Compilation runs outside the lock; formats handed out
// stay valid after the cache is emptied.
NumberFormat cached_number_format(std::string_view code);
// The same entry, under the name the other subsystems call.
inline NumberFormat lookup_number_format(std::string_view code) { return cached_number_format(code); }

// Entries held now, and whether the code is among them (for tests).
std::size_t shared_format_cache_size();
bool shared_format_cache_contains(std::string_view code);

}  // namespace tabloom::numfmt
