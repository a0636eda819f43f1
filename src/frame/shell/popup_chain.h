#pragma once

#include "model/config_model.h"

#include <QString>

class QWidget;

/// The pop-ups shown once the user has arrived: the update notice when the server's version is
/// newer, then each advert pop-up in turn, then the announcement.
class PopupChain {
public:
    /// Starts the chain for `config`. `context` is the shell: router adverts open their page in
    /// the split view of its window, and the chain stops when it is destroyed.
    static void run(QWidget* context, const ConfigModel& config);

    /// True when `remote` is a later version than `own`, comparing number by number ("1.4.10"
    /// is later than "1.4.9"); a missing part counts as 0. Anything that is not digits and dots
    /// is never later.
    static bool isNewer(const QString& remote, const QString& own);

    /// The route a router advert's "url_str" names: "web??url=<encoded>" gives "/web/<encoded>";
    /// "name??k=v&..." gives "/name" and each value in key order, undecoded, "null" for a pair
    /// without "=".
    static QString routeOf(const QString& urlStr);
};
