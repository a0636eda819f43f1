// The benchmark program: every benchmark, then each picture-decryption figure beside OpenSSL's
// own single-core AES-128-CBC decryption of blocks of the same size, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Keeps the bytes-per-second figure of every picture-decryption run: the median when repetitions
// are aggregated, else the last run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only for a terminal.
    RecordingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    std::map<long, double> decryptRates;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_name.function_name != "BM_DecryptImage")
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end())
                continue;
            const long bytes = std::stol(run.run_name.args);
            if (run.run_type == Run::RT_Aggregate || !medianSeen.count(bytes))
                decryptRates[bytes] = rate->second.value;
            if (run.run_type == Run::RT_Aggregate)
                medianSeen[bytes] = true;
        }
    }

private:
    std::map<long, bool> medianSeen;
};

// `openssl speed` for one block size, in bytes per second; nullopt when it cannot be run or read.
std::optional<double> opensslRate(long bytes) {
    const std::string command = "openssl speed -elapsed -bytes " + std::to_string(bytes) +
                                " -evp aes-128-cbc -decrypt 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::optional<double> rate;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        // The result line: "AES-128-CBC    6636126.21k" (thousands of bytes per second).
        double thousands = 0;
        if (std::sscanf(line, "AES-128-CBC %lfk", &thousands) == 1)
            rate = thousands * 1000.0;
    }
    pclose(pipe);
    return rate;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int status = 0;
    for (const auto& [bytes, rate] : reporter.decryptRates) {
        const std::optional<double> reference = opensslRate(bytes);
        if (!reference || *reference <= 0) {
            std::printf("decryptImage %ld B: %.2f GB/s; openssl speed gave no figure\n", bytes,
                        rate / 1e9);
            status = 1;
            continue;
        }
        std::printf("decryptImage %ld B: %.2f GB/s, openssl speed aes-128-cbc decrypt: %.2f GB/s, "
                    "ratio %.0f %%\n",
                    bytes, rate / 1e9, *reference / 1e9, 100.0 * rate / *reference);
    }
    return status;
}
