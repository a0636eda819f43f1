#pragma once

#include "html_body/html_body_view.h"

/// The HTML of an editor's preview, drawn by the rules of the site's content: break tags
/// dropped, dark text and blue links opened in the system browser, pictures whole (a picture with
/// a class opens its advert item), videos as a poster under a "not playable" line without a tap,
/// chips ("#" when they have no label) that open their advert item.
class PreviewHtmlView : public HtmlBodyView {
    Q_OBJECT
public:
    explicit PreviewHtmlView(const QString& html, QWidget* parent = nullptr);
};
