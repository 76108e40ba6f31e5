// SPDX-License-Identifier: MIT
#pragma once

// What the decimal-text writer's two methods share: the value taken apart, and the exact
// method's shortest digits that the fast one falls back on. Private to the arithmetic room.

#include <cstdint>
#include <string>

#include "core/arithmetic/ExtendedBits.h"

namespace decimal_text_detail {

// A finite nonzero binary value: Significand * 2^Exponent.
struct BinaryValue {
    std::uint64_t Significand = 0;
    int Exponent = 0;
    bool LowerGapIsHalf = false;  // a power of two above the smallest normal: the gap below is half
};

struct Decoded {
    bool Negative = false;
    bool Finite = true;
    bool Nan = false;
    bool Zero = false;
    BinaryValue Binary;
};

inline Decoded Decode(double value)
{
    const std::uint64_t raw = arithmetic_detail::BitCast<std::uint64_t>(value);
    const int biased = static_cast<int>((raw >> 52) & 0x7FF);
    const std::uint64_t fraction = raw & ((std::uint64_t{1} << 52) - 1);
    Decoded decoded;
    decoded.Negative = (raw >> 63) != 0;
    decoded.Finite = biased != 0x7FF;
    decoded.Nan = !decoded.Finite && fraction != 0;
    decoded.Zero = biased == 0 && fraction == 0;
    decoded.Binary.Significand = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    decoded.Binary.Exponent = (biased == 0 ? 1 : biased) - 1075;
    decoded.Binary.LowerGapIsHalf = fraction == 0 && biased > 1;
    return decoded;
}

inline Decoded Decode(ExtendedBits value)
{
    const int biased = value.SignExponent & 0x7FFF;
    Decoded decoded;
    decoded.Negative = (value.SignExponent & 0x8000) != 0;
    decoded.Finite = biased != 0x7FFF;
    decoded.Nan = !decoded.Finite && (value.Significand << 1) != 0;
    decoded.Zero = value.Significand == 0;
    decoded.Binary.Significand = value.Significand;
    decoded.Binary.Exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    decoded.Binary.LowerGapIsHalf = value.Significand == (std::uint64_t{1} << 63) && biased > 1;
    return decoded;
}

// Digits of the shortest decimal that rounds back to the value, nearest first, and the
// power of ten of the first digit's place plus one (value = 0.digits * 10^point), by the
// exact method.
void ShortestDigitsExact(const BinaryValue& value, std::string& digits, int& point);

}  // namespace decimal_text_detail
