/*
 * Writes the text and list fields that need more than a plain assignment; assigning by key means a
 * repeated key overwrites its earlier value.
 */
#include "model/json_writer.h"

void JsonWriter::operator()(const char* key, const std::optional<QString>& field) {
    m_map[key] = field ? Json(field->toStdString()) : Json();
}

// An empty list still writes an empty array, never null.
void JsonWriter::operator()(const char* key, const QStringList& field) {
    Json items = Json::array();
    for (const QString& text : field)
        items.push_back(text.toStdString());
    m_map[key] = std::move(items);
}

void JsonWriter::operator()(const char* key, const QList<Json>& field) {
    Json items = Json::array();
    for (const Json& item : field)
        items.push_back(item);
    m_map[key] = std::move(items);
}
