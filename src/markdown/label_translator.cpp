/*
 * Looks up English labels in a fixed table keyed first by language, then by word, and falls back
 * to the English input at either step.
 */
#include "markdown/label_translator.h"

#include <QHash>

namespace {

const QHash<QString, QHash<QString, QString>>& table() {
    static const QHash<QString, QHash<QString, QString>> t = {
        {QStringLiteral("zh"),
         {{QStringLiteral("Text"), QStringLiteral("文本")},
          {QStringLiteral("Link"), QStringLiteral("链接")}}},
    };
    return t;
}

} // namespace

QString LabelTranslator::translate(const QString& english, const QString& language) {
    // Only the first two letters count, in lower case: "zh_CN" and "ZH" both look up "zh".
    const auto words = table().constFind(language.left(2).toLower());
    if (words == table().constEnd())
        return english;
    return words->value(english, english);
}

QString LabelTranslator::translate(const QString& english) {
    return translate(english, interfaceLanguage());
}

QString LabelTranslator::interfaceLanguage() {
    return QStringLiteral("zh");
}
