#pragma once

#include <cstddef>

// Replaces the global operator new and delete of the test program (and so of every library it
// loads) to tell which allocations made during a window are still alive.
namespace allocation_tracker {

void start();
void stop();
// Allocations made while tracking that have not been freed since.
size_t live();

} // namespace allocation_tracker
