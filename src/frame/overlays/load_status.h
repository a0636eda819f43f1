#pragma once

#include "overlays/busy_view.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

/// The standard waiting, empty and failed states of pages and lists.
class LoadStatus {
public:
    /// A spinner with a text, centred in the space given; an empty box when not `visible`.
    static QWidget* showLoading(bool visible, const std::optional<QString>& text = std::nullopt);
    /// The empty-list picture with a text.
    static QWidget* noData(const std::optional<QString>& text = std::nullopt);
    /// The network-error picture with a text; a click anywhere on it runs `onTap`.
    static QWidget* netErrorWork(std::function<void()> onTap = {},
                                 const std::optional<QString>& text = std::nullopt);
    /// Shows a busy overlay over the whole window at once; the handle closes it.
    [[nodiscard]] static BusyView showSLoading(const QString& text);
};
