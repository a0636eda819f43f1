/*
 * Builds the closed comment bar as one row, a pill followed by four icons, and updates it in place
 * afterwards. The constructor moves each callback into a tap box, while iconBox writes the badge
 * and icon pointers into the members that showCounts works on later. The badges stay the same
 * widgets for the life of the bar, but an icon becomes a new widget when its asset changes. No
 * count or flag is kept here, so the owner has to call showCounts again after a like or favourite
 * changes.
 */
#include "home/detail/detail_action_bar.h"

#include "home/detail/detail_rules.h"
#include "overlays/local_png.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/screen_kit.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

// An icon with a count badge at its top right.
QWidget* iconBox(const QString& icon, QLabel** badge, QWidget** iconOut) {
    auto* box = new QWidget;
    box->setFixedSize(wi(38), wi(28));
    auto* png = new LocalPNG(icon, w(23), w(23), BoxFit::Contain, box);
    // Integer division centres the icon: if wi left the numbers as they are, the offsets would be
    // (38 - 23) / 2 = 7 and (28 - 23) / 2 = 2.
    png->setGeometry((wi(38) - wi(23)) / 2, (wi(28) - wi(23)) / 2, wi(23), wi(23));
    if (iconOut)
        *iconOut = png;
    if (badge) {
        auto* b = Utils::plainLabel(QString(), StyleTheme::font({.size = 9}));
        b->setParent(box);
        b->setAlignment(Qt::AlignCenter);
        b->setStyleSheet(QStringLiteral(
            "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FF843A, stop:0.5 "
            "#FF002D, stop:1 #F50077); color: white; border-radius: 6px; padding: 0 3px;"));
        b->setObjectName(QStringLiteral("countBadge"));
        *badge = b;
    }
    return box;
}

void setBadge(QLabel* badge, qint64 count) {
    const QString t = DetailRules::badgeText(count);
    badge->setText(t);
    badge->setVisible(!t.isEmpty());
    badge->adjustSize();
    // The right edge stays on the box's right edge and longer text grows to the left. A hint of 20
    // puts the badge at wi(38) - 20, while a hint of 8 is raised to 12, as wide as the badge is
    // high.
    const int bw = std::max(badge->sizeHint().width(), 12);
    badge->setGeometry(wi(38) - bw, 0, bw, 12);
}

// An icon in a tap target of its own size.
TapBox* tapIcon(QWidget* icon, std::function<void()> tap, const char* name = nullptr) {
    auto* box = new TapBox(std::move(tap));
    if (name)
        box->setObjectName(QLatin1String(name));
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(icon);
    return box;
}

// LocalPNG draws one asset: the icon is swapped by replacing it in place.
void swapIcon(QWidget*& icon, const QString& name) {
    auto* png = static_cast<LocalPNG*>(icon);
    if (png->name() == name)
        return;
    auto* next = new LocalPNG(name, w(23), w(23), BoxFit::Contain, png->parentWidget());
    next->setGeometry(png->geometry());
    next->setObjectName(png->objectName());
    // A child added to a parent that is already visible stays hidden until it is shown.
    next->show();
    // Deletion waits for the event loop, since the swap may run while the old icon is still
    // handling an event.
    png->deleteLater();
    icon = next;
}

} // namespace

DetailActionBar::DetailActionBar(Actions actions, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("actionBar"));
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(wi(13), wi(6), wi(13), wi(6));
    bar->setSpacing(wi(5));
    auto* pill = new TapBox(std::move(actions.openInput));
    pill->setFixedHeight(wi(36));
    // A radius of half the pill's height rounds its ends fully.
    pill->setStyleSheet(QStringLiteral("background:#F5F5F5; border-radius:%1px;").arg(wi(18)));
    auto* pl = new QHBoxLayout(pill);
    pl->setContentsMargins(wi(15), 0, wi(15), 0);
    pl->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("wyddxf")),
                                    StyleTheme::font_gray_153_14.get()));
    bar->addWidget(pill, 1);
    bar->addSpacing(wi(10));
    // The comment count takes no tap.
    bar->addWidget(iconBox(QStringLiteral("ov_comments_n"), &m_commentBadge, nullptr));
    bar->addWidget(tapIcon(iconBox(QStringLiteral("ov_like_info_n"), &m_likeBadge, &m_likeIcon),
                           std::move(actions.like), "likeButton"));
    bar->addWidget(tapIcon(iconBox(QStringLiteral("ov_collect_n"), nullptr, &m_favoriteIcon),
                           std::move(actions.favorite), "favoriteButton"));
    bar->addWidget(
        tapIcon(iconBox(QStringLiteral("ov_share_n"), nullptr, nullptr), std::move(actions.share)));
}

void DetailActionBar::showCounts(qint64 comments, qint64 likes, bool liked, bool kept) {
    setBadge(m_commentBadge, comments);
    setBadge(m_likeBadge, likes);
    // The name is set before the swap because swapIcon copies it from the old icon to the new one,
    // and leaves the icon alone when the asset is unchanged.
    m_likeIcon->setObjectName(liked ? QStringLiteral("liked") : QStringLiteral("notLiked"));
    swapIcon(m_likeIcon,
             liked ? QStringLiteral("ov_like_info_h") : QStringLiteral("ov_like_info_n"));
    swapIcon(m_favoriteIcon,
             kept ? QStringLiteral("ov_collect_h") : QStringLiteral("ov_collect_n"));
    // The new like icon would stand over the badge.
    m_likeBadge->raise();
}
