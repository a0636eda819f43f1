#pragma once

#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

#include <QWebEngineView>

/// The state of `NormalWeb`: the decoded address and the web view that shows it.
class NormalWebState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The decoded address; "" while the argument is empty.
    QString address() const { return m_address; }
    /// The web view; null until the body shows one.
    QWebEngineView* view() const { return m_view; }

    /// The title a document reports, as the bar shows it: without any double quote.
    static QString titleOf(const QString& documentTitle);

protected:
    void onCreate() override;
    QWidget* pageBody() override;

private:
    void pageLoaded();

    QString m_address;
    bool m_loadable = false;
    QPointer<QWebEngineView> m_view;
    QPointer<QWidget> m_placeholder;
};
