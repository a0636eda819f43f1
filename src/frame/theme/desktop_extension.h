#pragma once

/// Design units to screen units. Computed anew at every call, so they follow the window.
namespace DesktopExtension {

/// `n` design units of length, in device-independent pixels.
double w(double n);
/// A font size of `n` design units, in device-independent pixels.
double sp(double n);
/// `w(n)` rounded to whole pixels, for widget geometry.
int wi(double n);
/// `n` device-independent pixels rounded to whole pixels, for widget geometry.
int px(double n);

/// The scaler's current screen size, in device-independent pixels.
double ScreenWidth();
double ScreenHeight();

} // namespace DesktopExtension
