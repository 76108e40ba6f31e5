// SPDX-License-Identifier: MIT
#include "core/scoring/ScoreConversion.h"

#include "core/scoring/MethodConstants.h"
#include "core/scoring/NormalDistribution.h"

double ScaledScoreFor(double rawScore)
{
    // The thresholds ascend, so the result is 1 plus the number of thresholds strictly below
    // rawScore: 14 exceeds 9, 11 and 13 and gives 4, 9 gives 1, above 39 gives 20, and NaN gives
    // 1.
    static const double thresholds[] = {9, 11, 13, 14, 16, 18, 19, 21, 22, 24,
                                        26, 27, 29, 31, 32, 34, 35, 37, 39};
    double scaled = 1.0;
    double next = 2.0;
    for (double threshold : thresholds) {
        if (rawScore > threshold)
            scaled = next;
        next += 1.0;
    }
    return scaled;
}

ScoreResults ConvertScores(double rawScore, double nartErrorScore, bool nartOption)
{
    ScoreResults results;
    results.ScaledScore = ScaledScoreFor(rawScore);
    using namespace method_constants;
    // 10 + (scaled − 10) × 0.82 is worked in extended precision and rounded once; a scaled score
    // of 4 gives 5.08.
    results.TrueScore =
        ExtendedPlusExtendedToDouble(DoubleMinusDoubleToExtended(results.ScaledScore, 10.0) * PointEightTwo(), 10.0);
    // The limits are the true score plus and minus 2.045652, each rounded to a double.
    results.UpperLimit = ExtendedPlusExtendedToDouble(ConfidenceHalfWidth(), results.TrueScore);
    results.LowerLimit = ExtendedPlusExtendedToDouble(results.TrueScore, -ConfidenceHalfWidth());  // the half width is no NaN
    // Without the option the NART fields keep their zero defaults and no integration runs.
    if (!nartOption)
        return results;

    // 30.1 − 0.318 × the error score; an error score of 10 gives 26.92.
    results.PremorbidEstimate = ExtendedPlusExtendedToDouble(-NartSlope() * nartErrorScore, NartIntercept());
    const Extended discrepancy = DoubleMinusDoubleToExtended(results.PremorbidEstimate, rawScore);
    // The absolute discrepancy over 3.91 is the z whose upper tail, 1 − CDF(z), is the one-tailed
    // probability.
    const double z = static_cast<double>(Abs(discrepancy / NartStandardError()));
    NormalIntegrator integrator;
    results.Probability = DoubleMinusDoubleToDouble(1.0, integrator.NormalCdf(z));
    results.Discrepancy = discrepancy;
    results.TooManySteps = integrator.TooManySteps();
    results.IntegrationStages = integrator.StagesRun();
    return results;
}
