/*
 * Converts between a typed box value and the pair that is stored for it, a kind number and a run
 * of bytes. `encode` picks the byte form from the alternative held in the variant, and `decode`
 * rebuilds the value from number and bytes. The bytes don't tell their own kind: `12` is a text
 * under 1 and an integer under 2, so both parts must be kept together. `decode` answers nullopt
 * for malformed input and repairs nothing.
 */
#include "store/kv_value.h"

#include <QStringDecoder>

#include <charconv>

namespace {

// Deeper maps are not something the program writes; refusing them keeps every later walk of a
// decoded value (dump, comparison) bounded.
constexpr int kMaxMapDepth = 64;

// `Stateless` makes a sequence cut off at the end count as an error; otherwise the decoder would
// hold those bytes back for a next call that never comes.
std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    // A leading byte-order mark is part of the text, not a marker to drop.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // The conversion runs when the result is assigned to a `QString`, so the error flag means
    // something only after that line.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Parses JSON text no deeper than `maxDepth`; a discarded value on any error.
Json parseBounded(QByteArrayView bytes, int maxDepth) {
    bool tooDeep = false;
    // The outermost container starts at depth 0. With `maxDepth` 1, `["a"]` passes, while the
    // inner array of `["a",["b"]]` starts at depth 1 and is refused.
    Json::parser_callback_t limit = [&tooDeep, maxDepth](int depth, Json::parse_event_t event,
                                                         Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    const char* begin = bytes.data();
    Json parsed = Json::parse(begin, begin + bytes.size(), limit, /*allow_exceptions=*/false);
    // Returning false from the callback only drops that container and parsing goes on, so
    // `["a",["b"]]` would come back as a valid `["a"]`. The flag turns this into a failure of the
    // whole text.
    if (tooDeep)
        return Json(Json::value_t::discarded);
    return parsed;
}

// `dump` throws on a string that is not UTF-8; callers get nullopt instead of the exception.
std::optional<QByteArray> dumpStrict(const Json& json) {
    try {
        return QByteArray::fromStdString(json.dump());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

} // namespace

KvValue KvValue::fromText(const QString& text) {
    return KvValue(Storage(text));
}

KvValue KvValue::fromInt(qint64 value) {
    return KvValue(Storage(value));
}

KvValue KvValue::fromTextList(const QStringList& list) {
    return KvValue(Storage(list));
}

// The one builder that can refuse: `decode` accepts nothing but an object for this kind, so an
// array stored as a map could not be read back.
std::optional<KvValue> KvValue::fromMap(const Json& map) {
    if (!map.is_object())
        return std::nullopt;
    return KvValue(Storage(map));
}

KvValue KvValue::fromBytes(const QByteArray& bytes) {
    return KvValue(Storage(bytes));
}

// This getter and the ones below never convert: a value built from the integer 5 gives nullopt
// here, not "5".
std::optional<QString> KvValue::text() const {
    if (const auto* v = std::get_if<QString>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<qint64> KvValue::integer() const {
    if (const auto* v = std::get_if<qint64>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<QStringList> KvValue::textList() const {
    if (const auto* v = std::get_if<QStringList>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<Json> KvValue::map() const {
    if (const auto* v = std::get_if<Json>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<QByteArray> KvValue::bytes() const {
    if (const auto* v = std::get_if<QByteArray>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<QByteArray> KvValue::encode() const {
    switch (kind()) {
    case Kind::Text:
        return std::get<QString>(m_value).toUtf8();
    case Kind::Integer:
        return QByteArray::number(std::get<qint64>(m_value));
    case Kind::TextList: {
        Json array = Json::array();
        for (const QString& item : std::get<QStringList>(m_value))
            array.push_back(item.toStdString());
        return dumpStrict(array);
    }
    case Kind::Map:
        return dumpStrict(std::get<Json>(m_value));
    case Kind::Bytes:
        return std::get<QByteArray>(m_value);
    }
    // Reached when the variant lost its value to an exception: its index plus one is then 0, which
    // matches no case.
    return std::nullopt;
}

std::optional<KvValue> KvValue::decode(int kind, QByteArrayView bytes) {
    // The raw number is compared, as it may be outside the enumeration; 0 or 6 ends in the default
    // branch.
    switch (kind) {
    case int(Kind::Text): {
        auto text = decodeUtf8(bytes);
        if (!text)
            return std::nullopt;
        return fromText(*text);
    }
    case int(Kind::Integer): {
        qint64 value = 0;
        const char* begin = bytes.data();
        const char* end = begin + bytes.size();
        // from_chars takes no sign but '-', no blanks and reports overflow.
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        // Parsing stops at the first character that doesn't fit, so `12a` yields 12 with `ptr` on
        // the `a`; only a number that fills all the bytes counts.
        if (bytes.isEmpty() || ec != std::errc() || ptr != end)
            return std::nullopt;
        return fromInt(value);
    }
    case int(Kind::TextList): {
        const Json parsed = parseBounded(bytes, 1);
        // A discarded parse result is not an array either, so this test covers syntax errors and
        // excess depth too.
        if (!parsed.is_array())
            return std::nullopt;
        QStringList list;
        list.reserve(qsizetype(parsed.size()));
        for (const Json& item : parsed) {
            // One item of another type refuses the whole list: `["a",1]` gives nullopt, not a
            // shorter list.
            if (!item.is_string())
                return std::nullopt;
            list << QString::fromStdString(item.get_ref<const std::string&>());
        }
        return fromTextList(list);
    }
    case int(Kind::Map): {
        Json parsed = parseBounded(bytes, kMaxMapDepth);
        if (!parsed.is_object())
            return std::nullopt;
        return KvValue(Storage(std::move(parsed)));
    }
    case int(Kind::Bytes):
        // Copies the bytes, so the value doesn't depend on the memory behind the view.
        return fromBytes(bytes.toByteArray());
    default:
        return std::nullopt;
    }
}
