// SPDX-License-Identifier: MIT
#pragma once

// The reader of an input field's text: digit by digit, the point as the only decimal
// separator; an empty or non-numeric text is refused.

#include <optional>
#include <string>

#include "core/arithmetic/Extended.h"
#include "core/scoring/InputRefusal.h"

// 1 multiplied by base, exponent times (1 when exponent <= 0), each product rounded to a double.
double RaiseInt(double base, int exponent);

struct FieldReading {
    double Value = 0.0;  // means nothing when the text is refused
    std::optional<InputRefusal> FieldError;  // set when the text is refused
};

// Reads the text of the field in the given row (0 the raw score) digit by digit; the point
// is the only decimal separator.
FieldReading ReadNumericField(const std::string& text, int row);
// The same, with a refused text moved into the refusal rather than copied (a pelk-batch
// cell may be hundreds of megabytes); a text that is read stays as it was.
FieldReading ReadNumericField(std::string&& text, int row);
