#include "inputs/input_filter.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>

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

namespace {

// Characters, a surrogate pair counting as one.
int characters(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

} // namespace

void InputFilter::filter() {
    const QString text = m_field->text();
    const QString allowed = apply(text, m_pattern, std::numeric_limits<int>::max());
    if (allowed == text && characters(text) <= m_maxLength) {
        m_last = text;
        return;
    }
    QString kept = allowed;
    // The cursor stays behind what was kept of the text before it.
    qsizetype cursor =
        apply(text.left(m_field->cursorPosition()), m_pattern, std::numeric_limits<int>::max())
            .size();
    if (characters(allowed) > m_maxLength) {
        // An edit that would pass the cap keeps what the field held around it and only as much
        // of what came in as there is room for: typing into a full field changes nothing, and
        // no character at its end is dropped unseen.
        qsizetype head = 0;
        while (head < m_last.size() && head < allowed.size() && m_last.at(head) == allowed.at(head))
            ++head;
        if (head > 0 && head < allowed.size() && allowed.at(head).isLowSurrogate())
            --head;
        qsizetype tail = 0;
        while (tail < m_last.size() - head && tail < allowed.size() - head &&
               m_last.at(m_last.size() - 1 - tail) == allowed.at(allowed.size() - 1 - tail))
            ++tail;
        if (tail > 0 && allowed.at(allowed.size() - tail).isLowSurrogate())
            --tail;
        const QString before = allowed.left(head);
        const QString after = allowed.right(tail);
        const int room = std::max(0, m_maxLength - characters(before) - characters(after));
        const QString fits =
            apply(allowed.mid(head, allowed.size() - head - tail), m_pattern, room);
        kept = before + fits + after;
        if (characters(kept) > m_maxLength)
            kept = apply(kept, m_pattern, m_maxLength);
        cursor = before.size() + fits.size();
    }
    m_last = kept;
    if (kept == text)
        return;
    m_field->setText(kept);
    m_field->setCursorPosition(int(std::min(cursor, kept.size())));
}
