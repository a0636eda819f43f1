#include "html_body/html_body_view.h"

#include "html_body/html_body_handler.h"

#include "images/network_imagecrp.h"
#include "model/json_text.h"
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
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <QTimerEvent>
#include <QUrl>

#include <cmath>
#include <utility>

namespace {

bool isWebAddress(const QString& text) {
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// The picture an object shows: an image's own, a video's poster; none for a chip.
const QString& pictureOf(const HtmlBodyObject& o) {
    static const QString none;
    return o.kind == HtmlBodyObject::Kind::Image   ? o.src
           : o.kind == HtmlBodyObject::Kind::Video ? o.pic
                                                   : none;
}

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

// Requests for the pictures go out in slices this long, the first ones in the body first.
constexpr qint64 kPictureSliceNs = 2'000'000;

} // namespace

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

HtmlBodyView::HtmlBodyView(const QString& html, HtmlBodyStyle style, QWidget* parent)
    : QWidget(parent), m_style(std::move(style)), m_objectLook(m_style),
      m_handler(std::make_unique<HtmlBodyHandler>(
          [this](int index, double available) {
              if (index < 0 || size_t(index) >= m_body.objects.size())
                  return QSizeF();
              if (size_t(index) < m_sizeQueries.size())
                  ++m_sizeQueries[size_t(index)];
              const HtmlBodyObject& o = m_body.objects[size_t(index)];
              return m_objectLook.size(o, m_images.value(pictureOf(o)),
                                       available > 0 ? available : width());
          },
          [this](QPainter* painter, const QRectF& rect, int index) {
              if (index >= 0 && size_t(index) < m_body.objects.size()) {
                  const HtmlBodyObject& o = m_body.objects[size_t(index)];
                  m_objectLook.draw(painter, rect, o, m_images.value(pictureOf(o)));
              }
          })) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    // What is drawn stands from the top left: a body that only grows or shrinks in height (a
    // picture come below, the layout going on) paints only what it adds.
    setAttribute(Qt::WA_StaticContents);
    m_html = html;
    rebuild();
}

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
    // The worker parses and writes the document and makes its layout object, and nothing more:
    // laying the text out shapes it with the fonts of the thread that does it, which must be
    // the interface thread (a worker's fonts go with the worker).
    buildPool()->start([pending, home, html = m_html, style = m_style] {
        if (pending->cancel || WorkerPool::closing())
            return;
        auto built =
            std::make_shared<HtmlBody>(HtmlBodyBuilder::build(html, style, &pending->cancel));
        // Making the document's layout walks every block (tens of milliseconds for a large
        // body); with no width given yet it lays nothing out.
        built->document->documentLayout();
        QMutexLocker lock(&pending->mutex);
        if (!pending->view || WorkerPool::closing())
            return;
        // The document goes to the view's thread; the view takes it there, unless it has closed
        // or wanted another text in between (then the call never comes, or finds it unwanted).
        // The worker keeps no share of it: it is deleted on the view's thread in every case.
        built->document->moveToThread(home);
        HtmlBodyView* view = pending->view;
        QMetaObject::invokeMethod(
            view,
            [pending, built = std::move(built), view] {
                if (view->m_pending == pending) {
                    view->m_pending.reset();
                    view->install(std::move(*built));
                }
            },
            Qt::QueuedConnection);
    });
}

bool HtmlBodyView::waitForBuilds(int msecs) {
    return buildPool()->waitForDone(msecs);
}

void HtmlBodyView::install(HtmlBody made, bool current) {
    // The old document goes before anything it points at.
    m_body.document.reset();
    m_body = std::move(made);
    QTextDocument* doc = m_body.document.get();
    doc->documentLayout()->registerHandler(HtmlBodyBuilder::kObjectType, m_handler.get());
    doc->documentLayout()->installEventFilter(this);
    // Where the builder wrote each object (on a worker, not walked again here).
    m_positions.clear();
    m_positions.reserve(m_body.objects.size());
    for (const HtmlBodyObject& o : m_body.objects)
        m_positions.push_back(o.position);
    m_sizeQueries.assign(m_body.objects.size(), 0);
    // A new body grows from its top; nothing of the old one's height is kept for it.
    m_estimate = 0;
    doc->setTextWidth(testAttribute(Qt::WA_Resized) && width() > 0 ? width() : -1);
    startLayout();
    // The pictures the cache holds first, so that the head is laid out with their sizes; then
    // the head at once, in one slice, so that the body shows with its first lines.
    m_nextPicture = 0;
    requestPictures();
    if (m_laying)
        layoutSlice();
    m_built = current;
    updateGeometry();
    update();
    if (current)
        emit built();
}

void HtmlBodyView::requestPictures() {
    QElapsedTimer clock;
    clock.start();
    std::vector<int> changed;
    while (m_nextPicture < m_body.objects.size() && clock.nsecsElapsed() < kPictureSliceNs) {
        const size_t i = m_nextPicture++;
        const QString& url = pictureOf(m_body.objects[i]);
        if (url.isEmpty())
            continue;
        if (!m_images.contains(url) && !m_requested.contains(url)) {
            m_requested.insert(url, true);
            const NetworkImageCRP source(url, this);
            const QImage cached = source.cachedImage();
            if (cached.isNull()) {
                source.load(this, [this, url](const QImage& image) { arrived(url, image); });
                continue;
            }
            m_images.insert(url, cached);
        }
        // A picture that is here already (from the cache, or come for an earlier text) has
        // its size where its block was laid out without it.
        if (m_images.contains(url) && isLaidOut(m_positions[i]))
            changed.push_back(m_positions[i]);
    }
    if (m_nextPicture < m_body.objects.size())
        m_pictureTimer.start(0, this);
    else
        m_pictureTimer.stop();
    objectsChanged(std::move(changed));
}

void HtmlBodyView::arrived(const QString& url, const QImage& image) {
    if (image.isNull())
        return;
    m_images.insert(url, image);
    // Only the blocks of the objects that show this picture are laid out again; a block not
    // laid out yet takes the picture's size when its turn comes.
    std::vector<int> changed;
    for (size_t i = 0; i < m_body.objects.size(); ++i)
        if (pictureOf(m_body.objects[i]) == url && isLaidOut(m_positions[i]))
            changed.push_back(m_positions[i]);
    objectsChanged(std::move(changed));
}

void HtmlBodyView::objectsChanged(std::vector<int> positions) {
    if (positions.empty())
        return;
    // A block marked changed while the document is laid out lazily ends that layout where it
    // stands: the blocks not reached yet would stay without lines, and the body's height short.
    // Those changed meanwhile are marked once the layout has reached the end.
    if (m_laying) {
        m_changedWhileLaying.insert(m_changedWhileLaying.end(), positions.begin(), positions.end());
        return;
    }
    QTextDocument* doc = m_body.document.get();
    double changedFrom = -1;
    for (const int position : positions) {
        doc->markContentsDirty(position, 1);
        const double top = blockTop(position);
        changedFrom = changedFrom < 0 ? top : std::min(changedFrom, top);
    }
    relayoutFrom(changedFrom);
}

double HtmlBodyView::blockTop(int position) const {
    QTextDocument* doc = m_body.document.get();
    return doc->documentLayout()->blockBoundingRect(doc->findBlock(position)).top();
}

void HtmlBodyView::relayoutFrom(double top) {
    updateGeometry();
    // What stands above the changed block has not moved.
    const int from = std::max(0, int(std::floor(top)));
    if (from < height())
        update(QRect(0, from, width(), height() - from));
    emit relaidOut();
}

int HtmlBodyView::sizeQueries(int index) const {
    return index >= 0 && index < int(m_sizeQueries.size()) ? m_sizeQueries[size_t(index)] : 0;
}

double HtmlBodyView::laidOutHeight() const {
    if (m_laying)
        return std::max(m_laidHeight, m_estimate);
    return m_body.document->size().height();
}

void HtmlBodyView::layoutAt(double width) const {
    QTextDocument* doc = m_body.document.get();
    if (width <= 0 || qFuzzyCompare(doc->textWidth(), width))
        return;
    auto* self = const_cast<HtmlBodyView*>(this);
    // Until the new width has laid it all out, the body keeps the height the old one gives at
    // this width: a reader in its middle stays there through a resize or a maximise.
    const double before = doc->textWidth() > 0 ? laidOutHeight() * doc->textWidth() / width : 0;
    doc->setTextWidth(width);
    self->startLayout();
    self->m_estimate = m_laying ? before : 0;
}

void HtmlBodyView::startLayout() {
    // A layout from the top takes every object's size as it is now.
    m_changedWhileLaying.clear();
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
    // Asking where a block stands lays the document out up to it, a step of a few thousand
    // characters past the last one laid out each time: the slice ends before a step as long as
    // the longest so far would take it past its time.
    qint64 longestStep = 0;
    for (qint64 elapsed = 0; m_layoutNext.isValid() && elapsed + longestStep < kLayoutSliceNs;) {
        m_laidHeight = std::max(m_laidHeight, layout->blockBoundingRect(m_layoutNext).bottom());
        m_layoutNext = m_layoutNext.next();
        const qint64 now = clock.nsecsElapsed();
        longestStep = std::max(longestStep, now - elapsed);
        elapsed = now;
    }
    if (!m_layoutNext.isValid()) {
        m_laying = false;
        m_layoutTimer.stop();
        updateGeometry();
        objectsChanged(std::exchange(m_changedWhileLaying, {}));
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
    if (position < 0)
        return false;
    const QTextBlock block = m_body.document->findBlock(position);
    return block.isValid() && block.layout() && block.layout()->lineCount() > 0;
}

void HtmlBodyView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_layoutTimer.timerId()) {
        layoutSlice();
        return;
    }
    if (event->timerId() == m_pictureTimer.timerId()) {
        requestPictures();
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
    QTextDocument* doc = m_body.document.get();
    // Until the view has a width of its own the first one asked is the one it is laid out at.
    if (!testAttribute(Qt::WA_Resized) || doc->textWidth() <= 0)
        layoutAt(width);
    const double laidAt = doc->textWidth();
    const double height = laidOutHeight();
    if (width <= 0 || laidAt <= 0 || qFuzzyCompare(laidAt, double(width)))
        return int(std::ceil(height));
    // Another width is only asked about (a layout's minimum, a width tried on the way): the
    // answer comes from the height at the view's own width, without laying anything out, which
    // would throw away the layout it is drawn with.
    return int(std::ceil(height * laidAt / width));
}

QSize HtmlBodyView::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : int(StyleTheme::contentWidth());
    return {width, heightForWidth(width)};
}

QSize HtmlBodyView::minimumSizeHint() const {
    return {0, 0};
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
    const HtmlBodyObject& o = m_body.objects[size_t(index)];
    const QSizeF size = m_objectLook.size(o, m_images.value(pictureOf(o)),
                                          doc->textWidth() > 0 ? doc->textWidth() : width());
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
            } else if (Utils::unFocusNode(this) && isWebAddress(o.src)) {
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
    // Another width lays every line out anew (only a change of height keeps what is drawn), and
    // the height at it is told to the layout that placed the view.
    const int before = int(std::ceil(laidOutHeight()));
    layoutAt(width());
    if (event->oldSize().width() != width())
        update();
    if (before != int(std::ceil(laidOutHeight())) || height() != int(std::ceil(laidOutHeight())))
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
