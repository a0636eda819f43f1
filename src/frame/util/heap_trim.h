#pragma once

/// Gives the allocator's free pages back to the system once a burst of freeing is over.
namespace HeapTrim {

/// The allocator's settings for the program; call first thing in `main`, before any thread.
void configureAllocator();

/// Asks for a trim a moment from now (a closed page's widgets are deleted on the event loop
/// after it closed); asks made meanwhile join it. Interface thread only.
void soon();

/// How long after the first ask the trim runs.
constexpr int kDelayMs = 1000;

} // namespace HeapTrim
