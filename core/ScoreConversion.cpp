/*
 * Turns a raw score into a scaled score and an estimated true score with fixed-width limits either
 * side. With the NART option it also gives a premorbid estimate, its discrepancy from the raw
 * score and a one-tailed probability from the normal integrator.
 */
#include "core/ScoreConversion.h"

#include <cmath>

#include "core/NormalDistribution.h"

// The thresholds rise, so the result is 1 plus the number of them the raw score exceeds: raw 12
// exceeds 9 and 11 and gives 3, raw 9 gives 1, and raw 50 gives 20.
double ScaledScoreFor(double rawScore)
{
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
    // A scaled score of 3 gives (3 − 10) × 0.82 + 10 = 4.26, with limits 2.214348 and 6.305652.
    results.TrueScore = static_cast<double>((static_cast<Extended>(results.ScaledScore) - 10) * 0.82L + 10);
    results.UpperLimit = static_cast<double>(2.045652L + results.TrueScore);
    results.LowerLimit = static_cast<double>(static_cast<Extended>(results.TrueScore) - 2.045652L);
    // Without the option, the NART fields keep the values ScoreResults starts with.
    if (!nartOption)
        return results;

    results.PremorbidEstimate = static_cast<double>((-0.318L * nartErrorScore) + 30.1L);
    const double z = static_cast<double>(
        std::fabs((static_cast<Extended>(results.PremorbidEstimate) - rawScore) / 3.91L));
    NormalIntegrator integrator;
    results.Probability = static_cast<double>(1.0L - integrator.NormalCdf(z));
    results.Discrepancy = static_cast<Extended>(results.PremorbidEstimate) - rawScore;
    results.TooManySteps = integrator.TooManySteps();
    results.IntegrationStages = integrator.StagesRun();
    return results;
}
