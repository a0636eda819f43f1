#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class KvBox;

/// The client identity merged into every request, kept in insertion order.
using AppInfo = QList<QPair<QString, QString>>;

/// Values shared by the whole program for the run. Touched only on the interface thread.
namespace AppGlobal {
/// The three built-in lines, in order.
QStringList apiLines();
/// The client identity map.
extern AppInfo appinfo;
/// The selected line; empty until line selection succeeds.
extern QString currentLine;
/// The login token held in memory (never sent: requests read the settings box).
extern QString userToken;
/// The open boxes; null until start-up has opened them.
extern KvBox* settingsBox;
extern KvBox* imageCacheBox;
/// The start page once it has been built; the token-invalid flow needs it.
extern QPointer<QObject> appContext;
/// Set when a phone route tree exists; told to go to a route after the token-invalid confirm.
extern QObject* appRouter;
extern QString imgBase;
extern QString imgUploadUrl;
extern QString uploadImgKey;
extern QString mp4UploadUrl;
extern QString uploadMp4Key;

/// Looks up a key of `appinfo`; empty when absent.
QString appinfoValue(const QString& key);
} // namespace AppGlobal
