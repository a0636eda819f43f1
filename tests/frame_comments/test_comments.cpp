/*
 * Tests comments at three levels: the rules that work on plain JSON, the item widget built from
 * one comment, and the replies sheet that pages and sends through a local server. Widget cases lay
 * out an item in a shown window and then measure positions, grab pixels or click parts; sheet
 * cases drive the scroll bar and read the server's log to see what was asked. The cases share one
 * server, window and overlay layer, while hooks, recorded routes, request log and faults are reset
 * before each one, because the checks count entries from an empty log.
 */
#include "net_test_support.h"

#include "comments/comment_delegate.h"
#include "comments/comment_item.h"
#include "comments/replies_sheet.h"
#include "core/reading_routes.h"
#include "images/netimage_tool.h"
#include "inputs/input_container.h"
#include "lists/easy_pull_refresh.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/pull_refresh_base.h"
#include "lists/refresh_list_view.h"
#include "overlays/overlay_layer.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"
#include "widgets/tap_box.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace NetTest;

namespace {

constexpr const char* kReplies = "/api/contents/list_reply_comments_v1";

// Gives a JSON string without its quotes and dumps other values, so an id reads the same whether
// it was sent as 777 or as "777".
QString str(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>())
                         : QString::fromStdString(v.dump());
}

// Count is how many sub-replies the comment carries and total is what the server claims. The two
// are independent, so withReplies(4, 12) holds four replies with coids 10 to 13 under a stated
// count of 12.
Json withReplies(int count, qint64 total) {
    Json c = {{"coid", 1}, {"author", "a"}, {"text", "t"}, {"reply_ct", total}};
    c["items"] = Json::array();
    for (int i = 0; i < count; ++i)
        c["items"].push_back({{"coid", 10 + i}, {"author", "r"}, {"text", "x"}});
    return c;
}

// The head comment of the fixture with 20 replies, as the comments list gives it.
std::shared_ptr<Json> fixtureHead() {
    // The ids matter to the sheet cases: the page requests and a plain send must carry this coid,
    // and both must carry this article as cid.
    return std::make_shared<Json>(Json{{"coid", ReadingRoutes::kFirstCoid + 1},
                                       {"cid", ReadingRoutes::kArticle},
                                       {"author", "林小雨"},
                                       {"member", {{"nickname", "林小雨"}, {"aff", 81001}}},
                                       {"text", "head"},
                                       {"like_num", 3},
                                       {"is_like", 0}});
}

} // namespace

class TestComments : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(Utils::loadJSON());
        m_server = startServer(StandinServer::Options{.lines = 1});
        QVERIFY(m_server);
        m_box = openSettingsBox(m_dir);
        AppGlobal::currentLine = q(m_server->lineUrl(0));
        ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
        m_window = std::make_unique<QWidget>();
        m_window->resize(1138, 761);
        m_window->show();
        OverlayLayer::instance().install(m_window.get());
    }

    // The overlay layer is detached before its window is destroyed, and the global settings
    // pointer is cleared before m_box goes with the test object.
    void cleanupTestCase() {
        OverlayLayer::instance().install(nullptr);
        m_window.reset();
        AppGlobal::settingsBox = nullptr;
        m_server.reset();
    }

    // Qt Test runs this before each test function and each data row. Hooks are reset before the
    // route recorder is put in, otherwise the reset would remove it.
    void init() {
        Utils::resetHooks();
        m_routes.clear();
        Utils::hooks().jumpRoute = [this](QWidget*, const QString& route) { m_routes << route; };
        m_server->log().clear();
        m_server->faults().clearAll();
    }

    void moreLine_data() {
        QTest::addColumn<int>("replies");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("more");
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("three") << 3 << 3 << false;
        QTest::newRow("four") << 4 << 3 << true;
    }

    // The stated total stays 12 while the carried replies vary, which shows what decides the line:
    // three carried replies give no "more" line although the server claims 12, and a fourth one
    // brings it up with three replies still shown.
    void moreLine() {
        QFETCH(int, replies);
        QFETCH(int, shown);
        QFETCH(bool, more);
        const Json c = withReplies(replies, 12);
        QCOMPARE(int(CommentRules::shownReplies(c, CommentKind::Content).size()), shown);
        QString expected = Utils::txt(QStringLiteral("ckqbhf"));
        // The text table entry holds a 0 as the place for the number, so the expected text is that
        // entry with 12 in its place.
        expected.replace(u'0', QStringLiteral("12"));
        QCOMPARE(CommentRules::moreText(c, CommentKind::Content), more ? expected : QString());
        CommentItem item(std::make_shared<Json>(c), {.kind = CommentKind::Content});
        QCOMPARE(item.shownReplyCount(), shown);
        QCOMPARE(item.moreLine() != nullptr, more);
    }

    // The server's count as the "more" line shows it: a number past any integer's range, or no
    // number at all, is read without undefined behaviour.
    void outsizedReplyCount_data() {
        // Fractions are cut, not rounded (12.9 gives 12), values beyond the range stop at the
        // nearest limit of qint64, and NaN counts as 0. A plain cast from double would be
        // undefined for the last four rows.
        QTest::addColumn<double>("count");
        QTest::addColumn<qint64>("shown");
        QTest::newRow("fraction") << 12.9 << qint64(12);
        QTest::newRow("1e30") << 1e30 << std::numeric_limits<qint64>::max();
        QTest::newRow("-1e30") << -1e30 << std::numeric_limits<qint64>::min();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                                  << std::numeric_limits<qint64>::max();
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    }

    void outsizedReplyCount() {
        QFETCH(double, count);
        QFETCH(qint64, shown);
        // Four carried replies make sure the "more" line exists; its count is then overwritten
        // with the double under test.
        Json c = withReplies(4, 0);
        c["reply_ct"] = count;
        QString expected = Utils::txt(QStringLiteral("ckqbhf"));
        expected.replace(u'0', QString::number(shown));
        CommentItem item(std::make_shared<Json>(c), {.kind = CommentKind::Content});
        QVERIFY(item.moreLine());
        QStringList texts;
        // The number is looked for among the labels inside the line, so the check does not depend
        // on which label holds it. On failure the texts that were found are printed.
        for (const QLabel* label : item.moreLine()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains(expected), qPrintable(texts.join(u'|')));
    }

    // Applying a like toggles it: 0 with 5 likes becomes 1 with 6, and a second call brings the
    // count back to 5. A comment marked as liked with a count of 0 contradicts itself, so settling
    // raises it to 1 first; taking the like back then ends at 0 and not at -1.
    void likeRules() {
        Json c = {{"is_like", 0}, {"like_num", 5}};
        CommentRules::applyLike(c);
        QCOMPARE(c["is_like"].get<int>(), 1);
        QCOMPARE(c["like_num"].get<qint64>(), qint64(6));
        CommentRules::applyLike(c);
        QCOMPARE(c["like_num"].get<qint64>(), qint64(5));
        Json stale = {{"is_like", 1}, {"like_num", 0}};
        CommentRules::settleLikeCount(stale);
        QCOMPARE(stale["like_num"].get<qint64>(), qint64(1));
        CommentRules::applyLike(stale);
        QCOMPARE(stale["like_num"].get<qint64>(), qint64(0));
    }

    // A picture that fits keeps its size, and a wider one shrinks in proportion: 300 by 150 in 200
    // becomes 200 by 100. Without a width the result is a square, 100 by 100 where there is room
    // and 50 by 50 when only 50 is available, even with a height of 0.
    void advertSize_data() {
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::addColumn<double>("available");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("fits") << 300 << 150 << 500.0 << QSizeF(300, 150);
        QTest::newRow("narrower") << 300 << 150 << 200.0 << QSizeF(200, 100);
        QTest::newRow("no width") << 0 << 100 << 500.0 << QSizeF(100, 100);
        QTest::newRow("no width, narrow") << 0 << 0 << 50.0 << QSizeF(50, 50);
    }

    void advertSize() {
        QFETCH(int, tw);
        QFETCH(int, th);
        QFETCH(double, available);
        QFETCH(QSizeF, size);
        QCOMPARE(CommentRules::advertSize({{"thumb_width", tw}, {"thumb_height", th}}, available),
                 size);
    }

    // The author's row: a verified author has the red mark after the name, an official one the
    // badge on the three-stop gradient (its middle is the middle stop, 0xFF002D).
    // In a list of comments, what stands on a comment's picture (a video's play mark, an
    // advert's label) is drawn over the picture, as the item shows it.
    void marksStandOnTheirPictures() {
        // Types 2 and 3 are the video and the advert. The label "ads_url" is present in both, so
        // the two rows differ in id and type only.
        const auto comment = [](int id, int type) {
            Json c = {{"id", id}, {"comment", "有图"}, {"member", {{"nickname", "作者"}}}};
            c["medias"] = Json::array({{{"media_url", "https://127.0.0.1:9/m" + std::to_string(id)},
                                        {"cover", "https://127.0.0.1:9/c" + std::to_string(id)},
                                        {"thumb_width", 300},
                                        {"thumb_height", 150},
                                        {"ads_url", "https://www.orvane.net/"},
                                        {"type", type}}});
            return c;
        };
        const std::vector<Json> rows = {comment(1, 2), comment(2, 3)};
        // The loader answers at once from a fixed copy of the rows and reports the end, so the
        // list does not depend on the server.
        auto* list =
            new PagedList([rows](int, QObject*, std::function<void(PagedList::Page)> done) {
                PagedList::Page page;
                page.ok = true;
                page.rows = rows;
                page.end = true;
                done(std::move(page));
            });
        PagedListWidget widget(
            list,
            [](RefreshListView* view) {
                return new CommentDelegate(view, {.kind = CommentKind::Post},
                                           DesktopExtension::wi(13));
            },
            {}, m_window.get());
        // The list was created without a parent; this makes the widget on the stack its owner, so
        // both go away at the end of the case.
        list->setParent(&widget);
        widget.setGeometry(0, 0, 700, 700);
        widget.show();
        list->load();
        RefreshListView* view = widget.listView();
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 2, 10000);
        auto* delegate = qobject_cast<CommentDelegate*>(view->itemDelegate());
        QVERIFY(delegate);
        // This is what the list really painted. Below, it is compared with what each mark paints
        // on its own, so a mark hidden under its picture shows up as differing pixels.
        const QImage shown = view->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            QRect where;
            // The delegate fills in the item's rectangle within the viewport, which is needed to
            // turn a position inside the item into one in the grabbed image.
            CommentItem* item = delegate->itemAt(view->model()->index(row, 0), &where);
            QVERIFY(item);
            auto* tool = item->findChild<NetImageTool*>();
            QVERIFY(tool);
            const QObjectList& parts = tool->parentWidget()->children();
            int marks = 0;
            // Qt stacks sibling widgets in the order of the children list, later ones on top. The
            // widgets after the picture are therefore the ones that must appear over it.
            for (qsizetype i = parts.indexOf(tool) + 1; i < parts.size(); ++i) {
                auto* mark = qobject_cast<QWidget*>(parts.at(i));
                if (!mark)
                    continue;
                ++marks;
                const QImage own = mark->grab().toImage();
                const QPoint at = where.topLeft() + mark->mapTo(item, QPoint());
                int opaque = 0, same = 0;
                for (int y = 0; y < own.height(); ++y)
                    for (int x = 0; x < own.width(); ++x) {
                        const QColor want = own.pixelColor(x, y);
                        // A translucent pixel mixes with the picture beneath and has no fixed
                        // colour to compare, so only fully opaque ones count.
                        if (want.alpha() < 255)
                            continue;
                        ++opaque;
                        const QColor got = shown.pixelColor(at + QPoint(x, y));
                        // Each colour channel may differ by up to 23 steps before the pixel counts
                        // as different.
                        same += qAbs(got.red() - want.red()) < 24 &&
                                qAbs(got.green() - want.green()) < 24 &&
                                qAbs(got.blue() - want.blue()) < 24;
                    }
                QVERIFY2(opaque > 20, qPrintable(QStringLiteral("row %1").arg(row)));
                // Nine of ten opaque pixels must match: a mark with 200 of them needs at least
                // 180. The check before it rejects a mark with hardly any opaque pixels, which
                // would prove little.
                QVERIFY2(same * 10 >= opaque * 9,
                         qPrintable(QStringLiteral("row %1: %2 of %3 pixels of its mark")
                                        .arg(row)
                                        .arg(same)
                                        .arg(opaque)));
            }
            QCOMPARE(marks, 1);
        }
    }

    void authorRowMarks_data() {
        QTest::addColumn<int>("auth");
        QTest::addColumn<int>("official");
        QTest::newRow("plain") << 0 << 0;
        QTest::newRow("verified") << 1 << 0;
        QTest::newRow("official") << 0 << 1;
        QTest::newRow("both") << 1 << 1;
    }

    // The verified mark and the official badge are independent of each other, so the "both" row
    // must show the two together.
    void authorRowMarks() {
        QFETCH(int, auth);
        QFETCH(int, official);
        Json c = {{"coid", 1}, {"author", "作者"}, {"text", "t"}};
        c["member"] = {
            {"nickname", "作者"}, {"aff", 5}, {"auth_status", auth}, {"is_official", official}};
        auto* item = shownItem(c, {.kind = CommentKind::Content});
        auto* name = item->findChild<QLabel*>(QStringLiteral("commentAuthor"));
        QVERIFY(name);
        auto* mark = item->findChild<QWidget*>(QStringLiteral("verifiedMark"));
        // The mark may be missing or merely hidden for an unverified author; both count as not
        // shown.
        QCOMPARE(mark != nullptr && mark->isVisible(), auth == 1);
        if (mark) {
            // Both positions are mapped to the item, as the mark and the name need not share a
            // parent. The mark's left edge may touch the name's right edge but not overlap it.
            QVERIFY(mark->mapTo(item, QPoint()).x() >=
                    name->mapTo(item, QPoint(name->width(), 0)).x());
            QCOMPARE(mark->width(), DesktopExtension::wi(14));
        }
        QLabel* badge = nullptr;
        // The badge is found by its text.
        for (QLabel* l : item->findChildren<QLabel*>())
            if (l->text() == Utils::txt(QStringLiteral("gfang")))
                badge = l;
        QCOMPARE(badge != nullptr, official == 1);
        if (badge) {
            const QImage shown = badge->grab().toImage();
            // Samples the horizontal middle, one pixel below the top edge. The limits leave some
            // room around 0xFF002D: red 255 is above 224, green 0 below 32 and blue 45 below 72.
            const QColor middle = shown.pixelColor(shown.width() / 2, 1);
            QVERIFY2(middle.red() > 0xE0 && middle.green() < 0x20 && middle.blue() < 0x48,
                     qPrintable(middle.name()));
        }
        delete item;
    }

    // A comment's pictures, video or advert start at the body's left edge: the tiles keep their
    // places three to a row however few there are.
    void mediaStartsAtTheBodysLeft_data() {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("type");
        QTest::newRow("one picture") << 1 << 1;
        QTest::newRow("two pictures") << 2 << 1;
        QTest::newRow("four pictures") << 4 << 1;
        QTest::newRow("video") << 1 << 2;
        QTest::newRow("advert") << 1 << 3;
    }

    void mediaStartsAtTheBodysLeft() {
        QFETCH(int, pictures);
        QFETCH(int, type);
        Json c = {{"id", 1}, {"comment", "有图"}, {"member", {{"nickname", "作者"}}}};
        c["medias"] = Json::array();
        for (int i = 0; i < pictures; ++i)
            c["medias"].push_back({{"media_url", "https://127.0.0.1:9/p" + std::to_string(i)},
                                   {"cover", ""},
                                   {"thumb_width", 300},
                                   {"thumb_height", 100},
                                   {"type", type}});
        auto* item = shownItem(c, {.kind = CommentKind::Post});
        auto* text = item->findChild<QLabel*>(QStringLiteral("commentText"));
        auto* media = item->findChild<QWidget*>(QStringLiteral("commentMedia"));
        QVERIFY(text && media);
        // The text's left edge, in the item's coordinates, is the reference for the media block
        // and for the first tile of each row.
        const int left = text->mapTo(item, QPoint()).x();
        QCOMPARE(media->mapTo(item, QPoint()).x(), left);
        if (type == 1) {
            // Three tiles and the two gaps between them fill the media width, also when there are
            // fewer than three pictures. With one picture the tile still gets a third, not the
            // whole width.
            const double side = (item->mediaWidth() - 2 * DesktopExtension::wi(5)) / 3;
            QList<TapBox*> tiles = media->findChildren<TapBox*>(Qt::FindDirectChildrenOnly);
            QCOMPARE(tiles.size(), pictures);
            // The order in which child widgets are found says nothing about where they stand, so
            // the tiles are sorted by row and then by column before they are numbered.
            std::sort(tiles.begin(), tiles.end(), [item](TapBox* a, TapBox* b) {
                const QPoint pa = a->mapTo(item, QPoint()), pb = b->mapTo(item, QPoint());
                return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
            });
            for (int i = 0; i < pictures; ++i) {
                const QPoint at = tiles.at(i)->mapTo(item, QPoint());
                // Tile i belongs in column i % 3: the fourth picture, i = 3, is back at the left
                // edge in a second row. One pixel of difference is allowed because side is a
                // fraction while widgets stand on whole pixels.
                QVERIFY2(qAbs(at.x() - (left + (i % 3) * (side + DesktopExtension::wi(5)))) <= 1,
                         qPrintable(QStringLiteral("tile %1 at %2").arg(i).arg(at.x())));
            }
        }
        delete item;
    }

    // The body (text, quote, footer) replies; the name and the sub-reply box's padding take no
    // tap, and the box's own parts take theirs.
    void onlyTheBodyReplies_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("replyId");
        QTest::newRow("name") << "name" << QString();
        QTest::newRow("sub-reply box padding") << "box padding" << QString();
        QTest::newRow("text") << "text"
                              << "1";
        QTest::newRow("time") << "time"
                              << "1";
    }

    // Clicks one part of the item and compares the ids handed to onReply. An empty replyId means
    // that the tap must not reply at all.
    void onlyTheBodyReplies() {
        QFETCH(QString, target);
        QFETCH(QString, replyId);
        QStringList replied;
        CommentItemOptions o;
        o.kind = CommentKind::Content;
        o.onReply = [&replied](const QString&, const QString& id) { replied << id; };
        // The toggle returns whether the panel was open. False lets the tap go on to reply instead
        // of being used up by closing the panel.
        o.inputToggle = [](bool) { return false; };
        auto* item = shownItem(withReplies(4, 9), o);
        QWidget* part = nullptr;
        QPoint at;
        if (target == u"name") {
            part = item->findChild<QLabel*>(QStringLiteral("commentAuthor"));
        } else if (target == u"box padding") {
            // The grey box around the sub-replies: a point in its top padding.
            QVERIFY(item->moreLine());
            part = item->moreLine()->parentWidget();
            at = QPoint(part->width() / 2, 2);
        } else if (target == u"text") {
            part = item->findChild<QLabel*>(QStringLiteral("commentText"));
        } else {
            part = item->findChild<QLabel*>(QStringLiteral("commentTime"));
        }
        QVERIFY(part);
        // Parts without a point of their own are clicked near their left edge at half height; the
        // smaller of 6 and half the width keeps the point inside a very narrow label. The padding
        // point has y = 2, so it is not null and stays as set.
        if (at.isNull())
            at = QPoint(std::min(6, part->width() / 2), part->height() / 2);
        // The point must be on the part itself. With a child under it the click would still go to
        // the part, and the test would then pass or fail for a place no user could tap that way.
        QCOMPARE(part->childAt(at), nullptr);
        QTest::mouseClick(part, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(replied, replyId.isEmpty() ? QStringList() : QStringList{replyId});
        delete item;
    }

    // The chip of a sub-reply stands two spaces after the end of its text: on the same line
    // after a short text, after the last line of one that wraps.
    void subReplyChipFollowsItsText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << "x";
        QTest::newRow("wrapping") << QStringLiteral("很长的一段回复文字，").repeated(8);
    }
    void subReplyChipFollowsItsText() {
        QFETCH(QString, text);
        Json comment = withReplies(4, 9);
        // Only the first sub-reply gets the text under test, the others keep "x". The search below
        // therefore has to pick the first one's labels.
        comment["items"][0]["text"] = text.toStdString();
        auto* item = shownItem(comment, {.kind = CommentKind::Content});
        QVERIFY(item->moreLine());
        QWidget* box = item->moreLine()->parentWidget();
        QLabel* chip = nullptr;
        QLabel* name = nullptr;
        // Keeps the topmost chip and the topmost author label in the box, which belong to the
        // first sub-reply. Positions are compared because the order of findChildren does not
        // promise that.
        for (QLabel* label : box->findChildren<QLabel*>()) {
            const int top = label->mapTo(box, QPoint()).y();
            if (label->text() == Utils::txt(QStringLiteral("hf")) &&
                (!chip || top < chip->mapTo(box, QPoint()).y()))
                chip = label;
            if (label->text() == QStringLiteral("r：") &&
                (!name || top < name->mapTo(box, QPoint()).y()))
                name = label;
        }
        QVERIFY(chip && name);
        const QRect chipAt(chip->mapTo(box, QPoint()), chip->size());
        const QRect nameAt(name->mapTo(box, QPoint()), name->size());
        // The metrics come from the style the expected position is calculated with, size 15; a
        // different font would shift the chip's expected place.
        const QFontMetrics metrics(
            StyleTheme::font({.size = 15, .color = QColor::fromRgba(StyleTheme::gray102Color)})
                .font());
        const int textWidth = metrics.horizontalAdvance(text);
        const int line = metrics.height();
        QVERIFY(chipAt.right() < box->width());
        if (text.size() == 1) {
            // QRect::right() is the last pixel inside the rectangle, so the text starts one
            // further on. The chip then follows after the text's width and two spaces, give or
            // take 2 pixels.
            const int expected = nameAt.right() + 1 + textWidth + metrics.horizontalAdvance("  ");
            QVERIFY2(std::abs(chipAt.left() - expected) <= 2,
                     qPrintable(QStringLiteral("chip at %1, text ends at %2")
                                    .arg(chipAt.left())
                                    .arg(expected)));
            // The chip's middle may be at most half a line away from the middle of the first line,
            // which keeps it on that line.
            QVERIFY(std::abs(chipAt.center().y() - (nameAt.top() + line / 2)) <= line / 2);
        } else {
            // Below the text's first line, and not at the right end of the box.
            QVERIFY(chipAt.top() > nameAt.top() + line / 2);
            QVERIFY(chipAt.right() < box->width() - metrics.horizontalAdvance("  "));
        }
        delete item;
    }

    // With the panel open a tap on "more" only closes it; without a toggle it does nothing.
    void moreTapWaitsForTheClosedPanel() {
        // The stub works like a real toggle: it stores the wanted state and returns the former
        // one. The first tap finds the panel open and opens no sheet; the second gets false and
        // opens one.
        bool open = true;
        int sheets = 0;
        CommentItemOptions o;
        o.inputToggle = [&open](bool want) {
            const bool was = open;
            open = want;
            return was;
        };
        o.onMore = [&sheets](const std::shared_ptr<Json>&, const QString&) { ++sheets; };
        CommentItem item(std::make_shared<Json>(withReplies(4, 9)), o);
        item.tapMore();
        QCOMPARE(sheets, 0);
        item.tapMore();
        QCOMPARE(sheets, 1);
        // onMore is still set here, so a tap that ignored the empty toggle would raise the count
        // to 2. The jump must likewise leave no recorded route.
        o.inputToggle = {};
        CommentItem bare(std::make_shared<Json>(withReplies(4, 9)), o);
        bare.tapMore();
        bare.jumpCenterPage(5);
        QCOMPARE(sheets, 1);
        QVERIFY(m_routes.isEmpty());
    }

    // The like answer writes the shared map, also after a list replaced the item.
    void likeWritesTheSharedMap() {
        auto map = std::make_shared<Json>(Json{{"coid", ReadingRoutes::kFirstCoid + 5},
                                               {"author", "a"},
                                               {"like_num", 4},
                                               {"is_like", 0}});
        auto* item = new CommentItem(map, {.kind = CommentKind::Content}, m_window.get());
        item->like();
        // The answer arrives through the event loop, so the map is polled. The label is waited for
        // separately, as it may change after the map.
        QTRY_COMPARE((*map)["is_like"].get<int>(), 1);
        QCOMPARE((*map)["like_num"].get<qint64>(), qint64(5));
        QTRY_COMPARE(item->likeCount()->text(), QStringLiteral("5"));
        const auto log = m_server->log().entriesFor("/api/contents/like_comment");
        // One tap gives one request, and it names the comment's own coid.
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(str(log[0]["params"]["coid"]), QString::number(ReadingRoutes::kFirstCoid + 5));
        delete item;
    }

    // Dragged to its end by the list's own scroll bar, the sheet asks pages 2 and 3 once each and
    // stops at the empty page 3; the head comment leads the rows.
    void sheetPagesByTheScrollBar() {
        // Opening waits until the list has finished loading, so the header and the first rows can
        // be checked directly.
        RepliesSheet* sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->hint(), Utils::txt(QStringLiteral("hf")) + QStringLiteral("@林小雨"));
        QVERIFY(sheet->listWidget()->header()->findChild<CommentItem*>());
        // Each reply is drawn in its own row, under the head comment.
        RefreshListView* view = sheet->listWidget()->listView();
        // The whole window is grabbed, so each row's rectangle has to be moved from viewport to
        // window coordinates before its pixels are read.
        const QImage shown = m_window->grab().toImage();
        for (int row : {0, 1}) {
            QRect rect = view->visualRect(view->model()->index(row, 0));
            QVERIFY(view->viewport()->rect().contains(rect.topLeft()));
            rect.moveTopLeft(view->viewport()->mapTo(m_window.get(), rect.topLeft()));
            // Counts dark pixels in every second column. More than 100 of them means that
            // something was drawn in the row; an empty or blank row stays below.
            int inked = 0;
            for (int y = rect.top(); y < std::min(rect.bottom(), shown.height()); ++y)
                for (int x = rect.left(); x < std::min(rect.right(), shown.width()); x += 2)
                    inked += qGray(shown.pixel(x, y)) < 128;
            QVERIFY2(inked > 100, qPrintable(QStringLiteral("row %1").arg(row)));
        }
        QScrollBar* bar = sheet->listWidget()->listView()->verticalScrollBar();
        // Each poll scrolls to the end again, because the maximum grows when a page adds rows. The
        // comma expression does the scrolling and then yields the footer's state.
        QTRY_VERIFY_WITH_TIMEOUT(
            (bar->setValue(bar->maximum()), footer(sheet)->footerState() == PullState::NoMore),
            20000);
        QCOMPARE(sheet->list()->model()->size(), 20);
        // Leaves the end and returns to it after the empty page. The 300 ms give a mistaken
        // further request time to reach the log before the pages are compared.
        bar->setValue(0);
        bar->setValue(bar->maximum());
        QTest::qWait(300);
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2, 3}));
        const Json last = m_server->log().entriesFor(kReplies).back()["params"];
        QCOMPARE(str(last["coid"]), QString::number(ReadingRoutes::kFirstCoid + 1));
        QCOMPARE(str(last["cid"]), QString::number(ReadingRoutes::kArticle));
        sheet->closeSheet();
    }

    // A failed later page gives the body over to the retry view; its tap asks the same page
    // again, once, and the rows then hold both pages.
    void sheetFailedPageShowsTheRetry() {
        // Page 2 answers once with an array where an object is expected, so the first ask fails
        // and the repeated one succeeds.
        Fault broken = Fault::of(Fault::Kind::TopLevelArray);
        broken.page = 2;
        broken.times = 1;
        m_server->faults().set(kReplies, broken);
        RepliesSheet* sheet = openSheet();
        QVERIFY(sheet);
        QScrollBar* bar = sheet->listWidget()->listView()->verticalScrollBar();
        // Scrolled to the end until it asks (page 1 may still be on its way); the rows that
        // come back in place of the error view stand at their end.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->listWidget()->shown() == PagedListWidget::Shown::Error ||
                                     (bar->setValue(bar->maximum()), false),
                                 10000);
        // The retry view is one tap target.
        QTest::mouseClick(sheet->listWidget()->current(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(sheet->list()->model()->size(), 20, 10000);
        QCOMPARE(sheet->listWidget()->shown(), PagedListWidget::Shown::Rows);
        // The second 2 is the retry. A restart from the top would show as another 1, and a double
        // ask as a third 2.
        QCOMPARE(pagesAsked(), (std::vector<int>{1, 2, 2}));
        sheet->closeSheet();
    }

    void sheetSendsReplies() {
        auto head = fixtureHead();
        auto* sheet = RepliesSheet::open(m_window.get(), CommentKind::Content, head,
                                         QString::number(ReadingRoutes::kArticle));
        QTRY_VERIFY(!sheet->list()->isLoading());
        // Gives later pages that the sheet asks by itself time to go out before the requests are
        // counted.
        QTest::qWait(200);
        // The sheet may still ask its later pages by itself; a reload would ask page 1.
        const auto firstPages = [this] {
            // Counts only requests for page 1, since those tell a reload from ordinary paging.
            const auto log = m_server->log().entriesFor(kReplies);
            return std::count_if(log.begin(), log.end(),
                                 [](const Json& e) { return str(e["params"]["page"]) == "1"; });
        };
        const auto pages = firstPages();
        // Empty text must not be sent. The short wait lets a wrong request arrive before the log
        // is checked.
        sheet->send(QString());
        QTest::qWait(100);
        QVERIFY(m_server->log().entriesFor("/api/contents/create_comment").empty());
        // Choosing a reply target holds for one send. "好的" goes to 777 and clears the target, so
        // "同意" falls back to the head comment.
        sheet->onReply(QStringLiteral("回复@x"), QStringLiteral("777"));
        QVERIFY(sheet->isReply());
        sheet->send(QStringLiteral("好的"));
        QVERIFY(!sheet->isReply());
        sheet->send(QStringLiteral("同意"));
        QTRY_COMPARE(m_server->log().entriesFor("/api/contents/create_comment").size(), size_t(2));
        // The two sends travel on their own connections: the server may get them in either order.
        QMap<QString, QString> coidOf;
        // Stores the coid under the text that was sent, so the checks do not depend on the order
        // of arrival.
        for (const Json& e : m_server->log().entriesFor("/api/contents/create_comment")) {
            QCOMPARE(str(e["params"]["cid"]), QString::number(ReadingRoutes::kArticle));
            coidOf[str(e["params"]["text"])] = str(e["params"]["coid"]);
        }
        QCOMPARE(coidOf.value(QStringLiteral("好的")), QStringLiteral("777"));
        QCOMPARE(coidOf.value(QStringLiteral("同意")),
                 QString::number(ReadingRoutes::kFirstCoid + 1));
        // The list is not reloaded after a send.
        QCOMPARE(firstPages(), pages);
        sheet->closeSheet();
    }

private:
    // An item laid out at a comment column's width in the shown window.
    CommentItem* shownItem(const Json& comment, CommentItemOptions options) {
        // The window is the parent, but callers delete the item themselves so that it does not lie
        // over the next case's widgets. The height is asked for the same 600 the item is given,
        // and the events are processed so that the layout is settled before positions are read.
        auto* item =
            new CommentItem(std::make_shared<Json>(comment), std::move(options), m_window.get());
        item->resize(600, item->heightForWidth(600));
        item->show();
        QCoreApplication::processEvents();
        return item;
    }

    RepliesSheet* openSheet() {
        auto* sheet = RepliesSheet::open(m_window.get(), CommentKind::Content, fixtureHead(),
                                         QString::number(ReadingRoutes::kArticle));
        // Gives null when the first load has not ended within 10 seconds, so callers must check
        // the result before using it.
        if (!sheet || !QTest::qWaitFor([sheet] { return !sheet->list()->isLoading(); }, 10000))
            return nullptr;
        return sheet;
    }

    // The footer's state is reached through two nested containers of the list widget.
    static PullRefreshBase* footer(RepliesSheet* sheet) {
        return sheet->listWidget()->container()->container();
    }

    // Lists the requested pages in the order they reached the server, repeats included. This
    // relies on init() having emptied the log, otherwise pages of earlier cases would be counted
    // too.
    std::vector<int> pagesAsked() {
        std::vector<int> pages;
        for (const Json& e : m_server->log().entriesFor(kReplies))
            pages.push_back(str(e["params"]["page"]).toInt());
        return pages;
    }

    std::unique_ptr<StandinServer> m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    std::unique_ptr<QWidget> m_window;
    // Filled by the hook that init() installs, which holds a pointer to this object.
    QStringList m_routes;
};

QTEST_MAIN(TestComments)
#include "test_comments.moc"
