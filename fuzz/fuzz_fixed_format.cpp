// SPDX-License-Identifier: MIT
// Fixed-notation formatting against the C library's printf, which prints the exact binary
// value rounded in the current rounding mode: truncated and rounded up, at the requested
// decimals and one more, they tell an exact tie (which the reports round away from zero)
// from a value that has a nearest neighbour.

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/scoring/NumberFormat.h"

namespace {

std::string Printed(long double magnitude, int decimals, int roundingMode)
{
    char text[512];
    std::fesetround(roundingMode);
    std::snprintf(text, sizeof text, "%.*Lf", decimals, magnitude);
    std::fesetround(FE_TONEAREST);
    return text;
}

std::string Expected(double value, int width, int decimals, const std::string& separator)
{
    const long double magnitude = std::fabs(static_cast<long double>(value));
    std::string digits = Printed(magnitude, decimals, FE_TOWARDZERO);
    const std::string up = Printed(magnitude, decimals, FE_UPWARD);
    if (digits != up) {
        const std::string finer = Printed(magnitude, decimals + 1, FE_TOWARDZERO);
        const bool tie = finer == Printed(magnitude, decimals + 1, FE_UPWARD) && finer.back() == '5';
        digits = tie ? up : Printed(magnitude, decimals, FE_TONEAREST);
    }
    if (const std::size_t point = digits.find('.'); point != std::string::npos)
        digits.replace(point, 1, separator);
    std::string text = (std::signbit(value) ? "-" : "") + digits;
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size != 11)
        return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const int width = data[8] % 32;
    const int decimals = data[9] % 21;
    static const char* const Separators[] = {".", ",", "\xb7"};
    const std::string separator = Separators[data[10] % 3];

    const std::string formatted = FormatFixed(static_cast<Extended>(value), width, decimals, separator);
    if (!std::isfinite(value))
        return 0;  // no crash is all there is to check
    if (formatted != Expected(value, width, decimals, separator)) {
        std::fprintf(stderr, "%a %d %d: '%s', expected '%s'\n", value, width, decimals, formatted.c_str(),
                     Expected(value, width, decimals, separator).c_str());
        std::abort();
    }
    return 0;
}
