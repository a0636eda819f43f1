/*
 * Shows one shared item as a post or an article card, the kind being fixed by the constructor
 * used. Nothing measured is kept: sizing, painting and click handling each lay the card out again
 * from the item and a width, so a changed item needs only a new geometry request and a repaint. A
 * null item has height 0, paints nothing and ignores clicks.
 */
#include "cards/card_widget.h"

#include "cards/card_fields.h"
#include "cards/card_picture.h"
#include "cards/club_join.h"
#include "theme/desktop_extension.h"
#include "util/utils_hooks.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

CardWidget::CardWidget(std::shared_ptr<Json> item, const NewsCardOptions& options, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_post(false), m_newsOptions(options) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for `heightForWidth` only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

CardWidget::CardWidget(std::shared_ptr<Json> item, const PostCardOptions& options, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_post(true), m_postOptions(options) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

int CardWidget::heightForWidth(int width) const {
    if (!m_item)
        return 0;
    // Rounded up so that a fraction of a pixel is not cut off at the bottom: 120.2 becomes 121.
    if (m_post)
        return qCeil(PostCard::layout(*m_item, width, m_postOptions).height);
    return qCeil(NewsCard::layout(*m_item, width, m_newsOptions).height);
}

QSize CardWidget::sizeHint() const {
    // A width of 0 gives nothing to lay out against, so a default width stands in.
    const int width = this->width() > 0 ? this->width() : DesktopExtension::wi(600);
    return QSize(width, heightForWidth(width));
}

void CardWidget::paintEvent(QPaintEvent*) {
    if (!m_item)
        return;
    QPainter painter(this);
    // Must live through the paint calls below: pictures not yet cached are loaded for the widget
    // it names, which is repainted when they arrive.
    const CardPicture::ForWidget pictures(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_post)
        PostCard::paint(painter, {}, PostCard::layout(*m_item, width(), m_postOptions), *m_item,
                        m_postOptions);
    else
        NewsCard::paint(painter, {}, NewsCard::layout(*m_item, width(), m_newsOptions), *m_item,
                        m_newsOptions);
}

void CardWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_item)
        return;
    if (!m_post) {
        NewsCard::open(this, *m_item);
        return;
    }
    // An empty route means there is nowhere to go, and the click does nothing.
    auto jump = [this](const QString& route) {
        if (!route.isEmpty())
            Utils::hooks().jumpRoute(this, route);
    };
    // Laid out from the same item, width and options as in `paintEvent`, so the hit areas match
    // what is drawn.
    const PostCard::Layout l = PostCard::layout(*m_item, width(), m_postOptions);
    switch (PostCard::hit(l, event->position())) {
    case PostCard::Hit::Club: {
        // The join ends after a choice and a reply, by which time the widget may be deleted; the
        // guarded pointer then ends the callback early.
        QPointer<CardWidget> self(this);
        ClubJoin::start(this, m_item, [self] {
            if (!self)
                return;
            // The height comes from the item, which the join has just changed, so the parent
            // layout has to ask for it again.
            self->updateGeometry();
            self->update();
            emit self->itemChanged();
        });
        break;
    }
    case PostCard::Hit::Avatar:
        jump(PostCard::userRoute(CardFields::at(*m_item, "user")));
        break;
    case PostCard::Hit::Topic:
        jump(PostCard::topicRoute(*m_item));
        break;
    case PostCard::Hit::Card:
        jump(PostCard::cardRoute(*m_item, m_postOptions.isTime));
        break;
    case PostCard::Hit::None:
        break;
    }
}
