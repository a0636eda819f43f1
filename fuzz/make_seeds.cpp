// Writes the seed corpus of the fuzz targets from the project's fixtures and known-answer
// vectors, and turns replies captured from the stand-in into seeds (see make_seeds.sh).
//
//   make_seeds fixtures ROOT CORPUS        every seed made from ROOT/tests/data
//   make_seeds body JSON                   prints the signed form body of the parameters JSON
//   make_seeds reply CORPUS NAME CONV FILE the reply body in FILE as fuzz_reply seeds NAME.wire
//                                          (as received) and NAME.plain (deciphered envelope)
#include "build_settings.h"
#include "host/client/standard_codec_serializer.h"
#include "host/client/standard_method_codec.h"
#include "model/json.h"
#include "net/enc_decrypt.h"
#include "store/kv_value.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Ends the whole process with status 1, so the helpers below need no error return. Seeds written
// before the failure stay on disk.
[[noreturn]] void die(const QString& why) {
    std::fprintf(stderr, "make_seeds: %s\n", qPrintable(why));
    std::exit(1);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        die("cannot read " + path);
    return file.readAll();
}

// Exceptions are turned off in the last argument of parse, so text that is not JSON comes back as
// a discarded value. It has to be tested before use, and here it ends the run with the path named.
Json readJson(const QString& path) {
    const QByteArray text = readFile(path);
    Json v = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (v.is_discarded())
        die("not JSON: " + path);
    return v;
}

// Puts the mode byte in front of the bytes, the layout a harness splits again. A seed of the same
// name under the same target is overwritten, so names have to differ within one target's
// directory.
void writeSeed(const QString& corpus, const char* target, const QString& name, std::uint8_t mode,
               const QByteArray& bytes) {
    const QString dir = corpus + "/" + target;
    // mkpath also succeeds when the directory is already there, so every seed can ask for it
    // without a test first.
    if (!QDir().mkpath(dir))
        die("cannot make " + dir);
    QFile file(dir + "/" + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        die("cannot write " + file.fileName());
    file.write(QByteArray(1, char(mode)) + bytes);
}

QByteArray compact(const Json& v) {
    return QByteArray::fromStdString(v.dump());
}

// Builds the body that fuzz_reply reads with mode bit 2 clear: the envelope enciphered with the
// reply key and iv, in base64 under "data". It has to stay in step with the harness's own
// enciphering, or the .wire and .plain seeds of one reply would no longer lead to the same
// envelope.
QByteArray wireReply(const QByteArray& envelopeText) {
    const auto cipher =
        EncDecrypt::aesEncrypt(envelopeText, QByteArray(BuildSettings::key), BuildSettings::iv);
    if (!cipher)
        die("cannot encipher");
    Json reply = Json::object();
    reply["data"] = cipher->toBase64().toStdString();
    return compact(reply);
}

// Takes data by value and moves it in, so a caller's own Json is left untouched. A nullptr
// argument becomes a JSON null.
Json envelopeOf(int status, const std::string& msg, Json data) {
    Json e = Json::object();
    e["status"] = status;
    e["msg"] = msg;
    e["data"] = std::move(data);
    return e;
}

// One reply as both seeds: the enciphered body as the wire carries it and the envelope text
// that the harness enciphers itself.
void writeReply(const QString& corpus, const QString& name, int converter,
                const QByteArray& envelopeText) {
    // The converter alone leaves bit 2 clear, which marks a body off the wire; or-ing in 4 marks
    // envelope text. Converter 3 gives the modes 3 and 7. The converter must stay within 0 to 3,
    // or it would reach into bit 2 itself.
    writeSeed(corpus, "fuzz_reply", name + ".wire", std::uint8_t(converter),
              wireReply(envelopeText));
    writeSeed(corpus, "fuzz_reply", name + ".plain", std::uint8_t(converter | 4), envelopeText);
}

void replySeeds(const QString& root, const QString& corpus, const Json& vectors) {
    const QString models = root + "/tests/data/models/";
    const struct {
        const char* fixture;
        int converter;
    } fixtures[] = {{"user", 1}, {"config", 2}, {"sysnotice", 3}};
    // Each fixture is written for its own model and again for converter 0, so the same envelope
    // goes through both the typed reading and the raw one.
    for (const auto& f : fixtures) {
        const Json data = readJson(models + f.fixture + ".json");
        const QByteArray text = compact(envelopeOf(1, "", data));
        writeReply(corpus, QString("model_%1").arg(f.fixture), f.converter, text);
        writeReply(corpus, QString("model_%1_raw").arg(f.fixture), 0, text);
    }
    // A refusal carries null where the model's map would be, which gives the typed reader a reply
    // without a model in it.
    writeReply(corpus, "refusal", 1, compact(envelopeOf(0, "token无效", nullptr)));

    int i = 0;
    for (const Json& r : vectors.at("replies")) {
        const QByteArray wire = QByteArray::fromStdString(r.at("wire").get<std::string>());
        const QByteArray envelope = QByteArray::fromStdString(r.at("envelope").get<std::string>());
        // The wire text comes from the vectors as stored and is not enciphered here, so these
        // seeds do not depend on wireReply. Modes 0 and 4 both pick the raw converter.
        writeSeed(corpus, "fuzz_reply", QString("vector_%1.wire").arg(i), 0, wire);
        writeSeed(corpus, "fuzz_reply", QString("vector_%1.plain").arg(i), 4, envelope);
        ++i;
    }
}

void mediaSeeds(const QString& root, const QString& corpus, const Json& vectors) {
    int i = 0;
    // One index serves all the seeds of a vector, so their names share a number and differ in the
    // suffix. The upper-case copy holds the same hex digits with only the letters changed.
    for (const Json& v : vectors.at("encry")) {
        const QByteArray hex = QByteArray::fromStdString(v.at("hex").get<std::string>());
        const QByteArray text = QByteArray::fromStdString(v.at("text").get<std::string>());
        writeSeed(corpus, "fuzz_decry", QString("vector_%1.hex").arg(i), 0, hex);
        writeSeed(corpus, "fuzz_decry", QString("vector_%1.hexupper").arg(i), 0, hex.toUpper());
        writeSeed(corpus, "fuzz_decry", QString("vector_%1.text").arg(i), 1, text);
        writeSeed(corpus, "fuzz_decry", QString("vector_%1.encry").arg(i), 3, text);
        ++i;
    }
    const QString images = root + "/tests/data/vectors/";
    writeSeed(corpus, "fuzz_decrypt_image", "vector_png.enc", 0,
              readFile(images + "image.png.enc"));
    writeSeed(corpus, "fuzz_decrypt_image", "vector_png", 1, readFile(images + "image.png"));
}

void boxSeeds(const QString& root, const QString& corpus) {
    // The value's kind becomes the mode byte and its encoded form the rest, so each seed says
    // which kind its bytes were stored as. A value that cannot be encoded ends the run.
    const auto write = [&](const QString& name, const KvValue& v) {
        const auto stored = v.encode();
        if (!stored)
            die("cannot store " + name);
        writeSeed(corpus, "fuzz_kv_value", name, std::uint8_t(v.kind()), *stored);
    };
    write("text", KvValue::fromText(QStringLiteral("林小雨 lin")));
    write("text_empty", KvValue::fromText(QString()));
    write("integer", KvValue::fromInt(1718265600));
    write("integer_min", KvValue::fromInt(std::numeric_limits<qint64>::min()));
    write("text_list", KvValue::fromTextList({QStringLiteral("旅行"), QStringLiteral("美食"), ""}));
    // The result of fromMap is dereferenced directly, so both fixtures have to be maps that it
    // accepts.
    write("map_user", *KvValue::fromMap(readJson(root + "/tests/data/models/user.json")));
    write("map_notice", *KvValue::fromMap(readJson(root + "/tests/data/models/sysnotice.json")));
    // The length is given because the first byte is zero: read as a C string, the literal would be
    // empty.
    write("bytes", KvValue::fromBytes(QByteArray("\x00\x01\xff token", 10)));
}

void formSeeds(const QString& corpus, const Json& vectors) {
    int i = 0;
    // Each request gives two seeds under one number, the finished body with mode 0 and the
    // parameters' JSON with mode 1.
    for (const Json& r : vectors.at("requests")) {
        writeSeed(corpus, "fuzz_form_body", QString("vector_%1.body").arg(i), 0,
                  QByteArray::fromStdString(r.at("body").get<std::string>()));
        writeSeed(corpus, "fuzz_form_body", QString("vector_%1.params").arg(i), 1,
                  QByteArray::fromStdString(r.at("json").get<std::string>()));
        ++i;
    }
}

void codecSeeds(const QString& corpus) {
    using namespace desktop_host;
    // QByteArray copies the bytes here, so the vector may be a temporary that is gone after the
    // call.
    const auto bytesOf = [](const std::vector<std::uint8_t>& v) {
        return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
    };
    const auto value = [&](const QString& name, const EncodableValue& v) {
        std::vector<std::uint8_t> bytes;
        // The stream writes into the vector it was given, so the bytes are complete only once
        // writeValue has returned.
        ByteStreamWriter stream(bytes);
        StandardCodecSerializer::getInstance().writeValue(v, stream);
        writeSeed(corpus, "fuzz_codec", name, 0, bytesOf(bytes));
    };
    // The keys are a string, an integer and a null, so the map does not rest on string keys. The
    // braces in int64_t{1} matter: shifting a plain int by 40 would be undefined, and the result
    // needs more than 32 bits.
    const EncodableMap map{{EncodableValue("version"), EncodableValue(int32_t{10})},
                           {EncodableValue(int64_t{1} << 40), EncodableValue(-0.5)},
                           {EncodableValue(), EncodableValue(std::vector<float>{1.5f, -2})}};
    const EncodableList list{EncodableValue(),
                             EncodableValue(true),
                             EncodableValue(false),
                             EncodableValue("Windows 10+"),
                             EncodableValue(std::vector<std::uint8_t>{0, 1, 0xff}),
                             EncodableValue(std::vector<int32_t>{-1, 7}),
                             EncodableValue(std::vector<int64_t>{1}),
                             EncodableValue(std::vector<double>{3.25}),
                             EncodableValue(map),
                             EncodableValue(EncodableList{EncodableValue(EncodableList{})})};
    value("value_list", EncodableValue(list));
    value("value_map", EncodableValue(map));
    // At 300 characters the length no longer fits in one byte, unlike those of the other strings
    // here.
    value("value_long_string", EncodableValue(std::string(300, 'x')));
    EncodableValue nested = EncodableValue(EncodableList{});
    // Each turn wraps the value so far in a new list behind its number. After 40 turns the
    // outermost list holds 39, and the empty list lies innermost, 41 lists deep.
    for (int i = 0; i < 40; ++i)
        nested = EncodableValue(EncodableList{EncodableValue(int32_t{i}), nested});
    value("value_nested", nested);

    const StandardMethodCodec& codec = StandardMethodCodec::getInstance();
    writeSeed(corpus, "fuzz_codec", "call_platform_version", 1,
              bytesOf(codec.encodeMethodCall(MethodCall("getPlatformVersion", EncodableValue()))));
    writeSeed(corpus, "fuzz_codec", "call_with_arguments", 1,
              bytesOf(codec.encodeMethodCall(MethodCall("open", EncodableValue(list)))));
    writeSeed(corpus, "fuzz_codec", "envelope_success", 2,
              bytesOf(codec.encodeSuccessEnvelope(EncodableValue("Windows 10+"))));
    const EncodableValue details(map);
    writeSeed(corpus, "fuzz_codec", "envelope_error", 2,
              bytesOf(codec.encodeErrorEnvelope("unavailable", "no version", &details)));
    // An error with the stack trace some senders add.
    QByteArray traced = bytesOf(codec.encodeErrorEnvelope("failed", "", nullptr));
    // The length is explicit: two leading bytes, the second of them the count of the letters, then
    // the five letters of "trace".
    traced += QByteArray("\x07\x05trace", 7);
    writeSeed(corpus, "fuzz_codec", "envelope_error_trace", 2, traced);

    // Lists nested 255 deep, each declaring as many entries as the bytes after it.
    QByteArray hostile;
    const int size = 4096;
    while (hostile.size() < 255 * 4) {
        // The count is taken before this list's four header bytes are added, so it equals the
        // bytes that will follow them. The first list declares 4096 - 0 - 4 = 4092, written low
        // byte first as fc 0f; the last starts at 1016 and declares 3076.
        const int count = size - int(hostile.size()) - 4;
        hostile += QByteArray("\x0c\xfe", 2);
        hostile += char(count & 0xff);
        hostile += char(count >> 8);
    }
    // The 255 headers take 1020 bytes, and 3076 zero bytes fill the rest, as many as the innermost
    // list declares.
    hostile.append(size - hostile.size(), '\0');
    writeSeed(corpus, "fuzz_codec", "value_hostile_nesting", 0, hostile);
}

// Returns 2 for a wrong command line, which a script can tell from the 1 of a failed run.
int usage() {
    std::fprintf(stderr, "usage: make_seeds fixtures ROOT CORPUS | body JSON | "
                         "reply CORPUS NAME CONVERTER FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    // Each command also needs its exact argument count; a known command with too few or too many
    // falls through to the usage text.
    if (command == "fixtures" && argc == 4) {
        const QString root = QString::fromLocal8Bit(argv[2]);
        const QString corpus = QString::fromLocal8Bit(argv[3]);
        // Read before the first seed is written, so a missing or malformed vector file leaves the
        // corpus as it was.
        const Json vectors = readJson(root + "/tests/data/vectors/envelope.json");
        replySeeds(root, corpus, vectors);
        mediaSeeds(root, corpus, vectors);
        boxSeeds(root, corpus);
        formSeeds(corpus, vectors);
        codecSeeds(corpus);
        return 0;
    }
    if (command == "body" && argc == 3) {
        const QByteArray body = EncDecrypt::encryptReqParams(QByteArray(argv[2]));
        // Written by size and without a newline, so the output is exactly the body and can be
        // posted as it is.
        std::fwrite(body.constData(), 1, std::size_t(body.size()), stdout);
        return 0;
    }
    if (command == "reply" && argc == 6) {
        const QString corpus = QString::fromLocal8Bit(argv[2]);
        const QString name = QString::fromLocal8Bit(argv[3]);
        // The mask keeps the converter within 0 to 3, so an argument of 5 becomes 1 and cannot set
        // bit 2. Text that is no number counts as 0, the raw converter.
        const int converter = std::atoi(argv[4]) & 3;
        const QByteArray wire = readFile(QString::fromLocal8Bit(argv[5]));
        // Saved before the body is parsed, so the bytes as received are kept even if nothing can
        // be read from them.
        writeSeed(corpus, "fuzz_reply", name + ".wire", std::uint8_t(converter), wire);
        const Json reply = Json::parse(wire.constData(), wire.constData() + wire.size(), nullptr,
                                       /*allow_exceptions=*/false);
        // Without a deciphered text only the .wire seed exists, and the command still ends with 0.
        if (const auto text = EncDecrypt::decryptResData(reply))
            writeSeed(corpus, "fuzz_reply", name + ".plain", std::uint8_t(converter | 4), *text);
        return 0;
    }
    return usage();
}
