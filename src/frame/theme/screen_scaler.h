#pragma once

#include <QObject>
#include <QSizeF>

#include <functional>

/// Scales design units to the window: the root page gives it the design size and the size of the
/// window, in device-independent pixels, and every length drawn in design units follows.
class ScreenScaler : public QObject {
    Q_OBJECT
public:
    /// The one scaler of the program.
    static ScreenScaler& instance();

    QSizeF designSize() const { return m_design; }
    QSizeF screenSize() const { return m_screen; }
    /// Screen width over design width; 1 while either is unknown.
    double factor() const;

    /// The size the screens are drawn for; a later window size scales them by the ratio.
    void setDesignSize(const QSizeF& size);
    /// The window's current size.
    void setScreenSize(const QSizeF& size);

    /// Runs `apply` now and again after every scale change while `context` lives: the sizes of
    /// a widget that is kept, not built again, at a new factor.
    static void follow(QObject* context, const std::function<void()>& apply);

signals:
    /// Emitted after the design size or the screen size changed; dependants rebuild.
    void changed();

private:
    ScreenScaler() = default;
    QSizeF m_design{1138, 761};
    QSizeF m_screen{1138, 761};
};
