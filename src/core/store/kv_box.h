#pragma once

#include "model/json.h"
#include "store/kv_value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

/// One named box of the local key-value store: a single SQLite file whose values keep their kind.
class KvBox {
public:
    /// The kind a value was written with.
    using Kind = KvValue::Kind;

    /// What opening a box found on disk.
    enum class Recovery { None, RebuiltEmpty, MovedAside };

    /// How a box reacts to a file it cannot read. `Refuse` is for a further connection to a box
    /// that its owner keeps open: the open fails, and the file (missing, or unreadable) is neither
    /// created, removed nor moved, as recovering it is the owner's decision.
    enum class OnCorrupt { RebuildEmpty, MoveAside, Refuse };

    /// Opens (or creates, owner-readable only) `<dir>/<name>.sqlite`; null and `error` on failure.
    /// Every page of the file is walked at open, except in a box that may be rebuilt or refused
    /// (not `MoveAside`) whose files hold more than `kWholeCheckAtOpenBytes`: there the walk is
    /// left to `checkFile`, so that a large cache does not hold up the start.
    static std::unique_ptr<KvBox> open(const QString& dir, const QString& name, OnCorrupt onCorrupt,
                                       QString* error = nullptr);
    static constexpr qint64 kWholeCheckAtOpenBytes = 8 * 1024 * 1024;

    /// What `checkFile` found.
    enum class Check { Sound, Damaged, NotChecked };
    /// Walks every page of the box file at `path` on a connection of its own, on any thread,
    /// while its owner keeps using it. A damaged file is marked, and the next `open` of it
    /// recovers as from an unreadable file. `stop` is asked as the walk goes on: once it answers
    /// true the walk ends, `NotChecked`. `why` tells what was wrong (or why nothing was checked).
    static Check checkFile(const QString& path, const std::function<bool()>& stop = {},
                           QString* why = nullptr);
    ~KvBox();
    KvBox(const KvBox&) = delete;
    KvBox& operator=(const KvBox&) = delete;

    /// Readers: `def` when the key is absent or holds nothing; nullopt when it holds another kind
    /// or cannot be read.
    std::optional<QString> getText(const QString& key, const QString& def = {}) const;
    std::optional<qint64> getInt(const QString& key, qint64 def = 0) const;
    std::optional<QStringList> getTextList(const QString& key, const QStringList& def = {}) const;
    std::optional<Json> getMap(const QString& key, const Json& def = Json::object()) const;
    std::optional<QByteArray> getBytes(const QString& key, const QByteArray& def = {}) const;
    /// The stored value whatever its kind; nullopt when absent, nothing or unreadable.
    std::optional<KvValue> get(const QString& key) const;

    /// True when the key holds a value (not absent, not nothing).
    bool contains(const QString& key) const;

    /// Writers: the value is seen by every later read at once. False when the write failed.
    bool putText(const QString& key, const QString& value);
    bool putInt(const QString& key, qint64 value);
    bool putTextList(const QString& key, const QStringList& value);
    /// `value` must be a JSON object.
    bool putMap(const QString& key, const Json& value);
    bool putBytes(const QString& key, const QByteArray& value);
    bool put(const QString& key, const KvValue& value);
    /// Writes "nothing": reads back exactly as an absent key.
    bool putNothing(const QString& key);

    bool remove(const QString& key);
    /// Removes every entry and gives the space back to the file system. False when the entries
    /// could not be removed.
    bool clear();

    /// The path of the box's main file.
    QString path() const;
    /// The size on disk of everything the box keeps (main file and journal files).
    qint64 sizeOnDisk() const;
    /// What `open` had to do to the file it found.
    Recovery recovery() const { return m_recovery; }
    /// True when `open` did not walk the whole file, which is left to `checkFile`.
    bool wholeCheckDeferred() const { return m_checkDeferred; }
    /// Keeps at most about `kib` KiB of the file's pages in memory on this connection (SQLite
    /// keeps up to 2 MB by default). For a box of large values read once, such as pictures, the
    /// system's file cache holds the file anyway.
    void limitPageCache(int kib);

private:
    enum class Attach { Ok, Corrupt, Failed };
    enum class Read { Value, Absent, Failed };

    KvBox() = default;
    Attach attach(QString* why, bool mayCreate = true, bool checkWhole = true);
    void detach();
    Read read(const QString& key, std::optional<KvValue>* value) const;
    template <class T, class Extract>
    std::optional<T> getAs(const QString& key, const T& def, Extract extract) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_get = nullptr;
    sqlite3_stmt* m_put = nullptr;
    sqlite3_stmt* m_del = nullptr;
    QString m_path;
    Recovery m_recovery = Recovery::None;
    bool m_checkDeferred = false;
};
