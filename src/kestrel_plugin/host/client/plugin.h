#pragma once

namespace desktop_host {

// Base of every plug-in object; the registrar object that it is added to owns and deletes it.
class Plugin {
public:
    Plugin() = default;
    virtual ~Plugin() = default;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
};

} // namespace desktop_host
