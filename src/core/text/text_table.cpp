#include "text/text_table.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcInterfaceText, "vexa.text")

// A caller that takes the reason reports it itself; otherwise it is logged here.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
    else
        qCWarning(lcInterfaceText).noquote() << text;
}

} // namespace

TextTable& TextTable::shared() {
    static TextTable table;
    return table;
}

bool TextTable::loadFile(const QString& path, QString* error) {
    if (!isEmpty())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read the interface-text table %1: %2")
                            .arg(path, file.errorString()));
        return false;
    }
    return loadBytes(file.readAll(), error, path);
}

bool TextTable::loadBytes(const QByteArray& bytes, QString* error, const QString& source) {
    if (!isEmpty())
        return true;

    // The decoder turns malformed bytes into U+FFFD, which the parser would accept, so its error
    // flag decides. A leading BOM is dropped here; the parser would refuse it.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(bytes);
    if (decoder.hasError()) {
        setError(error, QStringLiteral("%1 is not valid UTF-8").arg(source));
        return false;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(decoded.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, QStringLiteral("%1 is not JSON: %2 at offset %3")
                            .arg(source, parseError.errorString())
                            .arg(parseError.offset));
        return false;
    }
    if (!document.isObject()) {
        setError(error, QStringLiteral("%1 is not a JSON object").arg(source));
        return false;
    }

    // Every value is checked now, so that a bad table stops start-up instead of a screen later.
    const QJsonObject object = document.object();
    QHash<QString, QString> table;
    table.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString()) {
            setError(
                error,
                QStringLiteral("%1: the value of key \"%2\" is not a text").arg(source, it.key()));
            return false;
        }
        table.insert(it.key(), it.value().toString());
    }
    _cacheJSON = std::move(table);
    return true;
}

QString TextTable::text(const QString& key) const {
    const auto it = _cacheJSON.constFind(key);
    return it == _cacheJSON.constEnd() ? Utils::unknownText() : it.value();
}

namespace Utils {

QString unknownText() {
    static const QString unknown = QStringLiteral("未知");
    return unknown;
}

bool loadJSON(QString* error) {
    return TextTable::shared().loadFile(QString::fromLatin1(kTextTableResource), error);
}

bool loadJSONFile(const QString& path, QString* error) {
    return TextTable::shared().loadFile(path, error);
}

bool loadJSONBytes(const QByteArray& bytes, QString* error) {
    return TextTable::shared().loadBytes(bytes, error);
}

QString txt(const QString& key) {
    return TextTable::shared().text(key);
}

} // namespace Utils
