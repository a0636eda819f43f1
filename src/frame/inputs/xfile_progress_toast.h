#pragma once

#include "model/json.h"
#include "net/network_http.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CancelToken;
class QLabel;
class TapBox;

/// The overlay content that uploads one video and shows how far it got, with a cancel bar.
/// Without an upload address it sends the multipart form of the video upload server; with one
/// it puts the file's bytes to that pre-signed address. It never closes itself: its owner closes
/// the busy overlay that holds it in `onResult` or `cancel`.
class XFileProgressToast : public QWidget {
    Q_OBJECT
public:
    using ResultAction = std::function<void(const Json& result)>;

    /// `onResult` runs once: with the upload server's decoded reply (null when none arrived) for
    /// the multipart upload, or with {"code": status} for the pre-signed one ({"code": null}
    /// when it failed or was cancelled). A cancelled multipart upload is aborted and delivers no
    /// result. `cancel`, when given, runs after a tap on the cancel bar.
    XFileProgressToast(const PickedFile& file, const QString& uploadUrl, const QString& uploadName,
                       ResultAction onResult, std::function<void()> cancel = {},
                       QWidget* parent = nullptr);
    /// An overlay closed before its upload ended abandons the transfer.
    ~XFileProgressToast() override;

    QString label() const;
    TapBox* cancelBar() const { return m_cancelBar; }
    bool started() const { return m_started; }

    /// What the cancel bar does.
    void tapCancel();

    /// `Utils::txt("scz")`, a space, the whole percentage sent (rounded down) and "%".
    static QString progressLabel(qint64 sent, qint64 total);

signals:
    /// The label changed; it is shown at once.
    void labelChanged(const QString& label);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void onProgress(qint64 sent, qint64 total);
    void finish(const Json& result);

    PickedFile m_file;
    QString m_uploadUrl;
    QString m_uploadName;
    ResultAction m_onResult;
    std::function<void()> m_cancel;
    CancelToken* m_token;
    QLabel* m_label;
    TapBox* m_cancelBar;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_finished = false;
};
