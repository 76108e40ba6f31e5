// SPDX-License-Identifier: MIT
#pragma once

// The range checks of the raw score and the NART error score (0 to 50, both included).
// Each gives no refusal when the value passes.

#include <optional>

#include "core/scoring/InputRefusal.h"

// row: the checked field's row (0 the raw score, 1 the NART error score).
std::optional<InputRefusal> CheckRawScoreRange(int row, double value);
std::optional<InputRefusal> CheckNartScoreRange(int row, double value);
