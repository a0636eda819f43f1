/*
 * Reads typed values out of one JSON map for the models' field lists. The overloads look their key
 * up through present(), which gives nothing for an absent or null value and also once a read has
 * failed. The first failure therefore sticks, and convert() needs to check ok() only once, after
 * the last field.
 */
#include "model/json_reader.h"

#include <cstdint>
#include <limits>

namespace {
QString textOf(const Json& v) {
    return QString::fromStdString(v.get_ref<const std::string&>());
}
} // namespace

// Keeps a pointer, not a copy, so `map` must outlive the reader.
JsonReader::JsonReader(const Json& map) : m_map(&map), m_ok(map.is_object()) {}

const Json& JsonReader::valueOf(const Json& map, const char* key) {
    // Static, so that the reference returned for a missing key stays valid after the call; a found
    // value is returned as a reference into `map`.
    static const Json null;
    if (!map.is_object())
        return null;
    auto it = map.find(key);
    return it == map.end() ? null : *it;
}

const Json* JsonReader::present(const char* key) const {
    if (!m_ok)
        return nullptr;
    auto it = m_map->find(key);
    if (it == m_map->end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<qint64> JsonReader::integerOf(const Json& v) {
    // Tested first because is_number_integer() is also true for unsigned values, and a large one
    // would turn negative there. 9223372036854775807 passes, while 9223372036854775808 gives
    // nullopt.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (v.is_number_integer())
        return qint64(v.get<std::int64_t>());
    return std::nullopt;
}

void JsonReader::operator()(const char* key, qint64& field) {
    const Json* v = present(key);
    if (!v)
        return;
    std::optional<qint64> n = integerOf(*v);
    if (!n)
        return fail();
    field = *n;
}

void JsonReader::operator()(const char* key, QString& field) {
    const Json* v = present(key);
    if (!v)
        return;
    if (!v->is_string())
        return fail();
    field = textOf(*v);
}

void JsonReader::operator()(const char* key, std::optional<QString>& field) {
    const Json* v = present(key);
    if (!v)
        return;
    if (!v->is_string())
        return fail();
    field = textOf(*v);
}

void JsonReader::operator()(const char* key, bool& field) {
    const Json* v = present(key);
    if (!v)
        return;
    if (!v->is_boolean())
        return fail();
    field = v->get<bool>();
}

void JsonReader::operator()(const char* key, Json& field) {
    if (const Json* v = present(key))
        field = *v;
}

void JsonReader::operator()(const char* key, QStringList& field) {
    const Json* v = present(key);
    if (!v)
        return;
    if (!v->is_array())
        return fail();
    // Collected aside and moved in at the end, so a bad item halfway leaves `field` as it was.
    QStringList items;
    items.reserve(qsizetype(v->size()));
    for (const Json& item : *v) {
        if (!item.is_string())
            return fail();
        items.append(textOf(item));
    }
    field = std::move(items);
}

void JsonReader::operator()(const char* key, QList<Json>& field) {
    const Json* v = present(key);
    if (!v)
        return;
    if (!v->is_array())
        return fail();
    // Parentheses choose the iterator-range constructor; the items are copied with no check of
    // their kind.
    field = QList<Json>(v->begin(), v->end());
}

void JsonReader::anyAsText(const char* key, QString& field) {
    const Json* v = present(key);
    if (!v)
        return;
    if (v->is_string()) {
        field = textOf(*v);
        return;
    }
    // Replacing bad UTF-8 keeps the dump from throwing on values built in the program.
    field = QString::fromStdString(v->dump(-1, ' ', false, Json::error_handler_t::replace));
}

void JsonReader::requiredInteger(const char* key, qint64& field) {
    if (!m_ok)
        return;
    // present() also gives nullptr for a JSON null, so null fails here as an absent key does,
    // where the plain read would keep the default.
    if (!present(key))
        return fail();
    (*this)(key, field);
}
