// SPDX-License-Identifier: MIT
#include "core/scoring/NormalDistribution.h"

namespace {
const Extended Half(0x1p-1);
}  // namespace

double NormalIntegrator::TrapezoidStage(int n, double lower, double upper)
{
    if (n == 1) {
        const double atLower = NormalDensity(lower);
        const double atUpper = NormalDensity(upper);
        StageEstimate = static_cast<double>(DoublePlusDoubleToExtended(atUpper, atLower) *
                                            (DoubleMinusDoubleToExtended(upper, lower) * Half));
        StagePointCount = 1;
        return StageEstimate;
    }
    const Extended width = DoubleMinusDoubleToExtended(upper, lower);
    const double step = static_cast<double>(ExtendedOverIntToExtended(width, StagePointCount));
    double x = HalfTimesDoublePlusDoubleToDouble(step, lower);
    double sum = 0.0;
    const int points = StagePointCount;
    // Every point's density is evaluated, also where the step no longer moves the point (a
    // zero width): the method keeps no table or cache of the distribution.
    for (int i = 0; i < points; ++i) {
        // The next point is formed before the density call so that the two overlap.
        const double point = x;
        x = DoublePlusDoubleToDouble(x, step);
        sum = DoublePlusDoubleToDouble(NormalDensity(point), sum);
    }
    StageEstimate = ExtendedPlusExtendedTimesHalfToDouble(width * ExtendedOverIntToExtended(Extended(sum), points),
                                                          StageEstimate);
    StagePointCount = 2 * StagePointCount;
    return StageEstimate;
}

double NormalIntegrator::SimpsonIntegral(double lower, double upper)
{
    double s = 1.0;
    double os = method_constants::SimpsonStart;  // the double nearest to -10^30
    double st = method_constants::SimpsonStart;
    int j = 1;
    stagesRun = 0;
    while (true) {
        if (j > MaximumStages)
            break;
        if (Abs(DoubleMinusDoubleToExtended(s, os)) < method_constants::Tolerance() * Abs(Extended(os)))
            break;
        os = s;
        const double ost = st;
        st = TrapezoidStage(j, lower, upper);
        s = static_cast<double>(ExtendedOverThreeToExtended(FourTimesDoubleMinusDoubleToExtended(st, ost)));
        ++j;
        ++stagesRun;
    }
    tooManySteps = j > MaximumStages;
    return s;
}

double NormalIntegrator::NormalCdf(double x)
{
    return DoublePlusDoubleToDouble(SimpsonIntegral(0.0, x), 0x1p-1);
}
