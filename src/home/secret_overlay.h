#pragma once

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

/// What a reader without membership sees over a members-only list: the list blurred and dimmed,
/// the tip lines and the button to the VIP centre. It takes every tap and scroll; a tap anywhere
/// on it opens the VIP centre.
///
/// The list beneath is drawn once into a picture, blurred on a worker (its edges continued, so
/// the blur is even to the rim) and painted under the dimming; the picture is made again when
/// the list draws something new, the overlay's size changes or `refreshBackdrop` is called.
class SecretOverlay : public QWidget {
    Q_OBJECT
public:
    /// `tips` is the configuration's text; each "#" starts a new line.
    explicit SecretOverlay(const QString& tips, QWidget* parent = nullptr);

    const QStringList& lines() const { return m_lines; }
    /// The widget whose blurred picture stands under the dimming (none: only the dimming).
    void setBackdrop(QWidget* source);
    /// Draws the backdrop anew and blurs it again.
    void refreshBackdrop();
    /// Whether the blurred picture of the backdrop as it is now is what is painted.
    bool backdropReady() const { return !m_blurred.isNull() && !m_stale; }
    /// How many pictures of the backdrop have been taken.
    int backdropsTaken() const { return m_generation; }
    /// `image` blurred by a Gaussian of `sigma` pixels (three box passes each way), the pixels
    /// past its edges taken as the edge's own.
    static QImage blurred(const QImage& image, double sigma);
    /// Where the button is drawn.
    QRect buttonRect() const;

    static constexpr const char* kRoute = "/minevipcenterpage";
    /// The blur of the list beneath, in design units.
    static constexpr double kBlurSigma = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    /// Marks the picture stale and takes it again on the next turn of the event loop, once
    /// however often it is asked meanwhile.
    void queueRefresh();
    int lineHeight() const;
    int blockTop() const;

    QStringList m_lines;
    bool m_pressed = false;
    QPointer<QWidget> m_source;
    QImage m_blurred;
    // The backdrop changed since `m_blurred` was made.
    bool m_stale = true;
    // Paints of the backdrop that the overlay itself causes (its grab, its own repaint) change
    // nothing beneath it.
    bool m_grabbing = false;
    bool m_selfPaint = false;
    bool m_refreshQueued = false;
    // Which grab the worker's answer belongs to; an older one is dropped.
    int m_generation = 0;
};
