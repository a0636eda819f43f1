/*
 * Works out a fee from a formula in text form by rewriting the text until one number is left.
 * feeFigure puts the amount in, calcFormula reduces the innermost groups one after another, and
 * reduceOnce replaces a single operation by its result. Intermediate results go back into the
 * text, so writeNumber must produce a form that readNumber and isNumberChar accept. Failure
 * travels up as an empty optional.
 */
#include "mine/mine_fee_formula.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace MineFeeFormula {

namespace {

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

bool isOperator(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '^';
}

double apply(char op, double left, double right) {
    switch (op) {
    case '+':
        return left + right;
    case '-':
        return left - right;
    case '*':
        return left * right;
    case '/':
        return left / right;
    case '%': {
        // Never negative: the floor of the quotient, against the size of the right operand.
        const double size = std::fabs(right);
        // For -7 % 3 the floor of -7/3 is -3, so the result is -7 + 9 = 2. A right operand of 0
        // gives NaN, which reduceOnce turns into a failure.
        return left - size * std::floor(left / size);
    }
    // This is "^", the one operator without a case of its own.
    default:
        return std::pow(left, right);
    }
}

// None means that no operation of the given operators is left, which ends that level of
// precedence; Failed ends the whole calculation.
enum class Step { Done, None, Failed };

/// Does the leftmost operation of `ops` in `content`, in place.
Step reduceOnce(std::string& content, std::string_view ops) {
    const size_t n = content.size();
    // Going from the left makes equal operators group to the left, powers too: 2^3^2 becomes 8.0^2
    // and then 64.0.
    for (size_t i = 0; i < n; ++i) {
        if (ops.find(content[i]) == std::string_view::npos)
            continue;
        size_t leftStart = i;
        while (leftStart > 0 && isNumberChar(content[leftStart - 1]))
            --leftStart;
        // Without a number before it, the character is a sign and not an operation, like the "-"
        // in "-5".
        if (leftStart == i)
            continue;
        // A "-" first in the content or right after another operator is the operand's sign.
        if (leftStart > 0 && content[leftStart - 1] == '-' &&
            (leftStart == 1 || isOperator(content[leftStart - 2])))
            --leftStart;
        // One "-" may lead the right operand, so "4--3.0", left behind by 4-(2-5), gives 7.0.
        size_t rightStart = i + 1;
        size_t rightEnd = rightStart;
        if (rightEnd < n && content[rightEnd] == '-')
            ++rightEnd;
        const size_t digits = rightEnd;
        while (rightEnd < n && isNumberChar(content[rightEnd]))
            ++rightEnd;
        if (rightEnd == digits)
            continue;
        // A run of number characters may still be no number, such as "1.2.3"; that fails the
        // formula.
        const auto left = readNumber(std::string_view(content).substr(leftStart, i - leftStart));
        const auto right =
            readNumber(std::string_view(content).substr(rightStart, rightEnd - rightStart));
        if (!left || !right)
            return Step::Failed;
        const double value = apply(content[i], *left, *right);
        // Catches a division by zero, an overflow and a root of a negative number before they are
        // written as text.
        if (!std::isfinite(value))
            return Step::Failed;
        content.replace(leftStart, rightEnd - leftStart, writeNumber(value));
        return Step::Done;
    }
    return Step::None;
}

} // namespace

std::string writeNumber(double value) {
    // Fixed notation can run to over 300 characters for very large or very small doubles, and the
    // buffer holds them. An exponent would not be read back, hence the fixed format.
    char buffer[512];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        return "nan";
    std::string text(buffer, end);
    if (std::isfinite(value) && text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

std::optional<double> readNumber(std::string_view text) {
    size_t start = 0;
    if (!text.empty() && text[0] == '-')
        start = 1;
    int points = 0;
    int digits = 0;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == '.')
            ++points;
        else if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else
            return std::nullopt;
    }
    // Turns away a lone "-", a lone "." and empty text.
    if (digits == 0 || points > 1)
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Success means that no group is left, not that the result is a number: "3+" comes back as it is.
// The caller has to pass the result through readNumber, as feeFigure does.
std::optional<std::string> calcFormula(const std::string& formula) {
    if (formula.size() > size_t(kLengthCap))
        return std::nullopt;
    std::string text;
    text.reserve(formula.size() + 2);
    // The added pair makes the whole formula a group as well, so the loop needs no special last
    // step: (2+3)*4 goes from ((2+3)*4) to (5.0*4) to 20.0.
    text += '(';
    for (char c : formula)
        if (c != ' ')
            text += c;
    text += ')';
    int steps = 0;
    for (;;) {
        // The leftmost group that holds no parenthesis.
        size_t open = std::string::npos;
        size_t close = std::string::npos;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '(')
                continue;
            size_t j = i + 1;
            while (j < text.size() && text[j] != '(' && text[j] != ')')
                ++j;
            if (j < text.size() && text[j] == ')') {
                open = i;
                close = j;
                break;
            }
            // The loop's own increment then lands on j, where a nested "(" may start the next try.
            i = j - 1;
        }
        if (open == std::string::npos)
            return text;
        std::string content = text.substr(open + 1, close - open - 1);
        // One pass for each level of precedence, the strongest first; 2+3*4 becomes 2+12.0 and
        // then 14.0.
        for (std::string_view ops :
             {std::string_view("^"), std::string_view("*/%"), std::string_view("+-")}) {
            for (;;) {
                // The steps are counted over all groups together. The length is checked again
                // because results such as large powers can make the text grow.
                if (++steps > kStepCap || content.size() > size_t(2 * kLengthCap))
                    return std::nullopt;
                const Step step = reduceOnce(content, ops);
                if (step == Step::Failed)
                    return std::nullopt;
                if (step == Step::None)
                    break;
            }
        }
        text.replace(open, close - open + 1, content);
    }
}

std::optional<qint64> feeFigure(const QString& formula, qint64 amount) {
    std::string text = formula.toStdString();
    const std::string digits = std::to_string(amount);
    static constexpr std::string_view kAmount = "$amount";
    // The search goes on behind the digits just put in, so all places are filled and the inserted
    // text is not scanned again.
    for (size_t at = text.find(kAmount); at != std::string::npos;
         at = text.find(kAmount, at + digits.size()))
        text.replace(at, kAmount.size(), digits);
    const auto result = calcFormula(text);
    if (!result)
        return std::nullopt;
    const auto value = readNumber(*result);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // Fractions round up: "$amount*0.03" with 101 is about 3.03 and gives 4, while -2.5 gives -2.
    const double ceiling = std::ceil(*value);
    // 2^63 is exact as a double; every double below it converts without overflow.
    if (!(ceiling >= -9223372036854775808.0 && ceiling < 9223372036854775808.0))
        return std::nullopt;
    return qint64(ceiling);
}

} // namespace MineFeeFormula
