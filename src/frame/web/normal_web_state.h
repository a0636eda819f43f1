#pragma once

#include "page/base_widget_state.h"
#include "web_helper_link.h"

#include <QPointer>
#include <QString>

class QWindow;

/// The state of `NormalWeb`: the decoded address, and the page of the web helper that shows it,
/// its window embedded in the body.
class NormalWebState : public BaseWidgetState {
    Q_OBJECT
public:
    ~NormalWebState() override;

    /// The decoded address; "" while the argument is empty.
    QString address() const { return m_address; }
    /// The helper's page; null until the body shows one, and after the helper failed.
    WebPageLink* link() const { return m_link; }
    /// The container holding the helper's window; null while nothing is embedded.
    QWidget* webView() const { return m_container; }

    /// The title a document reports, as the bar shows it: without any double quote.
    static QString titleOf(const QString& documentTitle);
    /// True where a window of another process can be embedded (X11, Windows).
    static bool canEmbed();

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void onDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void embed(quintptr windowId);
    void helperFailed();
    void releaseWindow();

    QString m_address;
    bool m_loadable = false;
    bool m_failed = false;
    QPointer<WebPageLink> m_link;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_container;
    QPointer<QWindow> m_window;
    QPointer<QWidget> m_placeholder;
};
