// SPDX-License-Identifier: MIT
#include "core/scoring/NumberFormat.h"

#include "core/arithmetic/DecimalText.h"

std::string FormatFixed(Extended value, int width, int decimals, const std::string& decimalSeparator)
{
    const ExtendedBits bits = value.Bits();
    if (!IsFinite(bits))
        return IsNan(bits) ? "NAN" : (SignBit(bits) ? "-INF" : "INF");

    // Rounded from the exact binary value, never through the C library (whose conversions
    // follow the C locale, which Qt sets from the environment). Ties go away from zero, as
    // a report reader expects: 0.25 prints as 0.3 at one decimal, 2.5 as 3 with none.
    std::string text = SignBit(bits) ? "-" : "";
    text += FixedDigits(bits, decimals, decimalSeparator);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}
