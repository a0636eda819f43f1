#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>

class QLineEdit;

/// Keeps a line field to the characters it allows: every typed or pasted character must match
/// the pattern on its own, the others are dropped; an edit that would pass the length cap keeps
/// the field's text and as much of what came in as fits (into a full field, nothing).
class InputFilter : public QObject {
    Q_OBJECT
public:
    /// Filters `field` (which becomes the parent) from now on; its present text is filtered too.
    /// `pattern` is matched against each single character (a surrogate pair counts as one).
    InputFilter(QLineEdit* field, const QString& pattern, int maxLength);

    /// The characters of `text` that match `pattern` alone, at most `maxLength` of them.
    static QString apply(const QString& text, const QRegularExpression& pattern, int maxLength);
    /// `pattern` anchored so that it must match a whole character.
    static QRegularExpression characterPattern(const QString& pattern);

    /// ASCII letters and digits.
    static QString lettersDigits();
    /// ASCII letters, digits and the CJK ideographs U+4E00 to U+9FA5.
    static QString lettersDigitsIdeographs();
    /// The characters of an e-mail address: ASCII letters, digits and . @ ! # $ % & ' * + / = ? ^
    /// _ { | } ~ - and the grave accent.
    static QString emailCharacters();

private:
    void filter();

    QLineEdit* m_field;
    QRegularExpression m_pattern;
    int m_maxLength;
    /// The text as last accepted.
    QString m_last;
};
