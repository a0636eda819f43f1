#pragma once

#include "images/image_request_async.h"
#include "overlays/local_png.h"

#include <QElapsedTimer>

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTimer>

class QAbstractItemView;
class QPainter;
class QWidget;

/// Network pictures for painted list rows: a delegate asks for the picture of a row while it
/// paints it; the picture comes from the decoded-picture cache at once when it is there,
/// otherwise a load is started (held back while the list scrolls fast) and the row is repainted
/// when the picture arrives. No widget per row.
class NetImagePainter : public QObject {
    Q_OBJECT
public:
    /// Repaints rows of `view`; owned by the view.
    explicit NetImagePainter(QAbstractItemView* view);

    /// The picture of `url` decoded for `shape` (its own size by default), or a null image while
    /// it loads (or when `url` is empty); `index` is the row repainted when it arrives. The
    /// picture is held for as long as the row is on screen.
    QImage image(const QString& url, const QModelIndex& index, const ImageShape& shape = {});
    /// Draws the picture of `url` into `rect`, decoded for the device pixels of `rect`; the
    /// loading placeholder while it loads, the grey box for an empty address.
    void paint(QPainter* painter, const QRectF& rect, const QString& url, const QModelIndex& index,
               BoxFit fit = BoxFit::Cover, double radius = 0);

    /// Draws `image` into `rect` under `fit` (cover crops it to the box), with corners of
    /// `radius`, at medium filter quality.
    static void drawPicture(QPainter* painter, const QRectF& rect, const QImage& image, BoxFit fit,
                            double radius = 0);
    /// The plain 0xFFCCCCCC box of an empty address.
    static void drawPlaceholder(QPainter* painter, const QRectF& rect, double radius = 0);
    /// The placeholder of a picture still loading (the shimmer, or the spinner for the fit
    /// contain); when `painter` draws on `repaint`, that part of it is drawn again at the next
    /// animation frame.
    static void drawLoading(QPainter* painter, const QRectF& rect, BoxFit fit, double radius,
                            QWidget* repaint);

private:
    void arrived(const QString& key);
    void retryDeferred();
    bool rowVisible(const QPersistentModelIndex& index) const;
    // Lets go of the pictures of rows no longer on screen.
    void releaseHidden();

    QAbstractItemView* m_view;
    QHash<QString, QList<QPersistentModelIndex>> m_waiting;
    QHash<QString, QList<QPersistentModelIndex>> m_deferred;
    QTimer m_retry;
    // The pictures of the rows on screen, so that the cache never lets them go.
    QHash<QPersistentModelIndex, QHash<QString, QImage>> m_held;
    QElapsedTimer m_sinceRelease;
};
