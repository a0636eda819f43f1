#pragma once

#include <QSslConfiguration>

#include <functional>

class QNetworkRequest;
class QObject;

/// The TLS settings every HTTP client of the program uses: the system's trusted CAs plus those of
/// the PEM file named by ORVANE_CA_FILE. Peers are always verified.
class TlsSettings {
public:
    /// The configuration for every request; built at first use and kept for the run.
    static const QSslConfiguration& configuration();
    /// Starts building the configuration on a thread of its own (the first configuration loads
    /// and initialises the TLS library), so the first request finds it ready or nearly.
    static void prepare();
    /// Starts the build if none has started, and calls `ready` on the interface thread (where
    /// `context` lives), queued, once `configuration()` returns without waiting; never once
    /// `context` is gone.
    static void whenReady(QObject* context, std::function<void()> ready);
    /// Applies `configuration()` to a request.
    static void apply(QNetworkRequest& request);
};
