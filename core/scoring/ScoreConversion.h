// SPDX-License-Identifier: MIT
#pragma once

#include "core/arithmetic/Extended.h"

struct ScoreResults {
    double ScaledScore = 0.0;
    double TrueScore = 0.0;
    double LowerLimit = 0.0;
    double UpperLimit = 0.0;
    double PremorbidEstimate = 0.0;  // 0 without the NART option
    Extended Discrepancy = 0;        // kept in extended precision; 0 without the NART option
    double Probability = 0.0;        // 0 without the NART option
    // The integration ran all its stages; the caller shows "Too many steps".
    bool TooManySteps = false;
    int IntegrationStages = 0;  // trapezoid stages run (0 without the NART option)
};

double ScaledScoreFor(double rawScore);

ScoreResults ConvertScores(double rawScore, double nartErrorScore, bool nartOption);
