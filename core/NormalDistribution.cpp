/*
 * Integrates the normal density by repeated trapezoid refinement and Simpson extrapolation, doing
 * each step in extended precision and rounding every stored value to a double. TrapezoidStage
 * keeps its running estimate and point count in the integrator between calls, so stages must be
 * called with n = 1, 2, 3 in turn on the same limits. SimpsonIntegral drives that sequence, and
 * NormalCdf adds 0.5 to the integral taken from 0.
 */
#include "core/NormalDistribution.h"

#include <cmath>

const char* const TooManyStepsWarning = "Too many steps";

// Stage 1 is the trapezoid (f(a)+f(b))(b−a)/2. Each later stage samples the midpoints of the
// current StagePointCount panels and averages their contribution with the old estimate, halving
// the panel width: for a=0 and b=1, stage 2 samples only 0.5 and stage 3 samples 0.25 and 0.75.
double NormalIntegrator::TrapezoidStage(int n, double lower, double upper)
{
    if (n == 1) {
        const double atLower = NormalDensity(lower);
        const double atUpper = NormalDensity(upper);
        StageEstimate = static_cast<double>((static_cast<Extended>(atUpper) + atLower) *
                                            ((static_cast<Extended>(upper) - lower) * 0.5L));
        StagePointCount = 1;
        return StageEstimate;
    }
    const double count = static_cast<double>(StagePointCount);
    const double step = static_cast<double>((static_cast<Extended>(upper) - lower) / count);
    double x = static_cast<double>(0.5L * step + lower);
    double sum = 0.0;
    const int points = StagePointCount;
    for (int i = 0; i < points; ++i) {
        // The next point is formed before the density call so that the two overlap.
        const double point = x;
        double stepAsDouble = step;
        // Keeps step a double in memory: otherwise the compiler holds it as an 80-bit
        // value that must be spilled and reloaded around every density call.
        asm("" : "+m"(stepAsDouble));
        x = static_cast<double>(static_cast<Extended>(x) + stepAsDouble);
        sum = static_cast<double>(static_cast<Extended>(NormalDensity(point)) + sum);
    }
    StageEstimate = static_cast<double>(
        ((static_cast<Extended>(upper) - lower) * (static_cast<Extended>(sum) / count) + StageEstimate) *
        0.5L);
    StagePointCount = 2 * StagePointCount;
    return StageEstimate;
}

double NormalIntegrator::SimpsonIntegral(double lower, double upper)
{
    double s = 1.0;
    double os = -1e30;
    double st = -1e30;
    int j = 1;
    stagesRun = 0;
    while (true) {
        if (j > MaximumStages)
            break;
        // The sentinel starting values keep this test from passing early: at least three stages
        // run before two real Simpson estimates are compared. The test is relative, at one part in
        // a million of the previous estimate.
        if (std::fabs(static_cast<Extended>(s) - os) < 1e-6L * std::fabs(static_cast<Extended>(os)))
            break;
        os = s;
        const double ost = st;
        st = TrapezoidStage(j, lower, upper);
        s = static_cast<double>((4.0L * st - ost) / 3.0L);
        ++j;
        ++stagesRun;
    }
    // True exactly when all MaximumStages stages ran, since the limit is checked before
    // convergence.
    tooManySteps = j > MaximumStages;
    return s;
}

double NormalIntegrator::NormalCdf(double x)
{
    return static_cast<double>(static_cast<Extended>(SimpsonIntegral(0.0, x)) + 0.5L);
}
