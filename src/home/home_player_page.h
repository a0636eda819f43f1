#pragma once

#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

class ShortVLCPlayer;

/// One video on a black page, played by the shared player, whose back icon closes the page.
class HomePlayerPage : public BaseWidget {
    Q_OBJECT
public:
    /// The route's two parts as they came: the encoded cover ("-" for none) and the encoded
    /// video address.
    HomePlayerPage(const QString& cover, const QString& url, QWidget* parent = nullptr);

    QString cover() const { return m_cover; }
    QString url() const { return m_url; }

protected:
    BaseWidgetState* cState() override;

private:
    friend class HomePlayerState;
    QString m_cover;
    QString m_url;
};

/// The state of `HomePlayerPage`.
class HomePlayerState : public BaseWidgetState {
    Q_OBJECT
public:
    ShortVLCPlayer* player() const { return m_player; }

protected:
    void onCreate() override;
    QWidget* appbar() override;
    QWidget* pageBody() override;

private:
    QPointer<QWidget> m_body;
    ShortVLCPlayer* m_player = nullptr;
};
