// SPDX-License-Identifier: MIT
#pragma once

// The conversion written directly on the x87's 80-bit long double, as x86-64 Linux computed
// it before the integer arithmetic became the only one: the same steps and constants, the
// four operations and conversions done by the x87 and the program's own exp on the x87's
// bits. The benchmarks hold the integer path against it; it trusts the x87 control word,
// so nothing but the benchmarks uses it.

#include <cmath>
#include <cstring>

#include "core/arithmetic/ExtendedExp.h"

namespace x87_conversion {

inline long double X87Exp(long double x)
{
    ExtendedBits bits;
    std::memcpy(&bits.Significand, &x, 8);
    std::memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&x) + 8, 2);
    bits = ExpBits(bits);
    long double result = 0;
    std::memcpy(&result, &bits.Significand, 8);
    std::memcpy(reinterpret_cast<char*>(&result) + 8, &bits.SignExponent, 2);
    return result;
}

inline double NormalDensity(double x)
{
    return static_cast<double>(X87Exp((-0.5L * x) * x) * 0.39894228L);
}

struct Integrator {
    int StagePointCount = 0;
    double StageEstimate = 0.0;

    double TrapezoidStage(int n, double lower, double upper)
    {
        if (n == 1) {
            const double atLower = NormalDensity(lower);
            const double atUpper = NormalDensity(upper);
            StageEstimate = static_cast<double>((static_cast<long double>(atUpper) + atLower) *
                                                ((static_cast<long double>(upper) - lower) * 0.5L));
            StagePointCount = 1;
            return StageEstimate;
        }
        const double count = static_cast<double>(StagePointCount);
        const double step = static_cast<double>((static_cast<long double>(upper) - lower) / count);
        double x = static_cast<double>(0.5L * step + lower);
        double sum = 0.0;
        const int points = StagePointCount;
        for (int i = 0; i < points; ++i) {
            const double point = x;
            double stepAsDouble = step;
            asm("" : "+m"(stepAsDouble));
            x = static_cast<double>(static_cast<long double>(x) + stepAsDouble);
            sum = static_cast<double>(static_cast<long double>(NormalDensity(point)) + sum);
        }
        StageEstimate = static_cast<double>(
            ((static_cast<long double>(upper) - lower) * (static_cast<long double>(sum) / count) + StageEstimate) *
            0.5L);
        StagePointCount = 2 * StagePointCount;
        return StageEstimate;
    }

    double SimpsonIntegral(double lower, double upper)
    {
        double s = 1.0, os = -1e30, st = -1e30;
        int j = 1;
        while (true) {
            if (j > 20)
                break;
            if (std::fabs(static_cast<long double>(s) - os) < 1e-6L * std::fabs(static_cast<long double>(os)))
                break;
            os = s;
            const double ost = st;
            st = TrapezoidStage(j, lower, upper);
            s = static_cast<double>((4.0L * st - ost) / 3.0L);
            ++j;
        }
        return s;
    }
};

struct Results {
    double TrueScore, LowerLimit, UpperLimit, PremorbidEstimate, Probability;
    long double Discrepancy;
};

// The conversion of one row with the NART option (the scaled score is the same code in both).
inline Results ConvertScores(double raw, double nart, double scaled)
{
    Results results;
    results.TrueScore = static_cast<double>((static_cast<long double>(scaled) - 10) * 0.82L + 10);
    results.UpperLimit = static_cast<double>(2.045652L + results.TrueScore);
    results.LowerLimit = static_cast<double>(static_cast<long double>(results.TrueScore) - 2.045652L);
    const double premorbid = static_cast<double>((-0.318L * nart) + 30.1L);
    results.PremorbidEstimate = premorbid;
    const double z = static_cast<double>(std::fabs((static_cast<long double>(premorbid) - raw) / 3.91L));
    Integrator integrator;
    const double cdf = static_cast<double>(static_cast<long double>(integrator.SimpsonIntegral(0.0, z)) + 0.5L);
    results.Probability = static_cast<double>(1.0L - cdf);
    results.Discrepancy = static_cast<long double>(premorbid) - raw;
    return results;
}

}  // namespace x87_conversion
