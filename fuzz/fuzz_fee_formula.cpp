// MineFeeFormula, the withdrawal fee formula from the server: any text reduces without a crash
// within its caps, and the numbers it writes read back as the same values.
//
// Input: one byte, then the formula. The byte's lowest bit adds a run with "$amount" replaced by
// an amount made from the next eight bytes.
#include "fuzz_input.h"

#include "mine/mine_fee_formula.h"

#include <cmath>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;
    const std::string text = in.rest.toStdString();

    // A result is text that does not reduce further; when it is one number, it reads back.
    if (const auto result = MineFeeFormula::calcFormula(text)) {
        if (const auto value = MineFeeFormula::readNumber(*result))
            FUZZ_CHECK(MineFeeFormula::readNumber(MineFeeFormula::writeNumber(*value)) == *value);
    }

    // Any finite value is written as a plain decimal that reads back as itself.
    if (in.rest.size() >= 8) {
        double value;
        std::memcpy(&value, in.rest.constData(), sizeof value);
        if (std::isfinite(value)) {
            const std::string written = MineFeeFormula::writeNumber(value);
            FUZZ_CHECK(written.find_first_of("eE") == std::string::npos);
            FUZZ_CHECK(MineFeeFormula::readNumber(written) == value);
        }
    }

    if (in.mode & 1) {
        qint64 amount = 0;
        if (in.rest.size() >= 8)
            std::memcpy(&amount, in.rest.constData(), sizeof amount);
        const auto fee = MineFeeFormula::feeFigure(QString::fromUtf8(in.rest.mid(8)), amount);
        (void)fee;
    }
    return 0;
}
