#include "comments/comment_delegate.h"

#include "cards/card_picture.h"
#include "cards/user_thumb.h"
#include "comments/comment_likes.h"
#include "images/net_image_painter.h"
#include "images/netimage_tool.h"
#include "lists/refresh_list_view.h"
#include "theme/desktop_extension.h"
#include "widgets/tap_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace {

// Lays out `widget` and everything in it at the sizes already given: an item that is never shown
// gets no resize events, so its inner layouts are applied here, outermost first.
void layOutParts(QWidget* widget) {
    if (QLayout* layout = widget->layout()) {
        layout->invalidate();
        layout->activate();
    }
    for (QObject* child : widget->children()) {
        auto* part = qobject_cast<QWidget*>(child);
        if (part && !part->isHidden())
            layOutParts(part);
    }
}

} // namespace

CommentDelegate::CommentDelegate(RefreshListView* view, CommentItemOptions options, int side)
    : CardDelegate(view), m_list(view), m_options(std::move(options)), m_side(side),
      m_pictures(new NetImagePainter(view)) {
    m_holder = new QWidget(view->viewport());
    m_holder->hide();
    m_paint = new CommentItem(nullptr, m_options, m_holder);
    m_tap = new CommentItem(nullptr, m_options, m_holder);
    // A click the parts leave ends at the item, as at a shown one; it never reaches the list.
    for (CommentItem* item : {m_paint, m_tap})
        item->setAttribute(Qt::WA_NoMousePropagation);
    // A row changed in place (a like) is built again the next time it is drawn.
    const auto forget = [this] { m_painted = nullptr; };
    connect(view->model(), &QAbstractItemModel::dataChanged, this, forget);
    connect(view->model(), &QAbstractItemModel::modelReset, this, forget);
    connect(view->model(), &QAbstractItemModel::rowsRemoved, this, forget);
    auto* model = qobject_cast<JsonListModel*>(view->model());
    const CommentKind kind = m_options.kind;
    connect(&CommentLikes::instance(), &CommentLikes::landed, this,
            [model, kind](CommentKind k, const QString& id, bool liked) {
                if (k == kind)
                    CommentLikes::apply(model, k, id, liked);
            });
}

void CommentDelegate::prepare(CommentItem* item, std::shared_ptr<Json> comment, int width) const {
    const int w = std::max(0, width - 2 * m_side);
    // The pictures of a comment fill its body's width in the row, never more.
    item->setMediaWidth(std::max(1, w - DesktopExtension::wi(46)));
    item->setComment(std::move(comment));
    item->ensurePolished();
    const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
    item->resize(w, std::max(0, h));
    layOutParts(item);
}

int CommentDelegate::cardHeight(const Json& item, int width) const {
    // Measured on a copy: the row's own map is what its painting and its taps are given.
    prepare(m_paint, std::make_shared<Json>(item), width);
    m_painted = nullptr;
    return m_paint->height();
}

void CommentDelegate::paintCard(QPainter* painter, const QRect& rect, const Json&,
                                const QModelIndex& index) const {
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (!item)
        return;
    if (m_painted != item.get() || m_paintedWidth != rect.width()) {
        prepare(m_paint, item, rect.width());
        m_painted = item.get();
        m_paintedWidth = rect.width();
    }
    const QPoint origin = rect.topLeft() + QPoint(m_side, 0);
    // Pictures come through the list's picture painter, which draws the row again when one
    // arrives; the item's own network pictures stay out of it and are drawn in their boxes.
    const CardPicture::Rows pictures(m_pictures, index);
    QList<NetImageTool*> tools = m_paint->findChildren<NetImageTool*>();
    for (NetImageTool* tool : tools) {
        QSizePolicy policy = tool->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        tool->setSizePolicy(policy);
        tool->hide();
    }
    // Drawn into a picture of its own first: drawn straight into the list's painter, the item's
    // parts would take the first row's place in every row.
    const qreal ratio = m_list->viewport()->devicePixelRatioF();
    QPixmap picture(m_paint->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    m_paint->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawPixmap(origin, picture);
    for (NetImageTool* tool : tools) {
        const QRect box(tool->mapTo(m_paint, QPoint()) + origin, tool->size());
        if (box.isEmpty())
            continue;
        m_pictures->paint(painter, box, tool->url(), index, tool->fit(), tool->radius());
        // What stands on the picture in its box (a video's play mark, an advert's label) is
        // drawn again over it, in the order the box stacks them.
        const QObjectList& parts = tool->parentWidget()->children();
        for (qsizetype i = parts.indexOf(tool) + 1; i < parts.size(); ++i) {
            auto* mark = qobject_cast<QWidget*>(parts.at(i));
            if (!mark || mark->isHidden() || qobject_cast<NetImageTool*>(mark) ||
                mark->size().isEmpty())
                continue;
            QPixmap drawn(mark->size() * ratio);
            drawn.setDevicePixelRatio(ratio);
            drawn.fill(Qt::transparent);
            mark->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            painter->drawPixmap(mark->mapTo(m_paint, QPoint()) + origin, drawn);
        }
    }
}

CommentItem* CommentDelegate::itemAt(const QModelIndex& index, QRect* where) {
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (!item)
        return nullptr;
    const QRect row = m_list->visualRect(index);
    prepare(m_tap, item, cardWidth());
    if (where)
        *where = QRect(row.topLeft() + QPoint(m_side, 0), m_tap->size());
    return m_tap;
}

bool CommentDelegate::takesTapAt(const QModelIndex& index, const QPoint& point) {
    QRect where;
    CommentItem* item = itemAt(index, &where);
    if (!item)
        return false;
    const QPoint at = point - where.topLeft();
    if (!item->rect().contains(at))
        return false;
    for (QWidget* part = item->childAt(at); part && part != item; part = part->parentWidget())
        if (qobject_cast<TapBox*>(part) || qobject_cast<UserThumb*>(part) ||
            qobject_cast<QAbstractButton*>(part))
            return true;
    return false;
}

bool CommentDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // A tap is a press and a release on the same row.
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = index;
        return false;
    }
    if (std::exchange(m_pressed, QPersistentModelIndex()) != index)
        return false;
    QRect where;
    CommentItem* item = itemAt(index, &where);
    if (!item)
        return false;
    const QPoint at = mouse->position().toPoint() - where.topLeft();
    if (!item->rect().contains(at))
        return true;
    // The part under the click gets the click it would have got on a shown item; what it does not
    // take goes on to the parts around it and to the item, as on screen.
    QWidget* part = item->childAt(at);
    if (!part)
        part = item;
    const QPointF local = part->mapFrom(item, at);
    QMouseEvent press(QEvent::MouseButtonPress, local, mouse->globalPosition(), Qt::LeftButton,
                      Qt::LeftButton, mouse->modifiers());
    QApplication::sendEvent(part, &press);
    // The press may have changed the parts (a link's label): find the part again.
    part = item->childAt(at);
    if (!part)
        part = item;
    QMouseEvent release(QEvent::MouseButtonRelease, part->mapFrom(item, at),
                        mouse->globalPosition(), Qt::LeftButton, Qt::NoButton, mouse->modifiers());
    QApplication::sendEvent(part, &release);
    return true;
}
