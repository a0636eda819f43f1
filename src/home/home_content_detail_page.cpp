/*
 * Builds the page of one article on top of the shared detail state. The page object carries the
 * content id; its state takes everything shown from the same `item()`, the title bar in
 * `detailLoaded` and the author line, chips and HTML body in `fillBody`.
 */
#include "home/home_content_detail_page.h"

#include "home/detail/detail_header.h"
#include "home/detail/detail_rules.h"
#include "html_body/html_body_view.h"
#include "theme/desktop_extension.h"

#include <QPointer>
#include <QVBoxLayout>

using DesktopExtension::wi;
using DetailRules::text;

HomeContentDetailPage::HomeContentDetailPage(const QString& cid, QWidget* parent)
    : BaseWidget(parent), m_cid(cid.isEmpty() ? QStringLiteral("0") : cid) {}

BaseWidgetState* HomeContentDetailPage::cState() {
    return new HomeContentDetailState(m_cid);
}

HomeContentDetailState::HomeContentDetailState(const QString& cid)
    : ContentDetailState(DetailKind::article, cid) {}

QString HomeContentDetailState::dateText(const QString& created) {
    return DetailHeader::dateText(created);
}

QString HomeContentDetailState::bodyHtml() const {
    return text(item(), "content");
}

void HomeContentDetailState::detailLoaded() {
    QPointer<HomeContentDetailState> self(this);
    setAppTitle(DetailHeader::titleArgs(item(), [self] {
        if (self)
            self->share();
    }));
}

void HomeContentDetailState::fillBody(QVBoxLayout* into) {
    const Json& cur = item();
    into->addSpacing(wi(15));
    into->addWidget(DetailHeader::authorLine(cur));
    // The chips keep this callback, and a raw `this` in it could outlive the state; the guarded
    // pointer turns a late tap into nothing.
    QPointer<HomeContentDetailState> self(this);
    DetailHeader::addChips(into, cur, [self](const Json& tag) {
        if (self)
            self->openLabel(tag);
    });
    into->addSpacing(wi(15));
    into->addWidget(makeHtmlView(bodyHtml(), false));
}
