/*
 * Hosts the whole program in one window: it installs the overlay layer, builds the first screen
 * once and keeps the scaler told of the window's size. The first show and a timer 200 ms after
 * construction both lead to build, and whichever comes first makes the view. Every resize passes
 * the new screen size to the scaler.
 */
#include "shell/vexa_page.h"

#include "global/app_global.h"
#include "overlays/overlay_layer.h"
#include "page/empty_page.h"
#include "routing/go_routers.h"
#include "shell/startup_page.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"
#include "util/utils_platform.h"

#include <QTimer>
#include <QVBoxLayout>

VEXAPage::VEXAPage(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(StyleTheme::bgColor));
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    OverlayLayer::instance().install(this);
    // By then the window has its real size: the design size is read again.
    QTimer::singleShot(200, this, &VEXAPage::build);
}

QWidget* VEXAPage::firstScreen() {
    return new StartupPage;
}

void VEXAPage::build() {
    ++m_builds;
    if (!m_view) {
        m_view = Utils::isPC ? pcWidget() : clientWidget();
        layout()->addWidget(m_view);
    } else if (Utils::isPC) {
        // The design size becomes the current size, so the factor returns to 1 if the window
        // changed since the first build.
        ScreenScaler::instance().setDesignSize(size());
    }
}

QWidget* VEXAPage::pcWidget() {
    ScreenScaler::instance().setScreenSize(size());
    ScreenScaler::instance().setDesignSize(size());
    return firstScreen();
}

QWidget* VEXAPage::clientWidget() {
    ScreenScaler::instance().setScreenSize(size());
    // A window 750 wide gives a factor of 2.
    ScreenScaler::instance().setDesignSize(QSizeF(375, 667));
    auto* router = qobject_cast<GoRouters*>(AppGlobal::appRouter);
    return router ? router->build(QStringLiteral("/")) : new EmptyPage;
}

void VEXAPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ScreenScaler::instance().setScreenSize(size());
}

void VEXAPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_view)
        build();
}
