// SPDX-License-Identifier: MIT
// The field reader against an independent reading: whether a text is refused follows from
// its characters alone, and an accepted text's value is within a few rounding steps of the
// correctly rounded value of the same digits (strtod in the C locale).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/scoring/FieldReader.h"
#include "core/text/ProgramTexts.h"

namespace {

// Blanks anywhere, a minus sign only as the very first character, at most one point,
// digits; nothing else.
bool Acceptable(const std::string& text, std::string& digitsAndPoint)
{
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || (c == '-' && i == 0))
            continue;
        if (c == '.' && !point) {
            point = true;
        } else if (c < '0' || c > '9') {
            return false;
        }
        digitsAndPoint += c;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const FieldReading reading = ReadNumericField(text, 0);

    if (text.empty()) {
        if (!reading.FieldError || reading.FieldError->Kind != RefusalKind::Empty)
            std::abort();
        return 0;
    }
    std::string digitsAndPoint;
    const bool acceptable = Acceptable(text, digitsAndPoint);
    if (reading.FieldError.has_value() == acceptable)
        std::abort();
    if (reading.FieldError) {
        // The message quotes the text as typed.
        if (reading.FieldError->Kind != RefusalKind::NonNumeric ||
            RefusalBoxText(*reading.FieldError).find("(  " + InputCaptions[0] + "  " + text + "  )") ==
                std::string::npos)
            std::abort();
        return 0;
    }
    if (std::signbit(reading.Value) != (text[0] == '-'))
        std::abort();

    const double exact = digitsAndPoint == "" || digitsAndPoint == "."
                             ? 0.0
                             : std::strtod(digitsAndPoint.c_str(), nullptr);
    if (exact > 1e300)
        return 0;  // near the end of the range an overflow may come a step earlier or later
    // Each digit costs at most a rounding or two, each of at most half a unit in the last place.
    const double tolerance =
        (static_cast<double>(digitsAndPoint.size()) + 2) * 0x1p-51 * exact + 1e-300;
    if (!(std::fabs(std::fabs(reading.Value) - exact) <= tolerance))
        std::abort();
    return 0;
}
