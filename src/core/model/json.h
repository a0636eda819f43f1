#pragma once

#include <nlohmann/json.hpp>

/// Server data as it is decoded: key order is kept, as the server and the signatures need it.
using Json = nlohmann::ordered_json;
