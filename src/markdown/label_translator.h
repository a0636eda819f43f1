#pragma once

#include <QString>

/// Translates the few English field labels of the editors' dialogs ("Text", "Link") into the
/// interface language from a table of ours. No service is asked, so a dialog never waits for it;
/// a word or a language the table lacks stays English.
class LabelTranslator {
public:
    /// `english` in `language` (a two-letter code such as "zh"), or `english` itself.
    static QString translate(const QString& english, const QString& language);
    /// `english` in the interface language.
    static QString translate(const QString& english);
    /// The interface language: the texts of the program are Chinese.
    static QString interfaceLanguage();

    LabelTranslator() = delete;
};
