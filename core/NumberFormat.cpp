#include "core/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace {

// An exact tie at d decimals is a value v with v * 2 * 10^d an odd integer; since 5^d is
// odd, that is the same as v * 2^(d+1) being an odd integer (a scaling that is exact).
bool IsDecimalTie(Extended magnitude, int decimals)
{
    const Extended scaled = std::ldexp(magnitude, decimals + 1);
    return scaled == std::floor(scaled) && std::fmod(scaled, 2.0L) == 1.0L;
}

}  // namespace

std::string FormatFixed(Extended value, int width, int decimals, const std::string& decimalSeparator)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");

    // std::to_chars rounds the exact binary value and never looks at the C locale (which
    // Qt sets from the environment). It breaks ties to even; a report reader expects
    // them away from zero (0.25 prints as 0.3 at one decimal, 2.5 as 3 with none).
    const Extended magnitude = std::fabs(value);
    const bool tie = IsDecimalTie(magnitude, decimals);
    // Room for the largest extended value (about 1.2e4932) written out in full.
    std::string digits(4960 + static_cast<std::size_t>(decimals), '\0');
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude,
                                      std::chars_format::fixed, tie ? decimals + 1 : decimals);
    if (result.ec != std::errc())
        return "?";
    digits.resize(static_cast<std::size_t>(result.ptr - digits.data()));
    const std::size_t point = digits.find('.');
    if (point != std::string::npos)
        digits.erase(point, 1);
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
    const std::size_t integerLength = digits.size() - static_cast<std::size_t>(decimals);
    std::string text = std::signbit(value) ? "-" : "";
    text.append(digits, 0, integerLength);
    if (decimals > 0) {
        text += decimalSeparator;
        text.append(digits, integerLength, std::string::npos);
    }
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}
