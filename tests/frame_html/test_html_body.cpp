/*
 * Turns HTML text into documents with HtmlBodyBuilder and HtmlBodyView and compares the blocks,
 * objects, clicks, sizes and paints that come out. Short texts are compared as strings that
 * describe() makes from the built body; long ones by their words, rectangles and counts, after
 * waiting for the worker's build and then for the sliced layout. initTestCase() starts what the
 * cases share, a local picture server, the pools and the image cache box, and cleanupTestCase()
 * takes it down once the picture jobs have ended. init() renews the hook doubles, whose event list
 * records what a click led to.
 */
#include "hook_doubles.h"
#include "image_test_support.h"
#include "net_test_support.h"

#include "html_body/html_body_builder.h"
#include "html_body/html_body_view.h"
#include "images/image_cache.h"
#include "images/image_request_async.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/screen_scaler.h"
#include "util/worker_pool.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QThreadPool>
#include <QtTest>

namespace {

using Kind = HtmlBodyObject::Kind;

// Separators are written even when a field is empty, so a locked video with neither picture nor
// source reads "[locked  ]" with two blanks. The expected strings rely on that count.
QString objectText(const HtmlBodyObject& o) {
    switch (o.kind) {
    case Kind::Image: {
        QString s = QStringLiteral("[img ") + o.src;
        // Class and router are written as a pair: a picture without a class shows neither, so its
        // router would go unseen here.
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
    // Reached only by a kind outside the three above; with no default in the switch, a compiler
    // can warn when a kind is added and not handled.
    return {};
}

// The document as one line per block: "|" for a line break inside a block, "*...*" for bold,
// "#" before a heading's text, "<href|...>" for a link, "[...]" for an object, "- " or "1. "
// before a list item, "pre:" before preformatted text.
QString describe(const HtmlBody& body, int basePx) {
    // Blocks are collected in document order, and an empty block still adds an empty line, so a
    // stray paragraph shows up as a difference.
    QStringList blocks;
    for (QTextBlock b = body.document->begin(); b.isValid(); b = b.next()) {
        QString line;
        // The mark tells only the list's style, not the item's place, so the second item of an
        // ordered list also reads "1. ".
        if (const QTextList* list = b.textList())
            line += list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("1. ")
                                                                           : QStringLiteral("- ");
        if (b.blockFormat().nonBreakableLines())
            line += QStringLiteral("pre:");
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            // Objects are known by the builder's own format type, and the property on the
            // character leads to the entry in body.objects.
            if (cf.objectType() == HtmlBodyBuilder::kObjectType) {
                const int n = cf.property(HtmlBodyBuilder::kObjectIndex).toInt();
                // A fragment covers neighbouring characters of equal format, so the text is
                // written once per character; an object character inserted twice would show twice.
                for (int k = 0; k < f.length(); ++k)
                    line += objectText(body.objects.at(size_t(n)));
                continue;
            }
            QString t = f.text();
            t.replace(QChar::LineSeparator, u'|');
            // The marks are put on from the inside out: bold, then size, then link. A bold heading
            // therefore reads "#*Title*", and bold in a link "<href|*bold*>".
            if (cf.fontWeight() >= QFont::Bold)
                t = u'*' + t + u'*';
            // A heading is recognised only by being larger than basePx, so callers must pass the
            // pixel size the body was built with; a smaller value would mark plain text as
            // headings.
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

// The font size is fixed at 15 pixels because the line heights of 27 and 32 and the base size
// given to describe() are worked out from it.
HtmlBodyStyle testStyle(bool post) {
    HtmlBodyStyle s = post ? HtmlBodyStyle::post() : HtmlBodyStyle::article();
    s.font.setPixelSize(15);
    return s;
}

// The words of the document's text, in order, objects and breaks counting as blanks.
QStringList words(const QTextDocument* doc) {
    // An object becomes a blank rather than nothing, so the words on its two sides stay two words.
    QString text = doc->toPlainText();
    text.replace(QChar::ObjectReplacementCharacter, u' ');
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// A body of `depth` elements, each inside the one before, each starting with a word of its own;
// with `closed`, every one is closed at the end.
QString nested(int depth, bool closed, QStringList* expected) {
    // Block and inline tags are mixed and repeat after twelve: element 14 takes tags[14 % 12], an
    // "i" inside the "b" of element 13. Deep bodies thus keep opening blocks inside inline
    // elements.
    static const char* const tags[] = {"div", "b",          "i",       "span", "em",  "p",
                                       "u",   "blockquote", "section", "li",   "pre", "strong"};
    static const int count = int(std::size(tags));
    QString html;
    for (int i = 0; i < depth; ++i) {
        html += u'<' + QLatin1String(tags[i % count]) + u'>';
        // The blank after the word keeps it apart from the next element's word, which would
        // otherwise join it when the next tag is an inline one.
        html += QStringLiteral("w%1 ").arg(i);
        *expected << QStringLiteral("w%1").arg(i);
    }
    // Closing tags run from the innermost element outwards, the exact mirror of the opening order.
    // The words go to expected either way, since closing must not change the text.
    if (closed)
        for (int i = depth - 1; i >= 0; --i)
            html += QStringLiteral("</") + QLatin1String(tags[i % count]) + u'>';
    return html;
}

// `paragraphs` paragraphs of `perParagraph` words, with `pictures` pictures spread among them.
QString paragraphs(int paragraphs, int perParagraph, int pictures, QStringList* expected,
                   const std::function<QString(int)>& picture = {}) {
    // Words are appended to expected without clearing it, so a caller reusing the list for another
    // body must clear it first.
    QString html;
    int next = 0;
    int shown = 0;
    for (int i = 0; i < paragraphs; ++i) {
        html += QStringLiteral("<p>");
        for (int k = 0; k < perParagraph; ++k) {
            // The number runs on across paragraphs, so no word occurs twice within one call, and a
            // lost or swapped word shows at the place where it happened.
            const QString word = QStringLiteral("p%1").arg(next++);
            html += word + u' ';
            *expected << word;
        }
        html += QStringLiteral("</p>");
        // Pictures follow paragraphs at an even step: 14000 paragraphs with 300 pictures give
        // 14000 / 300 = 46, so one comes after paragraphs 0, 46, 92 and so on until 300 are out.
        // The max keeps the step at 1 or more when there are more pictures than paragraphs; then
        // there are only as many pictures as paragraphs.
        if (pictures > 0 && i % std::max(1, paragraphs / pictures) == 0 && shown < pictures) {
            // The callback runs once per picture, in order of its number, so it may also do work
            // for it, such as putting the file on the server.
            html += QStringLiteral("<p><img src=\"%1\"></p>")
                        .arg(picture ? picture(shown)
                                     : QStringLiteral("https://i.example/%1.jpg").arg(shown));
            ++shown;
        }
    }
    return html;
}

// Keeps the region of every paint a widget gets.
class PaintRegions : public QObject {
public:
    // In order of arrival; a case clears it between two steps to see only the paints of the
    // second.
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(e)->region());
        // False lets the event go on to the widget, so watching does not stop it from painting.
        return false;
    }
};

// The JSON as it must come out of the attribute. In viewTaps() its mid and name become the path
// "/homelabelpage/3/x".
const char* kRouter = R"({"url_str":"homelabelpage??mid=3&name=x","redirect_type":1})";
// The same JSON with quotes and ampersand as entities, so that it can stand inside a double-quoted
// attribute. Decoding it must give kRouter exactly.
const char* kRouterEscaped =
    "{&quot;url_str&quot;:&quot;homelabelpage??mid=3&amp;name=x&quot;,&quot;redirect_type&quot;:1}";

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the rows for the slot of the same name. The members live across all of them, so state a case
// leaves in the server or the image cache is still there for the next.
class TestHtmlBody : public QObject {
    Q_OBJECT

private slots:
    // A failed QVERIFY returns from here at once, and Qt Test then skips the test functions, so
    // they can count on the server, the pools and the box.
    void initTestCase() {
        QVERIFY(Utils::loadJSON());
        ScreenScaler::instance().setScreenSize(QSizeF(1138, 761));
        // Pictures come from the stand-in's file server, before any other request.
        m_server = NetTest::startServer(StandinServer::Options{.lines = 1});
        QVERIFY(m_server);
        QVERIFY(WorkerPool::start(WorkerPool::workerCount(QThread::idealThreadCount())));
        // Pictures held back by the server each keep a picture job waiting: the jobs get a pool
        // of their own, as large on two processors as on many, so that those held do not keep
        // the others out.
        m_picturePool.setMaxThreadCount(4);
        // The pool is handed over as a plain pointer to a member, so cleanupTestCase() must take
        // it back before this object goes.
        ImageRequestAsync::setPool(&m_picturePool);
        // The box lives in a temporary directory, so nothing a former run cached can answer for
        // the server.
        m_box = KvBox::open(m_dir.path(), QStringLiteral("vexabox_ImageCache"),
                            KvBox::OnCorrupt::RebuildEmpty);
        QVERIFY(m_box);
        // m_box keeps the ownership; the global only borrows the pointer and is cleared before the
        // box is destroyed.
        AppGlobal::imageCacheBox = m_box.get();
    }

    void cleanupTestCase() {
        // This must come first: a picture job still running may use the pool, the box and the
        // server, which are detached or stopped in the lines below.
        m_picturePool.waitForDone();
        ImageRequestAsync::setPool(nullptr);
        AppGlobal::imageCacheBox = nullptr;
        m_server.reset();
    }

    // Runs before every data row as well as every test function, so the events compared in
    // viewTaps() are those of one row alone.
    void init() {
        m_hooks = HookDoubles{};
        m_hooks.install();
    }
    void cleanup() { Utils::resetHooks(); }

    // The expected column uses the notation of describe(): one line per block, with marks for
    // breaks, bold, links and objects.
    void builds_data() {
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, bool post, const QString& html, const QString& e) {
            QTest::newRow(name) << post << html << e;
        };
        // Only these two exact lower-case spellings vanish, which joins the words around them;
        // "<br/>" and "<BR>" in the next rows do break the line. Folding case or treating all
        // forms alike would change the result.
        row("br and /br are removed", false, "one<br>two</br>three", "onetwothree");
        row("self-closing br breaks", false, "a<br/>b", "a|b");
        row("capital BR stays a break", false, "a<BR>b", "a|b");
        // The newline and blanks between the two paragraphs must not become a block of their own.
        row("paragraphs are blocks", false, "<p>x</p>\n  <p>y</p>", "x\ny");
        row("text after a block", false, "<p>x</p>tail", "x\ntail");
        row("white space collapses", false, "<p>a \n\t  b</p>", "a b");
        // Decoding comes after the tags are told apart, so "&lt;b&gt;" ends as the visible text
        // "<b>" and turns nothing bold.
        row("entities decode", false, "a &lt;b&gt; &amp; c", "a <b> & c");
        // One link becomes two pieces because its formats differ, and both must keep the target,
        // or part of the link would be dead.
        row("link wrapping bold", false, "<a href=\"https://e.example/x\"><b>bold</b> tail</a>",
            "<https://e.example/x|*bold*><https://e.example/x| tail>");
        row("link without target", false, "<a>bare</a>", "<|bare>");
        row("h2", false, "<h2>Title</h2><p>body</p>", "#*Title*\nbody");
        row("unordered list", false, "<ul><li>a</li><li>b</li></ul><p>after</p>",
            "- a\n- b\nafter");
        row("ordered list", false, "<ol><li>one</li><li>two</li></ol>", "1. one\n1. two");
        // Inside preformatted text a newline is a line break within the block, not a new block,
        // and the two blanks stay two.
        row("pre keeps white space", false, "<pre>x  y\nz</pre><p>p</p>", "pre:x  y|z\np");
        row("script is dropped", false, "<script>alert(1)</script>ok", "ok");
        // The builder decodes the address, while galleryList() leaves "&amp;" as written; the two
        // results differ for such a picture.
        row("img src with &amp;", false, "<img src=\"https://i.example/a.jpg?x=1&amp;y=2\">",
            "[img https://i.example/a.jpg?x=1&y=2]");
        row("img without scheme", false, "<p>t<img src=\"//i.example/b.jpg\">u</p>",
            "t[img //i.example/b.jpg]u");
        // A picture without an address still becomes an object, so it keeps its index among the
        // body's objects.
        row("img without src", false, "<img>", "[img ]");
        row("routed img", false,
            QStringLiteral("<img class=\"ad\" src=\"https://i.example/ad.jpg\" router=\"%1\">")
                .arg(kRouterEscaped),
            QStringLiteral("[img https://i.example/ad.jpg class=ad router=%1]").arg(kRouter));
        // The bold inside a chip adds only its text: the chip is one object with the single string
        // "# topic", and the blanks around it stay outside.
        row("span chip inline", false,
            QStringLiteral("see <span class=\"tag\" router=\"%1\"># <b>topic</b></span> now")
                .arg(kRouterEscaped),
            QStringLiteral("see [chip # topic router=%1] now").arg(kRouter));
        row("span chip without text", false, "<span class=\"x\"></span>", "[chip ]");
        // What makes a chip is a class that is not empty; a missing class or class="" leaves
        // ordinary text.
        row("span without class is text", false, "<span>plain</span> <span class=\"\">e</span>",
            "plain e");
        row("article video", false,
            "<video pic=\"https://i.example/p.jpg\" src=\"https://v.example/a.mp4\"></video>",
            "[video https://i.example/p.jpg https://v.example/a.mp4]");
        // In an article a video without a picture leaves nothing at all, so "a" and "b" meet. The
        // same markup in a post, below, stays as an object with an empty picture.
        row("article video without pic", false, "a<video src=\"https://v.example/a.mp4\"></video>b",
            "ab");
        row("article video without src", false, "<video pic=\"https://i.example/p.jpg\"></video>",
            "[video https://i.example/p.jpg ]");
        row("post video without pic", true, "<video src=\"https://v.example/a.mp4\"></video>",
            "[video  https://v.example/a.mp4]");
        // A post reads an empty or missing source as a locked video, whereas the article row above
        // keeps such a video as an ordinary one.
        row("post locked video", true, "<video pic=\"https://i.example/p.jpg\" src=\"\"></video>",
            "[locked https://i.example/p.jpg ]");
        row("post locked video without pic", true, "<video></video>", "[locked  ]");
        // A QTextDocument has at least one block, so the empty text gives one empty line rather
        // than none.
        row("empty", false, "", "");
    }

    void builds() {
        QFETCH(bool, post);
        QFETCH(QString, html);
        QFETCH(QString, expected);
        // testStyle() sets the font to 15 pixels, the same base size as is given to describe() on
        // the next line.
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
            // A minimum rather than a fixed height, so a line that holds a picture or larger text
            // can still grow.
            QCOMPARE(bf.lineHeightType(), int(QTextBlockFormat::MinimumHeight));
            QCOMPARE(bf.lineHeight(), 27.0); // 1.8 x 15
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat cf = it.fragment().charFormat();
                // Colours are compared as opaque ARGB values. The link's fragment must have the
                // link colour, and the heading the same dark colour as the text.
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
        // Only the http and https pictures are listed, in the order of the text; the data: and the
        // path-only source leave no entry, so positions in this list are not object indexes.
        QTest::newRow("schemes")
            << QStringLiteral(
                   "<img src=\"https://a.example/1.jpg\"><img class=\"x\" "
                   "src=\"http://b.example/2.png\" "
                   "alt=\"y\"><img src=\"data:image/png;base64,AA\"><img src=\"/rel.jpg\">")
            << QStringList{"https://a.example/1.jpg", "http://b.example/2.png"};
        // Unlike the sources dropped above, this one takes a place in the list, with an empty
        // string for its address.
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
        // The address stands at 1 and 2, and the first place wins.
        QCOMPARE(HtmlBodyBuilder::galleryIndex(list, "https://a.example/2.jpg"), 1);
        // An address that is not found gives 0 instead of -1, and so does the empty list below.
        // For an empty list 0 is no valid index, so a caller must look at the size before using
        // it.
        QCOMPARE(HtmlBodyBuilder::galleryIndex(list, "https://a.example/x.jpg"), 0);
        QCOMPARE(HtmlBodyBuilder::galleryIndex({}, "https://a.example/x.jpg"), 0);
    }

    // An empty event means that the click must lead to nothing at all.
    void viewTaps_data() {
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("event");
        const QString router = QString::fromLatin1(kRouterEscaped);
        // The path is built from the router's query: mid=3 and name=x become "/3/x" after the
        // page's name.
        QTest::newRow("chip opens its advert")
            << false << QStringLiteral("<span class=\"t\" router=\"%1\">#tag</span>").arg(router)
            << QStringLiteral("route /homelabelpage/3/x");
        // With a class and a router the picture opens the advert instead of calling onImage; the
        // empty src also keeps the row free of any picture request.
        QTest::newRow("advert picture opens its advert")
            << false << QStringLiteral("<img class=\"ad\" src=\"\" router=\"%1\">").arg(router)
            << QStringLiteral("route /homelabelpage/3/x");
        QTest::newRow("chip with a broken router does nothing")
            << false << QStringLiteral("<span class=\"t\" router=\"{oops\">#tag</span>")
            << QString();
        QTest::newRow("picture goes to the gallery")
            << false << QStringLiteral("<img src=\"https://i.example/g.jpg\">")
            << QStringLiteral("image https://i.example/g.jpg");
        // Both addresses are percent-encoded into one path part each, or their slashes would split
        // the route: "a b.mp4" comes out as "a%20b.mp4" and "/" as "%2F".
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
        // The toast's words are looked up by key, so a changed wording does not break the row;
        // what counts is that the address is not opened.
        QTest::newRow("script link is refused")
            << false << QStringLiteral("<a href=\"javascript:alert(1)\">link text here</a>")
            << QStringLiteral("toast ") + Utils::txt(QStringLiteral("wzcw"));
    }

    void viewTaps() {
        QFETCH(bool, post);
        QFETCH(QString, html);
        QFETCH(QString, event);
        // These texts are short enough to be built in the constructor, so the body can be used
        // without waiting.
        HtmlBodyView view(html, testStyle(post));
        // The callbacks write into the list the hook doubles use, so one comparison covers every
        // way a click can end.
        view.onImage = [this](const QString& src) { m_hooks.events << "image " + src; };
        view.onLockedVideo = [this] { m_hooks.events << "locked"; };
        // With the height its width asks for, the widget holds the whole body, and the point
        // clicked lies inside it.
        view.resize(400, view.heightForWidth(400));
        view.show();
        QPointF at;
        if (!view.body().objects.empty()) {
            const QRectF r = view.objectRect(0);
            QVERIFY(!r.isEmpty());
            // Finding the object from a point must agree with the rectangle given for it, since
            // the click below goes the first way.
            QCOMPARE(view.objectAt(r.center()), 0);
            at = r.center();
        } else {
            // Over the second character of the first line.
            const QTextBlock b = view.document()->begin();
            const QTextLine line = b.layout()->lineAt(0);
            // The x is two pixels into the second character. The y is four pixels above the
            // baseline, which is the line's top plus its height less its descent, so the point
            // falls on the letters and not in the extra room of the line height.
            at = QPointF(line.cursorToX(1) + 2, line.y() + line.height() - line.descent() - 4);
        }
        QTest::mouseClick(&view, Qt::LeftButton, {}, at.toPoint());
        // The whole list is compared, so a second event from the same click fails as well as a
        // missing one.
        QCOMPARE(m_hooks.events, event.isEmpty() ? QStringList{} : QStringList{event});
    }

    void objectsHaveTheirSizes() {
        HtmlBodyStyle style = testStyle(true);
        // Less than the 400 pixels of the first width and more than the 200 of the second, so the
        // case meets both the wanted width and the cap.
        style.videoWidth = 300;
        HtmlBodyView view("<span class=\"t\"></span><video pic=\"https://i.example/p.jpg\" "
                          "src=\"https://v.example/a.mp4\"></video><video pic=\"\"></video>",
                          style);
        view.resize(400, view.heightForWidth(400));
        // An empty chip keeps the chip's size.
        QVERIFY(view.objectRect(0).width() >= 2 * DesktopExtension::w(8));
        QCOMPARE(view.objectRect(1).width(), 300.0);
        // 300 x 9 / 16 is 168.75, so the poster is 169 pixels high.
        QCOMPARE(view.objectRect(1).height(), std::round(300.0 * 9 / 16));
        // The locked video has the same width to fill but must be taller than the poster of a
        // playable one.
        QVERIFY(view.objectRect(2).height() > view.objectRect(1).height());
        // A narrower body caps the poster.
        view.resize(200, view.heightForWidth(200));
        QCOMPARE(view.objectRect(1).width(), 200.0);
    }

    // A table, as the editors' preview gets it from the server, shows its cells in rows and
    // columns, headers bold, with the text after it below it; a ragged row leaves its missing
    // cells empty, the blanks of the markup between cells stay out of them; a table past the
    // cells' bound keeps its text in order.
    void tablesKeepTheirCells() {
        const QString html = QStringLiteral(
            "<p>Test for Table:</p><table><tr><th>header 1</th><th>header 2</th></tr>"
            "<tr><td>row 1 col 1</td><td>row 1 col 2</td></tr>\n"
            "<tr>\n <td>row 2 col 1</td>\n</tr></table><p>image:</p>");
        QWidget window;
        // The window owns the view, so there is no delete here.
        auto* view = new HtmlBodyView(html, HtmlBodyStyle::preview(), &window);
        window.resize(600, 400);
        view->resize(600, view->heightForWidth(600));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTextDocument* doc = view->document();
        QTextTable* table = nullptr;
        // A table is a child frame of the root frame in a QTextDocument; finding none means that
        // the cells became plain text.
        for (QTextFrame* f : doc->rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(f))
                table = t;
        QVERIFY(table);
        // The last row has a single cell in the markup, yet the table stays 3 by 2, and cell (2,
        // 1) exists and is empty.
        QCOMPARE(table->rows(), 3);
        QCOMPARE(table->columns(), 2);
        // Selects from the first to the last position of the cell, so blanks taken over from the
        // markup, or an additional block, would be part of the result and fail the comparison.
        const auto cellText = [&](int r, int c) {
            QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
            cur.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                            QTextCursor::KeepAnchor);
            return cur.selectedText();
        };
        // Gives the rectangle of the cell's first block in document coordinates, enough to compare
        // rows and columns because the cells here hold one block each.
        const auto cellRect = [&](int r, int c) {
            return doc->documentLayout()->blockBoundingRect(
                table->cellAt(r, c).firstCursorPosition().block());
        };
        QCOMPARE(cellText(0, 0), QStringLiteral("header 1"));
        QCOMPARE(cellText(0, 1), QStringLiteral("header 2"));
        QCOMPARE(cellText(1, 0), QStringLiteral("row 1 col 1"));
        QCOMPARE(cellText(1, 1), QStringLiteral("row 1 col 2"));
        QCOMPARE(cellText(2, 0), QStringLiteral("row 2 col 1"));
        QCOMPARE(cellText(2, 1), QString());
        QVERIFY(table->cellAt(0, 0)
                    .firstCursorPosition()
                    .block()
                    .begin()
                    .fragment()
                    .charFormat()
                    .fontWeight() >= QFont::Bold);
        QVERIFY(table->cellAt(1, 0)
                    .firstCursorPosition()
                    .block()
                    .begin()
                    .fragment()
                    .charFormat()
                    .fontWeight() < QFont::Bold);
        QCOMPARE(cellRect(1, 1).top(), cellRect(1, 0).top());
        QVERIFY(cellRect(1, 1).left() >= cellRect(1, 0).right());
        QVERIFY(cellRect(2, 0).top() >= cellRect(1, 0).bottom());
        // lastPosition() is the last place inside the table, so one further is the block that
        // follows it.
        const QTextBlock after = doc->findBlock(table->lastPosition() + 1);
        QCOMPARE(after.text(), QStringLiteral("image:"));
        QVERIFY(doc->documentLayout()->blockBoundingRect(after).top() >= cellRect(2, 0).bottom());
        QCOMPARE(words(doc), QStringList({"Test", "for", "Table:", "header", "1",   "header", "2",
                                          "row",  "1",   "col",    "1",      "row", "1",      "col",
                                          "2",    "row", "2",      "col",    "1",   "image:"}));

        // A picture in a cell is found where the cell draws it.
        HtmlBodyView pictured(QStringLiteral("<table><tr><td>a</td><td><img src=\"\"></td></tr>"
                                             "</table>"),
                              HtmlBodyStyle::preview());
        pictured.resize(600, pictured.heightForWidth(600));
        auto* inCell =
            qobject_cast<QTextTable*>(pictured.document()->rootFrame()->childFrames()[0]);
        QVERIFY(inCell);
        const QRectF pictureCell = pictured.document()->documentLayout()->blockBoundingRect(
            inCell->cellAt(0, 1).firstCursorPosition().block());
        // The object's place must include the offset of its column; a place reckoned from the text
        // block alone would put it at the left edge.
        QCOMPARE(pictured.objectRect(0).left(), pictureCell.left());

        QString wide = QStringLiteral("<table><tr>");
        QStringList expected;
        // One row of 10001 cells goes past the bound, so the text comes out flat: c0, c1 and so on
        // to c10000, then the word after the table.
        for (int i = 0; i < 10001; ++i) {
            wide += QStringLiteral("<td>c%1</td>").arg(i);
            expected << QStringLiteral("c%1").arg(i);
        }
        HtmlBodyView flat(wide + QStringLiteral("</table>after"), HtmlBodyStyle::preview());
        QTRY_VERIFY_WITH_TIMEOUT(flat.isBuilt(), 60000);
        expected << QStringLiteral("after");
        // A long run of text goes on in new blocks, which may cut a word: the text is compared.
        QCOMPARE(words(flat.document()).join(QString()), expected.join(QString()));
    }

    // Bodies far past what an article holds, through the view: no crash, every word kept in its
    // order (deeper elements than the bound only lose their own formatting), built on a worker
    // when long, so the view exists before its body does.
    void hostileBodies_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("objects");
        QStringList e;
        QString html = nested(100, true, &e);
        QTest::newRow("100 nested elements") << html << e << 0;
        // The row above holds its own copy of the list, so it can be cleared and filled again for
        // the next body.
        e.clear();
        html = nested(10000, true, &e);
        QTest::newRow("10,000 nested elements") << html << e << 0;
        e.clear();
        html = nested(100000, true, &e);
        QTest::newRow("100,000 nested elements") << html << e << 0;
        e.clear();
        html = nested(100000, false, &e);
        QTest::newRow("100,000 elements never closed") << html << e << 0;
        e.clear();
        html = paragraphs(120000, 1, 0, &e);
        QTest::newRow("120,000 paragraphs, past the element bound") << html << e << 0;
        e.clear();
        // The addresses lead to the local server, to files that no case here puts there, so the
        // pictures need not come: the objects must be counted all the same.
        html = paragraphs(14000, 50, 300, &e, [this](int i) {
            return QString::fromStdString(m_server->filesUrl()) +
                   QStringLiteral("/img/missing-%1.jpg").arg(i);
        });
        // Guards the row's name: 700,000 words of mostly seven characters and a blank come to more
        // than five million characters. A smaller body would test less than it claims.
        QVERIFY(html.size() >= 5 * 1000 * 1000);
        QTest::newRow("5 MB of paragraphs and 300 pictures") << html << e << 300;
    }

    void hostileBodies() {
        QFETCH(QString, html);
        QFETCH(QStringList, expected);
        QFETCH(int, objects);
        HtmlBodyView view(html, testStyle(false));
        QSignalSpy built(&view, &HtmlBodyView::built);
        if (html.size() > HtmlBodyView::kInlineBuildLength) {
            // The constructor must return before a long body is there. An empty QTextDocument
            // counts one character, its closing paragraph separator, hence the 1 below.
            QVERIFY(!view.isBuilt());
            QCOMPARE(view.document()->characterCount(), 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(view.isBuilt(), 300000);
        const QStringList got = words(view.document());
        // Compared by hand to report both counts and the first word that differs; value() gives an
        // empty string when the difference is that the list ends early.
        if (got != expected) {
            qsizetype at = 0;
            while (at < got.size() && at < expected.size() && got[at] == expected[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("%1 words instead of %2; first difference at %3: %4")
                                 .arg(got.size())
                                 .arg(expected.size())
                                 .arg(at)
                                 .arg(got.value(at))));
        }
        QCOMPARE(int(view.body().objects.size()), objects);
        // Shown and drawn like any body; a long one is laid out in slices between events.
        view.resize(600, 400);
        view.show();
        // This goes by the length of the document, not of the markup: 100,000 nested tags add
        // nothing to it beyond their words. No events run between show() and this check, so the
        // slices cannot be done yet.
        if (view.document()->characterCount() > HtmlBodyView::kSlicedLayoutLength)
            QVERIFY(view.isLayingOut());
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLayingOut(), 300000);
        QVERIFY(view.heightForWidth(600) > 400);
        // The height is rounded up, so the last line is not cut by a fraction of a pixel.
        QCOMPARE(view.heightForWidth(600), int(std::ceil(view.document()->size().height())));
        QVERIFY(!view.grab().isNull());
    }

    // A long body built on a worker is the body the same text gives at once: every construct.
    void longBodyIsTheSameBody() {
        // Holds the constructs of builds_data() and more, some with list items and table cells
        // left unclosed, so the order in which elements are closed for the writer is compared too.
        QString unit;
        for (const char* part :
             {"one<br>two</br>three<br/>x<BR>y", "<p>x</p>\n  <p>y</p>tail", "a &lt;b&gt; &amp; c",
              "<a href=\"https://e.example/x\"><b>bold</b> tail</a><a>bare</a>",
              "<h2>Title</h2><ul><li>a<li>b</ul><ol><li>one</li></ol><pre>x  y\nz</pre>",
              "<script>alert(1)</script><img src=\"https://i.example/a.jpg?x=1&amp;y=2\">",
              "<img class=\"ad\" src=\"//i.example/ad.jpg\" router=\"{&quot;a&quot;:1}\">",
              "see <span class=\"tag\"># <b>topic</b></span><span class=\"x\"></span>",
              "<span>plain</span><video pic=\"https://i.example/p.jpg\" "
              "src=\"https://v.example/a.mp4\"></video><video src=\"https://v.example/a\">"
              "</video><video></video><blockquote>q<table><tr><th>h<td>c</table></blockquote><hr>"})
            unit += QString::fromUtf8(part);
        QString html;
        // The unit is repeated until the text is just past the bound, so the view has to hand it
        // to a worker.
        while (html.size() <= HtmlBodyView::kInlineBuildLength)
            html += unit;
        // Both styles are needed because they differ on videos: an article drops one without a
        // picture, a post keeps it and locks one without a source.
        for (bool post : {false, true}) {
            HtmlBodyView view(html, testStyle(post));
            QVERIFY(!view.isBuilt());
            QTRY_VERIFY_WITH_TIMEOUT(view.isBuilt(), 60000);
            // The reference is built directly on this thread from the same text and style, so any
            // difference comes from the way through the worker.
            const QString want = describe(HtmlBodyBuilder::build(html, testStyle(post)), 15);
            // Makes sure that the descriptions hold real content; two empty ones would be equal
            // too.
            QVERIFY(want.contains(QStringLiteral("[chip # topic]")));
            QCOMPARE(describe(view.body(), 15), want);
        }
    }

    // A build under way never reaches a view that closed, nor shows a text that was replaced.
    void buildsThatAreNoLongerWanted() {
        QStringList a, b;
        const QString first = paragraphs(4000, 3, 0, &a);
        const QString second = nested(3000, true, &b);
        {
            auto* closing = new HtmlBodyView(first, testStyle(false));
            // Deleted without any wait, so its build can still be queued or running and must find
            // nobody to deliver to.
            delete closing;
        }
        HtmlBodyView view(first, testStyle(false));
        QSignalSpy built(&view, &HtmlBodyView::built);
        // Set while the first text's build may be running; from here on only the second text may
        // appear.
        view.setHtml(second);
        // Waits for the work of the closed view and of the replaced text as well. The result still
        // has to reach this thread through its event loop, hence the wait for isBuilt() that
        // follows.
        QVERIFY(HtmlBodyView::waitForBuilds(120000));
        QTRY_VERIFY_WITH_TIMEOUT(view.isBuilt(), 60000);
        // A late call for the first text would have been posted by now.
        QCoreApplication::sendPostedEvents();
        // Two signals would mean that the first text was delivered too, even if the second
        // replaced it afterwards.
        QCOMPARE(built.count(), 1);
        QCOMPARE(words(view.document()), b);
    }

    // Pictures that arrive one by one lay out their own blocks: together no more work than one
    // layout of the whole body, and each block has its picture's size.
    void arrivingPicturesLayOutTheirBlocks() {
        StandinServer* server = m_server.get();
        // Clears what earlier cases left, so each picture really arrives from the server and is
        // counted in the requests below.
        ImageCache::instance().clear();
        const QByteArray png = ImageTest::encipher(ImageTest::png({40, 20}, Qt::red));
        // As many pictures as paragraphs makes the step 1, so a picture follows each paragraph and
        // every one sits in a block of its own.
        const int pictures = 300;
        QStringList e;
        const QString html = paragraphs(pictures, 20, pictures, &e, [&](int i) {
            return ImageTest::serve(*server, "/img/body-" + std::to_string(i) + ".png", png);
        });
        HtmlBodyView view(html, testStyle(false));
        view.resize(600, 400);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(view.isBuilt(), 60000);
        QCOMPARE(int(view.body().objects.size()), pictures);
        QTRY_COMPARE_WITH_TIMEOUT(view.picturesShown(), pictures, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLayingOut(), 60000);
        QVERIFY(!view.grab().isNull());
        // Adds up how often the layout has asked for each object's size, which stands for the
        // amount of layout work done.
        const auto queries = [&] {
            int n = 0;
            for (int i = 0; i < pictures; ++i)
                n += view.sizeQueries(i);
            return n;
        };
        // Holds the first layout and all the arrivals together, so it must be taken before the
        // resize below.
        const int arrived = queries();
        for (int i = 0; i < pictures; ++i) {
            // A picture narrower than the body is shown at its own size, not stretched to the
            // width.
            QCOMPARE(view.objectRect(i).size(), QSizeF(40, 20));
            QCOMPARE(ImageTest::requestsFor(*server, "/img/body-" + std::to_string(i) + ".png"), 1);
        }
        // One layout of the whole body, for the size of all its objects.
        view.resize(500, 400);
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLayingOut(), 60000);
        QVERIFY(!view.grab().isNull());
        const int whole = queries() - arrived;
        // Each object must have been asked for at least once, so the bound below is measured
        // against a complete layout.
        QVERIFY(whole >= pictures);
        // Twice one layout leaves room for the first layout and about as much again for the 300
        // arrivals. Were the whole body laid out for each arrival, it would be at least 300 x 300
        // = 90,000 questions, against a limit of 600 when one layout asks 300.
        QVERIFY2(arrived <= 2 * whole, qPrintable(QStringLiteral("%1 sizes asked for %2 arrivals; "
                                                                 "one layout asks %3")
                                                      .arg(arrived)
                                                      .arg(pictures)
                                                      .arg(whole)));
    }

    // A long body comes to the view with its head laid out at the width the view has by then
    // (not the one it had when it was made), with the sizes of the pictures not come yet and of
    // those the cache holds already; a picture that comes in view draws only from its own block
    // down, and one that comes later below what is shown draws nothing again.
    void bodiesComeLaidOut() {
        StandinServer* server = m_server.get();
        ImageCache::instance().clear();
        const QByteArray png = ImageTest::encipher(ImageTest::png({40, 20}, Qt::red));
        const QString cached = ImageTest::serve(*server, "/img/laid-cached.png", png);
        const QString top = ImageTest::serve(*server, "/img/laid-top.png", png);
        const QString below = ImageTest::serve(*server, "/img/laid-below.png", png);
        {
            // Brings one picture into the image cache and is gone before the long body is made, so
            // that body must take the size from the cache.
            HtmlBodyView first(QStringLiteral("<img src=\"%1\">").arg(cached), testStyle(false));
            QTRY_COMPARE_WITH_TIMEOUT(first.picturesShown(), 1, 60000);
        }
        // The replies are held before the view exists; a picture that came early would leave no
        // placeholder to measure.
        server->holdFile("/img/laid-top.png");
        server->holdFile("/img/laid-below.png");
        QStringList e;
        // The objects are, in order, 0 the cached picture, 1 the one near the top and 2 the one
        // far below. The two short paragraphs keep 1 on the first screen, and the 120 keep 2 off
        // it even after 1 has shrunk.
        QString html =
            QStringLiteral("<p>head words</p><p><img src=\"%1\"></p>").arg(cached) +
            paragraphs(2, 20, 0, &e) + QStringLiteral("<p><img src=\"%1\"></p>").arg(top) +
            paragraphs(120, 20, 0, &e) + QStringLiteral("<p><img src=\"%1\"></p>").arg(below) +
            paragraphs(400, 20, 0, &e);
        QVERIFY(html.size() > HtmlBodyView::kInlineBuildLength);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The bar is always there, so the view's width does not change when the body's height
        // becomes known; a change would bring another layout and more paints.
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* view = new HtmlBodyView(html, testStyle(false));
        // The scroll area takes ownership of the view and, being resizable, gives it its width.
        area.setWidget(view);
        area.resize(600, 500);
        area.show();
        const int width = view->width();
        // A widget that was never given a size is 640 wide in Qt, so another value shows that the
        // area has already set it.
        QVERIFY(width > 0 && width != 640);
        QVERIFY(view->document()->characterCount() == 1);
        QList<QRectF> atOnce;
        // The rectangles are taken inside the signal, at the moment the body arrives, because the
        // slices that follow would hide a head that came without a layout.
        connect(view, &HtmlBodyView::built, this, [&] {
            for (int i = 0; i < 3; ++i)
                atOnce << view->objectRect(i);
        });
        QTRY_VERIFY_WITH_TIMEOUT(view->isBuilt(), 60000);
        QCOMPARE(atOnce.size(), 3);
        QCOMPARE(atOnce[0].size(), QSizeF(40, 20));
        // A picture that has not come yet takes the full width and half of it as height: 500 wide
        // gives 250 high.
        QCOMPARE(atOnce[1].size(), QSizeF(width, std::round(width / 2.0)));
        // Only the head is sure to be laid out at this time: the far picture either has no place
        // yet or lies below the screen.
        QVERIFY(atOnce[2].isEmpty() || atOnce[2].top() > area.viewport()->height());
        QTRY_VERIFY_WITH_TIMEOUT(!view->isLayingOut(), 60000);
        // The paints the layout asked for are done now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents();

        // The picture in view comes first, then the one below what is shown.
        PaintRegions paints;
        view->installEventFilter(&paints);
        // Taken while the placeholder is still there; it is the line above which nothing may be
        // painted again.
        const double topTop = view->objectRect(1).top();
        QVERIFY(topTop > 0 && topTop < area.viewport()->height());
        const QRectF belowRect = view->objectRect(2);
        QVERIFY(!belowRect.isEmpty());
        QVERIFY(belowRect.top() > area.viewport()->height());
        server->releaseFile("/img/laid-top.png");
        // The cached picture counts as shown, so two means that the held one has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(view->picturesShown(), 2, 60000);
        QCOMPARE(view->objectRect(1).size(), QSizeF(40, 20));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        // Without this the loop below would pass with nothing painted, though the new picture has
        // to be drawn.
        QVERIFY(!paints.regions.empty());
        // One pixel is allowed because the block's top can be a fraction while paint regions are
        // whole pixels.
        for (const QRegion& r : paints.regions)
            QVERIFY2(
                r.boundingRect().top() >= int(topTop) - 1,
                qPrintable(QStringLiteral("%1 above %2").arg(r.boundingRect().top()).arg(topTop)));

        // What stands under the new picture moved up by what it lost in height, still below
        // what is shown.
        paints.regions.clear();
        server->releaseFile("/img/laid-below.png");
        QTRY_COMPARE_WITH_TIMEOUT(view->picturesShown(), 3, 60000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        // The third picture has arrived and changed the layout, but out of sight, so not even an
        // empty repaint is expected.
        QCOMPARE(paints.regions.size(), size_t(0));
    }

    // A long body is laid out and drawn with the interface thread's fonts: the threads that
    // built it ending, as an idle pool's do, takes nothing from what is drawn, scrolled or laid
    // out again.
    void bodiesOutliveTheThreadsThatBuiltThem() {
        QString html;
        // Chinese and Latin text in heading, bold, italic and preformatted form calls for several
        // fonts, so the drawing depends on more than one of them outliving the build.
        for (int i = 0; i < 300; ++i)
            html += QStringLiteral("<h3>第 %1 节</h3><p>正文 <b>粗体 bold</b> <i>斜体 italic</i> "
                                   "<a href=\"https://e.example/%1\">链接 link</a></p>"
                                   "<pre>code %1</pre><ul><li>一</li><li>二</li></ul>")
                        .arg(i);
        QVERIFY(html.size() > HtmlBodyView::kInlineBuildLength);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setFrameShape(QFrame::NoFrame);
        // The width the view has from the start, while its body is being built.
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* view = new HtmlBodyView(html, testStyle(false));
        area.setWidget(view);
        area.resize(600, 500);
        area.show();
        QTRY_VERIFY_WITH_TIMEOUT(view->isBuilt() && !view->isLayingOut(), 60000);
        // Every thread of the build pool ends, with whatever it made for itself.
        QVERIFY(HtmlBodyView::waitForBuilds(60000));
        // The area hears of the height the layout came to.
        QCoreApplication::sendPostedEvents();
        // The area has given the view the height of the finished layout; a smaller one would cut
        // off the end and shorten the scroll range used below.
        QCOMPARE(view->height(), int(std::ceil(view->document()->size().height())));
        // Counts dark samples in what the viewport shows, looking at every second pixel each way,
        // a quarter of them all. Text that fails to draw leaves the count near zero.
        const auto inked = [&] {
            const QImage shot = area.viewport()->grab().toImage();
            int dark = 0;
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    dark += qGray(shot.pixel(x, y)) < 128;
            return dark;
        };
        QScrollBar* bar = area.verticalScrollBar();
        // More than twenty screens, so the steps below reach parts far beyond the head.
        QVERIFY(bar->maximum() > 20 * area.viewport()->height());
        // Goes from the top to the very end in quarters of the range; the step is the message on
        // failure.
        for (int step = 0; step <= 4; ++step) {
            bar->setValue(bar->maximum() * step / 4);
            QVERIFY2(inked() > 100, qPrintable(QString::number(step)));
        }
        // The narrower width forces a new layout after the building threads are gone, so the fonts
        // are needed for measuring as well as for drawing.
        area.resize(420, 500);
        QTRY_VERIFY_WITH_TIMEOUT(!view->isLayingOut(), 60000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(view->height(), int(std::ceil(view->document()->size().height())));
        bar->setValue(bar->maximum() / 2);
        QVERIFY(inked() > 100);
    }

private:
    HookDoubles m_hooks;
    std::unique_ptr<StandinServer> m_server;
    QThreadPool m_picturePool;
    // Declared before m_box: members are destroyed in reverse order, so the box is closed before
    // its directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
};

// The macro's main() makes the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestHtmlBody)
#include "test_html_body.moc"
