#pragma once

#include "model/json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HttpClient;

/// One run of line selection: fetch the backup line, probe every candidate at once, choose the
/// first in list order that answers 200, else the backup line, and report the failed candidates.
class LineSelection : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    /// What the platform says about the network.
    enum class Connectivity { Disconnected, Connected, Unknown };
    /// Where the connectivity state comes from (the platform's by default).
    using ConnectivitySource = std::function<Connectivity()>;
    /// Sends the failed candidates' results ("list" of {"url", "code"}) to the chosen line.
    using ReportCall = std::function<void(const Json& list)>;

    /// The connect and receive limit of every request of a run.
    static constexpr int kProbeTimeoutMs = 5000;
    /// The largest backup list or probe reply read; a larger one fails like no answer.
    static constexpr qint64 kMaxBodyBytes = 64 * 1024;
    /// The path probed on every line.
    static constexpr auto kProbePath = "/api/callback/checkLine";

    /// Starts a run; exactly one of `onFail` and `onSuccess` is called later (after
    /// `AppGlobal::currentLine` has been set, for `onSuccess`), never after `context` is
    /// destroyed.
    static void start(QObject* context, Action onFail, Action onSuccess);

    /// The candidate lines: "lines_url" of the settings box when it holds a line that may be
    /// used, else the built-in lines (see `usableLines`).
    static QStringList candidates();
    /// True for a line that may carry the API: an https address with a host. Every call carries
    /// the token and the enciphered form, which go over TLS only.
    static bool isUsableLine(const QString& line);
    /// The usable lines of `lines`, trimmed, in their order; each other one is refused and said
    /// so in the log, naming where it came from (`source`).
    static QStringList usableLines(const QStringList& lines, const char* source);
    /// The backup-list address: "github_url" of the settings box, else ORVANE_BACKUP_LIST_URL,
    /// else the built-in address.
    static QString backupListUrl();

    /// Replaces the connectivity source; an empty function restores the platform's.
    static void setConnectivitySource(ConnectivitySource source);
    /// Sets the report (the line-report call, which `wireApiHooks` puts here before the
    /// program's first request).
    static void setReportCall(ReportCall call);

private:
    LineSelection(QObject* context, Action onFail, Action onSuccess);

    struct Result {
        QString url;
        int code = 0;
    };

    void fetchBackup();
    void probeCandidates();
    void probe(const QString& line, std::function<void(Result)> done);
    void choose();
    void succeed(const QString& line);
    void fail();
    void finish();

    QPointer<QObject> m_context;
    bool m_hasContext = false;
    Action m_onFail;
    Action m_onSuccess;
    HttpClient* m_client = nullptr;
    QStringList m_candidates;
    QString m_backup;
    QList<Result> m_results;
    int m_pending = 0;
};

namespace Utils {
/// Chooses the working line (see LineSelection::start).
void checkLineAsync(QObject* context, std::function<void()> onFail,
                    std::function<void()> onSuccess);
} // namespace Utils
