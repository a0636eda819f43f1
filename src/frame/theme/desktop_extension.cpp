#include "theme/desktop_extension.h"

#include "theme/screen_scaler.h"

#include <cmath>

namespace DesktopExtension {

double w(double n) {
    return n * ScreenScaler::instance().factor();
}

// The text factor equals the width factor: no minimum-text adaptation.
double sp(double n) {
    return n * ScreenScaler::instance().factor();
}

int wi(double n) {
    return static_cast<int>(std::lround(w(n)));
}

int px(double n) {
    return static_cast<int>(std::lround(n));
}

double ScreenWidth() {
    return ScreenScaler::instance().screenSize().width();
}

double ScreenHeight() {
    return ScreenScaler::instance().screenSize().height();
}

} // namespace DesktopExtension
