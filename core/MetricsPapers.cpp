/*
 * Holds the program's fixed Windows-1252 texts and the routines both windows share for typed input
 * and report text. A field's text goes through ReadNumericField, which yields either a value or a
 * warning. The value then goes to a range check, whose warning echoes it through FormatFixed with
 * the caller's decimal separator. FilterNumericKey judges one character and LimitInputLength a
 * whole text, FormatInputLine builds a report's echo of an input, and GetProgramFolder cuts a path
 * down to its folder. No routine keeps state between calls.
 */
#include "MetricsPapers.h"

#include <charconv>
#include <cmath>

const std::string ProgramTitle =
    "PELK.EXE: Scaled scores, confidence limits, and premorbid vs obtained scores on the PELK";
const std::string DataFileName = "quorvale.txt";

// FormatInputLine cuts each caption at its last colon, so a caption without one falls back to its
// unnamed-input line.
const std::array<std::string, 8> InputCaptions = {
    "Raw score on the PELK:", "NART error score:", "Sample size of the normative sample:",
    "Individual's test score:", "Input 5", "Input 6 :", "Input 7 :", "Input 8 :",
};
const std::string CommentsCaption = "User's Notes:";

// "\x92" is the typographic apostrophe in Windows-1252.
const std::string DescriptionText =
    "This program implements the methods of the published paper on converting raw scores on the "
    "PELK to scaled scores, setting confidence limits on estimated true scores, and comparing "
    "premorbid PELK performance estimated from the NART with the score found on testing. "
    "The program converts a raw score on the PELK to a scaled score and provides 95% confidence "
    "limits on the (estimated true) score.  It also estimates an individual\x92s premorbid "
    "performance on the PELK from NART scores and analyses the discrepancy between the estimated "
    "premorbid score and the PELK score obtained on testing.";

const std::string ExitQuestion = "Exit from program?";
const std::string NoSelectionWarning = "You have not selected any text.";
const std::string NumericOnlyKeyWarning = "INPUT ERROR\r\rEnter numeric data only.";
const std::string MaximumLengthWarning = "Maximum length of input is 6 characters.";

namespace {

// An exact tie at d decimals is a value v with v * 2 * 10^d an odd integer; since 5^d is
// odd, that is the same as v * 2^(d+1) being an odd integer (a scaling that is exact).
bool IsDecimalTie(Extended magnitude, int decimals)
{
    // For 0.25 at one decimal the scaled value is 0.25 × 4 = 1, which is odd, so it is a tie; 0.75
    // at two decimals gives 6, which is even, so it is not.
    const Extended scaled = std::ldexp(magnitude, decimals + 1);
    return scaled == std::floor(scaled) && std::fmod(scaled, 2.0L) == 1.0L;
}

}  // namespace

std::string FormatFixed(Extended value, int width, int decimals, const std::string& decimalSeparator)
{
    // Non-finite values return early, so they get neither the width padding nor the separator.
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");

    // std::to_chars rounds the exact binary value and never looks at the C locale (which
    // Qt sets from the environment). It breaks ties to even; a report reader expects
    // them away from zero (0.25 prints as 0.3 at one decimal, 2.5 as 3 with none).
    const Extended magnitude = std::fabs(value);
    const bool tie = IsDecimalTie(magnitude, decimals);
    // Room for the largest extended value (about 1.2e4932) written out in full.
    std::string digits(4960 + static_cast<std::size_t>(decimals), '\0');
    // At a tie, one extra decimal lets to_chars write the value exactly, ending in 5, and the
    // rounding away from zero is then done by hand below.
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude,
                                      std::chars_format::fixed, tie ? decimals + 1 : decimals);
    if (result.ec != std::errc())
        return "?";
    digits.resize(static_cast<std::size_t>(result.ptr - digits.data()));
    const std::size_t point = digits.find('.');
    if (point != std::string::npos)
        digits.erase(point, 1);
    // The 5 is dropped and one is added with carry: 9.5 at no decimals becomes "95", then "9"; the
    // 9 turns to 0 and a leading 1 is inserted, giving "10".
    if (tie) {
        digits.pop_back();  // the exact trailing 5
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') {
            digits[i - 1] = '0';
            --i;
        }
        if (i == 0)
            digits.insert(0, "1");
        else
            ++digits[i - 1];
    }
    // With the point removed, the last `decimals` digits are the fraction. Fixed notation always
    // writes an integer digit, and a carry into a new leading digit only lengthens the integer
    // part.
    const std::size_t integerLength = digits.size() - static_cast<std::size_t>(decimals);
    // signbit keeps the minus on negative zero and on negatives that round to zero, as printf
    // does: -0.04 at one decimal gives "-0.0".
    std::string text = std::signbit(value) ? "-" : "";
    text.append(digits, 0, integerLength);
    if (decimals > 0) {
        text += decimalSeparator;
        text.append(digits, integerLength, std::string::npos);
    }
    // The width is a minimum; a longer text is never cut.
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

double RaiseInt(double base, int exponent)
{
    // ReadNumericField takes 10 to a fraction digit's place from here, for example RaiseInt(10.0,
    // 3) = 1000.
    double power = 1.0;
    for (int i = 1; i <= exponent; ++i)
        power = static_cast<double>(static_cast<Extended>(power) * base);
    return power;
}

FieldReading ReadNumericField(const std::string& text, const std::string& caption)
{
    FieldReading reading;
    // An empty field is refused before any parsing, with its own message and Value 0.
    if (text.empty()) {
        reading.FieldError = true;
        reading.Warning = "INPUT ERROR\r\r(  " + caption + "  " + text + ")" + "\r" + "\r" +
                          "Data has not been entered in this field.";
        return reading;
    }

    double value = 0.0;
    bool negative = false;
    bool valid = true;
    bool integerPart = true;
    int fractionPlace = 0;
    // The scan stops at the first invalid byte. Spaces anywhere are skipped, so "1 2" reads as 12.
    for (std::size_t i = 0; i < text.size() && valid; ++i) {
        const char c = text[i];
        if (c == ' ') {
            continue;
        } else if (c == '-') {
            // A minus is accepted only as the very first byte, so " -3" is refused.
            if (i == 0) {
                negative = true;
            } else {
                valid = false;
                value = 0.0;
            }
        } else if (c == '.') {
            // A second point ends the scan as invalid.
            if (!integerPart)
                valid = false;
            integerPart = false;
            fractionPlace = 1;
        } else if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            if (integerPart) {
                value = static_cast<double>(static_cast<Extended>(value) * 10 + digit);
            } else {
                value = static_cast<double>(static_cast<Extended>(value) +
                                            static_cast<Extended>(digit) /
                                                RaiseInt(10.0, fractionPlace));
                ++fractionPlace;
            }
        } else {
            valid = false;
            value = 0.0;
        }
    }

    if (!valid) {
        reading.FieldError = true;
        reading.Warning = "INPUT ERROR\r(  " + caption + "  " + text + "  )" + "\r" + "\r" +
                          "Enter numeric data only.";
    }
    reading.Value = negative ? -value : value;
    return reading;
}

namespace {

RangeCheck CheckScoreRange(const std::string& caption, double value,
                           const std::string& decimalSeparator, const std::string& sentence)
{
    RangeCheck check;
    // The range is inclusive at both ends; a NaN fails both comparisons and is refused.
    if (value >= 0.0 && value <= 50.0)
        return check;
    check.Passed = false;
    // The value is echoed with three decimals, so 51 shows as "51.000".
    check.Warning = "INPUT ERROR\r(  " + caption + "  " + FormatFixed(value, 3, 3, decimalSeparator) +
                    "  )" + "\r" + sentence;
    return check;
}

}  // namespace

RangeCheck CheckRawScoreRange(const std::string& caption, double value,
                              const std::string& decimalSeparator)
{
    return CheckScoreRange(caption, value, decimalSeparator,
                           "Raw PELK scores cannot be negative and cannot exceed 50 ");
}

RangeCheck CheckNartScoreRange(const std::string& caption, double value,
                               const std::string& decimalSeparator)
{
    return CheckScoreRange(caption, value, decimalSeparator,
                           "NART error scores cannot be negative and cannot exceed 50 ");
}

std::string FormatInputLine(const std::string& label, const std::string& text)
{
    // Every byte at or below 32, controls and space alike, is trimmed from both ends of the label.
    auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = label.size();
    while (first < last && isTrimmed(label[first]))
        ++first;
    while (last > first && isTrimmed(label[last - 1]))
        --last;
    const std::string trimmed = label.substr(first, last - first);
    const std::size_t colon = trimmed.rfind(':');
    // Without a colon the untrimmed label is used whole, so "Input 5" gives " Unnamed input X =
    // Input 5" followed directly by the text.
    if (colon == std::string::npos)
        return " Unnamed input X = " + label + text;
    // "Raw score on the PELK:" gives " Raw score on the PELK= " followed by the text.
    return " " + trimmed.substr(0, colon) + "= " + text;
}

KeyFilterResult FilterNumericKey(char typed)
{
    const unsigned char code = static_cast<unsigned char>(typed);
    KeyFilterResult result;
    // The codes are ASCII Backspace, Tab, carriage return, minus, point and the digits 0 to 9.
    if (code == 8 || code == 9 || code == 13 || code == 45 || code == 46 || (code >= 48 && code <= 57)) {
        result.Character = typed;
        return result;
    }
    result.Character = 0;
    result.Warning = NumericOnlyKeyWarning;
    return result;
}

LengthLimitResult LimitInputLength(const std::string& text)
{
    LengthLimitResult result;
    // An empty text gives an empty Text and no warning.
    if (text.empty())
        return result;
    result.Text = text.substr(0, MaximumInputLength);
    result.Warning = MaximumLengthWarning;
    return result;
}

std::string GetProgramFolder(const std::string& executablePath)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    std::size_t lastBackslash = std::string::npos;
    for (std::size_t i = 0; i < executablePath.size(); ++i) {
        // The bounds test comes first: a dot needs three bytes after it, so a path ending in ".ex"
        // is never matched.
        if (i + 4 <= executablePath.size() && executablePath[i] == '.' &&
            lower(executablePath[i + 1]) == 'e' && lower(executablePath[i + 2]) == 'x' &&
            lower(executablePath[i + 3]) == 'e') {
            // A ".exe" with no backslash before it, as in "PELK.EXE", gives an empty folder.
            if (lastBackslash == std::string::npos)
                return std::string();
            return executablePath.substr(0, lastBackslash);
        }
        if (executablePath[i] == '\\')
            lastBackslash = i;
    }
    return std::string();
}
