/*
 * Gathers the platform-dependent helpers: focus handling, size limits for picked files and random
 * ids. The two size checks share fileSize and report an excess through the showText hook, so a
 * caller that gets true need not show a message itself.
 */
#include "util/utils_platform.h"

#include "text/text_table.h"
#include "util/utils_hooks.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QWidget>

namespace Utils {

void setStatusBar(bool isLight) {
    // Only phones have system bars to colour; no desktop build has anything to do here.
    Q_UNUSED(isLight);
}

bool unFocusNode(QWidget* context) {
    if constexpr (isPC)
        return true;
    if (context == nullptr)
        return true;
    QWidget* focused = context->focusWidget();
    // A context that holds the focus itself keeps it, and the result below is then true.
    if (focused != nullptr && focused != context && context->isAncestorOf(focused))
        focused->clearFocus();
    return context->hasFocus();
}

namespace {

// QFileInfo gives 0 for a file that does not exist, so pngLimitSize returns false for it without a
// toast.
qint64 fileSize(const QString& file) {
    return QFileInfo(file).size();
}

} // namespace

bool pngLimitSize(const QString& file) {
    constexpr qint64 kLimitBytes = 1000 * 1024;
    if (fileSize(file) <= kLimitBytes)
        return false;
    hooks().showText(txt(QStringLiteral("qxzbkbp")));
    return true;
}

bool videoLimitSize(const QString& file, int size) {
    // Widening comes before multiplying: 2048 MiB is 2147483648 bytes, one more than a 32-bit int
    // holds.
    const qint64 limitBytes = qint64(size) * 1024 * 1024;
    if (fileSize(file) <= limitBytes)
        return false;
    QString message = txt(QStringLiteral("qxzbmbv"));
    message.replace(QStringLiteral("100"), QString::number(size));
    hooks().showText(message);
    return true;
}

QString randomId() {
    static constexpr char16_t kAlphabet[] =
        u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The literal's closing null is left out: 63 elements leave 62 characters, and bounded(62)
    // draws 0 to 61.
    constexpr int kAlphabetSize = int(std::size(kAlphabet)) - 1;
    QString id(16, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::global();
    for (QChar& c : id)
        c = QChar(kAlphabet[random->bounded(kAlphabetSize)]);
    return id;
}

std::optional<bool> checkStoragePermission() {
    return std::nullopt;
}

std::optional<bool> checkRequestInstallPackages() {
    return std::nullopt;
}

} // namespace Utils
