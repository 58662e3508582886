// Counting the allocations a piece of code makes: the desktop tests'
// program replaces the global operator new (counted_allocations.cpp), and
// counts each allocation made while counting is on.
#pragma once

#include <cstddef>

namespace tabloom::allocations {

// Starts counting from zero.
void start_counting();
// Stops counting and gives how many allocations were made since the start.
std::size_t stop_counting();

}  // namespace tabloom::allocations
