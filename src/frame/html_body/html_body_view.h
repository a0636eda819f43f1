#pragma once

#include "html_body/html_body_builder.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class HtmlBodyHandler;
class QTextDocument;

/// The HTML body of an article, a post or an editor's preview: the document of
/// `HtmlBodyBuilder`, its pictures and video posters drawn in place through the picture pipeline
/// (the body is laid out again as each one arrives), and its taps: a link opens in the system
/// browser, a chip or an advert picture opens its advert item, another picture goes to
/// `onImage`, a video to the player page (or to `onLockedVideo` when it is members-only).
class HtmlBodyView : public QWidget {
    Q_OBJECT
public:
    HtmlBodyView(const QString& html, HtmlBodyStyle style, QWidget* parent = nullptr);
    ~HtmlBodyView() override;

    /// Shows another text; pictures already arrived stay.
    void setHtml(const QString& html);
    QString html() const { return m_html; }
    const HtmlBody& body() const { return m_body; }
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

    /// The route of the player page for a video.
    static QString playerRoute(const QString& pic, const QString& src);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /// The body was laid out again after a picture arrived.
    void relaidOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void requestPictures();
    void arrived(const QString& url, const QImage& image);
    void relayout();
    void layoutAt(double width) const;
    QSizeF objectSize(int index, double available) const;
    void drawObject(QPainter* painter, const QRectF& rect, int index) const;
    void openRouter(const QString& router);

    QString m_html;
    HtmlBodyStyle m_style;
    HtmlBody m_body;
    std::unique_ptr<HtmlBodyHandler> m_handler;
    // The document position of each object.
    std::vector<int> m_positions;
    QHash<QString, QImage> m_images;
    QHash<QString, bool> m_requested;
    QPointF m_pressPos;
    bool m_pressed = false;
};
