#pragma once

#include "model/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Reads the keys of one JSON map into model fields, strictly: absent or null keeps the field's
/// default, and the first value of another kind fails the whole map (later reads are skipped).
class JsonReader {
public:
    /// Starts on `map`; anything but a JSON object has failed already.
    explicit JsonReader(const Json& map);

    /// False once a value of the wrong kind has been met.
    bool ok() const { return m_ok; }

    /// The value under `key` of `map`, or a null value when `map` is no object or lacks the key.
    static const Json& valueOf(const Json& map, const char* key);

    /// A JSON integer (signed or unsigned within qint64); a real number such as 1.0 fails.
    void operator()(const char* key, qint64& field);
    /// A JSON string, decoded as UTF-8.
    void operator()(const char* key, QString& field);
    /// A JSON string; absent or null leaves the field empty (no text at all).
    void operator()(const char* key, std::optional<QString>& field);
    /// A JSON boolean.
    void operator()(const char* key, bool& field);
    /// Any JSON value, held as it came.
    void operator()(const char* key, Json& field);
    /// A JSON array of strings.
    void operator()(const char* key, QStringList& field);
    /// A JSON array of values of any kind.
    void operator()(const char* key, QList<Json>& field);

    /// A JSON object converted by `M::fromJson`.
    template <class M> void operator()(const char* key, std::optional<M>& field) {
        const Json* v = present(key);
        if (!v)
            return;
        field = M::fromJson(*v);
        if (!field)
            fail();
    }

    /// A JSON array whose items are converted one by one by `M::fromJson`.
    template <class M> void operator()(const char* key, QList<M>& field) {
        const Json* v = present(key);
        if (!v)
            return;
        if (!v->is_array())
            return fail();
        QList<M> items;
        items.reserve(qsizetype(v->size()));
        for (const Json& item : *v) {
            std::optional<M> m = M::fromJson(item);
            if (!m)
                return fail();
            items.append(std::move(*m));
        }
        field = std::move(items);
    }

    /// Any value, kept as its text form: a string as it is, null as the empty text, any other
    /// value as its compact JSON text (12 gives "12", true gives "true").
    void anyAsText(const char* key, QString& field);
    /// An integer that must be present and not null.
    void requiredInteger(const char* key, qint64& field);
    /// Read like any other key; the writer leaves it out.
    template <class F> void notWritten(const char* key, F& field) { (*this)(key, field); }

    /// Builds an `M` from `map`: `fields(model, reader)` visits every field of a default `M`.
    template <class M, class Fields>
    static std::optional<M> convert(const Json& map, const Fields& fields) {
        JsonReader reader(map);
        M model;
        fields(model, reader);
        if (!reader.ok())
            return std::nullopt;
        return model;
    }

    /// The integer held by `v`, or nothing when `v` is not a JSON integer that fits in qint64.
    static std::optional<qint64> integerOf(const Json& v);

private:
    /// The value under `key` when it is there and not null, and no read has failed yet.
    const Json* present(const char* key) const;
    void fail() { m_ok = false; }

    const Json* m_map;
    bool m_ok;
};
