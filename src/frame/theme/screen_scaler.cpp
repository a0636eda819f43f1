/*
 * Holds the design and screen sizes, derives one scale factor from them and signals a change of
 * either.
 */
#include "theme/screen_scaler.h"

ScreenScaler& ScreenScaler::instance() {
    // Kept on the heap for good, so it outlives static objects destroyed at exit.
    static ScreenScaler* scaler = new ScreenScaler;
    return *scaler;
}

double ScreenScaler::factor() const {
    if (m_design.width() <= 0 || m_screen.width() <= 0)
        return 1.0;
    return m_screen.width() / m_design.width();
}

void ScreenScaler::setDesignSize(const QSizeF& size) {
    // An empty size is ignored, so the last usable one stays.
    if (size.isEmpty() || size == m_design)
        return;
    m_design = size;
    emit changed();
}

void ScreenScaler::setScreenSize(const QSizeF& size) {
    if (size.isEmpty() || size == m_screen)
        return;
    m_screen = size;
    emit changed();
}

void ScreenScaler::follow(QObject* context, const std::function<void()>& apply) {
    apply();
    connect(&instance(), &ScreenScaler::changed, context, apply);
}
