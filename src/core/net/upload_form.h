#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QHttpMultiPart;
class QIODevice;

/// The multipart forms of the picture and video upload servers and their signatures.
class UploadForm {
public:
    /// The configured upload key without its first "head".
    static QString uploadKey(const QString& configuredKey);
    /// The picture form's "sign" for time `m` (milliseconds, decimal) and the key in use.
    static QString pictureSign(const QString& m, const QString& key);
    /// The video form's "sign" for time `m` and the key in use.
    static QString videoSign(const QString& m, const QString& key);
    /// The name the video part is sent under for time `m`.
    static QString videoFileName(const QString& m);
    /// "image/" and the name's part after its last "." (the whole name without a dot); nullopt
    /// when that part is not a valid media-type word.
    static std::optional<QByteArray> imageContentType(const QString& fileName);
    /// A file name as it may stand inside a quoted multipart header value: CR, LF, quotation
    /// marks and backslashes removed, UTF-8.
    static QByteArray headerFileName(const QString& fileName);

    /// The picture form: "id", "position", "sign", then the file as "cover". Takes ownership of
    /// `file`.
    static QHttpMultiPart* pictureForm(const QString& m, const QString& sign, QIODevice* file,
                                       const QString& fileName, const QByteArray& contentType);
    /// The video form: "timestamp", "uuid", "sign", then the file as "video". Takes ownership of
    /// `file`.
    static QHttpMultiPart* videoForm(const QString& m, const QString& uuid, const QString& sign,
                                     QIODevice* file);
    /// The Content-Type header of a form made here.
    static QByteArray contentType(const QHttpMultiPart* form);
};
