/*
 * Holds a fixed markdown sample and puts it into a text document, replacing what is there. An
 * empty document is filled at once; otherwise the same replacement waits behind a confirm dialog.
 * Both paths share one closure that guards against the document having been deleted in the
 * meantime.
 */
#include "markdown/markdown_sample.h"

#include "global/app_global.h"
#include "overlays/dialogs.h"
#include "text/text_table.h"

#include <QPointer>
#include <QStringList>
#include <QTextDocument>

namespace MarkdownSample {

// The picture's path is appended with its own leading slash, so `imageBase` is expected without
// one at its end: a base "B" gives "B/img/body/10001.jpg".
QString text(const QString& imageBase) {
    const QString fence = QStringLiteral("```");
    // One entry is one line, and an empty QString is a blank line. The blanks matter in markdown,
    // since they end paragraphs, lists and quotes, and the four-space indents make the nested list
    // levels. The two empty entries at the end make the text finish with two line breaks.
    const QStringList lines = {
        QStringLiteral("# I'm h1"),
        QStringLiteral("## I'm h2"),
        QStringLiteral("### I'm h3"),
        QStringLiteral("#### I'm h4"),
        QStringLiteral("##### I'm h5"),
        QStringLiteral("###### I'm h6"),
        QString(),
        fence,
        QStringLiteral("code code code"),
        fence,
        QString(),
        QString(),
        QStringLiteral("*italic text*"),
        QString(),
        QStringLiteral("**strong text**"),
        QString(),
        QStringLiteral("`I'm code`"),
        QString(),
        QStringLiteral("~~del~~"),
        QString(),
        QStringLiteral("***~~italic strong and del~~***"),
        QString(),
        QStringLiteral("> Test for blockquote and **strong**"),
        QString(),
        QString(),
        QStringLiteral("- ul list"),
        QStringLiteral("- one"),
        QStringLiteral("    - aa *a* a"),
        QStringLiteral("    - bbbb"),
        QStringLiteral("        - CCCC"),
        QString(),
        QStringLiteral("1. ol list"),
        QStringLiteral("2. aaaa"),
        QStringLiteral("3. bbbb"),
        QStringLiteral("    1. AAAA"),
        QStringLiteral("    2. BBBB"),
        QStringLiteral("    3. CCCC"),
        QString(),
        QString(),
        QStringLiteral("[I'm link](https://www.orvane.net/)"),
        QString(),
        QString(),
        QStringLiteral("- [ ] I'm *CheckBox*"),
        QString(),
        QStringLiteral("- [x] I'm *CheckBox* too"),
        QString(),
        QStringLiteral("Test for divider(hr):"),
        QString(),
        QStringLiteral("---"),
        QString(),
        QStringLiteral("Test for Table:"),
        QString(),
        QStringLiteral("header 1 | header 2"),
        QStringLiteral("---|---"),
        QStringLiteral("row 1 col 1 | row 1 col 2"),
        QStringLiteral("row 2 col 1 | row 2 col 2"),
        QStringLiteral("image:"),
        QString(),
        QStringLiteral("![未标好题-1.png](") + imageBase + QStringLiteral("/img/body/10001.jpg)"),
        QString(),
        QStringLiteral("video:"),
        QString(),
        QStringLiteral("[dplayer url=\"20230328/2023032810483030027/"
                       "9e0704ce7f674111d5dc4d5f51e6d93d.mp4\" pic=\"ForBiggerBlazes.mp4\" /]"),
        QString(),
        QString(),
    };
    // Every line but the last ends with a line break.
    return lines.join(QLatin1Char('\n'));
}

void putInto(QTextDocument* controller) {
    // Without a document there is nothing to fill, and no dialog is shown.
    if (!controller)
        return;
    // The dialog may outlive the editor that owns the document, so the closure keeps a guarded
    // pointer instead of the raw one.
    QPointer<QTextDocument> target = controller;
    // The image base is read when the closure runs, so after a dialog it is the value at the time
    // of the confirm tap. Setting the plain text also resets the document's undo history, so the
    // old body cannot be brought back with undo.
    const auto replace = [target] {
        if (target)
            target->setPlainText(text(AppGlobal::imgBase));
    };
    // Only a document with no characters counts as empty; a single space or line break already
    // leads to the question.
    if (controller->isEmpty()) {
        replace();
        return;
    }
    // Cancelling needs no callback, because the body is not touched before `replace` runs.
    Utils::showDialog([] { return Utils::dialogText(Utils::txt(QStringLiteral("smsdzfwth"))); },
                      {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
                       .confirm = replace,
                       .confirmTxt = Utils::txt(QStringLiteral("quren"))});
}

} // namespace MarkdownSample
