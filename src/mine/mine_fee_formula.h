#pragma once

#include <QString>

#include <optional>
#include <string>

/// The withdrawal fee formula: a short arithmetic text of decimal numbers, "+ - * / % ^",
/// parentheses and blanks, in which "$amount" stands for the amount typed. Evaluated by our own
/// reduction, group by group, without any script engine, and without the locale.
namespace MineFeeFormula {

/// The most reduction steps one formula may take; a longer one gives no number.
inline constexpr int kStepCap = 4096;
/// The longest formula text that is evaluated; a longer one gives no number.
inline constexpr int kLengthCap = 2048;

/// Reduces a formula whose "$amount" is already replaced: the innermost group first, leftmost
/// first; inside a group powers, then "* / %", then "+ -", each from left to right, every value
/// written back as the shortest decimal that reads back the same, with ".0" after a whole
/// number. Gives the text as it stands when nothing more reduces; nothing when an operand cannot
/// be read, a value is not finite, or a cap is passed.
std::optional<std::string> calcFormula(const std::string& text);

/// The shortest plain decimal text of `value` that reads back as the same double, with ".0"
/// after a whole number (7 gives "7.0", -4 gives "-4.0"); never an exponent.
std::string writeNumber(double value);

/// Reads a whole text as a plain decimal number ("-4.75", "7", "7.0"); nothing for anything
/// else (a letter, an exponent, a second point, a blank).
std::optional<double> readNumber(std::string_view text);

/// The fee figure of `formula` for `amount`: "$amount" replaced by the amount's digits, the
/// formula reduced, and the smallest integer not below the result. Nothing when the formula gives
/// no finite number or the figure is out of the integer's range.
std::optional<qint64> feeFigure(const QString& formula, qint64 amount);

} // namespace MineFeeFormula
