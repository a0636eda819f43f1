#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

/// A table from short interface-text keys to the texts the screens show.
class TextTable {
public:
    /// The table shared by the whole program (touched only on the interface thread).
    static TextTable& shared();

    /// True until a table has been loaded.
    bool isEmpty() const { return _cacheJSON.isEmpty(); }
    /// Number of keys held.
    qsizetype size() const { return _cacheJSON.size(); }

    /// Loads the table from a file or resource path when empty; a loaded table is kept and the
    /// path is not read. On failure the table stays empty and `error` (if given) says why.
    bool loadFile(const QString& path, QString* error = nullptr);
    /// As `loadFile`, from the bytes of a table; `source` names them in error texts.
    bool loadBytes(const QByteArray& bytes, QString* error = nullptr,
                   const QString& source = QStringLiteral("interface-text table"));

    /// The text of `key`, or the unknown-key text when the table lacks it.
    QString text(const QString& key) const;

private:
    QHash<QString, QString> _cacheJSON;
};

namespace Utils {

/// The resource path of the shipped interface-text table.
inline constexpr char kTextTableResource[] = ":/assets/file/ext.json";

/// What `txt` gives for a key the table lacks, and for every key before loading.
QString unknownText();

/// Loads the shipped table once; later calls after a success read nothing. False with a reason in
/// `error` when the table cannot be read, is not UTF-8, is not a JSON object or holds a value that
/// is not a text.
bool loadJSON(QString* error = nullptr);
/// As `loadJSON`, from another file or resource path (for tests and tools).
bool loadJSONFile(const QString& path, QString* error = nullptr);
/// As `loadJSON`, from the bytes of a table (for tests and tools).
bool loadJSONBytes(const QByteArray& bytes, QString* error = nullptr);

/// The interface text of `key`; the unknown-key text when the key is missing or nothing is loaded.
QString txt(const QString& key);

} // namespace Utils
