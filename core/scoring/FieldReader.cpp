// SPDX-License-Identifier: MIT
#include "core/scoring/FieldReader.h"

#include <limits>
#include <string_view>
#include <utility>

double RaiseInt(double base, int exponent)
{
    double power = 1.0;
    for (int i = 1; i <= exponent; ++i)
        power = static_cast<double>(Extended(power) * base);
    return power;
}

namespace {

// The reading, its refusal (if any) without the text.
FieldReading Read(std::string_view text, int row)
{
    FieldReading reading;
    if (text.empty()) {
        reading.FieldError = InputRefusal{row, RefusalKind::Empty, {}};
        return reading;
    }

    double value = 0.0;
    bool negative = false;
    bool valid = true;
    bool integerPart = true;
    // RaiseInt(10, j) for the next fraction place j, carried from digit to digit: the same
    // products in the same order as RaiseInt forms them, so the same bits, in linear time.
    double placePower = 1.0;
    for (std::size_t i = 0; i < text.size() && valid; ++i) {
        const char c = text[i];
        if (c == ' ') {
            continue;
        } else if (c == '-') {
            if (i == 0) {
                negative = true;
            } else {
                valid = false;
                value = 0.0;
            }
        } else if (c == '.') {
            if (!integerPart)
                valid = false;
            integerPart = false;
            placePower = 10.0;  // RaiseInt(10, 1), exactly
        } else if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            if (integerPart) {
                value = static_cast<double>(Extended(value) * 10 + digit);
            } else {
                // Past about 308 places the power is infinite and a digit adds +0: nothing.
                if (placePower != std::numeric_limits<double>::infinity()) {
                    value = static_cast<double>(Extended(value) + Extended(digit) / placePower);
                    placePower = static_cast<double>(Extended(placePower) * 10.0);
                }
            }
        } else {
            valid = false;
            value = 0.0;
        }
    }

    if (!valid)
        reading.FieldError = InputRefusal{row, RefusalKind::NonNumeric, {}};
    reading.Value = negative ? -value : value;
    return reading;
}

}  // namespace

FieldReading ReadNumericField(const std::string& text, int row)
{
    FieldReading reading = Read(text, row);
    if (reading.FieldError)
        reading.FieldError->FieldText = text;
    return reading;
}

FieldReading ReadNumericField(std::string&& text, int row)
{
    FieldReading reading = Read(text, row);
    if (reading.FieldError)
        reading.FieldError->FieldText = std::move(text);
    return reading;
}
