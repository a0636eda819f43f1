#include "theme/desktop_extension.h"

#include "theme/screen_scaler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DesktopExtension {

double w(double n) {
    return n * ScreenScaler::instance().factor();
}

// The text factor equals the width factor: no minimum-text adaptation.
double sp(double n) {
    return n * ScreenScaler::instance().factor();
}

namespace {

// Rounded and kept inside int's range before the conversion, which would wrap a larger number
// (a server's size of billions) into a negative or a small one; not a number is 0.
int toInt(double n) {
    if (std::isnan(n))
        return 0;
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::round(n), kLow, kHigh));
}

} // namespace

int wi(double n) {
    return toInt(w(n));
}

int px(double n) {
    return toInt(n);
}

double ScreenWidth() {
    return ScreenScaler::instance().screenSize().width();
}

double ScreenHeight() {
    return ScreenScaler::instance().screenSize().height();
}

} // namespace DesktopExtension
