#pragma once

#include "model/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

/// One value of a box together with the kind it was written with, and its stored form.
class KvValue {
public:
    /// The kind a value was written with; the numbers are stored on disk.
    enum class Kind { Text = 1, Integer = 2, TextList = 3, Map = 4, Bytes = 5 };

    static KvValue fromText(const QString& text);
    static KvValue fromInt(qint64 value);
    static KvValue fromTextList(const QStringList& list);
    /// nullopt unless `map` is a JSON object.
    static std::optional<KvValue> fromMap(const Json& map);
    static KvValue fromBytes(const QByteArray& bytes);

    Kind kind() const { return static_cast<Kind>(m_value.index() + 1); }

    /// The value when it is of the asked kind; nullopt otherwise.
    std::optional<QString> text() const;
    std::optional<qint64> integer() const;
    std::optional<QStringList> textList() const;
    std::optional<Json> map() const;
    std::optional<QByteArray> bytes() const;

    /// The bytes stored for this value; nullopt when it cannot be stored (a map holding text
    /// that is not UTF-8).
    std::optional<QByteArray> encode() const;
    /// The value stored as (`kind`, `bytes`); nullopt for an unknown kind or bytes that are not
    /// a well-formed value of that kind. Any input is safe.
    static std::optional<KvValue> decode(int kind, QByteArrayView bytes);

    bool operator==(const KvValue& other) const = default;

private:
    using Storage = std::variant<QString, qint64, QStringList, Json, QByteArray>;
    explicit KvValue(Storage value) : m_value(std::move(value)) {}
    Storage m_value;
};
