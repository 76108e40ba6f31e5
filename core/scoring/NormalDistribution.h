// SPDX-License-Identifier: MIT
#pragma once

// The standard normal distribution, integrated numerically by Simpson's rule built on
// successive refinements of the extended trapezoidal rule.

#include "core/arithmetic/Extended.h"
#include "core/arithmetic/ExtendedExp.h"
#include "core/arithmetic/ExtendedFused.h"
#include "core/scoring/MethodConstants.h"

// exp(-x*x/2) * 0.39894228, rounded to a double: double(Exp((Extended(-0.5) * x) * x) *
// factor). The factor is deliberately 0.39894228. Inline: the integrator calls it up to
// 524,289 times in one integration.
PELK_ALWAYS_INLINE double NormalDensity(double x)
{
    const Extended exponent = MinusHalfTimesDoubleSquaredToExtended(x);
    // The exponent is zero at x = ±0 only (every point of a zero-width interval); exp(-0) is
    // exactly 1, so the product is the factor itself: the point costs neither the exp nor
    // the multiply.
    if (IsZero(exponent))
        return static_cast<double>(method_constants::DensityFactor());
    return ExtendedTimesExtendedToDouble(Exp(exponent), method_constants::DensityFactor());
}

class NormalIntegrator {
public:
    static constexpr int MaximumStages = 20;

    // Stage n of the extended trapezoidal rule on [lower, upper]; n = 1, 2, 3, ... in turn.
    double TrapezoidStage(int n, double lower, double upper);

    // Simpson estimate of the integral of NormalDensity over [lower, upper].
    double SimpsonIntegral(double lower, double upper);

    // SimpsonIntegral(0, x) + 0.5.
    double NormalCdf(double x);

    // What the last SimpsonIntegral did: how many trapezoid stages it ran, and whether it
    // ran them all (the "Too many steps" case).
    int StagesRun() const { return stagesRun; }
    bool TooManySteps() const { return tooManySteps; }

    // The trapezoid rule's working state between stages: the points the next stage adds and
    // the running estimate. Public on purpose, under the names the method is written with:
    // a stage builds on the one before it, so a caller (and a test) that runs the stages by
    // hand with TrapezoidStage must see and may reset the state the refinements carry.
    int StagePointCount = 0;
    double StageEstimate = 0.0;

private:
    int stagesRun = 0;
    bool tooManySteps = false;
};

