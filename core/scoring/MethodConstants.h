// SPDX-License-Identifier: MIT
#pragma once

// The method's constants: the extended values nearest to the decimal numbers named, given as
// exact bit patterns so that no compiler decides a digit (a test checks each against the
// x87 compiler's reading of the decimal literal).

#include "core/arithmetic/Extended.h"

namespace method_constants {
inline Extended Make(std::uint64_t significand, std::uint16_t signExponent)
{
    return Extended::FromBits(ExtendedBits{significand, signExponent});
}
inline Extended PointEightTwo() { return Make(0xD1EB851EB851EB85u, 0x3FFE); }        // 0.82
inline Extended ConfidenceHalfWidth() { return Make(0x82EBF65DBFCEB789u, 0x4000); }  // 2.045652
inline Extended NartSlope() { return Make(0xA2D0E5604189374Cu, 0x3FFD); }            // 0.318
inline Extended NartIntercept() { return Make(0xF0CCCCCCCCCCCCCDu, 0x4003); }        // 30.1
inline Extended NartStandardError() { return Make(0xFA3D70A3D70A3D71u, 0x4000); }    // 3.91
inline Extended DensityFactor() { return Make(0xCC42299B2EF00287u, 0x3FFD); }        // 0.39894228
inline Extended Tolerance() { return Make(0x8637BD05AF6C69B6u, 0x3FEB); }            // 1e-6
constexpr double SimpsonStart = -0x1.93e5939a08ceap+99;                              // -1e30
}  // namespace method_constants
