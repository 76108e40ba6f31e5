// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/scoring/MethodConstants.h"
#include "tests/util/X87Extended.h"

namespace {

#if PELK_HAVE_X87
// The constants are what the x87 compiler makes of the decimal literals.
TEST(MethodConstants, EqualTheCompilersLiterals)
{
    using namespace method_constants;
    // Each constant's 80-bit pattern must equal that of the matching long double literal, so a
    // constant built any other way passes only if it matches to the last bit.
    EXPECT_EQ(PointEightTwo().Bits(), X87Extended::FromNative(0.82L).Bits());
    EXPECT_EQ(ConfidenceHalfWidth().Bits(), X87Extended::FromNative(2.045652L).Bits());
    EXPECT_EQ(NartSlope().Bits(), X87Extended::FromNative(0.318L).Bits());
    // Negation is checked against the negative literal, so it must flip only the sign.
    EXPECT_EQ((-NartSlope()).Bits(), X87Extended::FromNative(-0.318L).Bits());
    EXPECT_EQ(NartIntercept().Bits(), X87Extended::FromNative(30.1L).Bits());
    EXPECT_EQ(NartStandardError().Bits(), X87Extended::FromNative(3.91L).Bits());
    EXPECT_EQ(DensityFactor().Bits(), X87Extended::FromNative(0.39894228L).Bits());
    EXPECT_EQ(Tolerance().Bits(), X87Extended::FromNative(1e-6L).Bits());
    // SimpsonStart is compared as a plain value, not by its bits.
    EXPECT_EQ(SimpsonStart, -1e30);
}
#endif

}  // namespace
