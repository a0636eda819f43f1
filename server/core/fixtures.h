#pragma once

#include "model/json.h"

#include <map>
#include <string>

/// The demo content: every "<name>.json" of the fixtures folder, with "${NAME}" placeholders in
/// texts replaced by the values known once the listeners are bound (e.g. "${FILES}").
class Fixtures {
public:
    /// Reads every JSON file of `dir`. False and `error` when the folder or a file is unreadable
    /// or not JSON.
    bool load(const std::string& dir, const std::map<std::string, std::string>& vars,
              std::string* error = nullptr);
    /// The fixture "<name>.json"; null when there is none.
    const Json& get(const std::string& name) const;

    /// `value` with every "${KEY}" in its texts replaced by `vars[KEY]`.
    static Json substitute(Json value, const std::map<std::string, std::string>& vars);

private:
    std::map<std::string, Json> m_files;
};
