/*
 * Makes the styles for three kinds of page from one shared base, changing only what differs;
 * fields not set here keep the defaults of the struct. Scaled lengths are worked out at the call
 * and stay fixed in the returned copy.
 */
#include "html_body/html_body_builder.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

namespace {

HtmlBodyStyle styleOf(double rem) {
    HtmlBodyStyle s;
    s.font = StyleTheme::font({.size = 15}).font();
    s.lineHeightRem = rem;
    return s;
}

} // namespace

HtmlBodyStyle HtmlBodyStyle::article() {
    HtmlBodyStyle s = styleOf(1.8);
    s.videoWidth = StyleTheme::contentWidth();
    return s;
}

HtmlBodyStyle HtmlBodyStyle::post() {
    HtmlBodyStyle s = styleOf(2.16);
    // Narrower than the content by 13 units on both sides.
    s.videoWidth = StyleTheme::contentWidth() - 2 * DesktopExtension::w(13);
    s.chipGap = DesktopExtension::w(10);
    s.hideVideoWithoutPic = false;
    s.lockVideoWithoutSrc = true;
    return s;
}

HtmlBodyStyle HtmlBodyStyle::preview() {
    HtmlBodyStyle s = styleOf(2.16);
    s.videoWidth = StyleTheme::contentWidth();
    s.videoNoteKey = QStringLiteral("spbky");
    s.videoTaps = false;
    s.emptyChipText = QStringLiteral("#");
    return s;
}
