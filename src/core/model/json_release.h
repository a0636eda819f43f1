#pragma once

#include "model/json.h"

/// Letting go of large JSON values without holding the interface thread: a reply of a megabyte
/// is tens of thousands of small blocks, and freeing them there takes milliseconds.
namespace JsonRelease {

/// Empties `value`. One of many nodes let go of on the interface thread is freed on a reply
/// worker; any other is freed here and now.
void drop(Json& value);

} // namespace JsonRelease
