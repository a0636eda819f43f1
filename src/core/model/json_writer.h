#pragma once

#include "model/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Writes model fields into a JSON map in the order they are visited; the counterpart of
/// JsonReader, so one field list serves both directions.
class JsonWriter {
public:
    /// Writes an integer.
    void operator()(const char* key, const qint64& field) { m_map[key] = field; }
    /// Writes a text as a UTF-8 string.
    void operator()(const char* key, const QString& field) { m_map[key] = field.toStdString(); }
    /// Writes a text, or null when there is none.
    void operator()(const char* key, const std::optional<QString>& field);
    /// Writes a boolean.
    void operator()(const char* key, const bool& field) { m_map[key] = field; }
    /// Writes a value as it is held.
    void operator()(const char* key, const Json& field) { m_map[key] = field; }
    /// Writes a list of texts.
    void operator()(const char* key, const QStringList& field);
    /// Writes a list of values as they are held.
    void operator()(const char* key, const QList<Json>& field);

    /// Writes a nested model's map, or null when there is none.
    template <class M> void operator()(const char* key, const std::optional<M>& field) {
        m_map[key] = field ? field->toJson() : Json();
    }

    /// Writes a list of models as a list of maps.
    template <class M> void operator()(const char* key, const QList<M>& field) {
        Json items = Json::array();
        for (const M& m : field)
            items.push_back(m.toJson());
        m_map[key] = std::move(items);
    }

    /// Writes the text form kept by JsonReader::anyAsText.
    void anyAsText(const char* key, const QString& field) { (*this)(key, field); }
    /// Writes the integer kept by JsonReader::requiredInteger.
    void requiredInteger(const char* key, const qint64& field) { (*this)(key, field); }
    /// A key that is read but never written back.
    template <class F> void notWritten(const char*, const F&) {}

    /// The map of `model`: `fields(model, writer)` visits its fields in key order.
    template <class M, class Fields> static Json write(const M& model, const Fields& fields) {
        JsonWriter writer;
        fields(model, writer);
        return writer.take();
    }

    /// The map written so far.
    Json take() { return std::move(m_map); }

private:
    Json m_map = Json::object();
};
