#include "home/home_content_detail_page.h"

#include "home/detail/detail_rules.h"
#include "html_body/html_body_view.h"
#include "overlays/local_png.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/date_read.h"
#include "util/utils_format.h"
#include "widgets/tap_box.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;
using DetailRules::integer;
using DetailRules::text;

namespace {

QLabel* label(const QString& t, const TextStyle& style) {
    auto* l = new QLabel(t);
    l->setTextFormat(Qt::PlainText);
    style.applyTo(l);
    return l;
}

const Json& at(const Json& map, const char* key) {
    static const Json null;
    if (!map.is_object())
        return null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

// Rows of items that wrap to the width they are given.
class WrapRow : public QWidget {
public:
    explicit WrapRow(double gap) : m_gap(gap) {}
    void add(QWidget* item) {
        item->setParent(this);
        m_items << item;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {width(), heightForWidth(std::max(width(), 1))}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    int place(int width, bool move) const {
        int x = 0, y = 0, line = 0;
        for (QWidget* item : m_items) {
            const QSize s = item->sizeHint();
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + int(m_gap);
                line = 0;
            }
            if (move)
                item->setGeometry(x, y, s.width(), s.height());
            x += s.width() + int(m_gap);
            line = std::max(line, s.height());
        }
        return y + line;
    }
    double m_gap;
    QList<QWidget*> m_items;
};

} // namespace

HomeContentDetailPage::HomeContentDetailPage(const QString& cid, QWidget* parent)
    : BaseWidget(parent), m_cid(cid.isEmpty() ? QStringLiteral("0") : cid) {}

BaseWidgetState* HomeContentDetailPage::cState() {
    return new HomeContentDetailState(m_cid);
}

HomeContentDetailState::HomeContentDetailState(const QString& cid)
    : ContentDetailState(DetailKind::article, cid) {}

QString HomeContentDetailState::dateText(const QString& created) {
    const std::optional<QDateTime> time = Utils::readDateTime(created);
    return time ? time->toString(QStringLiteral("yyyy年MM月dd日")) : QString();
}

QString HomeContentDetailState::bodyHtml() const {
    return text(item(), "content");
}

void HomeContentDetailState::detailLoaded() {
    const Json& cur = item();
    QPointer<HomeContentDetailState> self(this);
    auto* share = new TapBox([self] {
        if (self)
            self->share();
    });
    share->setObjectName(QStringLiteral("navShare"));
    auto* h = new QHBoxLayout(share);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(wi(3));
    h->addWidget(new LocalPNG(QStringLiteral("ov_nav_share_info"), w(18), w(18)));
    h->addWidget(label(Utils::txt(QStringLiteral("fenxag")), StyleTheme::font_black_31_14.get()));
    setAppTitle(
        {.title = DetailRules::title(at(cur, "tags"), at(cur, "category")), .rightW = share});
}

void HomeContentDetailState::fillBody(QVBoxLayout* into) {
    const Json& cur = item();
    into->addSpacing(wi(15));
    auto* line = new QHBoxLayout;
    QString left = text(at(cur, "author"), "screenName");
    const QString date = dateText(text(cur, "created"));
    left += QStringLiteral("・") + date;
    auto* author = label(left, StyleTheme::font_gray_153_12.get());
    author->setObjectName(QStringLiteral("authorLine"));
    line->addWidget(author, 1);
    auto* views =
        label(Utils::renderFixedNumber(integer(cur, "view")) + Utils::txt(QStringLiteral("ll")),
              StyleTheme::font_gray_153_12.get());
    views->setObjectName(QStringLiteral("viewCount"));
    line->addWidget(views);
    into->addLayout(line);

    QPointer<HomeContentDetailState> self(this);
    const auto group = [&](const Json& list, bool tags) {
        if (!list.is_array() || list.empty())
            return;
        into->addSpacing(wi(15));
        auto* row = new WrapRow(w(13));
        row->setObjectName(tags ? QStringLiteral("tags") : QStringLiteral("categories"));
        for (const Json& t : list) {
            const Json tag = t;
            auto* tap = new TapBox([self, tag] {
                if (self)
                    self->openLabel(tag);
            });
            auto* l = new QHBoxLayout(tap);
            l->setContentsMargins(0, 0, 0, 0);
            QLabel* name;
            if (tags) {
                name = label(u'#' + text(tag, "name").trimmed(),
                             StyleTheme::font_black_31_14_medium.get());
            } else {
                name = label(text(tag, "name"),
                             StyleTheme::font({.size = 10, .color = QColor(0xF6, 0x4A, 0x52)}));
                name->setStyleSheet(
                    QStringLiteral("background:#FFE6E6; border-radius:%1px; padding:%2px %3px;")
                        .arg(wi(3))
                        .arg(wi(2))
                        .arg(wi(6)));
            }
            l->addWidget(name);
            tap->adjustSize();
            row->add(tap);
        }
        into->addWidget(row);
    };
    group(at(cur, "tags"), true);
    group(at(cur, "category"), false);
    into->addSpacing(wi(15));
    into->addWidget(makeHtmlView(bodyHtml(), false));
}
