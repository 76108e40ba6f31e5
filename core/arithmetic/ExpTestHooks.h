// SPDX-License-Identifier: MIT
#pragma once

// The exponential's parts, open to the tests alone: each path by itself and the table.

#include <cstdint>

#include "core/arithmetic/ExtendedExp.h"

namespace extended_detail {
// ExpBits computed by its exact slow path alone.
ExtendedBits ExpBitsSlowPath(ExtendedBits x);
// ExpBits's fast path alone; false where it leaves the argument to the slow path.
bool ExpBitsFastPath(ExtendedBits x, ExtendedBits& result);
// 2^(j/256) * 2^127 rounded to an integer, j = 0..255, as two words.
void ExpTableEntry(int j, std::uint64_t& high, std::uint64_t& low);
}  // namespace extended_detail
