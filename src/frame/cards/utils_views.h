#pragma once

#include "cards/banner_swiper.h"
#include "cards/content_spans.h"
#include "cards/user_thumb.h"
#include "model/json.h"
#include "theme/text_style.h"

#include <QList>
#include <QMargins>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace Utils {

/// The full-width carousel: `width` wide, `width` x `ratio` high, corners of `radius`.
BannerSwiper* bannerSwiper(const Json& items, double radius, double ratio, double width);
/// The carousel of half-width pages with their neighbours shrunk beside them.
BannerSwiper* bannerScaleSwiper(bool autoplay, const Json& items, double ratio, double width);

/// The round avatar of `user`, `bsize` design units square.
UserThumb* userThumbWidget(QWidget* context, const Json& user, int bsize = 38,
                           UserThumb::Decide fn = {});
/// The VIP badge of `url`, 38 x 13; an empty box taking no room for an empty address.
QWidget* memberVip(const QString& url, const QMargins& insets = {});

/// A plain title bar: `leading`, the title, and an empty box balancing the row.
QWidget* createNav(QWidget* leading, const QString& title = {});
/// The desktop header of the home and welfare tabs: the site label and the search box.
QWidget* navModuleUI(QWidget* context);

struct ContentSpanOptions {
    /// Put before the text (plain), unless the text is selectable.
    QString extraSpan;
    bool isCopy = false;
    std::optional<TextStyle> lightStyle;
    std::optional<TextStyle> style;
};
/// The text with its web addresses as links; a tap on one opens it with `Utils::openURL`.
QLabel* getContentSpan(const QString& text, const ContentSpanOptions& options = {});

} // namespace Utils
