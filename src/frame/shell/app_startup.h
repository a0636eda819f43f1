#pragma once

#include "global/app_global.h"
#include "text/text_table.h"

#include <QString>

#include <string>

class KvBox;
class QApplication;
class QWidget;

/// Where start-up takes what it reads.
struct StartupOptions {
    /// The folder of the boxes; empty means the user's documents folder.
    QString documentsDir;
    /// The interface-text table.
    QString textTable = QString::fromLatin1(Utils::kTextTableResource);
};

/// The program's start: boxes, workers, token, client identity, texts and route tree, then the
/// window.
class AppStartup {
public:
    /// Runs the program in `app`: start-up, the window, the event loop. A start-up failure is
    /// reported on standard error and in a message box, and gives exit code 1.
    static int run(QApplication& app, const StartupOptions& options = {});

    /// Everything before the first screen; false with a reason when a step failed.
    static bool _initData(const StartupOptions& options, QString* error);
    /// Gives the window its size (also its minimum), its place in the middle of its screen and
    /// its title, and shows it.
    static void _initPCSize(QWidget* window);

    /// The identity of platforms without a device identifier; `randomId` stands in for the
    /// identifier when the settings box holds none.
    static AppInfo webIdentity(const KvBox* settings, const QString& randomId, qint64 nowMs);
    /// The identity of the desktop build.
    static AppInfo windowsIdentity(const std::string& machineId, const std::string& packageName,
                                   const std::string& packageVersion);

    /// Chinese for the program and for the toolkit's own texts, whatever the system asks for.
    static void installLocale(QApplication& app);
    /// Writes the failure on standard error and shows it in a message box.
    static void reportFailure(const QString& reason, bool messageBox = true);

    static constexpr int kWindowWidth = 1138;
    static constexpr int kWindowHeight = 761;
};
