/*
 * Defines the program-wide values declared in the header and two lookups: the list of server
 * lines, which an environment variable can replace, and a search through `appinfo`.
 */
#include "global/app_global.h"

#include "build_settings.h"

#include <QProcessEnvironment>

namespace AppGlobal {

QStringList apiLines() {
    // A run may point the program at other lines without a rebuild.
    const QString override = qEnvironmentVariable("ORVANE_LINES");
    if (!override.trimmed().isEmpty()) {
        QStringList lines;
        for (const QString& line : override.split(u',', Qt::SkipEmptyParts)) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
        // An override of only commas and blanks, such as " , ,", leaves nothing here, so the
        // built-in lines apply; " a, ,b" gives "a" and "b".
        if (!lines.isEmpty())
            return lines;
    }
    return {QString::fromUtf8(BuildSettings::apiLine1), QString::fromUtf8(BuildSettings::apiLine2),
            QString::fromUtf8(BuildSettings::apiLine3)};
}

AppInfo appinfo;
QString currentLine;
QString userToken;
KvBox* settingsBox = nullptr;
KvBox* imageCacheBox = nullptr;
// Turns null by itself when the page is destroyed; the plain pointer `appRouter` does not.
QPointer<QObject> appContext;
QObject* appRouter = nullptr;
QString imgBase;
QString imgUploadUrl;
QString uploadImgKey;
QString mp4UploadUrl;
QString uploadMp4Key;

QString appinfoValue(const QString& key) {
    // A linear search: with duplicate keys the earliest entry wins.
    for (const auto& [k, v] : appinfo) {
        if (k == key)
            return v;
    }
    return {};
}

} // namespace AppGlobal
