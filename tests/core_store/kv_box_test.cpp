/*
 * Exercises a SQLite-backed key-value box through its public calls, mostly by writing, closing and
 * reopening it in a temporary directory and comparing what comes back. Damage tests close the box,
 * alter its file on disk, reopen it under one of the corruption modes and check both the reported
 * recovery and the files left behind. The crash test starts this same executable as a child that
 * writes until it is killed, then checks the writes the child reported on its standard output.
 * Writer and checker share one rule for keys and values, so the two must change together.
 */
#include "store/kv_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using Kind = KvValue::Kind;
using OnCorrupt = KvBox::OnCorrupt;
using Recovery = KvBox::Recovery;

namespace {

// The file tests spell out "vexabox.sqlite" and "vexabox.sqlite.corrupt-*" themselves. With
// another name here, the checks that no moved-aside file exists would pass without looking at the
// right files.
const QString kSettings = QStringLiteral("vexabox");
const QString kCache = QStringLiteral("vexabox_ImageCache");

// Logs the error text and returns null on failure, so each caller has to check the pointer before
// using it. Tests that expect a refusal call KvBox::open directly instead.
std::unique_ptr<KvBox> openBox(const QString& dir, const QString& name = kSettings,
                               OnCorrupt onCorrupt = OnCorrupt::MoveAside) {
    QString error;
    auto box = KvBox::open(dir, name, onCorrupt, &error);
    if (!box)
        qWarning() << "open failed:" << error;
    return box;
}

// Fills whole 32-bit words, so the size should be a multiple of four. With a size of 10, two words
// are written and the last two bytes stay uninitialized.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          size / qsizetype(sizeof(quint32)));
    return bytes;
}

// Covers the edges of each kind: empty values, both ends of the 64-bit range, embedded zero bytes,
// a JSON null and a 3 MiB blob. The blob is random on every call, so a test must keep one copy and
// compare against that; only the positions and kinds are stable between calls.
QList<KvValue> sampleValues() {
    return {
        KvValue::fromText(QString()),
        KvValue::fromText(QStringLiteral("登录令牌 'x' \"y\" ") + QChar(0) + QStringLiteral("z")),
        KvValue::fromInt(0),
        KvValue::fromInt(std::numeric_limits<qint64>::min()),
        KvValue::fromInt(std::numeric_limits<qint64>::max()),
        KvValue::fromTextList({}),
        KvValue::fromTextList({QStringLiteral("https://a/api.php"), QString()}),
        *KvValue::fromMap(Json::object()),
        *KvValue::fromMap(Json::parse(R"({"image":"https://i/a.png","url":null})")),
        KvValue::fromBytes(QByteArray()),
        KvValue::fromBytes(QByteArray("\0\xff\0", 3)),
        KvValue::fromBytes(randomBytes(3 << 20)),
    };
}

// Reads `key` with the reader of `kind`; whether a value came back.
bool readsAs(const KvBox& box, const QString& key, Kind kind) {
    // The readers give a filled result for an absent key too, because they fall back to a default.
    // A false here therefore means the read itself failed, such as on a stored value of another
    // kind, and not that the key is missing.
    switch (kind) {
    case Kind::Text:
        return box.getText(key).has_value();
    case Kind::Integer:
        return box.getInt(key).has_value();
    case Kind::TextList:
        return box.getTextList(key).has_value();
    case Kind::Map:
        return box.getMap(key).has_value();
    case Kind::Bytes:
        return box.getBytes(key).has_value();
    }
    return false;
}

// The readers tried against every stored kind. A kind added to the box needs an entry here and a
// case in readsAs, or its reader goes untested.
const Kind kAllKinds[] = {Kind::Text, Kind::Integer, Kind::TextList, Kind::Map, Kind::Bytes};

int crashWriter(const QString& dir, const QString& round);

// Whether `box` holds every write the crash writer of `round` reported, and its progress mark.
bool holdsReported(const KvBox& box, int round, const QStringList& reported) {
    // Rebuilds the expected value from the number alone, by the rule crashWriter uses. In round 2,
    // number 5 has the key "2-5", and 5 % 3 is 2, so it must hold 3005 bytes of 'b'. No reader's
    // default can pass for a stored value: the texts are not empty, the integers are at least 1
    // and the blobs have at least 3000 bytes.
    for (const QString& i : reported) {
        const QString key = QStringLiteral("%1-%2").arg(round).arg(i);
        const int n = i.toInt();
        bool ok = false;
        switch (n % 3) {
        case 0:
            ok = box.getText(key) == key;
            break;
        case 1:
            ok = box.getInt(key, -1) == n;
            break;
        default:
            ok = box.getBytes(key).value_or(QByteArray()) == QByteArray(3000 + n % 4096, 'b');
            break;
        }
        if (!ok) {
            qWarning() << "lost or changed:" << key;
            return false;
        }
    }
    // The mark may be ahead of the last reported number, since the writer stores it before
    // printing and can be killed in between. It must not be behind. With nothing reported, -1 is
    // expected at least, which a missing mark also satisfies.
    const qint64 last = reported.isEmpty() ? -1 : reported.last().toLongLong();
    return box.getInt(QStringLiteral("progress-%1").arg(round), -1).value_or(-1) >= last;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is run before its
// namesake and supplies the rows, and the namesake then runs once per row.
class KvBoxTest : public QObject {
    Q_OBJECT

private slots:
    void kindsRoundTripAndSurviveReopen_data();
    void kindsRoundTripAndSurviveReopen();
    void absentAndNothingGiveTheReadersDefault();
    void otherKindReadsFail();
    void keysAreStoredLiterally();
    void clearShrinksTheFiles();
    void filesAreOwnerOnly();
    void existingFilesAreNarrowedToOwnerOnly();
    void unreadableFiles_data();
    void unreadableFiles();
    void openFailsCleanly();
    void largeCacheIsWalkedLater_data();
    void largeCacheIsWalkedLater();
    void killedWriterLosesNothingReported();
};

// Passes the index and not the value; the test builds the list again and picks the same position.
// This relies on sampleValues keeping its order from call to call.
void KvBoxTest::kindsRoundTripAndSurviveReopen_data() {
    QTest::addColumn<int>("index");
    const QList<KvValue> values = sampleValues();
    for (int i = 0; i < values.size(); ++i)
        QTest::addRow("%d kind %d", i, int(values[i].kind())) << i;
}

void KvBoxTest::kindsRoundTripAndSurviveReopen() {
    QFETCH(int, index);
    const KvValue value = sampleValues()[index];
    QTemporaryDir dir;
    {
        // The inner scope destroys the box before the second open, so the later reads have to come
        // from the files and not from a live connection.
        auto box = openBox(dir.path());
        QVERIFY(box);
        QVERIFY(box->put(QStringLiteral("k"), value));
        QVERIFY(box->get(QStringLiteral("k")) == value);
        QVERIFY(box->contains(QStringLiteral("k")));
    }
    auto box = openBox(dir.path());
    QVERIFY(box);
    QCOMPARE(box->recovery(), Recovery::None);
    QVERIFY(box->get(QStringLiteral("k")) == value);
    const QString k = QStringLiteral("k");
    // Every default passed below differs from the samples of its kind, so a reader that wrongly
    // fell back to its default would fail the comparison. For integers, 42 is none of 0, the
    // minimum and the maximum.
    switch (value.kind()) {
    case Kind::Text:
        QCOMPARE(box->getText(k, QStringLiteral("def")), value.text());
        break;
    case Kind::Integer:
        QCOMPARE(box->getInt(k, 42), value.integer());
        break;
    case Kind::TextList:
        QCOMPARE(box->getTextList(k, {QStringLiteral("def")}), value.textList());
        break;
    case Kind::Map:
        QVERIFY(box->getMap(k, Json{{"def", 1}}) == value.map());
        break;
    case Kind::Bytes:
        QCOMPARE(box->getBytes(k, "def"), value.bytes());
        break;
    }
}

// Three ways for a key to hold nothing must look alike: never written, overwritten with nothing,
// and written as nothing from the start. In each case contains is false, get is empty and the
// typed readers return the caller's default, or the empty value of their kind if none is given.
void KvBoxTest::absentAndNothingGiveTheReadersDefault() {
    QTemporaryDir dir;
    auto box = openBox(dir.path());
    QVERIFY(box);
    QVERIFY(box->putText(QStringLiteral("was"), QStringLiteral("something")));
    QVERIFY(box->putNothing(QStringLiteral("was")));
    QVERIFY(box->putNothing(QStringLiteral("nothing")));
    const Json def = Json{{"image", "d"}};
    for (const QString& key :
         {QStringLiteral("never"), QStringLiteral("was"), QStringLiteral("nothing")}) {
        QVERIFY2(!box->contains(key), qPrintable(key));
        QVERIFY(!box->get(key));
        QCOMPARE(box->getText(key), QString());
        QCOMPARE(box->getText(key, QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(box->getInt(key), 0);
        QCOMPARE(box->getInt(key, -7), -7);
        QCOMPARE(box->getTextList(key), QStringList());
        QCOMPARE(box->getTextList(key, {QStringLiteral("d")}), QStringList{QStringLiteral("d")});
        QVERIFY(box->getMap(key) == Json::object());
        QVERIFY(box->getMap(key, def) == def);
        QCOMPARE(box->getBytes(key, "d"), QByteArray("d"));
    }
}

void KvBoxTest::otherKindReadsFail() {
    QTemporaryDir dir;
    auto box = openBox(dir.path());
    QVERIFY(box);
    // The values all resemble a 1, so a reader that converted between kinds would be caught, for
    // example text "1" read as an integer. All go under the same key, so each put must also
    // replace the kind stored before it.
    const QList<KvValue> values = {KvValue::fromText(QStringLiteral("1")), KvValue::fromInt(1),
                                   KvValue::fromTextList({QStringLiteral("1")}),
                                   *KvValue::fromMap(Json{{"1", "1"}}), KvValue::fromBytes("1")};
    for (const KvValue& value : values) {
        QVERIFY(box->put(QStringLiteral("k"), value));
        for (Kind reader : kAllKinds) {
            QVERIFY2(readsAs(*box, QStringLiteral("k"), reader) == (reader == value.kind()),
                     qPrintable(QStringLiteral("stored %1 read as %2")
                                    .arg(int(value.kind()))
                                    .arg(int(reader))));
        }
    }
}

void KvBoxTest::keysAreStoredLiterally() {
    QTemporaryDir dir;
    auto box = openBox(dir.path());
    QVERIFY(box);
    // Quotes, SQL fragments, wildcards, a parameter marker, letter case, a trailing space and an
    // embedded zero character must all make distinct keys.
    const QStringList keys = {
        QString(),
        QStringLiteral("'"),
        QStringLiteral("a'b"),
        QStringLiteral("x'); DROP TABLE kv; --"),
        QStringLiteral("\" OR 1=1 --"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("*"),
        QStringLiteral("?1"),
        QStringLiteral("vexa_token"),
        QStringLiteral("VEXA_TOKEN"),
        QStringLiteral("vexa_token "),
        QStringLiteral("搜索记录"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
        QStringLiteral("a"),
    };
    // All keys are written before any is read, so two keys that were taken for one would show as a
    // wrong number. If "a", at index 14, overwrote the key that begins with "a" and a zero
    // character, index 13 would read 14.
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY(box->putInt(keys[i], i));
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(box->getInt(keys[i], -1), i);
    // Taken as a pattern, "%" would match the other keys as well, so the loop after this checks
    // that they survived the removal.
    QVERIFY(box->remove(QStringLiteral("%")));
    QVERIFY(!box->contains(QStringLiteral("%")));
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i] != QStringLiteral("%"))
            QCOMPARE(box->getInt(keys[i], -1), i);
    }
}

void KvBoxTest::clearShrinksTheFiles() {
    QTemporaryDir dir;
    auto box = openBox(dir.path(), kCache, OnCorrupt::RebuildEmpty);
    QVERIFY(box);
    // 40 blobs of 512 KiB are 20,971,520 bytes, just over the bound checked next. Random content
    // cannot be compressed, so the size does not depend on how blobs are stored.
    for (int i = 0; i < 40; ++i)
        QVERIFY(box->putBytes(QString::number(i), randomBytes(512 * 1024)));
    QVERIFY2(box->sizeOnDisk() > 20'000'000, qPrintable(QString::number(box->sizeOnDisk())));
    QVERIFY(box->clear());
    QVERIFY2(box->sizeOnDisk() < 1'000'000, qPrintable(QString::number(box->sizeOnDisk())));
    // The main file is checked apart from the total, so space that is freed inside the file but
    // not given back to the file system counts as a failure.
    QVERIFY(QFileInfo(box->path()).size() < 1'000'000);
    QVERIFY(!box->contains(QStringLiteral("0")));
    QVERIFY(box->putBytes(QStringLiteral("after"), "x"));
    box.reset();

    // The reopen shows that clearing left a sound box: the cleared keys stay gone and the value
    // written after the clear is kept.
    box = openBox(dir.path(), kCache, OnCorrupt::RebuildEmpty);
    QVERIFY(box);
    QCOMPARE(box->recovery(), Recovery::None);
    QVERIFY(!box->contains(QStringLiteral("39")));
    QCOMPARE(box->getBytes(QStringLiteral("after")), QByteArray("x"));
    QVERIFY(box->sizeOnDisk() < 1'000'000);
}

void KvBoxTest::filesAreOwnerOnly() {
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    // A permissive umask must not widen the files.
    const mode_t saved = umask(0);
    auto box = openBox(dir.path());
    // The outcome is held in a variable because QVERIFY returns from the function on failure, and
    // the umask, which belongs to the whole process, has to be restored first.
    const bool written = box && box->putText(QStringLiteral("vexa_token"), QStringLiteral("t"));
    umask(saved);
    QVERIFY(written);
    // The box is still open here. SQLite normally deletes the -wal and -shm files when the last
    // connection closes, so closing it earlier would leave nothing to inspect.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = box->path() + suffix;
        struct stat st {};
        QVERIFY2(::stat(QFile::encodeName(file).constData(), &st) == 0, qPrintable(file));
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }
#else
    QSKIP("file modes are POSIX");
#endif
}

void KvBoxTest::existingFilesAreNarrowedToOwnerOnly() {
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QString path;
    {
        auto box = openBox(dir.path());
        QVERIFY(box && box->putText(QStringLiteral("vexa_token"), QStringLiteral("t")));
        path = box->path();
    }
    // As an older version or a copy by hand leaves them: readable by everyone, with journals.
    const mode_t saved = umask(0);
    // The side files are empty, so they hold no changes to replay, and the stored token must still
    // be readable after the reopen.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        QFile side(path + suffix);
        QVERIFY(side.open(QIODevice::WriteOnly));
    }
    umask(saved);
    // Sets the mode explicitly, since the main file was created by the box and the side files got
    // whatever mode QFile asked for under a zero umask.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")})
        QCOMPARE(::chmod(QFile::encodeName(path + suffix).constData(), 0644), 0);

    auto box = openBox(dir.path());
    QVERIFY(box);
    QCOMPARE(box->recovery(), Recovery::None);
    QCOMPARE(box->getText(QStringLiteral("vexa_token")).value_or(QString()), QStringLiteral("t"));
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        const QString file = path + suffix;
        struct stat st {};
        if (suffix == QStringLiteral("-journal") && !QFileInfo::exists(file))
            continue; // SQLite may delete a journal it does not need
        QVERIFY2(::stat(QFile::encodeName(file).constData(), &st) == 0, qPrintable(file));
        QVERIFY2((st.st_mode & 0777) == 0600, qPrintable(file));
    }
#else
    QSKIP("file modes are POSIX");
#endif
}

void KvBoxTest::unreadableFiles_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("onCorrupt");
    QTest::addColumn<int>("expected");
    // The enums travel through int columns, which also lets the expected column hold -1, a result
    // that is not a Recovery value.
    const int moveAside = int(OnCorrupt::MoveAside);
    const int rebuild = int(OnCorrupt::RebuildEmpty);
    for (const char* damage :
         {"garbage", "sqlite header then garbage", "truncated to half", "truncated to 100 bytes",
          "one page garbled", "another program's database", "box without its table"}) {
        QTest::addRow("settings, %s", damage) << damage << moveAside << int(Recovery::MovedAside);
        QTest::addRow("cache, %s", damage) << damage << rebuild << int(Recovery::RebuiltEmpty);
        // A further connection to a box its owner keeps open (-1: the open fails).
        QTest::addRow("second connection, %s", damage) << damage << int(OnCorrupt::Refuse) << -1;
    }
    // An empty file is what a run killed right after creating the box leaves.
    QTest::newRow("settings, empty file") << "empty file" << moveAside << int(Recovery::None);
    QTest::newRow("cache, empty file") << "empty file" << rebuild << int(Recovery::None);
}

void KvBoxTest::unreadableFiles() {
    QFETCH(QString, damage);
    QFETCH(int, onCorrupt);
    QFETCH(int, expected);
    const auto mode = OnCorrupt(onCorrupt);
    QTemporaryDir dir;
    QString path;
    {
        // (The owner makes the box; a further connection could not.)
        auto box =
            openBox(dir.path(), kSettings, mode == OnCorrupt::Refuse ? OnCorrupt::MoveAside : mode);
        QVERIFY(box);
        path = box->path();
        QVERIFY(box->putText(QStringLiteral("vexa_token"), QStringLiteral("old")));
        // 60 texts of 1000 characters make the file larger than the eight 4096-byte pages required
        // below. The offsets used for the damage depend on that size.
        for (int i = 0; i < 60; ++i)
            QVERIFY(box->putText(QString::number(i), QString(1000, u'x')));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    QVERIFY(size > 8 * 4096);
    if (damage == "garbage") {
        QVERIFY(file.write(randomBytes(size)) == size);
    } else if (damage == "sqlite header then garbage") {
        // The first 16 bytes are the signature of a SQLite file. Keeping them makes the file pass
        // as a database until its contents are read.
        QVERIFY(file.seek(16));
        file.write(randomBytes(size - 16));
    } else if (damage == "one page garbled") {
        // Past the schema pages, so that only a walk of the tables finds it.
        QVERIFY(file.seek(size - 3 * 4096));
        file.write(randomBytes(4096));
    } else if (damage == "truncated to half") {
        QVERIFY(file.resize(size / 2));
    } else if (damage == "truncated to 100 bytes") {
        // 100 bytes is the length of the SQLite database header, so no table data is left behind
        // it.
        QVERIFY(file.resize(100));
    } else if (damage == "empty file") {
        QVERIFY(file.resize(0));
    } else {
        // These two cases stay valid SQLite databases, so it is the contents that must be
        // recognized as wrong. Closing the last connection also moves changes from the write-ahead
        // log into the main file, which is read back next.
        file.close();
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const char* sql = damage == "box without its table"
                              ? "DROP TABLE kv"
                              : "DROP TABLE kv; PRAGMA application_id = 7; CREATE TABLE t (x)";
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    file.close();
    // The damaged bytes are read back from disk after the close has flushed them, and serve as the
    // reference for the refused and the moved-aside file.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = file.readAll();
    file.close();

    if (expected < 0) {
        // Refused, and the file is left exactly as it was, for its owner to recover.
        QString error;
        QVERIFY(!KvBox::open(dir.path(), kSettings, mode, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == damaged);
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("vexabox.sqlite.corrupt-*")}).isEmpty());
        return;
    }

    {
        // A damaged box opens empty and usable, so the token reads as its default. The new value
        // written here must then survive the next open.
        auto box = openBox(dir.path(), kSettings, mode);
        QVERIFY(box);
        QCOMPARE(int(box->recovery()), expected);
        QVERIFY(!box->contains(QStringLiteral("vexa_token")));
        QCOMPARE(box->getText(QStringLiteral("vexa_token")), QString());
        QVERIFY(box->putText(QStringLiteral("vexa_token"), QStringLiteral("new")));
    }

    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("vexabox.sqlite.corrupt-*")}, QDir::Files);
    // Settings are kept aside as one file with exactly the damaged bytes, whereas a rebuilt cache
    // and an empty file leave nothing behind.
    if (Recovery(expected) == Recovery::MovedAside) {
        QCOMPARE(aside.size(), 1);
        QFile kept(QDir(dir.path()).filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll() == damaged);
    } else {
        QVERIFY2(aside.isEmpty(), qPrintable(aside.join(u' ')));
    }

    // Recovery is reported once, by the open that performed it. The next open finds a sound box
    // and the new value.
    auto box = openBox(dir.path(), kSettings, mode);
    QVERIFY(box);
    QCOMPARE(box->recovery(), Recovery::None);
    QCOMPARE(box->getText(QStringLiteral("vexa_token")), QStringLiteral("new"));
}

// A cache box larger than what is walked at open opens at once; damage that only a walk finds is
// found by the later walk, and the next open rebuilds the box. A truncated file is found at open
// all the same, and a settings box is walked at open whatever its size.
void KvBoxTest::largeCacheIsWalkedLater_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("damage");
    for (const char* damage : {"none", "one page garbled", "truncated to half"}) {
        QTest::addRow("cache, %s", damage) << kCache << damage;
        QTest::addRow("settings, %s", damage) << kSettings << damage;
    }
}

void KvBoxTest::largeCacheIsWalkedLater() {
    QFETCH(QString, name);
    QFETCH(QString, damage);
    const bool cache = name == kCache;
    const OnCorrupt mode = cache ? OnCorrupt::RebuildEmpty : OnCorrupt::MoveAside;
    QTemporaryDir dir;
    QString path;
    const QByteArray picture = randomBytes(1 << 20);
    {
        auto box = openBox(dir.path(), name, mode);
        QVERIFY(box);
        path = box->path();
        for (int i = 0; i < 10; ++i)
            QVERIFY(box->putBytes(QString::number(i), picture));
    }
    // Ten pictures of 1 MiB must exceed the size up to which a cache is checked whole at open. If
    // that limit is raised past this, the test needs more data.
    QVERIFY(QFileInfo(path).size() > KvBox::kWholeCheckAtOpenBytes);
    const QString mark = path + QStringLiteral("-damaged");
    if (damage != "none") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damage == "truncated to half") {
            QVERIFY(file.resize(file.size() / 2));
        } else {
            // Among the pages of the first pictures, chains of overflow pages.
            QVERIFY(file.seek(40 * 4096));
            QCOMPARE(file.write(randomBytes(4 * 4096)), 4 * 4096);
        }
    }

    auto box = openBox(dir.path(), name, mode);
    QVERIFY(box);
    if (!cache) {
        QVERIFY(!box->wholeCheckDeferred());
        QCOMPARE(box->recovery(), damage == "none" ? Recovery::None : Recovery::MovedAside);
        return;
    }
    if (damage == "truncated to half") {
        QCOMPARE(box->recovery(), Recovery::RebuiltEmpty);
        QVERIFY(!box->contains(QStringLiteral("0")));
        return;
    }
    // The garbled cache also reports no recovery here, because the damage has not been looked for
    // yet.
    QVERIFY(box->wholeCheckDeferred());
    QCOMPARE(box->recovery(), Recovery::None);

    // A walk told to stop at once finds nothing and marks nothing.
    QCOMPARE(KvBox::checkFile(path, [] { return true; }), KvBox::Check::NotChecked);
    QVERIFY(!QFileInfo::exists(mark));

    QString why;
    // An empty callback lets the walk run to its end. The mark file beside the box carries a
    // damaged result over to the next open, while the connection already open goes on as before.
    const KvBox::Check found = KvBox::checkFile(path, {}, &why);
    QCOMPARE(found, damage == "none" ? KvBox::Check::Sound : KvBox::Check::Damaged);
    QCOMPARE(QFileInfo::exists(mark), damage != "none");
    QCOMPARE(why.isEmpty(), damage == "none");
    // The walk went on beside the owner's connection, which still reads and writes.
    QVERIFY(box->putText(QStringLiteral("after"), QStringLiteral("walk")));
    QCOMPARE(box->getText(QStringLiteral("after")), QStringLiteral("walk"));
    box.reset();

    if (damage != "none") {
        // A further connection leaves the marked file to its owner.
        QVERIFY(!KvBox::open(dir.path(), name, OnCorrupt::Refuse));
        QVERIFY(QFileInfo::exists(mark));
    }
    box = openBox(dir.path(), name, mode);
    QVERIFY(box);
    QCOMPARE(box->recovery(), damage == "none" ? Recovery::None : Recovery::RebuiltEmpty);
    // The rebuild must remove the mark, or later opens would keep throwing away a sound cache.
    QVERIFY(!QFileInfo::exists(mark));
    QCOMPARE(box->contains(QStringLiteral("0")), damage == "none");
    if (damage == "none")
        QCOMPARE(box->getBytes(QStringLiteral("9")), picture);
    else
        QVERIFY(!box->wholeCheckDeferred());
}

void KvBoxTest::openFailsCleanly() {
    QTemporaryDir dir;
    // A directory at the path of the box file cannot be opened as a database, so the open has to
    // return null with an error text even in the mode that recovers from damage.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("vexabox.sqlite")));
    QString error;
    QVERIFY(!KvBox::open(dir.path(), kSettings, OnCorrupt::MoveAside, &error));
    QVERIFY(!error.isEmpty());

    // A further connection never creates the file its owner should have made.
    QTemporaryDir empty;
    QVERIFY(!KvBox::open(empty.path(), kSettings, OnCorrupt::Refuse, &error));
    QVERIFY(QDir(empty.path()).isEmpty());
}

void KvBoxTest::killedWriterLosesNothingReported() {
    QTemporaryDir dir;
    // The seed is logged so that a failing run's delays can be repeated, though the exact point of
    // each kill still depends on scheduling.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill timing seed %u", seed);
    QRandomGenerator random(seed);
    constexpr int kRounds = 40;
    int totalReported = 0;
    QList<QStringList> allReported;
    // All rounds write to the same directory. The round number is part of each key, so rounds do
    // not overwrite one another and every earlier round can be checked again at the end.
    for (int round = 0; round < kRounds; ++round) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--crash-writer"), dir.path(), QString::number(round)});
        QVERIFY(writer.waitForStarted());
        // Kill only once the box is open, at a random point of the write loop.
        QVERIFY(writer.waitForReadyRead(10000));
        // The upper bound is exclusive, so the delay is 1 to 59 milliseconds.
        QThread::msleep(random.bounded(1, 60));
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        // A writer that stopped by itself, through a failed write or by finishing its loop, would
        // exit normally and fail here.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const QByteArray out = writer.readAllStandardOutput();
        // The kill can cut the last line short, so anything after the last newline is dropped. Of
        // "open\n0\n1\n1" the final 1 is ignored, as it may be the start of a longer number.
        const QList<QByteArray> lines = out.left(out.lastIndexOf('\n') + 1).split('\n');
        QStringList reported;
        for (const QByteArray& line : lines) {
            if (!line.isEmpty())
                reported << QString::fromLatin1(line);
        }
        // value(0) gives an empty string for an empty list, so missing output fails the comparison
        // before removeFirst is reached.
        QCOMPARE(reported.value(0), QStringLiteral("open"));
        reported.removeFirst();
        totalReported += int(reported.size());

        auto box = openBox(dir.path());
        QVERIFY(box);
        QCOMPARE(box->recovery(), Recovery::None);
        QVERIFY(holdsReported(*box, round, reported));
        allReported.append(reported);
    }
    // A later kill must not have damaged what an earlier round reported either.
    auto box = openBox(dir.path());
    QVERIFY(box);
    QCOMPARE(box->recovery(), Recovery::None);
    for (int round = 0; round < kRounds; ++round)
        QVERIFY2(holdsReported(*box, round, allReported[round]),
                 qPrintable(QString::number(round)));
    qInfo("%d reported writes checked over %d kills", totalReported, kRounds);
    // Guards against an empty pass, in which every writer was killed before it reported anything.
    QVERIFY(totalReported > 0);
}

namespace {

// The child of the crash test: writes until it is killed, reporting each finished write.
int crashWriter(const QString& dir, const QString& round) {
    // Leaves with 2 if the box cannot be opened or had to be recovered, so a box harmed by an
    // earlier kill also shows up in the child.
    auto box = KvBox::open(dir, kSettings, OnCorrupt::MoveAside);
    if (!box || box->recovery() != Recovery::None)
        return 2;
    std::fputs("open\n", stdout);
    std::fflush(stdout);
    // The longest value is 3000 + 4095 = 7095 bytes, one less than the filler, so left never
    // returns fewer bytes than the checker expects.
    const QByteArray filler(3000 + 4096, 'b');
    for (int n = 0; n < 100000; ++n) {
        const QString key = QStringLiteral("%1-%2").arg(round).arg(n);
        bool ok = false;
        switch (n % 3) {
        case 0:
            ok = box->putText(key, key);
            break;
        case 1:
            ok = box->putInt(key, n);
            break;
        default:
            ok = box->putBytes(key, filler.left(3000 + n % 4096));
            break;
        }
        // The order matters: the value, then the progress mark, then the printed number. Printing
        // earlier would report a write that a kill could still prevent.
        if (!ok || !box->putInt(QStringLiteral("progress-") + round, n))
            return 3;
        std::printf("%d\n", n);
        // Output to a pipe is buffered, and a killed process loses its buffer. Without the flush,
        // finished writes would go unreported and unchecked.
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The child has to branch off before QTest::qExec, which would reject the flag as an unknown
    // option. The four arguments are the program, the flag, the directory and the round.
    if (argc == 4 && std::strcmp(argv[1], "--crash-writer") == 0)
        return crashWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    KvBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "kv_box_test.moc"
