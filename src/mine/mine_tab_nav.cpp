/*
 * Builds the two looks of tab bar by filling a GenCustomNavOptions and handing it to a new
 * GenCustomNav with the pages and titles. The text styles are taken with now() at the call.
 */
#include "mine/mine_tab_nav.h"

#include "shell/gen_custom_nav.h"
#include "theme/style_theme.h"

GenCustomNav* MineTabNav::lineTabs(const QList<QWidget*>& pages, const QStringList& titles,
                                   double labelPadding, double margin, QWidget* rightChild) {
    GenCustomNavOptions options;
    options.labelPadding = labelPadding;
    options.margin = margin;
    options.type = GenCustomNavType::line;
    options.selectStyle = StyleTheme::font_red_246_14.now();
    options.defaultStyle = StyleTheme::font_black_31_14.now();
    options.rightChild = rightChild;
    return new GenCustomNav(pages, titles, options);
}

GenCustomNav* MineTabNav::pillTabs(const QList<QWidget*>& pages, const QStringList& titles) {
    GenCustomNavOptions options;
    // Padding, margin and right child keep the defaults of the options here, unlike in lineTabs().
    options.isCenter = true;
    options.type = GenCustomNavType::cover;
    options.selectStyle = StyleTheme::font_red_246_14_medium.now();
    options.defaultStyle = StyleTheme::font_black_31_14_medium.now();
    return new GenCustomNav(pages, titles, options);
}
