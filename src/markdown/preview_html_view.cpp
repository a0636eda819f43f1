/*
 * Binds the general HTML view to the preview style.
 */
#include "markdown/preview_html_view.h"

PreviewHtmlView::PreviewHtmlView(const QString& html, QWidget* parent)
    : HtmlBodyView(html, HtmlBodyStyle::preview(), parent) {}
