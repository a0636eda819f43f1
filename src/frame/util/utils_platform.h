#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QWidget;

namespace Utils {

/// True on the desktop platforms (Windows, macOS and, like Windows, Linux); selects the desktop
/// layouts and scaling everywhere.
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
inline constexpr bool isPC = false;
#else
inline constexpr bool isPC = true;
#endif

/// Phone orientation and system-bar colours; nothing on the desktop.
void setStatusBar(bool isLight = false);

/// The guard a tap runs before it acts: true at once on the desktop. On phones it takes the
/// keyboard focus from a field inside `context` and says whether `context` itself holds it.
bool unFocusNode(QWidget* context);

/// True, after the size toast, when the picked image at `file` is larger than 1000 KiB.
bool pngLimitSize(const QString& file);
/// True, after the size toast, when the picked video at `file` is larger than `size` MiB.
bool videoLimitSize(const QString& file, int size = 100);

/// 16 characters drawn evenly from 0-9, a-z, A-Z (not for secrets).
QString randomId();

/// The phone storage permission; nothing (nullopt) on the desktop.
std::optional<bool> checkStoragePermission();
/// The phone permission to install packages; nothing (nullopt) on the desktop.
std::optional<bool> checkRequestInstallPackages();

} // namespace Utils
