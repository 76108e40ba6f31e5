// SPDX-License-Identifier: MIT
#pragma once

// The inputs the arithmetic benchmarks share, and the x87 conversion's results as the
// program's own.

#include <random>
#include <utility>
#include <vector>

#include "core/arithmetic/Extended.h"
#include "core/scoring/ScoreConversion.h"
#include "tests/util/X87Extended.h"
#if PELK_HAVE_X87
#include "bench/X87Conversion.h"
#endif

namespace arithmetic_cases {

// Arguments as the density forms them, (-0.5 x) x for x in [0, 9.5].
inline std::vector<Extended> DensityArguments()
{
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> points(0.0, 9.5);
    std::vector<Extended> arguments;
    for (int i = 0; i < 4096; ++i) {
        const double x = points(random);
        arguments.push_back((Extended(-0x1p-1) * x) * x);
    }
    return arguments;
}

// 1,000 typical whole-number scores, the same every run.
inline std::vector<std::pair<double, double>> TypicalRows()
{
    std::mt19937 generator(20240601);
    std::uniform_int_distribution<int> raw(10, 40);
    std::uniform_int_distribution<int> nart(5, 40);
    std::vector<std::pair<double, double>> rows(1000);
    for (auto& row : rows)
        row = {raw(generator), nart(generator)};
    return rows;
}

#if PELK_HAVE_X87
// The x87 conversion's results in the form the result columns are written from.
inline ScoreResults FromX87(const x87_conversion::Results& x87, double raw)
{
    ScoreResults results;
    results.ScaledScore = ScaledScoreFor(raw);
    results.TrueScore = x87.TrueScore;
    results.LowerLimit = x87.LowerLimit;
    results.UpperLimit = x87.UpperLimit;
    results.PremorbidEstimate = x87.PremorbidEstimate;
    results.Probability = x87.Probability;
    results.Discrepancy = Extended::FromBits(X87Extended::FromNative(x87.Discrepancy).Bits());
    return results;
}
#endif

}  // namespace arithmetic_cases
