// How the personal centre's screens and the other scrolling screens look once drawn: the VIP
// centre's equity picture, the hairlines of the money records, the add-account dialog, the
// scroll bars of every scrolling area, the chat's line spacing, the password mask, another
// user's verified mark, the club prices' margins and my contributions' back arrow.
#include "home/home_search_page.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "markdown/preview_content.h"
#include "mine/mine_agen_to_cash_page.h"
#include "mine/mine_bankcard_list_page.h"
#include "mine/mine_cash_record_page.h"
#include "mine/mine_contribution_page.h"
#include "mine/mine_earn_list_page.h"
#include "mine/mine_gold_center_page.h"
#include "mine/mine_login_page.h"
#include "mine/mine_other_user_center.h"
#include "mine/mine_service_page.h"
#include "mine/mine_share_page.h"
#include "mine/mine_subscript_set_page.h"
#include "mine/mine_vip_center_page.h"
#include "mine_peer_support.h"
#include "overlays/alert_overlay.h"
#include "overlays/local_png.h"
#include "page/split_view.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

/// Whether `got` is within `slack` of `want` in each channel.
bool near(QColor got, QColor want, int slack = 6) {
    return qAbs(got.red() - want.red()) <= slack && qAbs(got.green() - want.green()) <= slack &&
           qAbs(got.blue() - want.blue()) <= slack;
}

/// The contrast of two colours, 1 (none) to 21 (black on white).
double contrast(QColor a, QColor b) {
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            v /= 255;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// Every scrolling area under `root` that scrolls up and down, the text fields that take a bar
/// once their text is taller than they are included.
QList<QAbstractScrollArea*> verticalAreas(QWidget* root) {
    QList<QAbstractScrollArea*> out;
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>())
        if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
            qobject_cast<QPlainTextEdit*>(area))
            out << area;
    return out;
}

} // namespace

class TestMineLooks : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    QPointer<SplitView> m_split;

    template <class State> State* open(BaseWidget* page) {
        State* state = MinePeer::open<State>(f, m_split, page);
        if constexpr (requires { state->isLoading(); })
            if (state && !QTest::qWaitFor([&] { return m_split && !state->isLoading(); }, 20000))
                return nullptr;
        return state;
    }
    void loadUser(const char* username) { QVERIFY(MinePeer::logInAndLoad(f, username)); }
    /// The window as it is on screen now.
    QImage shown() const { return f.window->grab().toImage(); }
    QPoint inWindow(QWidget* widget, QPoint at = {}) const {
        return widget->mapTo(f.window.get(), at);
    }

private slots:
    void initTestCase() { QVERIFY(f.start(1)); }
    // Each test starts on an empty window without overlays (the reset clears them).
    void init() { f.resetAll(); }
    void cleanupTestCase() { f.stop(); }

    // The equity picture stands across the card, 28 units high, and is drawn.
    void vipEquityPicture() {
        loadUser("lin_xiaoyu");
        auto* state = open<MineVIPCenterPageState>(new MineVIPCenterPage);
        QVERIFY(state);
        const auto equity = [state]() -> LocalPNG* {
            for (LocalPNG* png : state->findChildren<LocalPNG*>())
                if (png->name() == QLatin1String("ov_vip_equity_bg") && png->isVisible())
                    return png;
            return nullptr;
        };
        LocalPNG* picture = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(picture = equity(), 20000);
        QCOMPARE(picture->height(), wi(28));
        QVERIFY2(picture->width() > wi(200), qPrintable(QString::number(picture->width())));
        const QImage image = shown();
        const QPoint top = inWindow(picture);
        int inked = 0;
        for (int y = top.y(); y < top.y() + picture->height(); ++y)
            for (int x = top.x(); x < top.x() + picture->width(); ++x)
                inked += !near(image.pixelColor(x, y), Qt::white, 12);
        QVERIFY2(inked > picture->width(), qPrintable(QString::number(inked)));
    }

    // Each row of the withdrawal records and the income details ends in a hairline of the
    // divider's grey.
    void recordHairlines_data() {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("withdrawal records") << true << StyleTheme::gray235Color;
        QTest::newRow("income details") << false << StyleTheme::gray230Color;
    }
    void recordHairlines() {
        QFETCH(bool, cash);
        QFETCH(QRgb, colour);
        loadUser("chen_mo");
        PagedListWidget* list = nullptr;
        if (cash) {
            auto* state = open<MineCashRecordPageState>(new MineCashRecordPage);
            QVERIFY(state);
            list = state->listWidget();
        } else {
            auto* state = open<MineEarnListPageState>(new MineEarnListPage);
            QVERIFY(state);
            list = state->listWidget();
        }
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->list()->model()->size() >= 2, 20000);
        RefreshListView* view = list->listView();
        QTRY_VERIFY(view->isVisible() && view->visualRect(view->model()->index(1, 0)).isValid());
        const QImage image = view->viewport()->grab().toImage();
        for (int row : {0, 1}) {
            const QRect rect = view->visualRect(view->model()->index(row, 0));
            int grey = 0;
            for (int x = rect.left(); x <= rect.right(); ++x)
                grey += near(image.pixelColor(x, rect.bottom()), QColor::fromRgba(colour), 3);
            QVERIFY2(grey > rect.width() / 2, qPrintable(QStringLiteral("row %1: %2 of %3 pixels")
                                                             .arg(row)
                                                             .arg(grey)
                                                             .arg(rect.width())));
        }
    }

    // The add-account dialog is a white box with rounded corners.
    void addAccountDialog() {
        loadUser("chen_mo");
        auto* state = open<MineBankcardListPageState>(new MineBankcardListPage);
        QVERIFY(state);
        state->showAddBankCardView();
        QVERIFY(state->addDialog());
        QWidget* host = OverlayLayer::instance().host();
        auto* box = host->findChild<QWidget*>(QStringLiteral("bankcardDialog"));
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible() && !box->size().isEmpty());
        const QImage image = shown();
        const QPoint at = inWindow(box);
        // Inside: white wherever the form leaves the box bare (its lower left, below the fields'
        // left edge, and the middle of its left margin).
        for (QPoint inside :
             {QPoint(wi(8), box->height() / 2), QPoint(wi(8), box->height() - wi(8)),
              QPoint(box->width() / 2, box->height() - wi(3))})
            QVERIFY2(near(image.pixelColor(at + inside), Qt::white, 2),
                     qPrintable(QStringLiteral("%1,%2: %3")
                                    .arg(inside.x())
                                    .arg(inside.y())
                                    .arg(image.pixelColor(at + inside).name())));
        // The corners are rounded off: the backdrop shows there.
        for (QPoint corner :
             {QPoint(0, 0), QPoint(box->width() - 1, 0), QPoint(0, box->height() - 1),
              QPoint(box->width() - 1, box->height() - 1)})
            QVERIFY2(!near(image.pixelColor(at + corner), Qt::white, 8),
                     qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    }

    // Every scrolling area has the lists' thin bar: no arrow buttons, shown only when its
    // content is taller than the area.
    void thinScrollBars_data() {
        QTest::addColumn<int>("screen");
        QTest::newRow("VIP centre") << 0;
        QTest::newRow("coin centre") << 1;
        QTest::newRow("withdrawal form") << 2;
        QTest::newRow("accounts list") << 3;
        QTest::newRow("add-account dialog") << 4;
        QTest::newRow("search page") << 5;
        QTest::newRow("chat") << 6;
        QTest::newRow("share page") << 7;
        QTest::newRow("editor preview") << 8;
    }
    void thinScrollBars() {
        QFETCH(int, screen);
        loadUser("chen_mo");
        bool opened = false;
        switch (screen) {
        case 0:
            opened = open<MineVIPCenterPageState>(new MineVIPCenterPage);
            break;
        case 1:
            opened = open<MineGoldCenterPageState>(new MineGoldCenterPage);
            break;
        case 2:
            opened = open<MineAgenToCashPageState>(new MineAgenToCashPage(QStringLiteral("0")));
            break;
        case 3:
        case 4:
            if (auto* state = open<MineBankcardListPageState>(new MineBankcardListPage)) {
                opened = true;
                if (screen == 4)
                    state->showAddBankCardView();
            }
            break;
        case 5:
            opened = open<HomeSearchPageState>(new HomeSearchPage);
            break;
        case 6:
            opened = open<MineServicePageState>(new MineServicePage);
            break;
        case 7:
            opened = open<MineSharePageState>(new MineSharePage);
            break;
        case 8:
            f.show(new QWidget);
            opened = PreviewContent::showPreview(QStringLiteral("<p>预览</p>").repeated(200),
                                                 QStringLiteral("yl"));
            break;
        }
        QVERIFY(opened);
        QList<QAbstractScrollArea*> areas;
        QTRY_VERIFY_WITH_TIMEOUT(!(areas = verticalAreas(f.window.get())).isEmpty(), 20000);
        QCoreApplication::processEvents();
        areas = verticalAreas(f.window.get());
        for (QAbstractScrollArea* area : areas) {
            const QString name = QString::fromLatin1(area->metaObject()->className()) +
                                 QLatin1Char(' ') + area->objectName();
            QScrollBar* bar = area->verticalScrollBar();
            QVERIFY2(area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn, qPrintable(name));
            QVERIFY2(bar->sizeHint().width() == wi(6),
                     qPrintable(name + QStringLiteral(": %1").arg(bar->sizeHint().width())));
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = Qt::Vertical;
            option.minimum = 0;
            option.maximum = 100;
            option.pageStep = 10;
            option.rect = QRect(0, 0, wi(6), 300);
            for (QStyle::SubControl arrow :
                 {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
                QVERIFY2(bar->style()
                                 ->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar)
                                 .height() <= 0,
                         qPrintable(name));
        }
    }

    // The chat's lines stand 1.7 times the font's size apart.
    void chatLineSpacing() {
        QVERIFY(!f.logIn("lin_xiaoyu").isEmpty());
        auto* state = open<MineServicePageState>(new MineServicePage);
        QVERIFY(state);
        QLabel* label = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(label = state->findChild<QLabel*>(QStringLiteral("messageText")),
                                 20000);
        // The narrowest width that still holds the text on one line, and one pixel less.
        const int one = label->heightForWidth(100000);
        int low = 1, high = 100000;
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            (label->heightForWidth(mid) > one ? low : high) = mid;
        }
        const int two = label->heightForWidth(low);
        const double spacing = two - one;
        QVERIFY2(
            qAbs(spacing - w(15 * 1.7)) <= 1.5,
            qPrintable(
                QStringLiteral("%1 px between lines, %2 wanted").arg(spacing).arg(w(15 * 1.7))));
    }

    // Another user's verified mark is the ticked mark of 12 units.
    void peerVerifiedMark() {
        loadUser("lin_xiaoyu");
        auto* state =
            open<MineOtherUserCenterState>(new MineOtherUserCenter(QStringLiteral("81004")));
        QVERIFY(state);
        LocalPNG* mark = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (mark = state->findChild<LocalPNG*>(QStringLiteral("verifiedMark"))) &&
                mark->isVisible(),
            20000);
        QCOMPARE(mark->name(), QStringLiteral("ov_check_circle"));
        QCOMPARE(mark->size(), QSize(wi(12), wi(12)));
    }

    // The club prices' column stands the page's margin in from both sides, no more.
    void clubPriceMargins() {
        loadUser("chen_mo");
        auto* state = open<MineSubscriptSetPageState>(new MineSubscriptSetPage);
        QVERIFY(state);
        QWidget* box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (box = state->findChild<QWidget*>(QStringLiteral("clubPriceBox"))) && box->isVisible(),
            20000);
        QWidget* column = box->parentWidget();
        const int side = int(StyleTheme::singleMargin());
        QCOMPARE(box->x(), side);
        QCOMPARE(column->width() - (box->x() + box->width()), side);
    }

    // My contributions' back arrow is the ordinary one: 17 units in a box 27 wide and 40 high.
    void contributionsBackArrow() {
        loadUser("chen_mo");
        auto* state = open<MineContributionPageState>(new MineContributionPage);
        QVERIFY(state);
        LocalPNG* arrow = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (LocalPNG* png : state->findChildren<LocalPNG*>())
                    if (png->name() == QLatin1String("ov_nav_back") && png->isVisible())
                        arrow = png;
                return arrow != nullptr;
            }(),
            20000);
        QCOMPARE(arrow->size(), QSize(wi(17), wi(17)));
        QCOMPARE(arrow->parentWidget()->size(), QSize(wi(27), wi(40)));
    }

    // The poster's slogan, red and black runs, stands on a part of its picture where both read:
    // at least 3:1 for the red and 4.5:1 for the black against every pixel beneath it.
    void posterSloganReads() {
        loadUser("lin_xiaoyu");
        auto* state = open<MineSharePageState>(new MineSharePage);
        QVERIFY(state);
        QWidget* poster = nullptr;
        QLabel* slogan = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (poster = state->findChild<QWidget*>(QStringLiteral("sharePoster"))) &&
                (slogan = poster->findChild<QLabel*>(QStringLiteral("shareSlogan"))) &&
                !slogan->size().isEmpty(),
            20000);
        QImage picture(poster->size(), QImage::Format_RGB32);
        {
            QPainter p(&picture);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(QPoint(), poster->size()), LocalPNG::image("ov_mine_share_pic_bg"));
        }
        // Drawn once, as a save draws it: every part of it then stands where it is laid out.
        (void)poster->grab();
        const QRect under(slogan->mapTo(poster, QPoint()), slogan->size());
        double red = 21, black = 21;
        for (int y = under.top(); y <= under.bottom(); y += 2)
            for (int x = under.left(); x <= under.right(); x += 2) {
                const QColor ground = picture.pixelColor(x, y);
                red = std::min(red, contrast(QColor::fromRgba(StyleTheme::red246Color), ground));
                black =
                    std::min(black, contrast(QColor::fromRgba(StyleTheme::black31Color), ground));
            }
        QVERIFY2(red >= 3.0, qPrintable(QString::number(red)));
        QVERIFY2(black >= 4.5, qPrintable(QString::number(black)));
    }

    // A typed password shows one "•" for each character.
    void passwordMask() {
        auto* state = open<MineLoginPageState>(new MineLoginPage);
        QVERIFY(state);
        QList<QLineEdit*> hidden;
        for (QLineEdit* field : state->findChildren<QLineEdit*>())
            if (field->echoMode() == QLineEdit::Password)
                hidden << field;
        QVERIFY(!hidden.isEmpty());
        for (QLineEdit* field : hidden) {
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("abc123"));
            QCOMPARE(field->text(), QStringLiteral("abc123"));
            QCOMPARE(field->displayText(), QString(6, QChar(0x2022)));
        }
    }
};

QTEST_MAIN(TestMineLooks)
#include "test_mine_looks.moc"
