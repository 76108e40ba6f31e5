// SPDX-License-Identifier: MIT
#pragma once

// Numbers in fixed notation for reports and messages.

#include <string>

#include "core/arithmetic/Extended.h"

// Fixed-notation number, as printf's "%W.Df" would give it, with the given decimal
// separator in place of the point. Independent of the C locale.
std::string FormatFixed(Extended value, int width, int decimals,
                        const std::string& decimalSeparator = ".");
