#include "net/enc_decrypt.h"

#include "build_settings.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

void BM_DecryptImage(benchmark::State& state) {
    const qsizetype size = state.range(0);
    QByteArray picture(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        picture[i] = static_cast<char>((i * 2654435761u) >> 24);
    const QByteArray enc =
        *EncDecrypt::aesEncrypt(picture, BuildSettings::mediaKey, BuildSettings::mediaIv);
    if (EncDecrypt::decryptImage(enc) != picture) {
        state.SkipWithError("image does not decipher");
        return;
    }
    for (auto _ : state) {
        auto image = EncDecrypt::decryptImage(enc);
        benchmark::DoNotOptimize(image->constData());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(enc.size()));
}
// The sizes are compared with `openssl speed -elapsed` by the benchmark program's main, so both
// are measured in wall-clock time.
BENCHMARK(BM_DecryptImage)
    ->Arg(16 * 1024)
    ->Arg(1024 * 1024)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
