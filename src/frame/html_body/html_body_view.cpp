#include "html_body/html_body_view.h"

#include "html_body/html_body_handler.h"

#include "images/network_imagecrp.h"
#include "model/json_text.h"
#include "overlays/local_png.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/player_route.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"
#include "util/utils_platform.h"

#include "util/worker_pool.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QMutex>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <QTimerEvent>
#include <QUrl>

#include <cmath>

using DesktopExtension::w;

namespace {

bool isWebAddress(const QString& text) {
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

const TextStyle& chipStyle() {
    return StyleTheme::font_blue_30_14.get();
}

const TextStyle& lockedStyle() {
    return StyleTheme::font_red_246_12.get();
}

const TextStyle& noteStyle() {
    return StyleTheme::font_red_246_14.get();
}

// Past what a document's layout lays out at once when it is made or given a width (a step of
// 1,000 characters, to the end of the block it ends in, and a block is at most 4,096).
constexpr int kFirstLaidLength = 8192;

// The workers that build long bodies, drained before the application object goes.
QThreadPool* buildPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        WorkerPool::drainAtExit(p);
        return p;
    }();
    return pool;
}

} // namespace

HtmlBodyView::HtmlBodyView(const QString& html, HtmlBodyStyle style, QWidget* parent)
    : QWidget(parent), m_style(std::move(style)),
      m_handler(std::make_unique<HtmlBodyHandler>(
          [this](int index, double available) {
              if (index >= 0 && size_t(index) < m_sizeQueries.size())
                  ++m_sizeQueries[size_t(index)];
              return objectSize(index, available > 0 ? available : width());
          },
          [this](QPainter* painter, const QRectF& rect, int index) {
              drawObject(painter, rect, index);
          })) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    m_html = html;
    rebuild();
}

// A build on a worker: the view it reports to, until the view closes or wants another text.
struct HtmlBodyView::Pending {
    QMutex mutex;
    HtmlBodyView* view = nullptr; // null once no longer wanted
    std::atomic<bool> cancel = false;

    void drop() {
        cancel = true;
        QMutexLocker lock(&mutex);
        view = nullptr;
    }
};

HtmlBodyView::~HtmlBodyView() {
    if (m_pending)
        m_pending->drop();
    // The document goes before the handler it was given.
    m_body.document.reset();
}

void HtmlBodyView::setHtml(const QString& html) {
    if (html == m_html)
        return;
    m_html = html;
    rebuild();
}

void HtmlBodyView::rebuild() {
    if (m_pending) {
        m_pending->drop();
        m_pending.reset();
    }
    if (m_html.size() <= kInlineBuildLength) {
        install(HtmlBodyBuilder::build(m_html, m_style));
        return;
    }
    if (!m_body.document)
        install(HtmlBodyBuilder::build(QString(), m_style), false);
    auto pending = std::make_shared<Pending>();
    pending->view = this;
    m_pending = pending;
    QThread* home = thread();
    const double width = this->width();
    buildPool()->start([pending, home, width, html = m_html, style = m_style] {
        if (pending->cancel || WorkerPool::closing())
            return;
        auto body =
            std::make_shared<HtmlBody>(HtmlBodyBuilder::build(html, style, &pending->cancel));
        // Making the document's layout and giving it its width each walk the whole document
        // once: here, not on the interface thread. The first lines it lays out meanwhile,
        // without the view's object sizes, are laid out again when the view takes it.
        body->document->documentLayout();
        if (width > 0)
            body->document->setTextWidth(width);
        QMutexLocker lock(&pending->mutex);
        if (!pending->view || WorkerPool::closing())
            return;
        // The document goes to the view's thread; the view takes it there, unless it has closed
        // or wanted another text in between (then the call never comes, or finds it unwanted).
        // The worker keeps no share of it: it is deleted on the view's thread in every case.
        body->document->moveToThread(home);
        HtmlBodyView* view = pending->view;
        QMetaObject::invokeMethod(
            view,
            [pending, body = std::move(body), view] {
                if (view->m_pending == pending) {
                    view->m_pending.reset();
                    view->install(std::move(*body));
                }
            },
            Qt::QueuedConnection);
    });
}

bool HtmlBodyView::waitForBuilds(int msecs) {
    return buildPool()->waitForDone(msecs);
}

void HtmlBodyView::install(HtmlBody body, bool current) {
    // The old document goes before anything it points at.
    m_body.document.reset();
    m_body = std::move(body);
    QTextDocument* doc = m_body.document.get();
    doc->documentLayout()->registerHandler(HtmlBodyBuilder::kObjectType, m_handler.get());
    doc->documentLayout()->installEventFilter(this);
    // Where the builder wrote each object (on a worker, not walked again here).
    m_positions.clear();
    m_positions.reserve(m_body.objects.size());
    for (const HtmlBodyObject& o : m_body.objects)
        m_positions.push_back(o.position);
    m_sizeQueries.assign(m_body.objects.size(), 0);
    if (width() > 0 && qFuzzyCompare(doc->textWidth(), double(width()))) {
        // Laid out at this width on the worker, up to its first lines, without the objects'
        // sizes: the objects there again.
        for (const int position : m_positions)
            if (position >= 0 && position < kFirstLaidLength)
                doc->markContentsDirty(position, 1);
    } else {
        doc->setTextWidth(width() > 0 ? width() : -1);
    }
    startLayout();
    m_built = current;
    requestPictures();
    updateGeometry();
    update();
    if (current)
        emit built();
}

void HtmlBodyView::requestPictures() {
    for (const HtmlBodyObject& o : m_body.objects) {
        const QString url = o.kind == HtmlBodyObject::Kind::Image   ? o.src
                            : o.kind == HtmlBodyObject::Kind::Video ? o.pic
                                                                    : QString();
        if (url.isEmpty() || m_requested.contains(url))
            continue;
        m_requested.insert(url, true);
        const NetworkImageCRP source(url, this);
        const QImage cached = source.cachedImage();
        if (!cached.isNull()) {
            m_images.insert(url, cached);
            continue;
        }
        source.load(this, [this, url](const QImage& image) { arrived(url, image); });
    }
}

void HtmlBodyView::arrived(const QString& url, const QImage& image) {
    if (image.isNull())
        return;
    m_images.insert(url, image);
    // Only the blocks of the objects that show this picture are laid out again.
    QTextDocument* doc = m_body.document.get();
    bool changed = false;
    for (size_t i = 0; i < m_body.objects.size(); ++i) {
        const HtmlBodyObject& o = m_body.objects[i];
        const QString& shows = o.kind == HtmlBodyObject::Kind::Image   ? o.src
                               : o.kind == HtmlBodyObject::Kind::Video ? o.pic
                                                                       : QString();
        if (shows != url || m_positions[i] < 0)
            continue;
        // A block not laid out yet takes the picture's size when its turn comes.
        if (isLaidOut(m_positions[i]))
            doc->markContentsDirty(m_positions[i], 1);
        changed = true;
    }
    if (changed)
        relayout();
}

void HtmlBodyView::relayout() {
    updateGeometry();
    update();
    emit relaidOut();
}

int HtmlBodyView::sizeQueries(int index) const {
    return index >= 0 && index < int(m_sizeQueries.size()) ? m_sizeQueries[size_t(index)] : 0;
}

void HtmlBodyView::layoutAt(double width) const {
    QTextDocument* doc = m_body.document.get();
    if (width > 0 && !qFuzzyCompare(doc->textWidth(), width)) {
        doc->setTextWidth(width);
        const_cast<HtmlBodyView*>(this)->startLayout();
    }
}

void HtmlBodyView::startLayout() {
    QTextDocument* doc = m_body.document.get();
    if (doc->characterCount() <= kSlicedLayoutLength || doc->textWidth() <= 0) {
        m_laying = false;
        m_layoutTimer.stop();
        return;
    }
    m_laying = true;
    m_layoutNext = doc->begin();
    m_laidHeight = 0;
    m_layoutTimer.start(0, this);
}

void HtmlBodyView::layoutSlice() {
    QTextDocument* doc = m_body.document.get();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    QElapsedTimer clock;
    clock.start();
    const double before = m_laidHeight;
    // Asking where a block stands lays the document out up to it, a few hundred characters past
    // the last one laid out each time.
    while (m_layoutNext.isValid() && clock.nsecsElapsed() < kLayoutSliceNs) {
        m_laidHeight = std::max(m_laidHeight, layout->blockBoundingRect(m_layoutNext).bottom());
        m_layoutNext = m_layoutNext.next();
    }
    if (!m_layoutNext.isValid()) {
        m_laying = false;
        m_layoutTimer.stop();
        updateGeometry();
    } else if (!m_geometryClock.isValid() || m_geometryClock.elapsed() > 100) {
        // The height grows as the layout goes on; the page hears of it a few times a second.
        m_geometryClock.start();
        updateGeometry();
    }
    // Only what was laid out in view now is drawn.
    const QRect shown = visibleRegion().boundingRect();
    if (!shown.isEmpty() && before < shown.bottom() && m_laidHeight > shown.top())
        update(QRect(0, int(before), width(), int(std::ceil(m_laidHeight - before)) + 1));
}

bool HtmlBodyView::isLaidOut(int position) const {
    return !m_laying || (m_layoutNext.isValid() && position < m_layoutNext.position());
}

void HtmlBodyView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_layoutTimer.timerId()) {
        layoutSlice();
        return;
    }
    QWidget::timerEvent(event);
}

bool HtmlBodyView::eventFilter(QObject* watched, QEvent* event) {
    // The document's own layout steps grow to hundreds of thousands of characters at a time:
    // while the view lays it out in slices they are left out (its timer stops by itself after).
    if (m_laying && event->type() == QEvent::Timer && m_body.document &&
        watched == m_body.document->documentLayout())
        return true;
    return QWidget::eventFilter(watched, event);
}

int HtmlBodyView::heightForWidth(int width) const {
    layoutAt(width);
    if (m_laying)
        return int(std::ceil(m_laidHeight));
    return int(std::ceil(m_body.document->size().height()));
}

QSize HtmlBodyView::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : int(StyleTheme::contentWidth());
    return {width, heightForWidth(width)};
}

QSize HtmlBodyView::minimumSizeHint() const {
    return {0, 0};
}

QSizeF HtmlBodyView::objectSize(int index, double available) const {
    if (index < 0 || index >= int(m_body.objects.size()))
        return {};
    const HtmlBodyObject& o = m_body.objects[size_t(index)];
    available = std::max(1.0, available);
    switch (o.kind) {
    case HtmlBodyObject::Kind::Image: {
        const QImage image = m_images.value(o.src);
        if (image.isNull())
            return {available, std::round(available / 2)};
        const QSizeF natural = QSizeF(image.size()) / image.devicePixelRatio();
        if (natural.width() <= available)
            return natural;
        return {available, std::round(natural.height() * available / natural.width())};
    }
    case HtmlBodyObject::Kind::Video: {
        const double width =
            m_style.videoWidth > 0 ? std::min(m_style.videoWidth, available) : available;
        double height = std::round(width * 9 / 16);
        if (o.locked)
            height += QFontMetricsF(lockedStyle().font()).height() + w(10);
        else if (!m_style.videoNoteKey.isEmpty())
            height += QFontMetricsF(noteStyle().font()).height() + w(4);
        return {width, height};
    }
    case HtmlBodyObject::Kind::Chip: {
        const double text = QFontMetricsF(chipStyle().font()).horizontalAdvance(o.text);
        const double width = std::min(available, std::ceil(text + 2 * w(8)) + m_style.chipGap);
        return {width, std::round(w(30)) + m_style.chipGap};
    }
    }
    return {};
}

void HtmlBodyView::drawObject(QPainter* painter, const QRectF& rect, int index) const {
    if (index < 0 || index >= int(m_body.objects.size()))
        return;
    const HtmlBodyObject& o = m_body.objects[size_t(index)];
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    switch (o.kind) {
    case HtmlBodyObject::Kind::Image: {
        const QImage image = m_images.value(o.src);
        if (image.isNull())
            painter->fillRect(rect, QColor::fromRgba(StyleTheme::gray245Color));
        else
            painter->drawImage(LocalPNG::fitRect(image.size(), rect, BoxFit::Contain), image);
        break;
    }
    case HtmlBodyObject::Kind::Video: {
        QRectF poster = rect;
        if (o.locked) {
            const QFont font = lockedStyle().font();
            const double line = QFontMetricsF(font).height();
            painter->setFont(font);
            painter->setPen(lockedStyle().color);
            painter->drawText(QRectF(rect.left(), rect.top(), rect.width(), line),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              Utils::txt(QStringLiteral("qsrtcjgn")));
            poster.setTop(rect.top() + line + w(10));
        } else if (!m_style.videoNoteKey.isEmpty()) {
            const QFont font = noteStyle().font();
            const double line = QFontMetricsF(font).height();
            painter->setFont(font);
            painter->setPen(noteStyle().color);
            painter->drawText(QRectF(rect.left(), rect.top(), rect.width(), line),
                              Qt::AlignLeft | Qt::AlignVCenter, Utils::txt(m_style.videoNoteKey));
            poster.setTop(rect.top() + line + w(4));
        }
        const QImage image = m_images.value(o.pic);
        painter->save();
        painter->setClipRect(poster);
        if (image.isNull())
            painter->fillRect(poster, QColor::fromRgba(StyleTheme::gray245Color));
        else
            painter->drawImage(LocalPNG::fitRect(image.size(), poster, BoxFit::Cover), image);
        painter->restore();
        painter->fillRect(poster, QColor(0, 0, 0, 31));
        const QString play = QStringLiteral("ov_play_n");
        const double side = w(40);
        const QRectF mark(poster.center().x() - side / 2, poster.center().y() - side / 2, side,
                          side);
        LocalPNG::draw(*painter,
                       LocalPNG::fitRect(LocalPNG::sourceSize(play), mark, BoxFit::Contain), play);
        break;
    }
    case HtmlBodyObject::Kind::Chip: {
        const QRectF box(rect.left(), rect.top(), rect.width() - m_style.chipGap,
                         rect.height() - m_style.chipGap);
        QPainterPath path;
        path.addRoundedRect(box, w(3), w(3));
        painter->fillPath(path, QColor::fromRgba(StyleTheme::gray244Color));
        painter->setFont(chipStyle().font());
        painter->setPen(chipStyle().color);
        painter->drawText(box.adjusted(w(8), 0, -w(8), 0), Qt::AlignLeft | Qt::AlignVCenter,
                          o.text);
        break;
    }
    }
    painter->restore();
}

QRectF HtmlBodyView::objectRect(int index) const {
    if (index < 0 || index >= int(m_positions.size()) || m_positions[size_t(index)] < 0)
        return {};
    layoutAt(width());
    QTextDocument* doc = m_body.document.get();
    const int pos = m_positions[size_t(index)];
    if (!isLaidOut(pos))
        return {};
    const QTextBlock block = doc->findBlock(pos);
    const QTextLayout* layout = block.layout();
    if (!layout)
        return {};
    const int rel = pos - block.position();
    const QTextLine line = layout->lineForTextPosition(rel);
    if (!line.isValid())
        return {};
    const QRectF blockRect = doc->documentLayout()->blockBoundingRect(block);
    const double x0 = line.cursorToX(rel);
    const double x1 = line.cursorToX(rel + 1);
    const QSizeF size = objectSize(index, doc->textWidth() > 0 ? doc->textWidth() : width());
    const double top = line.y() + line.height() - line.descent() - size.height();
    return QRectF(blockRect.left() + layout->position().x() + x0,
                  blockRect.top() + std::max(line.y(), top), x1 - x0,
                  std::min(size.height(), line.height()));
}

int HtmlBodyView::objectAt(const QPointF& pos) const {
    for (int i = 0; i < int(m_positions.size()); ++i)
        if (objectRect(i).contains(pos))
            return i;
    return -1;
}

QString HtmlBodyView::playerRoute(const QString& pic, const QString& src) {
    return PlayerRoute::make(pic, src);
}

void HtmlBodyView::openRouter(const QString& router) {
    const auto item = JsonText::parse(router.toUtf8());
    if (item && item->is_object())
        Utils::openRoute(this, *item);
}

void HtmlBodyView::tapAt(const QPointF& pos) {
    const int index = objectAt(pos);
    if (index >= 0) {
        const HtmlBodyObject& o = m_body.objects[size_t(index)];
        switch (o.kind) {
        case HtmlBodyObject::Kind::Image:
            if (!o.cls.isEmpty()) {
                if (Utils::unFocusNode(this))
                    openRouter(o.router);
            } else if (onImage && Utils::unFocusNode(this)) {
                onImage(o.src);
            }
            return;
        case HtmlBodyObject::Kind::Video:
            if (!m_style.videoTaps)
                return;
            if (o.locked) {
                if (onLockedVideo)
                    onLockedVideo();
            } else if (Utils::unFocusNode(this) && isWebAddress(o.src) &&
                       Utils::hooks().jumpRoute) {
                Utils::hooks().jumpRoute(this, playerRoute(o.pic, o.src));
            }
            return;
        case HtmlBodyObject::Kind::Chip:
            if (Utils::unFocusNode(this))
                openRouter(o.router);
            return;
        }
    }
    layoutAt(width());
    const QString href = m_body.document->documentLayout()->anchorAt(pos);
    if (!href.isNull() && m_body.document->documentLayout()->hitTest(pos, Qt::ExactHit) >= 0)
        Utils::openURL(href);
}

void HtmlBodyView::paintEvent(QPaintEvent* event) {
    layoutAt(width());
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = palette();
    ctx.palette.setColor(QPalette::Text, QColor::fromRgba(m_style.textColor));
    ctx.clip = QRectF(event->rect());
    if (m_laying)
        ctx.clip.setBottom(std::min(ctx.clip.bottom(), m_laidHeight));
    if (ctx.clip.isEmpty())
        return;
    m_body.document->documentLayout()->draw(&painter, ctx);
}

void HtmlBodyView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int before = heightForWidth(width());
    layoutAt(width());
    if (before != heightForWidth(width()))
        updateGeometry();
}

void HtmlBodyView::mousePressEvent(QMouseEvent* event) {
    // Presses beside the links and objects go on to the page (an input bar closes on them).
    if (event->button() == Qt::LeftButton &&
        (objectAt(event->position()) >= 0 ||
         !m_body.document->documentLayout()->anchorAt(event->position()).isEmpty())) {
        m_pressed = true;
        m_pressPos = event->position();
        event->accept();
        return;
    }
    event->ignore();
}

void HtmlBodyView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        if ((event->position() - m_pressPos).manhattanLength() < 8)
            tapAt(event->position());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void HtmlBodyView::mouseMoveEvent(QMouseEvent* event) {
    const bool hand = objectAt(event->position()) >= 0 ||
                      !m_body.document->documentLayout()->anchorAt(event->position()).isEmpty();
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}
