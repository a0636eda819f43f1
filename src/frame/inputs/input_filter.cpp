#include "inputs/input_filter.h"

#include <QLineEdit>

InputFilter::InputFilter(QLineEdit* field, const QString& pattern, int maxLength)
    : QObject(field), m_field(field), m_pattern(characterPattern(pattern)), m_maxLength(maxLength) {
    // A length cap of the field itself would cut a paste before the filter sees it, so that
    // dropped characters would cost allowed ones; the filter cuts after dropping.
    connect(field, &QLineEdit::textChanged, this, &InputFilter::filter);
    filter();
}

QRegularExpression InputFilter::characterPattern(const QString& pattern) {
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:%1)").arg(pattern)));
}

QString InputFilter::apply(const QString& text, const QRegularExpression& pattern, int maxLength) {
    QString out;
    int kept = 0;
    for (qsizetype i = 0; i < text.size() && kept < maxLength;) {
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString character = text.mid(i, length);
        if (pattern.match(character).hasMatch()) {
            out += character;
            ++kept;
        }
        i += length;
    }
    return out;
}

QString InputFilter::lettersDigits() {
    return QStringLiteral("[a-zA-Z]|[0-9]");
}

QString InputFilter::lettersDigitsIdeographs() {
    return QStringLiteral("[a-zA-Z]|[0-9]|[\\x{4E00}-\\x{9FA5}]");
}

QString InputFilter::emailCharacters() {
    return QStringLiteral("[a-zA-Z0-9.@!#$%&'*+/=?^_`{|}~-]");
}

void InputFilter::filter() {
    const QString text = m_field->text();
    const QString kept = apply(text, m_pattern, m_maxLength);
    if (kept == text)
        return;
    // The cursor stays behind what was kept of the text before it.
    const int cursor =
        int(apply(text.left(m_field->cursorPosition()), m_pattern, m_maxLength).size());
    m_field->setText(kept);
    m_field->setCursorPosition(std::min(cursor, int(kept.size())));
}
