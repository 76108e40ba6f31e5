// SPDX-License-Identifier: MIT
// ConvertScores for a typical case and for the worst case (z = 0: all 20 stages,
// 524,289 density evaluations), beside a bare loop of as many NormalDensity calls.

#include <benchmark/benchmark.h>

#include "core/scoring/FieldReader.h"
#include "core/scoring/NormalDistribution.h"
#include "core/scoring/ScoreConversion.h"

namespace {

void BM_ConvertScoresTypical(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertScores(25.0, 20.0, true));
}
BENCHMARK(BM_ConvertScoresTypical);

void BM_ConvertScoresWorstCase(benchmark::State& state)
{
    const double raw = ReadNumericField("30.1", 0).Value;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertScores(raw, 0.0, true));
}
BENCHMARK(BM_ConvertScoresWorstCase)->Unit(benchmark::kMillisecond);

// The floor: the density evaluations alone, at the worst case's points.
void BM_NormalDensityFloor(benchmark::State& state)
{
    for (auto _ : state) {
        // With z = 0 every point of the worst case is 0; reading it through a volatile keeps
        // each call in the loop.
        volatile double point = 0.0;
        double sum = 0.0;
        for (int i = 0; i < 524289; ++i)
            sum += NormalDensity(point);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NormalDensityFloor)->Unit(benchmark::kMillisecond);

}  // namespace
