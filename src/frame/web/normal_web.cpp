/*
 * Holds the page's address argument and creates its state object.
 */
#include "web/normal_web.h"

#include "web/normal_web_state.h"

NormalWeb::NormalWeb(const QString& url, QWidget* parent) : BaseWidget(parent), m_url(url) {}

BaseWidgetState* NormalWeb::cState() {
    return new NormalWebState;
}
