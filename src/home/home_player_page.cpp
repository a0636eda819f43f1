/*
 * Plays one video from the two encoded parts of a route. `onCreate` decodes both into the page,
 * and `appbar` and `pageBody` then decide by the decoded address, so it has to run before them and
 * only once.
 */
#include "home/home_player_page.h"

#include "player/command_controller.h"
#include "player/short_vlc_player.h"
#include "util/player_route.h"
#include "util/utils_platform.h"

#include <QVBoxLayout>

HomePlayerPage::HomePlayerPage(const QString& cover, const QString& url, QWidget* parent)
    : BaseWidget(parent), m_cover(cover), m_url(url) {}

BaseWidgetState* HomePlayerPage::cState() {
    return new HomePlayerState;
}

void HomePlayerState::onCreate() {
    Utils::setStatusBar(true);
    auto* page = this->page<HomePlayerPage>();
    // Overwrites the page's own fields, so `cover()` and `url()` give the encoded text before this
    // point and the decoded text after it.
    page->m_cover = PlayerRoute::readCover(page->m_cover);
    page->m_url = PlayerRoute::readUrl(page->m_url);
}

QWidget* HomePlayerState::appbar() {
    // The player brings its own back icon; a page without one keeps the template's bar.
    return page<HomePlayerPage>()->url().isEmpty() ? BaseWidgetState::appbar() : nullptr;
}

QWidget* HomePlayerState::pageBody() {
    if (m_body)
        return m_body;
    m_body = new QWidget;
    // The name limits the style rule to this widget; child widgets do not take the black
    // background from it.
    m_body->setObjectName(QStringLiteral("playerPage"));
    m_body->setAttribute(Qt::WA_StyledBackground);
    m_body->setStyleSheet(QStringLiteral("#playerPage { background: black; }"));
    auto* v = new QVBoxLayout(m_body);
    v->setContentsMargins(0, 0, 0, 0);
    const auto* page = this->page<HomePlayerPage>();
    // Without an address the page stays plain black and `player()` returns null.
    if (!page->url().isEmpty()) {
        m_player = new ShortVLCPlayer(page->url(), page->cover());
        v->addWidget(m_player);
    }
    return m_body;
}
