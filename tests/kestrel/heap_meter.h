#pragma once

#include <cstddef>

// Replaces the global operator new and delete of the test program to measure the most heap that
// was in use at once while metering.
namespace heap_meter {

void start();
// Bytes asked for with operator new, at their peak since start(), above what was in use then.
size_t peak();

} // namespace heap_meter
