#pragma once

#include "build_settings.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The first byte of every fuzz input picks what the harness does with the rest, so that one
// corpus holds both raw input and input that the harness enciphers with the real key first.
struct FuzzInput {
    std::uint8_t mode = 0;
    QByteArray rest;
};

inline bool splitInput(const std::uint8_t* data, std::size_t size, FuzzInput& out) {
    if (size == 0)
        return false;
    out.mode = data[0];
    out.rest = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    return true;
}

// The rest of the input as text: raw UTF-16 when the mode's lowest bit is set, else UTF-8.
inline QString inputText(const FuzzInput& in) {
    return (in.mode & 1)
               ? QString(reinterpret_cast<const QChar*>(in.rest.constData()), in.rest.size() / 2)
               : QString::fromUtf8(in.rest);
}

inline QByteArray settingBytes(const char* value) {
    return QByteArray(value);
}

// A broken property is a crash like any other: libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
