#pragma once

#include "model/alert_ads_model.h"

#include <QString>
#include <QStringList>

#include <functional>

class AlertOverlay;

/// The pop-ups the tab shell shows after start-up: the update notice, the advert pop-up and the
/// announcement. Each is a pop-up over the window the overlay layer covers; every function
/// returns it (null when the layer has no window yet).
class UpdateSysAlert {
public:
    using Action = std::function<void()>;

    /// The width of every pop-up, in design units.
    static constexpr double kAlertWidth = 305;

    /// The update notice. `cancel` runs after the later button closed it (that button is left
    /// out when `must` is set); `confirm` after the update button closed it; `officialSite` on a
    /// tap of the site link, which leaves the notice open. `solution` is the help link of the
    /// phone builds and is not shown on the desktop.
    static AlertOverlay* showUpdateAlert(Action cancel, Action confirm, Action solution, bool must,
                                         Action officialSite, const QString& tips);
    /// The advert pop-up: the picture (`width` x `height` units) runs `onTap` after closing; the
    /// close mark and the backdrop run `cancel` after closing.
    static AlertOverlay* showAvtivetysAlert(const AlertAdsModel& ad, Action onTap,
                                            Action cancel = {});
    /// The announcement: its confirm button runs `onConfirm`, the backdrop `onClose`, each after
    /// closing it.
    static AlertOverlay* showAnnounceAlert(Action onClose, Action onConfirm,
                                           const QString& message);

    /// The lines of a tips or message text: cut at every "#".
    static QStringList textLines(const QString& text);
};
