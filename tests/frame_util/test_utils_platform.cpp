/*
 * Checks the desktop answers of the platform helpers, the file size limits with their toasts, and
 * the random ids. HookDoubles collects the toasts and is renewed before each test row. The size
 * tests make real files in a temporary directory, because the helpers are given a path.
 */
#include "hook_doubles.h"
#include "text/text_table.h"
#include "util/utils_platform.h"

#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The length is set with resize, so the 500 MiB row needs no buffer of that size. An empty path
// means the file could not be made.
QString fileOfSize(const QTemporaryDir& dir, qint64 size) {
    const QString path = dir.filePath(QString::number(size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return path;
}

} // namespace

class TestUtilsPlatform : public QObject {
    Q_OBJECT

    HookDoubles doubles;

private slots:
    void initTestCase() { QVERIFY(Utils::loadJSON()); }
    void init() { doubles = HookDoubles(), doubles.install(); }
    void cleanupTestCase() { Utils::resetHooks(); }

    // On the desktop unFocusNode answers true, with or without a widget, and leaves the focus
    // where it is; both permission checks give no value.
    void desktopBehaviour() {
        static_assert(Utils::isPC);
        QWidget page;
        auto* field = new QLineEdit(&page);
        (new QVBoxLayout(&page))->addWidget(field);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        field->setFocus();
        QVERIFY(Utils::unFocusNode(&page));
        QVERIFY(Utils::unFocusNode(nullptr));
        QVERIFY(field->hasFocus());
        QCOMPARE(Utils::checkStoragePermission(), std::nullopt);
        QCOMPARE(Utils::checkRequestInstallPackages(), std::nullopt);
    }

    void pngLimitSize_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("empty") << qint64(0) << false;
        // The limit itself is allowed: 1000 * 1024 = 1024000 bytes pass and 1024001 do not.
        QTest::newRow("1000 KiB") << qint64(1000 * 1024) << false;
        QTest::newRow("one byte over") << qint64(1000 * 1024 + 1) << true;
    }
    void pngLimitSize() {
        QFETCH(qint64, size);
        QFETCH(bool, tooLarge);
        QTemporaryDir dir;
        const QString file = fileOfSize(dir, size);
        QVERIFY(!file.isEmpty());
        QCOMPARE(Utils::pngLimitSize(file), tooLarge);
        QCOMPARE(doubles.toasts, tooLarge ? QStringList{Utils::txt("qxzbkbp")} : QStringList{});
    }

    void videoLimitSize_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("tooLarge");
        constexpr qint64 MiB = 1024 * 1024;
        // A limit of 0 in a row means the call is made without a limit argument, which then stands
        // at 100 MiB.
        QTest::newRow("100 MiB, default limit") << 100 * MiB << 0 << false;
        QTest::newRow("over 100 MiB, default limit") << 100 * MiB + 1 << 0 << true;
        QTest::newRow("60 MiB, limit 50") << 60 * MiB << 50 << true;
        QTest::newRow("500 MiB, limit 500") << 500 * MiB << 500 << false;
    }
    void videoLimitSize() {
        QFETCH(qint64, size);
        QFETCH(int, limit);
        QFETCH(bool, tooLarge);
        QTemporaryDir dir;
        const QString file = fileOfSize(dir, size);
        QVERIFY(!file.isEmpty());
        QCOMPARE(limit == 0 ? Utils::videoLimitSize(file) : Utils::videoLimitSize(file, limit),
                 tooLarge);
        QString expected = Utils::txt("qxzbmbv");
        // The toast for another limit is made by replacing "100" in the text. Without this check a
        // reworded text would leave the replacement without effect.
        QVERIFY(expected.contains("100"));
        if (limit != 0)
            expected.replace("100", QString::number(limit));
        QCOMPARE(doubles.toasts, tooLarge ? QStringList{expected} : QStringList{});
    }

    // 4000 ids of 16 characters are 64000 draws, about 1030 for each of the 62 characters, so an
    // even choice practically cannot miss one.
    void randomIdUsesTheWholeAlphabet() {
        const QString alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        QSet<QChar> seen;
        QSet<QString> ids;
        for (int i = 0; i < 4000; ++i) {
            const QString id = Utils::randomId();
            QCOMPARE(id.size(), 16);
            for (QChar c : id) {
                QVERIFY2(alphabet.contains(c), qPrintable(id));
                seen.insert(c);
            }
            ids.insert(id);
        }
        QCOMPARE(seen.size(), 62);
        QCOMPARE(ids.size(), 4000);
    }
};

QTEST_MAIN(TestUtilsPlatform)
#include "test_utils_platform.moc"
