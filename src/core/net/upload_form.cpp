/*
 * Builds the multipart bodies for picture and video uploads and derives the signatures, names and
 * media types that go into them. The time text `m` enters both the signature and the form fields,
 * so a sign function and the form function after it need the same `m`. Each form gets its own
 * random boundary, which `contentType` reads back for the request header. Nothing is kept between
 * calls.
 */
#include "net/upload_form.h"

#include "net/enc_decrypt.h"

#include <QHttpMultiPart>
#include <QIODevice>
#include <QRandomGenerator>

namespace {

// RFC 9110 token characters: what may stand as the subtype of a media type.
bool isToken(const QString& word) {
    if (word.isEmpty())
        return false;
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        // The ranges are ASCII, so a word with accented or other wider letters is refused; this is
        // what keeps `toLatin1` lossless in `imageContentType`.
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                        (u >= '0' && u <= '9') || QStringView(u"!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

QHttpPart textPart(const char* name, const QString& value) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value.toUtf8());
    return part;
}

QHttpPart filePart(const char* name, const QString& fileName, const QByteArray& contentType,
                   QIODevice* file) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", QByteArray("form-data; name=\"") + name +
                                                 "\"; filename=\"" +
                                                 UploadForm::headerFileName(fileName) + '"');
    part.setRawHeader("Content-Type", contentType);
    part.setBodyDevice(file);
    return part;
}

QHttpMultiPart* newForm() {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const quint64 a = QRandomGenerator::global()->generate64();
    const quint64 b = QRandomGenerator::global()->generate64();
    // The boundary must not occur inside the file's bytes, which 128 random bits make practically
    // impossible. The hex is not padded, so the length varies, up to 11 + 32 = 43 characters,
    // within the 70 that multipart allows.
    form->setBoundary("----orvane-" + QByteArray::number(a, 16) + QByteArray::number(b, 16));
    return form;
}

} // namespace

QString UploadForm::uploadKey(const QString& configuredKey) {
    QString key = configuredKey;
    // One occurrence goes, wherever it stands: "aheadbhead" becomes "abhead", and a key without
    // "head" is returned unchanged.
    const qsizetype at = key.indexOf(u"head");
    if (at >= 0)
        key.remove(at, 4);
    return key;
}

QString UploadForm::pictureSign(const QString& m, const QString& key) {
    // The hashed text repeats the form's "id" and "position" fields: `m` "17" and key "k" give
    // "id=17&position=uploadk". A change to either field in `pictureForm` has to be made here too.
    return EncDecrypt::md5(
        EncDecrypt::toSha256(QStringLiteral("id=") + m + QStringLiteral("&position=upload") + key));
}

QString UploadForm::videoSign(const QString& m, const QString& key) {
    return EncDecrypt::md5(m + key);
}

QString UploadForm::videoFileName(const QString& m) {
    return EncDecrypt::md5(m) + QStringLiteral(".mp4");
}

std::optional<QByteArray> UploadForm::imageContentType(const QString& fileName) {
    // "a.b.PNG" gives "image/PNG", with its case kept; "photo." leaves an empty word, which
    // `isToken` refuses.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? fileName : fileName.mid(dot + 1);
    if (!isToken(extension))
        return std::nullopt;
    return "image/" + extension.toLatin1();
}

QByteArray UploadForm::headerFileName(const QString& fileName) {
    QByteArray bytes = fileName.toUtf8();
    bytes.removeIf([](char c) { return c == '\r' || c == '\n' || c == '"' || c == '\\'; });
    return bytes;
}

QHttpMultiPart* UploadForm::pictureForm(const QString& m, const QString& sign, QIODevice* file,
                                        const QString& fileName, const QByteArray& contentType) {
    QHttpMultiPart* form = newForm();
    form->append(textPart("id", m));
    form->append(textPart("position", QStringLiteral("upload")));
    form->append(textPart("sign", sign));
    form->append(filePart("cover", fileName, contentType, file));
    // A part only refers to its body device, which is read while the form is being sent, so the
    // form becomes the parent and both are deleted together.
    file->setParent(form);
    return form;
}

QHttpMultiPart* UploadForm::videoForm(const QString& m, const QString& uuid, const QString& sign,
                                      QIODevice* file) {
    QHttpMultiPart* form = newForm();
    form->append(textPart("timestamp", m));
    form->append(textPart("uuid", uuid));
    form->append(textPart("sign", sign));
    form->append(filePart("video", videoFileName(m), "video/mp4", file));
    file->setParent(form);
    return form;
}

QByteArray UploadForm::contentType(const QHttpMultiPart* form) {
    // The boundary can stand unquoted because `newForm` builds it from letters, digits and
    // hyphens.
    return "multipart/form-data; boundary=" + form->boundary();
}
