// The encrypted picture pipeline against the stand-in over real TLS: one download per URL, the
// box as the second level, the failures, and views that go away before their picture comes.
#include "image_test_support.h"
#include "net_test_support.h"

#include "cards/card_widget.h"
#include "cards/content_card_delegate.h"
#include "cards/user_thumb.h"
#include "cards/utils_cards.h"
#include "cards/utils_views.h"
#include "images/image_box.h"
#include "images/image_cache.h"
#include "images/image_request_async.h"
#include "images/loading_placeholder.h"
#include "images/net_image_painter.h"
#include "images/netimage_tool.h"
#include "lists/json_list_model.h"
#include "util/worker_pool.h"

#include <QBuffer>
#include <QImageReader>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>

#include <sys/stat.h>

using namespace NetTest;
using namespace ImageTest;

namespace {

struct Outcome {
    bool done = false;
    ImageRequestAsync::Result result;
};

std::shared_ptr<Outcome> fetchBytes(const QString& url, QObject* context) {
    auto out = std::make_shared<Outcome>();
    ImageRequestAsync::getImageRequest(url, context, [out](const ImageRequestAsync::Result& r) {
        out->done = true;
        out->result = r;
    });
    return out;
}

// A decompression bomb: a PNG of `width` x `height` one-bit pixels, all black, whose rows of zeros
// compress to a few kilobytes.
QByteArray bombPng(quint32 width, quint32 height) {
    auto crc32 = [](const QByteArray& data) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char c : data) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    auto be32 = [](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char(v >> (24 - 8 * i));
        return out;
    };
    auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type) + data;
        return be32(quint32(data.size())) + body + be32(crc32(body));
    };
    // Width, height, bit depth 1, greyscale, deflate, no filter method, no interlace.
    const QByteArray header = be32(width) + be32(height) + QByteArray("\x01\x00\x00\x00\x00", 5);
    // Each row: the filter byte and the packed pixels, all zero.
    const QByteArray rows(qsizetype(height) * (1 + (width + 7) / 8), '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", {});
}

// A square frame picture: transparent inside, a red border `border` wide.
QByteArray framePng(int side, int border) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, side, border, Qt::red);
    p.fillRect(0, side - border, side, border, Qt::red);
    p.fillRect(0, 0, border, side, Qt::red);
    p.fillRect(side - border, 0, border, side, Qt::red);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Json postWith(const Json& user, const QString& media) {
    Json medias = Json::array();
    if (!media.isEmpty())
        medias.push_back({{"type", 1}, {"media_url", media.toStdString()}});
    return {{"id", 1}, {"title", "标题"}, {"user", user}, {"medias", medias}};
}

// Counts the paints of a widget.
class Paints : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

bool sameColour(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

} // namespace

class TestNetImages : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<KvBox> m_box;
    int m_next = 0;

    // A new path each time, so that no test sees another's downloads.
    std::string freshPath(const char* stem) {
        return "/img/" + std::string(stem) + "-" + std::to_string(++m_next) + ".png";
    }
    QString servePng(const std::string& path, const QByteArray& plain) {
        return serve(*m_server, path, encipher(plain));
    }
    std::optional<QByteArray> boxed(const QString& url) {
        ImageBox::instance().flush();
        if (!m_box->contains(ImageRequestAsync::boxKey(url)))
            return std::nullopt;
        return m_box->getBytes(ImageRequestAsync::boxKey(url));
    }

private slots:
    void initTestCase() {
        m_server = startServer(StandinServer::Options{.lines = 1});
        QVERIFY(m_server);
        QVERIFY(WorkerPool::start(WorkerPool::workerCount(QThread::idealThreadCount())));
        m_box = KvBox::open(m_dir.path(), QStringLiteral("vexabox_ImageCache"),
                            KvBox::OnCorrupt::RebuildEmpty);
        QVERIFY(m_box);
        AppGlobal::imageCacheBox = m_box.get();
    }

    void init() {
        AppGlobal::imageCacheBox = m_box.get();
        ImageRequestAsync::setLimits({});
        ImageCache::instance().clear();
        ImageCache::instance().setMaximumBytes(ImageCache::kDefaultMaximumBytes);
        ImageRequestAsync::resetCounters();
    }

    void cleanupTestCase() {
        ImageBox::instance().flush();
        AppGlobal::imageCacheBox = nullptr;
        m_server.reset();
    }

    // Ten views of one URL share one download and one decoding; after a restart (a new memory
    // cache, the same box) the picture comes from the box without the network; once the box is
    // emptied it is downloaded and stored again.
    void oneDownloadPerUrlThenTheBox() {
        const std::string path = freshPath("cover");
        const QByteArray plain = png({40, 30}, Qt::red);
        const QString url = servePng(path, plain);

        auto host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        QList<NetImageTool*> views;
        for (int i = 0; i < 10; ++i) {
            views << new NetImageTool(url, 40, 30);
            layout->addWidget(views.last());
        }
        host->show();
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(views.begin(), views.end(),
                                             [](NetImageTool* v) { return !v->isLoading(); }),
                                 10000);
        QCOMPARE(requestsFor(*m_server, path), 1);
        QCOMPARE(ImageRequestAsync::counters().downloads, 1);
        QCOMPARE(ImageRequestAsync::counters().decodes, 1);
        QCOMPARE(views[0]->image().pixelColor(5, 5), QColor(Qt::red));
        // The box holds the deciphered file itself under the MD5 of the URL as given.
        QCOMPARE(ImageRequestAsync::boxKey(url), EncDecrypt::md5(url));
        QVERIFY(ImageRequestAsync::boxKey(url) == ImageRequestAsync::boxKey(url).toLower());
        QCOMPARE(boxed(url).value_or(QByteArray()), plain);

        // A view of the same box made later in the same run is served from memory at once; one
        // with round corners gets its own decoding, from the box, without the network.
        NetImageTool later(url, 40, 30);
        later.show();
        QVERIFY(!later.isLoading());
        NetImageTool rounded(url, 40, 30, BoxFit::Cover, 6);
        rounded.show();
        QTRY_COMPARE_WITH_TIMEOUT(rounded.grab().toImage().pixelColor(20, 15), QColor(Qt::red),
                                  5000);
        QVERIFY(rounded.grab().toImage().pixelColor(0, 0) != QColor(Qt::red));
        QCOMPARE(requestsFor(*m_server, path), 1);
        QCOMPARE(ImageRequestAsync::counters().decodes, 2);

        host.reset();
        ImageCache::instance().clear();
        ImageRequestAsync::resetCounters();
        NetImageTool afterRestart(url, 40, 30);
        afterRestart.show();
        QTRY_VERIFY_WITH_TIMEOUT(!afterRestart.isLoading(), 10000);
        QCOMPARE(requestsFor(*m_server, path), 1);
        QCOMPARE(ImageRequestAsync::counters().boxHits, 1);

        QVERIFY(m_box->clear());
        ImageCache::instance().clear();
        NetImageTool afterClear(url, 40, 30);
        afterClear.show();
        QTRY_VERIFY_WITH_TIMEOUT(!afterClear.isLoading(), 10000);
        QCOMPARE(requestsFor(*m_server, path), 2);
        QCOMPARE(boxed(url).value_or(QByteArray()), plain);
    }

    void everyFormatTheHostsServe_data() {
        QTest::addColumn<QByteArray>("plain");
        const auto encoded = [](const char* format) {
            QImage image(20, 10, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            return bytes;
        };
        // One red pixel; the toolkit writes no GIF.
        static const unsigned char gif[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01,
                                            0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                            0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
        QTest::newRow("png") << png({20, 10}, Qt::red);
        QTest::newRow("jpeg") << encoded("JPG");
        QTest::newRow("gif") << QByteArray(reinterpret_cast<const char*>(gif), sizeof gif);
        // A format not told by its first bytes is found by the readers themselves.
        QTest::newRow("bmp") << encoded("BMP");
    }

    // Each format is taken for a picture and decoded to the box: the reader is told the format
    // by the file's first bytes rather than asking every plug-in.
    void everyFormatTheHostsServe() {
        QFETCH(QByteArray, plain);
        QVERIFY(!plain.isEmpty());
        const QString url = servePng(freshPath("format"), plain);
        NetImageTool view(url, 20, 10);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 10000);
        QCOMPARE(view.image().size(), (QSizeF(20, 10) * view.devicePixelRatioF()).toSize());
        QVERIFY(sameColour(view.image().pixelColor(view.image().width() / 2, 4), Qt::red));
        QCOMPARE(boxed(url).value_or(QByteArray()), plain);
    }

    void failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("reachesServer");
        QTest::newRow("404") << "404"
                             << "HTTP request failed, statusCode: 404, %1" << true;
        QTest::newRow("empty body") << "empty"
                                    << "HTTP request is an empty file" << true;
        QTest::newRow("not enciphered") << "plain"
                                        << "EncDecrypt failed" << true;
        QTest::newRow("over the size cap") << "large"
                                           << "HTTP response too large, %1" << true;
        QTest::newRow("file address") << "file"
                                      << "Unsupported image address: %1" << false;
        QTest::newRow("relative address") << "relative"
                                          << "Unsupported image address: %1" << false;
        QTest::newRow("ftp address") << "ftp"
                                     << "Unsupported image address: %1" << false;
    }

    // A failed job fails the request with its text, stores nothing, and leaves the view on its
    // placeholder; addresses that are not http or https never reach any host.
    void failures() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(bool, reachesServer);
        const std::string path = freshPath("bad");
        QString url = q(m_server->filesUrl() + path);
        if (kind == "empty") {
            serve(*m_server, path, QByteArray());
        } else if (kind == "plain") {
            serve(*m_server, path, png({4, 4}, Qt::blue));
        } else if (kind == "large") {
            ImageRequestAsync::setLimits({.maxBodyBytes = 4096});
            servePng(path, QByteArray(64 * 1024, 'x'));
        } else if (kind == "file") {
            url = QStringLiteral("file://") + QString::fromStdString(path);
        } else if (kind == "relative") {
            url = QString::fromStdString(path).mid(1);
        } else if (kind == "ftp") {
            url = QStringLiteral("ftp://127.0.0.1") + QString::fromStdString(path);
        }
        // Requests for this row's picture only: a view of the row before may still be asking.
        const int before = requestsFor(*m_server, path);

        QObject context;
        auto out = fetchBytes(url, &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        QVERIFY(!out->result.ok());
        QCOMPARE(out->result.error, error.contains("%1") ? error.arg(url) : error);
        QVERIFY(!boxed(url));

        // A view of it tries once: the placeholder stays, and the failure starts no new try.
        QSignalSpy failed(&ImageCache::instance(), &ImageCache::loadFailed);
        const auto failuresOfUrl = [&failed, &url] {
            return std::count_if(failed.begin(), failed.end(),
                                 [&url](const QList<QVariant>& f) { return f.at(0) == url; });
        };
        NetImageTool view(url, 20, 20);
        view.show();
        QTRY_COMPARE_WITH_TIMEOUT(failuresOfUrl(), 1, 10000);
        QVERIFY(!view.provider().isLoading());
        QVERIFY(view.isLoading());
        QVERIFY(view.image().isNull());
        QVERIFY(!boxed(url));
        QCOMPARE(requestsFor(*m_server, path) - before, reachesServer ? 2 : 0);
        // Shown again, and in a second view, the picture is not asked for again.
        view.hide();
        view.show();
        NetImageTool again(url, 20, 20);
        again.show();
        QVERIFY(!again.provider().isLoading());
        QVERIFY(again.isLoading());
        QCOMPARE(failuresOfUrl(), 1);
        QCOMPARE(requestsFor(*m_server, path) - before, reachesServer ? 2 : 0);
    }

    // Bytes that decipher but are no picture are handed to a byte caller but never stored, and
    // a view of them keeps its placeholder.
    void nonPictureBytesAreNotStored() {
        const std::string path = freshPath("text");
        const QString url = servePng(path, QByteArrayLiteral("not a picture at all"));
        QObject context;
        auto out = fetchBytes(url, &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        QVERIFY(out->result.ok());
        QCOMPARE(out->result.bytes, QByteArrayLiteral("not a picture at all"));
        QVERIFY(!boxed(url));

        NetImageTool view(url, 20, 20);
        view.show();
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(*m_server, path), 2, 10000);
        QTest::qWait(100);
        QVERIFY(view.isLoading());
        QVERIFY(!boxed(url));
    }

    // A host that accepts the connection and never answers is given up after the time-out.
    void stalledHostTimesOut() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = silent.nextPendingConnection())
                held << s;
        });
        ImageRequestAsync::setLimits({.timeoutMs = 300, .idleTimeoutMs = 300});
        const QString url =
            QStringLiteral("https://127.0.0.1:%1/slow.png").arg(silent.serverPort());
        QObject context;
        QElapsedTimer clock;
        clock.start();
        auto out = fetchBytes(url, &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        QVERIFY(!out->result.ok());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!boxed(url));
        qDeleteAll(held);
    }

    // A picture whose header announces more than the pixel limit fails its request before it
    // is decoded, is not stored, and leaves the view on its placeholder.
    void decompressionBombIsRefused() {
        const QByteArray bomb = bombPng(20000, 20000);
        QVERIFY(bomb.size() < 1 << 20);
        QBuffer file;
        file.setData(bomb);
        QCOMPARE(QImageReader(&file).size(), QSize(20000, 20000));
        const std::string path = freshPath("bomb");
        const QString url = servePng(path, bomb);
        QObject context;
        auto out = std::make_shared<Outcome>();
        ImageRequestAsync::getImage(url, &context, [out](const ImageRequestAsync::Result& r) {
            out->done = true;
            out->result = r;
        });
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        QCOMPARE(out->result.error, QStringLiteral("picture too large, 20000 x 20000"));
        QVERIFY(out->result.image.isNull());
        QVERIFY(out->result.bytes.isEmpty());
        QVERIFY(!boxed(url));

        NetImageTool view(url, 20, 20);
        view.show();
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(*m_server, path), 2, 10000);
        QTest::qWait(100);
        QVERIFY(view.isLoading());
        QVERIFY(!boxed(url));
    }

    // A box may come from outside (a size that a message names): whatever box is asked for, the
    // picture decoded for it holds no more than the pixel limit, its proportions kept.
    void boxFromOutsideDecodesWithinTheLimit_data() {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("fit");
        QTest::addColumn<double>("ratio");
        QTest::newRow("cover, ten million high")
            << QSize(800, 10'000'000) << int(BoxFit::Cover) << 1.0;
        QTest::newRow("fill, ten million wide")
            << QSize(10'000'000, 800) << int(BoxFit::Fill) << 1.0;
        QTest::newRow("cover, one wide") << QSize(1, 2'000'000'000) << int(BoxFit::Cover) << 1.0;
        QTest::newRow("contain, both huge")
            << QSize(2'000'000'000, 2'000'000'000) << int(BoxFit::Contain) << 1.0;
        QTest::newRow("scale-down at ratio 8")
            << QSize(100'000, 100'000) << int(BoxFit::ScaleDown) << 8.0;
        QTest::newRow("width only at ratio 8") << QSize(100'000, 0) << int(BoxFit::Contain) << 8.0;
    }
    void boxFromOutsideDecodesWithinTheLimit() {
        QFETCH(QSize, box);
        QFETCH(int, fit);
        QFETCH(double, ratio);
        ImageShape shape;
        shape.pixels = box;
        shape.fit = BoxFit(fit);
        shape.ratio = ratio;
        const QSize source(3000, 2000);
        const QSize target = shape.decodedSize(source);
        QVERIFY(!target.isEmpty());
        QVERIFY2(qint64(target.width()) * target.height() <= ImageRequestAsync::kMaxPixels,
                 qPrintable(QStringLiteral("%1 x %2").arg(target.width()).arg(target.height())));
        if (box.height() > 0 && (shape.fit == BoxFit::Cover || shape.fit == BoxFit::Fill)) {
            // Still the box's proportions, to within a pixel.
            QVERIFY(qAbs(double(target.height()) / target.width() -
                         double(box.height()) / box.width()) <=
                    double(box.height()) / box.width() / std::min(target.width(), target.height()));
        }
        if (QTest::currentDataTag() != QByteArray("cover, ten million high"))
            return;
        // Decoded: the picture is there, within the limit, never the 32 GB the box asks for.
        QString error;
        const QImage image = ImageRequestAsync::decode(png(source, Qt::red), shape, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), target);
        QVERIFY(qint64(image.width()) * image.height() <= ImageRequestAsync::kMaxPixels);
    }

    // The pipeline's own connection to the box never recovers a file it finds unreadable: the
    // interface thread, which keeps the box open, decided on that when it opened it. A request
    // still gets its picture from the network; the file is left exactly as it was.
    void unreadableBoxIsLeftToItsOwner() {
        QTemporaryDir dir;
        auto owner = KvBox::open(dir.path(), QStringLiteral("vexabox_ImageCache"),
                                 KvBox::OnCorrupt::RebuildEmpty);
        QVERIFY(owner);
        for (int i = 0; i < 20; ++i)
            QVERIFY(owner->putText(QString::number(i), QString(1000, u'x')));
        QVERIFY(owner->clear()); // folds the journal back into the file
        for (int i = 0; i < 20; ++i)
            QVERIFY(owner->putText(QString::number(i), QString(1000, u'y')));
        QVERIFY(owner->clear());
        QFile file(owner->path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(16));
        file.write(QByteArray(file.size() - 16, '\x5a'));
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = file.readAll();
        file.close();
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(owner->path()).constData(), &before), 0);

        const QString url = servePng(freshPath("owned"), png({6, 6}, Qt::cyan));
        AppGlobal::imageCacheBox = owner.get();
        QObject context;
        auto out = std::make_shared<Outcome>();
        ImageRequestAsync::getImage(url, &context, [out](const ImageRequestAsync::Result& r) {
            out->done = true;
            out->result = r;
        });
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        ImageBox::instance().flush();
        AppGlobal::imageCacheBox = m_box.get();
        QVERIFY2(out->result.ok(), qPrintable(out->result.error));
        QCOMPARE(out->result.image.pixelColor(1, 1), QColor(Qt::cyan));

        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(owner->path()).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == damaged);
    }

    // A value of another kind under the key fails the request without the network.
    void cachedValueOfAnotherKind() {
        const std::string path = freshPath("kind");
        const QString url = servePng(path, png({4, 4}, Qt::green));
        QVERIFY(m_box->putText(ImageRequestAsync::boxKey(url), QStringLiteral("text")));
        QObject context;
        auto out = fetchBytes(url, &context);
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        QVERIFY(!out->result.ok());
        QVERIFY(out->result.error.startsWith(QStringLiteral("type error")));
        QCOMPARE(requestsFor(*m_server, path), 0);
    }

    // Without an open box every request downloads, and nothing is stored anywhere.
    void withoutTheBoxEveryRequestDownloads() {
        const std::string path = freshPath("nobox");
        const QString url = servePng(path, png({4, 4}, Qt::green));
        AppGlobal::imageCacheBox = nullptr;
        QObject context;
        auto first = fetchBytes(url, &context);
        auto second = fetchBytes(url, &context);
        QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, 10000);
        QVERIFY(first->result.ok() && second->result.ok());
        QCOMPARE(requestsFor(*m_server, path), 2);
        AppGlobal::imageCacheBox = m_box.get();
        QVERIFY(!boxed(url));
    }

    // Views and callers that are gone when the picture comes get nothing, and nothing breaks;
    // the picture is still stored for the next view.
    void goneBeforeThePictureComes() {
        const std::string path = freshPath("gone");
        const QByteArray plain = png({8, 8}, Qt::yellow);
        const QString url = servePng(path, plain);
        m_server->holdFile(path);

        m_server->resetFilesInFlightPeak();
        auto* view = new NetImageTool(url, 8, 8);
        QSignalSpy shown(view, &NetImageTool::imageShown);
        view->show();
        auto* context = new QObject;
        bool called = false;
        ImageRequestAsync::getImage(url, context,
                                    [&called](const ImageRequestAsync::Result&) { called = true; });
        // Both are gone while the stand-in still holds the one download.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->filesInFlightPeak() >= 1, 5000);
        QCOMPARE(requestsFor(*m_server, path), 0);
        delete view;
        delete context;
        m_server->releaseFile(path);
        QTRY_VERIFY_WITH_TIMEOUT(boxed(url).has_value(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ImageCache::instance().holds(url), 10000);
        QTest::qWait(100);
        QVERIFY(!called);
        QCOMPARE(shown.count(), 0);
    }

    // A view whose address changes keeps its picture until the new one is decoded.
    void newAddressKeepsTheOldPictureMeanwhile() {
        const std::string first = freshPath("one");
        const std::string second = freshPath("two");
        const QString a = servePng(first, png({6, 6}, Qt::red));
        const QString b = servePng(second, png({6, 6}, Qt::blue));
        m_server->holdFile(second);
        NetImageTool view(a, 6, 6);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 10000);
        QSignalSpy shown(&view, &NetImageTool::imageShown);
        view.setUrl(b);
        QVERIFY(!view.isLoading());
        QCOMPARE(view.image().pixelColor(1, 1), QColor(Qt::red));
        QTest::qWait(50);
        QCOMPARE(view.image().pixelColor(1, 1), QColor(Qt::red));
        m_server->releaseFile(second);
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 10000);
        QCOMPARE(view.image().pixelColor(1, 1), QColor(Qt::blue));
    }

    // An empty address is a plain grey box and asks nothing of anyone.
    void emptyAddressIsAGreyBox() {
        const int before = int(m_server->log().entries().size());
        NetImageTool view(QString(), 10, 10, BoxFit::Cover, 0);
        view.show();
        QTest::qWait(50);
        QCOMPARE(view.grab().toImage().pixelColor(5, 5), QColor::fromRgba(0xFFCCCCCC));
        QCOMPARE(int(m_server->log().entries().size()), before);
        QCOMPARE(ImageRequestAsync::counters().downloads, 0);
    }

    // For the fit contain a narrow picture keeps its pixel width; a wide one is scaled down to
    // the space, keeping its proportions.
    void containKeepsPixelWidthAtMost() {
        const QString url = servePng(freshPath("contain"), png({40, 20}, Qt::red));
        NetImageTool view(url, 0, 0, BoxFit::Contain);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 10000);
        QVERIFY(view.hasHeightForWidth());
        QCOMPARE(view.heightForWidth(100), 20);
        QCOMPARE(view.heightForWidth(20), 10);
        QCOMPARE(view.sizeHint(), QSize(40, 20));
    }

    // A picture is decoded straight to the device pixels of the box that shows it, the middle
    // of the source cut to the box's proportions, and nothing larger is held; a box that grows
    // asks for its new size, decoded anew from the box without the network. (Run again at the
    // device-pixel ratio 2, where the pixels double.)
    void picturesAreDecodedAtTheSizeTheyAreShown() {
        // 2000 x 1000: red left, blue right, and yellow bands at the top and bottom that the
        // cut for a wider box takes off.
        QImage source(2000, 1000, QImage::Format_RGB32);
        source.fill(Qt::red);
        QPainter p(&source);
        p.fillRect(1000, 0, 1000, 1000, Qt::blue);
        p.fillRect(0, 0, 2000, 40, Qt::yellow);
        p.fillRect(0, 960, 2000, 40, Qt::yellow);
        p.end();
        QByteArray plain;
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        source.save(&buffer, "PNG");
        const std::string path = freshPath("wide");
        const QString url = servePng(path, plain);

        NetImageTool view(url, 350, 150);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 10000);
        const double ratio = view.devicePixelRatioF();
        const QImage shown = view.image();
        QCOMPARE(shown.size(), (QSizeF(350, 150) * ratio).toSize());
        QCOMPARE(shown.devicePixelRatio(), ratio);
        QCOMPARE(view.sourceSize(), QSize(2000, 1000));
        QVERIFY(sameColour(shown.pixelColor(3, 1), Qt::red));
        QVERIFY(sameColour(shown.pixelColor(shown.width() - 3, shown.height() - 2), Qt::blue));
        // What the cache holds is the box's pixels, not the 8 MB of the whole source.
        QCOMPARE(ImageCache::instance().currentBytes(), shown.sizeInBytes());
        QVERIFY(sameColour(view.grab().toImage().pixelColor(int(340 * ratio), int(75 * ratio)),
                           Qt::blue));

        view.setBoxSize(700, 300);
        QTRY_COMPARE_WITH_TIMEOUT(view.image().size(), (QSizeF(700, 300) * ratio).toSize(), 10000);
        QCOMPARE(requestsFor(*m_server, path), 1);
        QCOMPARE(ImageRequestAsync::counters().downloads, 1);
        QCOMPARE(ImageRequestAsync::counters().decodes, 2);
        QCOMPARE(ImageRequestAsync::counters().boxHits, 1);
    }

    // Over its budget the cache lets go first of the pictures shown least recently; a picture
    // that a view holds never goes, however small the budget.
    void budgetLetsTheLeastRecentlyShownGo() {
        ImageCache& cache = ImageCache::instance();
        ImageShape shape;
        shape.pixels = {100, 100};
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan};
        QStringList urls;
        for (const QColor& colour : colours)
            urls << servePng(freshPath("budget"), png({200, 200}, colour));
        const qint64 one = 100 * 100 * 4;
        cache.setMaximumBytes(3 * one);
        int arrived = 0;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(cache.load(urls[i], shape, this, [&arrived](const QImage&) { ++arrived; }));
            QTRY_COMPARE_WITH_TIMEOUT(arrived, i + 1, 10000);
        }
        // The first is shown again: the second is now the one shown least recently.
        QVERIFY(!cache.find(urls[0], shape).isNull());
        QVERIFY(cache.load(urls[3], shape, this, [&arrived](const QImage&) { ++arrived; }));
        QTRY_COMPARE_WITH_TIMEOUT(arrived, 4, 10000);
        QVERIFY(cache.find(urls[1], shape).isNull());
        for (int i : {0, 2, 3})
            QVERIFY2(!cache.find(urls[i], shape).isNull(), qPrintable(urls[i]));
        QCOMPARE(cache.currentBytes(), 3 * one);

        // A view on screen keeps its picture through a budget of nothing.
        const QString kept = servePng(freshPath("kept"), png({200, 200}, Qt::magenta));
        NetImageTool view(kept, 100, 100);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 10000);
        cache.setMaximumBytes(0);
        QVERIFY(cache.holds(kept));
        QCOMPARE(cache.count(), 1);
        QVERIFY(!cache.holds(urls[0]));
        NetImageTool twin(kept, 100, 100);
        twin.show();
        QVERIFY(!twin.isLoading());
        QVERIFY(sameColour(view.grab().toImage().pixelColor(50, 50), Qt::magenta));
        cache.setMaximumBytes(ImageCache::kDefaultMaximumBytes);
    }

    // A painted list row gets its picture without a widget: null at first, the row repainted
    // when it arrives, then the picture itself.
    void paintedRowsRepaintWhenThePictureComes() {
        const std::string path = freshPath("row");
        const QString url = servePng(path, png({10, 10}, Qt::magenta));
        QListView list;
        QStandardItemModel model(3, 1);
        list.setModel(&model);
        list.resize(200, 200);
        list.show();
        auto* painter = new NetImagePainter(&list);
        const QModelIndex row = model.index(1, 0);
        QVERIFY(painter->image(url, row).isNull());
        QVERIFY(painter->image(url, model.index(2, 0)).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!painter->image(url, row).isNull(), 10000);
        QCOMPARE(painter->image(url, row).pixelColor(2, 2), QColor(Qt::magenta));
        QCOMPARE(requestsFor(*m_server, path), 1);
        QVERIFY(painter->image(QString(), row).isNull());
    }

    // The failed addresses remembered are bounded: past the bound the oldest goes and may be
    // tried again, while the latest failures are still left alone.
    void failedAddressesAreBounded() {
        ImageCache& cache = ImageCache::instance();
        cache.setMaximumFailures(3);
        QSignalSpy failed(&cache, &ImageCache::loadFailed);
        QStringList urls;
        for (int i = 0; i < 5; ++i) {
            urls << QString::fromStdString(m_server->filesUrl() + freshPath("missing"));
            QVERIFY(cache.load(urls.last(), this, {}) != 0);
            QTRY_COMPARE_WITH_TIMEOUT(failed.count(), i + 1, 10000);
            QVERIFY(cache.failureCount() <= 3);
        }
        QCOMPARE(cache.failureCount(), 3);
        QCOMPARE(cache.load(urls.last(), this, {}), quint64(0));
        QVERIFY(cache.load(urls.first(), this, {}) != 0);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 6, 10000);
        QCOMPARE(cache.failureCount(), 3);
        cache.setMaximumFailures(1024);
    }

    // A user's thumb is the round avatar of its picture keys with the frame picture of
    // "thumb_bg" over it, the same in the thumb widget and in the painted post card; without a
    // frame address nothing is drawn round the avatar.
    void userThumbsDrawTheirFrame_data() {
        QTest::addColumn<bool>("framed");
        QTest::newRow("with a frame") << true;
        QTest::newRow("empty thumb_bg") << false;
    }

    void userThumbsDrawTheirFrame() {
        QFETCH(bool, framed);
        const QString avatar = servePng(freshPath("avatar"), png({40, 40}, Qt::blue));
        const QString frame = servePng(freshPath("frame"), framePng(60, 6));
        const Json user = {{"aff", 5},
                           {"thumb", avatar.toStdString()},
                           {"thumb_bg", framed ? frame.toStdString() : std::string()}};
        auto item = std::make_shared<Json>(postWith(user, {}));
        CardWidget card(item, PostCardOptions{});
        card.resize(400, card.heightForWidth(400));
        std::unique_ptr<UserThumb> thumb(Utils::userThumbWidget(nullptr, user, 50));
        card.show();
        thumb->show();
        QTRY_VERIFY_WITH_TIMEOUT(ImageCache::instance().holds(avatar), 10000);
        if (framed)
            QTRY_VERIFY_WITH_TIMEOUT(ImageCache::instance().holds(frame), 10000);
        const QRect inCard = PostCard::layout(*item, 400, {}).avatar.toAlignedRect();
        for (const auto& [shot, box] : {std::pair(card.grab().toImage(), inCard),
                                        std::pair(thumb->grab().toImage(), thumb->rect())}) {
            QVERIFY(sameColour(shot.pixelColor(box.center()), Qt::blue));
            const QColor corner = shot.pixelColor(box.topLeft() + QPoint(2, 2));
            QCOMPARE(sameColour(corner, Qt::red), framed);
            // No stand-in ring of another colour either.
            if (!framed)
                QVERIFY(!sameColour(corner, QColor::fromRgba(0xFFCEAE66)));
        }
    }

    // A picture still loading shows the moving placeholder, on a painted list row and on a card
    // widget alike: the part is drawn again frame after frame until the picture comes, then the
    // picture, and the drawing stops.
    // Halfway through its sweep the shimmer's light band stands in the middle of the box, the same
    // on every row between the rounded corners' rows, down to the box's last row.
    void shimmerBandSpansTheBox() {
        for (const QSize size : {QSize(300, 200), QSize(97, 33), QSize(640, 481)}) {
            QImage canvas(size, QImage::Format_RGB32);
            canvas.fill(Qt::white);
            QPainter p(&canvas);
            LoadingPlaceholder::paintShimmer(p, QRectF(QPointF(0, 0), size), 4, 750);
            p.end();
            const int middle = size.width() / 2;
            QVERIFY(qGray(canvas.pixel(middle, size.height() / 2)) >
                    qGray(canvas.pixel(size.width() / 4 - 2, size.height() / 2)));
            for (int y = 4; y < size.height() - 4; ++y) {
                for (int x = 0; x < size.width(); ++x)
                    QVERIFY2(canvas.pixel(x, y) == canvas.pixel(x, 4),
                             qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                            .arg(size.width())
                                            .arg(size.height())
                                            .arg(x)
                                            .arg(y)));
            }
        }
    }

    void loadingPicturesMoveUntilTheyCome() {
        const std::string path = freshPath("tile");
        const QString url = servePng(path, png({20, 20}, Qt::green));
        m_server->holdFile(path);
        auto item = std::make_shared<Json>(postWith(Json{{"aff", 1}}, url));
        CardWidget card(item, PostCardOptions{});
        card.resize(400, card.heightForWidth(400));
        JsonListModel model;
        model.replace({postWith(Json{{"aff", 2}}, url)});
        QListView list;
        list.resize(400, 500);
        Utils::postModuleUI(&list)->attach(&model);
        card.show();
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QRect tile = PostCard::layout(*item, 400, {}).tiles.at(0).rect.toAlignedRect();

        Paints cardPaints(&card);
        Paints rowPaints(list.viewport());
        // The shimmer: grey with a lighter band somewhere across the tile.
        const QImage first = card.grab().toImage().copy(tile);
        QTRY_VERIFY_WITH_TIMEOUT(cardPaints.count >= 3 && rowPaints.count >= 3, 2500);
        QVERIFY(!ImageCache::instance().holds(url));
        const QImage later = card.grab().toImage().copy(tile);
        QVERIFY(first != later);
        m_server->releaseFile(path);
        const QColor middle = first.pixelColor(first.rect().center());
        QVERIFY(sameColour(middle, QColor::fromRgba(0xFFCCCCCC)) && middle != QColor(Qt::white));

        QTRY_VERIFY_WITH_TIMEOUT(ImageCache::instance().holds(url), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            sameColour(card.grab().toImage().pixelColor(tile.center()), Qt::green), 5000);
        QTest::qWait(400);
        const int settledCard = cardPaints.count;
        const int settledRows = rowPaints.count;
        QTest::qWait(200);
        QCOMPARE(cardPaints.count, settledCard);
        QCOMPARE(rowPaints.count, settledRows);
        const QRect row = list.visualRect(model.index(0));
        const QRect rowTile =
            PostCard::layout(*model.item(0), row.width(), {}).tiles.at(0).rect.toAlignedRect();
        QVERIFY(sameColour(
            list.viewport()->grab().toImage().pixelColor(row.topLeft() + rowTile.center()),
            Qt::green));
    }
};

QTEST_MAIN(TestNetImages)
#include "test_net_images.moc"
