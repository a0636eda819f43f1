#include "hook_doubles.h"

#include "html_body/html_body_builder.h"
#include "html_body/html_body_view.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QtTest>

namespace {

using Kind = HtmlBodyObject::Kind;

QString objectText(const HtmlBodyObject& o) {
    switch (o.kind) {
    case Kind::Image: {
        QString s = QStringLiteral("[img ") + o.src;
        if (!o.cls.isEmpty())
            s += QStringLiteral(" class=") + o.cls + QStringLiteral(" router=") + o.router;
        return s + u']';
    }
    case Kind::Video:
        return (o.locked ? QStringLiteral("[locked ") : QStringLiteral("[video ")) + o.pic + u' ' +
               o.src + u']';
    case Kind::Chip:
        return QStringLiteral("[chip ") + o.text +
               (o.router.isEmpty() ? QString() : QStringLiteral(" router=") + o.router) + u']';
    }
    return {};
}

// The document as one line per block: "|" for a line break inside a block, "*...*" for bold,
// "#" before a heading's text, "<href|...>" for a link, "[...]" for an object, "- " or "1. "
// before a list item, "pre:" before preformatted text.
QString describe(const HtmlBody& body, int basePx) {
    QStringList blocks;
    for (QTextBlock b = body.document->begin(); b.isValid(); b = b.next()) {
        QString line;
        if (const QTextList* list = b.textList())
            line += list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("1. ")
                                                                           : QStringLiteral("- ");
        if (b.blockFormat().nonBreakableLines())
            line += QStringLiteral("pre:");
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            if (cf.objectType() == HtmlBodyBuilder::kObjectType) {
                const int n = cf.property(HtmlBodyBuilder::kObjectIndex).toInt();
                for (int k = 0; k < f.length(); ++k)
                    line += objectText(body.objects.at(size_t(n)));
                continue;
            }
            QString t = f.text();
            t.replace(QChar::LineSeparator, u'|');
            if (cf.fontWeight() >= QFont::Bold)
                t = u'*' + t + u'*';
            if (cf.font().pixelSize() > basePx)
                t = u'#' + t;
            if (cf.isAnchor())
                t = u'<' + cf.anchorHref() + u'|' + t + u'>';
            line += t;
        }
        blocks << line;
    }
    return blocks.join(u'\n');
}

HtmlBodyStyle testStyle(bool post) {
    HtmlBodyStyle s = post ? HtmlBodyStyle::post() : HtmlBodyStyle::article();
    s.font.setPixelSize(15);
    return s;
}

const char* kRouter = R"({"url_str":"homelabelpage??mid=3&name=x","redirect_type":1})";
const char* kRouterEscaped =
    "{&quot;url_str&quot;:&quot;homelabelpage??mid=3&amp;name=x&quot;,&quot;redirect_type&quot;:1}";

} // namespace

class TestHtmlBody : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(Utils::loadJSON());
        ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
    }

    void init() {
        m_hooks = HookDoubles{};
        m_hooks.install();
    }
    void cleanup() { Utils::resetHooks(); }

    void builds_data() {
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, bool post, const QString& html, const QString& e) {
            QTest::newRow(name) << post << html << e;
        };
        row("br and /br are removed", false, "one<br>two</br>three", "onetwothree");
        row("self-closing br breaks", false, "a<br/>b", "a|b");
        row("capital BR stays a break", false, "a<BR>b", "a|b");
        row("paragraphs are blocks", false, "<p>x</p>\n  <p>y</p>", "x\ny");
        row("text after a block", false, "<p>x</p>tail", "x\ntail");
        row("white space collapses", false, "<p>a \n\t  b</p>", "a b");
        row("entities decode", false, "a &lt;b&gt; &amp; c", "a <b> & c");
        row("link wrapping bold", false, "<a href=\"https://e.example/x\"><b>bold</b> tail</a>",
            "<https://e.example/x|*bold*><https://e.example/x| tail>");
        row("link without target", false, "<a>bare</a>", "<|bare>");
        row("h2", false, "<h2>Title</h2><p>body</p>", "#*Title*\nbody");
        row("unordered list", false, "<ul><li>a</li><li>b</li></ul><p>after</p>",
            "- a\n- b\nafter");
        row("ordered list", false, "<ol><li>one</li><li>two</li></ol>", "1. one\n1. two");
        row("pre keeps white space", false, "<pre>x  y\nz</pre><p>p</p>", "pre:x  y|z\np");
        row("script is dropped", false, "<script>alert(1)</script>ok", "ok");
        row("img src with &amp;", false, "<img src=\"https://i.example/a.jpg?x=1&amp;y=2\">",
            "[img https://i.example/a.jpg?x=1&y=2]");
        row("img without scheme", false, "<p>t<img src=\"//i.example/b.jpg\">u</p>",
            "t[img //i.example/b.jpg]u");
        row("img without src", false, "<img>", "[img ]");
        row("routed img", false,
            QStringLiteral("<img class=\"ad\" src=\"https://i.example/ad.jpg\" router=\"%1\">")
                .arg(kRouterEscaped),
            QStringLiteral("[img https://i.example/ad.jpg class=ad router=%1]").arg(kRouter));
        row("span chip inline", false,
            QStringLiteral("see <span class=\"tag\" router=\"%1\"># <b>topic</b></span> now")
                .arg(kRouterEscaped),
            QStringLiteral("see [chip # topic router=%1] now").arg(kRouter));
        row("span chip without text", false, "<span class=\"x\"></span>", "[chip ]");
        row("span without class is text", false, "<span>plain</span> <span class=\"\">e</span>",
            "plain e");
        row("article video", false,
            "<video pic=\"https://i.example/p.jpg\" src=\"https://v.example/a.mp4\"></video>",
            "[video https://i.example/p.jpg https://v.example/a.mp4]");
        row("article video without pic", false, "a<video src=\"https://v.example/a.mp4\"></video>b",
            "ab");
        row("article video without src", false, "<video pic=\"https://i.example/p.jpg\"></video>",
            "[video https://i.example/p.jpg ]");
        row("post video without pic", true, "<video src=\"https://v.example/a.mp4\"></video>",
            "[video  https://v.example/a.mp4]");
        row("post locked video", true, "<video pic=\"https://i.example/p.jpg\" src=\"\"></video>",
            "[locked https://i.example/p.jpg ]");
        row("post locked video without pic", true, "<video></video>", "[locked  ]");
        row("empty", false, "", "");
    }

    void builds() {
        QFETCH(bool, post);
        QFETCH(QString, html);
        QFETCH(QString, expected);
        const HtmlBody body = HtmlBodyBuilder::build(html, testStyle(post));
        QCOMPARE(describe(body, 15), expected);
    }

    void stylesEveryBlockAndLink() {
        const HtmlBody body = HtmlBodyBuilder::build(
            "<p>a</p><h2>h</h2><a href=\"https://e.example\">l</a>", testStyle(false));
        for (QTextBlock b = body.document->begin(); b.isValid(); b = b.next()) {
            const QTextBlockFormat bf = b.blockFormat();
            QCOMPARE(bf.topMargin(), 0.0);
            QCOMPARE(bf.bottomMargin(), 0.0);
            QCOMPARE(bf.lineHeightType(), int(QTextBlockFormat::MinimumHeight));
            QCOMPARE(bf.lineHeight(), 27.0); // 1.8 x 15
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat cf = it.fragment().charFormat();
                const QRgb want = cf.isAnchor() ? 0xFF1967D2 : 0xFF1F1F1F;
                QCOMPARE(cf.foreground().color().rgba(), want);
            }
        }
        const HtmlBody post = HtmlBodyBuilder::build("<p>a</p>", testStyle(true));
        QCOMPARE(post.document->begin().blockFormat().lineHeight(), 32.0); // 2.16 x 15, rounded
    }

    void galleryList_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("resources");
        QTest::newRow("schemes")
            << QStringLiteral(
                   "<img src=\"https://a.example/1.jpg\"><img class=\"x\" "
                   "src=\"http://b.example/2.png\" "
                   "alt=\"y\"><img src=\"data:image/png;base64,AA\"><img src=\"/rel.jpg\">")
            << QStringList{"https://a.example/1.jpg", "http://b.example/2.png"};
        QTest::newRow("scheme-less gives an empty entry")
            << QStringLiteral("<img src=\"//c.example/3.jpg\">") << QStringList{""};
        QTest::newRow("&amp; kept as written")
            << QStringLiteral("<img src=\"https://d.example/4.jpg?x=1&amp;y=2\">")
            << QStringList{"https://d.example/4.jpg?x=1&amp;y=2"};
        QTest::newRow("none") << QStringLiteral("<p>text</p>") << QStringList{};
    }

    void galleryList() {
        QFETCH(QString, html);
        QFETCH(QStringList, resources);
        QCOMPARE(HtmlBodyBuilder::galleryList(html), resources);
    }

    void galleryIndexIsClamped() {
        const QStringList list{"https://a.example/1.jpg", "https://a.example/2.jpg",
                               "https://a.example/2.jpg"};
        QCOMPARE(HtmlBodyBuilder::galleryIndex(list, "https://a.example/2.jpg"), 1);
        QCOMPARE(HtmlBodyBuilder::galleryIndex(list, "https://a.example/x.jpg"), 0);
        QCOMPARE(HtmlBodyBuilder::galleryIndex({}, "https://a.example/x.jpg"), 0);
    }

    void viewTaps_data() {
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("event");
        const QString router = QString::fromLatin1(kRouterEscaped);
        QTest::newRow("chip opens its advert")
            << false << QStringLiteral("<span class=\"t\" router=\"%1\">#tag</span>").arg(router)
            << QStringLiteral("route /homelabelpage/3/x");
        QTest::newRow("advert picture opens its advert")
            << false << QStringLiteral("<img class=\"ad\" src=\"\" router=\"%1\">").arg(router)
            << QStringLiteral("route /homelabelpage/3/x");
        QTest::newRow("chip with a broken router does nothing")
            << false << QStringLiteral("<span class=\"t\" router=\"{oops\">#tag</span>")
            << QString();
        QTest::newRow("picture goes to the gallery")
            << false << QStringLiteral("<img src=\"https://i.example/g.jpg\">")
            << QStringLiteral("image https://i.example/g.jpg");
        QTest::newRow("video opens the player")
            << false
            << QStringLiteral("<video pic=\"https://i.example/p.jpg\" "
                              "src=\"https://v.example/a b.mp4\"></video>")
            << QStringLiteral("route /homeplayerpage/https%3A%2F%2Fi.example%2Fp.jpg/"
                              "https%3A%2F%2Fv.example%2Fa%20b.mp4");
        QTest::newRow("video of another scheme is not played")
            << false
            << QStringLiteral("<video pic=\"https://i.example/p.jpg\" src=\"file:///x\"></video>")
            << QString();
        QTest::newRow("locked video asks")
            << true << QStringLiteral("<video pic=\"https://i.example/p.jpg\"></video>")
            << QStringLiteral("locked");
        QTest::newRow("link opens the browser")
            << false << QStringLiteral("<a href=\"https://e.example/x\">link text here</a>")
            << QStringLiteral("open https://e.example/x");
        QTest::newRow("script link is refused")
            << false << QStringLiteral("<a href=\"javascript:alert(1)\">link text here</a>")
            << QStringLiteral("toast ") + Utils::txt(QStringLiteral("wzcw"));
    }

    void viewTaps() {
        QFETCH(bool, post);
        QFETCH(QString, html);
        QFETCH(QString, event);
        HtmlBodyView view(html, testStyle(post));
        view.onImage = [this](const QString& src) { m_hooks.events << "image " + src; };
        view.onLockedVideo = [this] { m_hooks.events << "locked"; };
        view.resize(400, view.heightForWidth(400));
        view.show();
        QPointF at;
        if (!view.body().objects.empty()) {
            const QRectF r = view.objectRect(0);
            QVERIFY(!r.isEmpty());
            QCOMPARE(view.objectAt(r.center()), 0);
            at = r.center();
        } else {
            // Over the second character of the first line.
            const QTextBlock b = view.document()->begin();
            const QTextLine line = b.layout()->lineAt(0);
            at = QPointF(line.cursorToX(1) + 2, line.y() + line.height() - line.descent() - 4);
        }
        QTest::mouseClick(&view, Qt::LeftButton, {}, at.toPoint());
        QCOMPARE(m_hooks.events, event.isEmpty() ? QStringList{} : QStringList{event});
    }

    void objectsHaveTheirSizes() {
        HtmlBodyStyle style = testStyle(true);
        style.videoWidth = 300;
        HtmlBodyView view("<span class=\"t\"></span><video pic=\"https://i.example/p.jpg\" "
                          "src=\"https://v.example/a.mp4\"></video><video pic=\"\"></video>",
                          style);
        view.resize(400, view.heightForWidth(400));
        // An empty chip keeps the chip's size.
        QVERIFY(view.objectRect(0).width() >= 2 * DesktopExtension::w(8));
        QCOMPARE(view.objectRect(1).width(), 300.0);
        QCOMPARE(view.objectRect(1).height(), std::round(300.0 * 9 / 16));
        QVERIFY(view.objectRect(2).height() > view.objectRect(1).height());
        // A narrower body caps the poster.
        view.resize(200, view.heightForWidth(200));
        QCOMPARE(view.objectRect(1).width(), 200.0);
    }

private:
    HookDoubles m_hooks;
};

QTEST_MAIN(TestHtmlBody)
#include "test_html_body.moc"
