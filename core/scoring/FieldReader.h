// SPDX-License-Identifier: MIT
#pragma once

// The reader of an input field's text: digit by digit, the point as the only decimal
// separator, with the warning text of an empty or non-numeric field.

#include <string>

#include "core/arithmetic/Extended.h"

// 1 multiplied by base, exponent times (1 when exponent <= 0), each product rounded to a double.
double RaiseInt(double base, int exponent);

struct FieldReading {
    double Value = 0.0;
    bool FieldError = false;
    std::string Warning;  // the warning box's text when FieldError is set, else empty
};

// Reads a field's text digit by digit; the point is the only decimal separator.
FieldReading ReadNumericField(const std::string& text, const std::string& caption);
