#include "store/kv_box.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

Q_LOGGING_CATEGORY(lcKvBox, "vexa.store")

namespace {

// Marks a file as one of our boxes, so that another program's database is not taken for one.
constexpr int kApplicationId = 0x4F52564B;
constexpr int kFormatVersion = 1;

QByteArray createSchemaSql() {
    return "BEGIN IMMEDIATE;"
           "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
           " value BLOB NOT NULL);"
           "PRAGMA application_id = " +
           QByteArray::number(kApplicationId) +
           ";PRAGMA user_version = " + QByteArray::number(kFormatVersion) + ";COMMIT;";
}

const QStringList kExpectedColumns = {"key:TEXT:1:1", "kind:INTEGER:0:1", "value:BLOB:0:1"};

// Files SQLite keeps beside the main file.
const QStringList kSideSuffixes = {"-wal", "-shm", "-journal"};
// Left beside the main file by `checkFile` when it found the file damaged.
const QString kDamagedSuffix = QStringLiteral("-damaged");

bool isCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// Leaves a shared statement ready for its next use and drops bindings that point into
// buffers about to be freed.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~StatementUse() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

// Opens a connection. SQLite would give every connection a first block of twenty page-cache lines
// (some 90 KB) whether or not it ever reads that many pages; the boxes are small or bound their
// caches, so their pages are allocated as they are read. That setting has to come before SQLite's
// first connection, and is left alone when something else started SQLite first.
int openDatabase(const QString& path, sqlite3** db) {
    static const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    Q_UNUSED(configured);
    return sqlite3_open_v2(path.toUtf8().constData(), db, SQLITE_OPEN_READWRITE, nullptr);
}

// Runs one statement and collects the first column of its rows as text.
int query(sqlite3* db, const char* sql, QStringList* rows = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            rows->append(QString::fromUtf8(text, sqlite3_column_bytes(stmt, 0)));
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Sets the file to owner read and write; a file system without modes keeps its own (logged).
void narrowToOwner(const QString& file) {
    if (!QFile::setPermissions(file, kOwnerOnly))
        qCWarning(lcKvBox) << "cannot make" << file << "owner-only";
}

bool removeWithSideFiles(const QString& path, QString* why) {
    QStringList files{path, path + kDamagedSuffix};
    for (const QString& suffix : kSideSuffixes)
        files << path + suffix;
    for (const QString& file : files) {
        if (QFileInfo::exists(file) && !QFile::remove(file)) {
            *why = QStringLiteral("cannot remove %1").arg(file);
            return false;
        }
    }
    return true;
}

// Keeps the unreadable file and its journal together under a new name, where they can still be
// examined, and clears the way for a new box.
bool moveAside(const QString& path, QString* why, QString* aside) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; QFileInfo::exists(target) || QFileInfo::exists(target + "-wal") ||
                    QFileInfo::exists(target + "-journal");
         ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(path, target)) {
        *why = QStringLiteral("cannot move %1 aside").arg(path);
        return false;
    }
    *aside = target;
    for (const char* suffix : {"-wal", "-journal"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side) && !QFile::rename(side, target + QLatin1String(suffix)))
            QFile::remove(side);
    }
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + kDamagedSuffix);
    for (const QString& suffix : kSideSuffixes) {
        // A journal left behind would be replayed into the new box.
        if (QFileInfo::exists(path + suffix)) {
            *why = QStringLiteral("cannot remove %1").arg(path + suffix);
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<KvBox> KvBox::open(const QString& dir, const QString& name, OnCorrupt onCorrupt,
                                   QString* error) {
    auto fail = [&](const QString& why) -> std::unique_ptr<KvBox> {
        qCWarning(lcKvBox) << "cannot open box" << name << ":" << why;
        if (error)
            *error = why;
        return nullptr;
    };
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("cannot create folder %1").arg(dir));

    std::unique_ptr<KvBox> box(new KvBox);
    box->m_path = QDir(dir).filePath(name + QStringLiteral(".sqlite"));
    QString why;
    const bool checkWhole =
        onCorrupt == OnCorrupt::MoveAside || box->sizeOnDisk() <= kWholeCheckAtOpenBytes;
    Attach result = box->attach(&why, onCorrupt != OnCorrupt::Refuse, checkWhole);
    if (result == Attach::Failed)
        return fail(why);
    if (result == Attach::Corrupt) {
        box->detach();
        if (onCorrupt == OnCorrupt::Refuse)
            return fail(QStringLiteral("unreadable, left to its owner: ") + why);
        if (onCorrupt == OnCorrupt::MoveAside) {
            QString aside;
            if (!moveAside(box->m_path, &why, &aside))
                return fail(why);
            qCWarning(lcKvBox) << "box" << name << "was unreadable (" << why << "); moved aside to"
                               << aside;
            box->m_recovery = Recovery::MovedAside;
        } else {
            if (!removeWithSideFiles(box->m_path, &why))
                return fail(why);
            qCWarning(lcKvBox) << "box" << name << "was unreadable (" << why << "); rebuilt empty";
            box->m_recovery = Recovery::RebuiltEmpty;
        }
        if (box->attach(&why) != Attach::Ok)
            return fail(why);
    }
    return box;
}

KvBox::~KvBox() {
    detach();
}

KvBox::Attach KvBox::attach(QString* why, bool mayCreate, bool checkWhole) {
    m_checkDeferred = false;
    if (QFileInfo::exists(m_path) && !QFileInfo(m_path).isFile()) {
        *why = QStringLiteral("%1 is not a file").arg(m_path);
        return Attach::Failed;
    }
    if (!QFileInfo::exists(m_path) && !mayCreate) {
        *why = QStringLiteral("%1 does not exist").arg(m_path);
        return Attach::Failed;
    }
    const bool created = !QFileInfo::exists(m_path);
    if (created) {
        // Journals of a vanished file would be replayed into the new one.
        if (!removeWithSideFiles(m_path, why))
            return Attach::Failed;
        // Created here rather than by SQLite so that it is owner-only from its first moment;
        // SQLite gives its journal files the mode of the main file.
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
            *why = QStringLiteral("cannot create %1: %2").arg(m_path, file.errorString());
            return Attach::Failed;
        }
    } else {
        // A file made earlier, by an older version or by hand, may be readable by others; it
        // holds the login token, so it and its journals are narrowed before anything is read.
        narrowToOwner(m_path);
        for (const QString& suffix : kSideSuffixes)
            if (QFileInfo::exists(m_path + suffix))
                narrowToOwner(m_path + suffix);
    }

    int rc = openDatabase(m_path, &m_db);
    auto failed = [&](int code, const QString& detail = {}) {
        *why = detail.isEmpty()
                   ? QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code))
                   : detail;
        const Attach result = isCorruption(code) ? Attach::Corrupt : Attach::Failed;
        detach();
        return result;
    };
    if (rc != SQLITE_OK)
        return failed(rc);
    sqlite3_busy_timeout(m_db, 2000);

    // A file made just now holds nothing a crash could lose, and one left half made is read as
    // unreadable or as empty and made again: its switch to WAL and its layout are written
    // without waiting for the disk (six syncs of the files and the folder, tens of milliseconds
    // before the first frame of a first start when the disk is busy).
    if (created && (rc = query(m_db, "PRAGMA synchronous=OFF")) != SQLITE_OK)
        return failed(rc);
    // In WAL mode with synchronous=NORMAL a finished write is in the file system before the call
    // returns, so it survives the process being killed; only a power loss may drop the last ones.
    if ((rc = query(m_db, "PRAGMA journal_mode=WAL")) != SQLITE_OK)
        return failed(rc);
    if (!created && (rc = query(m_db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK)
        return failed(rc);

    if (QFileInfo::exists(m_path + kDamagedSuffix))
        return failed(SQLITE_CORRUPT, QStringLiteral("found damaged by an earlier check"));
    if (checkWhole) {
        QStringList rows;
        if ((rc = query(m_db, "PRAGMA quick_check", &rows)) != SQLITE_OK)
            return failed(rc);
        if (rows != QStringList{QStringLiteral("ok")})
            return failed(SQLITE_CORRUPT, rows.value(0));
    } else {
        m_checkDeferred = true;
    }

    QStringList appId, version, tables;
    if ((rc = query(m_db, "PRAGMA application_id", &appId)) != SQLITE_OK ||
        (rc = query(m_db, "PRAGMA user_version", &version)) != SQLITE_OK ||
        (rc = query(m_db, "SELECT count(*) FROM sqlite_schema", &tables)) != SQLITE_OK)
        return failed(rc);
    if (appId.value(0) == QString::number(kApplicationId)) {
        QStringList columns;
        rc = query(m_db,
                   "SELECT name || ':' || type || ':' || pk || ':' || \"notnull\" "
                   "FROM pragma_table_info('kv') ORDER BY cid",
                   &columns);
        if (rc != SQLITE_OK)
            return failed(rc);
        if (columns != kExpectedColumns || version.value(0) != QString::number(kFormatVersion))
            return failed(SQLITE_CORRUPT, QStringLiteral("not the layout of a box"));
    } else if (appId.value(0) == QStringLiteral("0") && tables.value(0) == QStringLiteral("0")) {
        rc = sqlite3_exec(m_db, createSchemaSql().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return failed(rc, message);
        }
    } else {
        return failed(SQLITE_NOTADB, QStringLiteral("not a box"));
    }
    if (created && (rc = query(m_db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK)
        return failed(rc);

    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&m_get, "SELECT kind, value FROM kv WHERE key = ?1"},
        {&m_put, "INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&m_del, "DELETE FROM kv WHERE key = ?1"},
    };
    for (const auto& s : statements) {
        rc = sqlite3_prepare_v3(m_db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK)
            return failed(rc);
    }
    return Attach::Ok;
}

void KvBox::limitPageCache(int kib) {
    if (!m_db)
        return;
    const QByteArray sql = "PRAGMA cache_size = -" + QByteArray::number(std::max(1, kib));
    sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
}

void KvBox::detach() {
    for (sqlite3_stmt** stmt : {&m_get, &m_put, &m_del}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

KvBox::Read KvBox::read(const QString& key, std::optional<KvValue>* value) const {
    if (!m_get)
        return Read::Failed;
    const QByteArray k = key.toUtf8();
    StatementUse use(m_get);
    sqlite3_bind_text(m_get, 1, k.constData(), int(k.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(m_get);
    if (rc == SQLITE_DONE)
        return Read::Absent;
    if (rc != SQLITE_ROW) {
        qCWarning(lcKvBox) << "read failed:" << sqlite3_errmsg(m_db);
        return Read::Failed;
    }
    const sqlite3_int64 kind = sqlite3_column_int64(m_get, 0);
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_get, 1));
    const int size = sqlite3_column_bytes(m_get, 1);
    *value =
        KvValue::decode(kind >= 0 && kind <= INT_MAX ? int(kind) : 0, QByteArrayView(data, size));
    return *value ? Read::Value : Read::Failed;
}

template <class T, class Extract>
std::optional<T> KvBox::getAs(const QString& key, const T& def, Extract extract) const {
    std::optional<KvValue> value;
    switch (read(key, &value)) {
    case Read::Absent:
        return def;
    case Read::Value:
        return extract(*value);
    case Read::Failed:
        break;
    }
    return std::nullopt;
}

std::optional<QString> KvBox::getText(const QString& key, const QString& def) const {
    return getAs(key, def, [](const KvValue& v) { return v.text(); });
}

std::optional<qint64> KvBox::getInt(const QString& key, qint64 def) const {
    return getAs(key, def, [](const KvValue& v) { return v.integer(); });
}

std::optional<QStringList> KvBox::getTextList(const QString& key, const QStringList& def) const {
    return getAs(key, def, [](const KvValue& v) { return v.textList(); });
}

std::optional<Json> KvBox::getMap(const QString& key, const Json& def) const {
    return getAs(key, def, [](const KvValue& v) { return v.map(); });
}

std::optional<QByteArray> KvBox::getBytes(const QString& key, const QByteArray& def) const {
    return getAs(key, def, [](const KvValue& v) { return v.bytes(); });
}

std::optional<KvValue> KvBox::get(const QString& key) const {
    std::optional<KvValue> value;
    read(key, &value);
    return value;
}

bool KvBox::contains(const QString& key) const {
    std::optional<KvValue> value;
    return read(key, &value) == Read::Value;
}

bool KvBox::put(const QString& key, const KvValue& value) {
    if (!m_put)
        return false;
    const QByteArray k = key.toUtf8();
    const std::optional<QByteArray> bytes = value.encode();
    if (!bytes)
        return false;
    StatementUse use(m_put);
    sqlite3_bind_text(m_put, 1, k.constData(), int(k.size()), SQLITE_STATIC);
    sqlite3_bind_int(m_put, 2, int(value.kind()));
    // An empty QByteArray may have no data pointer, which SQLite would store as NULL.
    if (bytes->isEmpty())
        sqlite3_bind_zeroblob(m_put, 3, 0);
    else
        sqlite3_bind_blob64(m_put, 3, bytes->constData(), sqlite3_uint64(bytes->size()),
                            SQLITE_STATIC);
    if (sqlite3_step(m_put) != SQLITE_DONE) {
        qCWarning(lcKvBox) << "write failed:" << sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

bool KvBox::putText(const QString& key, const QString& value) {
    return put(key, KvValue::fromText(value));
}

bool KvBox::putInt(const QString& key, qint64 value) {
    return put(key, KvValue::fromInt(value));
}

bool KvBox::putTextList(const QString& key, const QStringList& value) {
    return put(key, KvValue::fromTextList(value));
}

bool KvBox::putMap(const QString& key, const Json& value) {
    const std::optional<KvValue> map = KvValue::fromMap(value);
    return map && put(key, *map);
}

bool KvBox::putBytes(const QString& key, const QByteArray& value) {
    return put(key, KvValue::fromBytes(value));
}

// Nothing and absent read alike, so nothing is stored as no row at all.
bool KvBox::putNothing(const QString& key) {
    return remove(key);
}

bool KvBox::remove(const QString& key) {
    if (!m_del)
        return false;
    const QByteArray k = key.toUtf8();
    StatementUse use(m_del);
    sqlite3_bind_text(m_del, 1, k.constData(), int(k.size()), SQLITE_STATIC);
    if (sqlite3_step(m_del) != SQLITE_DONE) {
        qCWarning(lcKvBox) << "delete failed:" << sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

bool KvBox::clear() {
    if (!m_db)
        return false;
    if (query(m_db, "DELETE FROM kv") != SQLITE_OK) {
        qCWarning(lcKvBox) << "clear failed:" << sqlite3_errmsg(m_db);
        return false;
    }
    // Deleted rows only become free pages; the file keeps its length until it is rebuilt and
    // the journal is folded back and cut.
    if (query(m_db, "VACUUM") != SQLITE_OK ||
        query(m_db, "PRAGMA wal_checkpoint(TRUNCATE)") != SQLITE_OK)
        qCWarning(lcKvBox) << "clear could not shrink" << m_path << ":" << sqlite3_errmsg(m_db);
    return true;
}

QString KvBox::path() const {
    return m_path;
}

KvBox::Check KvBox::checkFile(const QString& path, const std::function<bool()>& stop,
                              QString* why) {
    QString reason;
    sqlite3* db = nullptr;
    // Never created here: a box that has gone has nothing to check.
    int rc = openDatabase(path, &db);
    Check result = Check::NotChecked;
    if (rc == SQLITE_OK && stop && stop()) {
        reason = QStringLiteral("stopped");
    } else if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        // The walk is one step of SQLite's machine, which only an interrupt from another thread
        // ends early.
        std::atomic<bool> walked{false};
        std::thread watch;
        if (stop) {
            watch = std::thread([&] {
                while (!walked) {
                    if (stop()) {
                        sqlite3_interrupt(db);
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
        }
        QStringList rows;
        rc = query(db, "PRAGMA quick_check", &rows);
        walked = true;
        if (watch.joinable())
            watch.join();
        if (rc == SQLITE_OK && rows == QStringList{QStringLiteral("ok")}) {
            result = Check::Sound;
        } else if (rc == SQLITE_OK || isCorruption(rc)) {
            result = Check::Damaged;
            reason = rc == SQLITE_OK ? rows.value(0) : QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            reason = QString::fromUtf8(sqlite3_errmsg(db));
        }
    } else {
        reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        if (isCorruption(rc))
            result = Check::Damaged;
    }
    sqlite3_close_v2(db);
    if (result == Check::Damaged) {
        QFile mark(path + kDamagedSuffix);
        if (!mark.open(QIODevice::WriteOnly, kOwnerOnly))
            qCWarning(lcKvBox) << "cannot mark" << path << "as damaged:" << mark.errorString();
    }
    if (why)
        *why = reason;
    return result;
}

qint64 KvBox::sizeOnDisk() const {
    qint64 total = QFileInfo(m_path).size();
    for (const QString& suffix : kSideSuffixes)
        total += QFileInfo(m_path + suffix).size();
    return total;
}
