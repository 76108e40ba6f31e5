// SPDX-License-Identifier: MIT
#pragma once

// e to the power x of the extended type, correctly rounded.

#include "core/arithmetic/Extended.h"
#include "core/arithmetic/ExtendedExpFast.h"

// e to the power x, correctly rounded to the nearest extended value (ties cannot occur
// for a nonzero argument; exp(0) is exactly 1). Defined for every argument: results
// below the normal range are rounded to the subnormal that is nearest, results beyond
// the largest finite value are +infinity, exp(-infinity) is +0, a NaN gives that NaN
// quieted, and an encoding the x87 refuses gives the x87's default NaN.
ExtendedBits ExpBits(ExtendedBits x);

// The same, with the fast path inline: a loop of exp calls runs without a call.
PELK_ALWAYS_INLINE Extended Exp(Extended x)
{
    const ExtendedBits bits = x.Bits();
    const unsigned biased = bits.SignExponent & 0x7FFFu;
    if (biased < extended_detail::ExponentBias - 65 && (biased == 0 || (bits.Significand >> 63)))
        return Extended(1);  // |x| < 2^-65 (zero included): exp(x) rounds to 1
    ExtendedBits result;
    if (extended_detail::ExpFast(bits, result)) [[likely]]
        return Extended::FromBits(result);
    return Extended::FromBits(ExpBits(bits));
}
