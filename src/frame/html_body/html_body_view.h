#pragma once

#include "html_body/html_body_builder.h"
#include "html_body/html_body_objects.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextBlock>
#include <QWidget>

#include <atomic>

#include <functional>
#include <memory>

class HtmlBodyHandler;
class QTextDocument;

/// The HTML body of an article, a post or an editor's preview: the document of
/// `HtmlBodyBuilder`, its pictures and video posters drawn in place through the picture pipeline,
/// and its taps: a link opens in the system browser, a chip or an advert picture opens its advert
/// item, another picture goes to `onImage`, a video to the player page (or to `onLockedVideo`
/// when it is members-only).
///
/// A long text is parsed and written on a worker: the view starts empty (or keeps the text it
/// showed) and shows the body when it is done, so the interface thread never waits for a parse.
/// The layout is the interface thread's (it shapes text with that thread's fonts): a long body is
/// laid out at the view's width in slices of a few milliseconds, its head at once when it comes.
/// A picture that arrives lays out again only the block it stands in, and what stands above that
/// block is not drawn again. Asked its height at another width than its own, the view answers
/// from the layout it has, without laying out again.
class HtmlBodyView : public QWidget {
    Q_OBJECT
public:
    HtmlBodyView(const QString& html, HtmlBodyStyle style, QWidget* parent = nullptr);
    ~HtmlBodyView() override;

    /// The longest text (in UTF-16 units) that is built at once on the interface thread; a
    /// longer one is built on a worker.
    static constexpr qsizetype kInlineBuildLength = 16 * 1024;
    /// The longest document (in characters) that is laid out at once when asked; a longer one is
    /// laid out in slices of a few milliseconds, its height growing as they go.
    static constexpr int kSlicedLayoutLength = 20000;

    /// Waits up to `msecs` for the builds under way on workers to end (also those no view
    /// wants any more); false when some still run.
    static bool waitForBuilds(int msecs);

    /// Shows another text; pictures already arrived stay.
    void setHtml(const QString& html);
    QString html() const { return m_html; }
    const HtmlBody& body() const { return m_body; }
    /// True once the body shown is the one of `html()` (at once for a short text).
    bool isBuilt() const { return m_built; }
    /// True while a long body is still being laid out in slices.
    bool isLayingOut() const { return m_laying; }
    QTextDocument* document() const { return m_body.document.get(); }

    /// A tap on a picture without a class, with its "src".
    std::function<void(const QString& src)> onImage;
    /// A tap on a members-only video.
    std::function<void()> onLockedVideo;

    /// Where the object of `index` stands (empty when it is not laid out).
    QRectF objectRect(int index) const;
    /// The object under `pos`; -1 for none.
    int objectAt(const QPointF& pos) const;
    /// What a tap at `pos` does.
    void tapAt(const QPointF& pos);
    /// The pictures and posters that have arrived.
    int picturesShown() const { return int(m_images.size()); }
    /// How many times the layout has asked for the size of the object of `index`: once per
    /// layout of the block it stands in.
    int sizeQueries(int index) const;

    /// The route of the player page for a video.
    static QString playerRoute(const QString& pic, const QString& src);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /// The body of the current text is in place (also after a build at once).
    void built();
    /// The body was laid out again after a picture arrived.
    void relaidOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pending;
    void rebuild();
    // Shows the body `made`; `current` when it is the body of `html()`.
    void install(HtmlBody made, bool current = true);
    // Asks for the next pictures, the first in the body first, in a slice of a few milliseconds.
    void requestPictures();
    void arrived(const QString& url, const QImage& image);
    // The objects at `positions`, in blocks laid out, have another size now: their blocks are
    // laid out again (once the layout in slices has ended, when it is going on).
    void objectsChanged(std::vector<int> positions);
    double blockTop(int position) const;
    // The body changed from `top` down: the page hears of its height, that part is drawn again.
    void relayoutFrom(double top);
    // The height laid out at the document's width; while the layout goes on in slices, what it
    // has laid out or the height kept from the width before, whichever is more.
    double laidOutHeight() const;
    // Lays the document out at `width` when it is not laid out at it.
    void layoutAt(double width) const;
    // Lays the document out anew at its width: a long one in slices from its first block.
    void startLayout();
    void layoutSlice();
    // Whether the block of the character at `position` is laid out at the current width.
    bool isLaidOut(int position) const;
    void openRouter(const QString& router);

    QString m_html;
    HtmlBodyStyle m_style;
    HtmlBodyObjects m_objectLook;
    HtmlBody m_body;
    std::unique_ptr<HtmlBodyHandler> m_handler;
    // The document position of each object.
    std::vector<int> m_positions;
    QHash<QString, QImage> m_images;
    QHash<QString, bool> m_requested;
    mutable std::vector<int> m_sizeQueries;
    // The build running on a worker for the current text, if any.
    std::shared_ptr<Pending> m_pending;
    bool m_built = false;
    // The layout in slices: the next block to lay out and the height laid out so far.
    static constexpr qint64 kLayoutSliceNs = 4'000'000;
    bool m_laying = false;
    QTextBlock m_layoutNext;
    double m_laidHeight = 0;
    double m_estimate = 0;
    std::vector<int> m_changedWhileLaying;
    QBasicTimer m_layoutTimer;
    size_t m_nextPicture = 0;
    QBasicTimer m_pictureTimer;
    QElapsedTimer m_geometryClock;
    QPointF m_pressPos;
    bool m_pressed = false;
};
