/*
 * Reads a folder of JSON files into a map keyed by file name without extension. Placeholders are
 * filled in during load, so get is a plain lookup. The new map is built aside and moved in at the
 * end: a failed load keeps the former content, and a successful one invalidates references that
 * get gave out before.
 */
#include "core/fixtures.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string replaced(std::string text, const std::map<std::string, std::string>& vars) {
    for (const auto& [key, value] : vars) {
        const std::string mark = "${" + key + "}";
        // The search resumes behind the inserted value, so a value holding its own mark cannot
        // loop forever.
        for (size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

} // namespace

Json Fixtures::substitute(Json value, const std::map<std::string, std::string>& vars) {
    if (value.is_string())
        return replaced(value.get<std::string>(), vars);
    // Walks arrays and objects to any depth. Iterating an object yields its values, so keys are
    // left as they are.
    if (value.is_structured())
        for (auto& item : value)
            item = substitute(std::move(item), vars);
    return value;
}

bool Fixtures::load(const std::string& dir, const std::map<std::string, std::string>& vars,
                    std::string* error) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        if (error)
            *error = "cannot read fixtures folder " + dir + ": " + ec.message();
        return false;
    }
    std::map<std::string, Json> files;
    for (const auto& entry : it) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions off, a bad text comes back as a discarded value, tested below.
        Json v = Json::parse(text.str(), nullptr, false);
        if (!in || v.is_discarded()) {
            if (error)
                *error = "fixture is not JSON: " + entry.path().string();
            return false;
        }
        files[entry.path().stem().string()] = substitute(std::move(v), vars);
    }
    m_files = std::move(files);
    return true;
}

const Json& Fixtures::get(const std::string& name) const {
    // Static, so the reference returned for an unknown name stays valid.
    static const Json none;
    const auto it = m_files.find(name);
    return it == m_files.end() ? none : it->second;
}
